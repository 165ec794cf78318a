// A header whose sub-columns share one title.
#include "CSpanningHeader.h"

#include "CListWidge.h"

#include <QPainter>
#include <QStyleOptionHeader>

// Draws one title across neighbouring sections that belong to the same real column of the list.
// install puts the header in place of the list's own one and carries its settings over. On
// painting, each section finds its group through getRealColumn and draws its own slice of the
// shared title.
CSpanningHeader::CSpanningHeader(CListWidge* list)
    : QHeaderView(Qt::Horizontal, list)
    , m_list(list)
{
}

CSpanningHeader* CSpanningHeader::install(CListWidge* list)
{
    QHeaderView* old = list->header();
    auto* header = new CSpanningHeader(list);
    header->setPalette(old->palette());
    header->setFont(old->font());
    header->setSectionsClickable(old->sectionsClickable());
    header->setEnabled(old->isEnabled());
    header->setStretchLastSection(old->stretchLastSection());
    header->setDefaultAlignment(old->defaultAlignment());
    // Sizes and hidden flags are read before setHeader, because the tree view deletes its old
    // header there. They are applied after it, because the new header has no sections until the
    // view gives it a model.
    QVector<int> widths;
    QVector<bool> hidden;
    for (int i = 0; i < old->count(); ++i) {
        widths << old->sectionSize(i);
        hidden << old->isSectionHidden(i);
    }
    list->setHeader(header);
    for (int i = 0; i < widths.size(); ++i) {
        header->resizeSection(i, widths[i]);
        header->setSectionHidden(i, hidden[i]);
    }
    return header;
}

QSize CSpanningHeader::sizeHint() const
{
    const QSize hint = QHeaderView::sizeHint();
    return { hint.width(), std::max(hint.height(), minimumHeight()) };
}

QString CSpanningHeader::groupTitle(const QString& firstSubTitle)
{
    QString title = firstSubTitle.trimmed();
    if (title.endsWith(','))
        title.chop(1);
    return title;
}

void CSpanningHeader::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    int sub = 0;
    const int real = m_list->getRealColumn(logicalIndex, &sub);
    // The sub-columns of the same column on either side.
    int first = logicalIndex;
    while (first > 0 && m_list->getRealColumn(first - 1) == real)
        --first;
    int last = logicalIndex;
    while (last + 1 < count() && m_list->getRealColumn(last + 1) == real)
        ++last;
    // A section with no real column, or alone in its column, is painted the usual way.
    if (real < 0 || first == last) {
        QHeaderView::paintSection(painter, rect, logicalIndex);
        return;
    }
    // The section's own face without text, then the group's title across all of them,
    // clipped to this section so that the pieces join up.
    QStyleOptionHeader face;
    initStyleOption(&face);
    face.rect = rect;
    face.section = logicalIndex;
    face.state |= QStyle::State_Raised;
    if (!isEnabled())
        face.state &= ~QStyle::State_Enabled;
    style()->drawControl(QStyle::CE_HeaderSection, &face, painter, this);
    // The span is the same for every section of the group, so the centred text falls in the same
    // place each time. Eight sections 34 pixels wide give a span of 272 pixels, of which each
    // paints its own 34.
    const int left = sectionViewportPosition(first);
    const int right = sectionViewportPosition(last) + sectionSize(last);
    const QRect span(left, rect.top(), right - left, rect.height());
    painter->save();
    painter->setClipRect(rect);
    painter->setPen(palette().color(QPalette::ButtonText));
    // The title is always taken from the group's first section, whichever one is being painted.
    const QString title = groupTitle(m_list->headerItem()->text(first));
    painter->drawText(span, Qt::AlignCenter, title);
    painter->restore();
}
