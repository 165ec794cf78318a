// The page stack of the tab windows: pages under ids, one shown at a time.
#pragma once

#include <QFrame>
#include <QMap>
#include <QPointer>

// Qt 3's stack of pages in Qt 6 form. Raising a page announces it with aboutToShow before it
// is shown; raising the page already shown does nothing.
class QWidgetStack : public QFrame {
    Q_OBJECT
public:
    explicit QWidgetStack(QWidget* parent = nullptr, const char* name = nullptr);
    ~QWidgetStack() override;

    // Adds a page under an id (-1: the next free one); the id it got. The first page is shown.
    int addWidget(QWidget* page, int id = -1);
    void removeWidget(QWidget* page);
    QWidget* widget(int id) const;
    int id(QWidget* page) const;
    QWidget* visibleWidget() const { return m_visible; }
    int visibleId() const;

public slots:
    // Unknown ids and the page shown change nothing.
    void raiseWidget(int id);
    void raiseWidget(QWidget* page);

signals:
    void aboutToShow(int id);
    void aboutToShow(QWidget* page);

protected:
    void resizeEvent(QResizeEvent* event) override;
    void childEvent(QChildEvent* event) override;

private:
    QMap<int, QPointer<QWidget>> m_pages;
    QPointer<QWidget> m_visible;
};
