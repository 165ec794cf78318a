// Stepping menus.
#include "CPullDownMenu.h"

#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QWheelEvent>

#include <algorithm>

// Holds one index over either the text items or, without them, the sub-images. User input and the
// step slots go through userMove, which clamps the index and reports a real change; indexChanged
// sets it silently. Painting shows the sub-image at the index, or the item's text when there is no
// picture.
CPullDownMenu::CPullDownMenu(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CPullDownMenu::~CPullDownMenu() = default;

void CPullDownMenu::setCombinedImage(const QString& name)
{
    m_strip.setImage(name);
    updateGeometry();
    update();
}

void CPullDownMenu::setCombinedImage(const QPixmap& pixmap)
{
    m_strip.setImage(pixmap);
    updateGeometry();
    update();
}

void CPullDownMenu::setSubImages(int count)
{
    m_strip.setSubImages(count);
    update();
}

void CPullDownMenu::setItemList(const QString& items)
{
    m_items = items.split(';');
    for (QString& item : m_items)
        item = item.trimmed();
    // A shorter list pulls the index back to its last item, without a report: index 4 with 3 items
    // becomes 2.
    m_index = std::clamp(m_index, 0, std::max(0, count() - 1));
    update();
}

// Splitting an empty string gives one empty item, so that case counts as having no items too.
int CPullDownMenu::count() const
{
    // Without items the pictures are the steps.
    return m_items.isEmpty() || (m_items.size() == 1 && m_items.first().isEmpty())
        ? m_strip.subImages()
        : int(m_items.size());
}

void CPullDownMenu::indexChanged(int index)
{
    // An index out of range is ignored here, while userMove moves to the nearest end.
    if (index < 0 || index >= count() || index == m_index)
        return;
    m_index = index;
    update();
}

void CPullDownMenu::userMove(int index)
{
    index = std::clamp(index, 0, std::max(0, count() - 1));
    // At either end a further step clamps to the same index and reports nothing.
    if (index == m_index)
        return;
    m_index = index;
    update();
    emit valueChanged(index);
}

void CPullDownMenu::incMenu()
{
    userMove(m_index + 1);
}

void CPullDownMenu::decMenu()
{
    userMove(m_index - 1);
}

QSize CPullDownMenu::sizeHint() const
{
    return m_strip.isNull() ? QSize(50, 15) : m_strip.frameSize();
}

void CPullDownMenu::mousePressEvent(QMouseEvent* event)
{
    // With one step or none there is nothing to choose, so the press goes to the base class.
    if (event->button() != Qt::LeftButton || count() <= 1) {
        QWidget::mousePressEvent(event);
        return;
    }
    event->accept();
    QMenu menu(this);
    for (int i = 0; i < count(); ++i) {
        QAction* action = menu.addAction(m_items.value(i, QString::number(i)));
        action->setCheckable(true);
        action->setChecked(i == m_index);
        action->setData(i);
    }
    // exec waits until the menu closes and returns null when it is dismissed, which leaves the
    // index alone.
    if (QAction* chosen = menu.exec(mapToGlobal(QPoint(0, height()))))
        userMove(chosen->data().toInt());
}

void CPullDownMenu::wheelEvent(QWheelEvent* event)
{
    // A usual wheel notch is 120, so a delta of -240 moves two items on. Smaller deltas give 0 and
    // are passed on to the parent.
    const int steps = event->angleDelta().y() / 120;
    if (steps == 0) {
        event->ignore();
        return;
    }
    userMove(m_index - steps); // up goes to the earlier item, as a list reads
    event->accept();
}

void CPullDownMenu::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    const QPixmap picture = m_strip.frame(m_index);
    if (!picture.isNull()) {
        if (isEnabled())
            painter.drawPixmap(0, 0, picture);
        else
            NS_Widgets::drawGreyed(painter, QPoint(0, 0), picture);
        return;
    }
    painter.fillRect(rect(), QColor(10, 10, 12));
    painter.setPen(QColor(90, 90, 100));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
    // An index with no item behind it is shown as its number.
    const QString text = m_items.value(m_index, QString::number(m_index));
    painter.setPen(NS_Widgets::fallbackText(isEnabled()));
    painter.setFont(NS_Widgets::fittingFont(font().family(), height() - 2, text, width() - 4));
    painter.drawText(rect(), Qt::AlignCenter, NS_Widgets::elidedToFit(painter.fontMetrics(), text, width() - 4));
}
