// Page stacks.
#include "QWidgetStack.h"

#include <QChildEvent>

// Keeps pages in a map ordered by id and shows one of them, each sized to the frame's contents
// rectangle when added, raised or resized, without a layout. Pages leave the map through
// removeWidget, or through childEvent when they are destroyed or given another parent. The guarded
// pointers turn null when a page is destroyed.
QWidgetStack::QWidgetStack(QWidget* parent, const char* name)
    : QFrame(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

QWidgetStack::~QWidgetStack() = default;

int QWidgetStack::addWidget(QWidget* page, int id)
{
    if (!page)
        return -1;
    // A page already in the stack keeps its first id, and the one asked for is ignored.
    if (const int known = this->id(page); known >= 0)
        return known;
    // A negative or taken id is replaced by one above the highest: with pages 0 and 5 the next
    // gets 6, so gaps are not refilled.
    if (id < 0 || m_pages.contains(id))
        id = m_pages.isEmpty() ? 0 : std::max(0, m_pages.lastKey() + 1);
    if (page->parentWidget() != this)
        page->setParent(this);
    page->setGeometry(contentsRect());
    m_pages.insert(id, page);
    if (!m_visible) {
        m_visible = page;
        page->show();
    } else {
        page->hide();
    }
    return id;
}

void QWidgetStack::removeWidget(QWidget* page)
{
    const int known = id(page);
    if (known < 0)
        return;
    // The page stays a child of the stack, and no other page is raised in its place.
    m_pages.remove(known);
    if (m_visible == page)
        m_visible = nullptr;
}

QWidget* QWidgetStack::widget(int id) const
{
    return m_pages.value(id);
}

int QWidgetStack::id(QWidget* page) const
{
    for (auto it = m_pages.cbegin(); it != m_pages.cend(); ++it) {
        // The test of page keeps a null argument from matching an entry whose page was destroyed.
        if (it.value() == page && page)
            return it.key();
    }
    return -1;
}

int QWidgetStack::visibleId() const
{
    return m_visible ? id(m_visible) : -1;
}

void QWidgetStack::raiseWidget(int id)
{
    QWidget* page = widget(id);
    if (!page || page == m_visible)
        return;
    emit aboutToShow(id);
    emit aboutToShow(page);
    if (!m_pages.value(id)) // a slot of aboutToShow may have taken it away
        return;
    if (m_visible)
        m_visible->hide();
    m_visible = page;
    page->setGeometry(contentsRect());
    page->show();
    page->raise();
}

void QWidgetStack::raiseWidget(QWidget* page)
{
    // A page not in the stack gives -1, for which no page is found, so nothing changes.
    raiseWidget(id(page));
}

void QWidgetStack::resizeEvent(QResizeEvent* event)
{
    QFrame::resizeEvent(event);
    for (const QPointer<QWidget>& page : std::as_const(m_pages)) {
        if (page)
            page->setGeometry(contentsRect());
    }
}

void QWidgetStack::childEvent(QChildEvent* event)
{
    QFrame::childEvent(event);
    if (event->type() == QEvent::ChildRemoved) {
        for (auto it = m_pages.begin(); it != m_pages.end();) {
            // A page being destroyed may already have cleared its guard, while one moved elsewhere
            // is still alive, so both tests are needed.
            if (it.value().isNull() || it.value() == event->child())
                it = m_pages.erase(it);
            else
                ++it;
        }
    }
}
