// CSpanningHeader: a library list's header that writes the title of a column made of
// sub-columns (the scene's FOCUS over its eight switches) once across all of them.
#pragma once

#include <QHeaderView>

class CListWidge;

class CSpanningHeader : public QHeaderView {
    Q_OBJECT
public:
    // Takes the place of list's own header, with its palette and settings.
    static CSpanningHeader* install(CListWidge* list);
    // The title a column of sub-columns shows: its first sub-column's, without a trailing ",".
    static QString groupTitle(const QString& firstSubTitle);

    // At least the minimum height: the headers of a pair are made as high as each other.
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;

private:
    explicit CSpanningHeader(CListWidge* list);
    CListWidge* m_list;
};
