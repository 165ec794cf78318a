// Tab rows.
#include "CQKTabWidget.h"

#include "CImageStrip.h"
#include "QWidgetStack.h"

#include <QMouseEvent>
#include <QPainter>

#include <algorithm>

// Draws a row of equal-width tabs and turns a press on an enabled one into a change of the current
// tab. tabRect is the one source of geometry: painting and hit testing both go through it, so a
// tab is hit where it is drawn. Presses and the first show both end in changeTab, which announces
// the choice with tabChanged. m_disabled runs parallel to m_titles, index by index. Page stacks
// among the children are only resized here; switching their pages is up to whoever listens to the
// signal.
CQKTabWidget::CQKTabWidget(QWidget* parent, const char* name)
    : QWidget(parent)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

CQKTabWidget::~CQKTabWidget() = default;

void CQKTabWidget::setTitleString(const QString& titles)
{
    m_titleString = titles;
    QStringList parts = titles.split(';');
    for (QString& part : parts)
        part = part.trimmed();
    // At most one empty part goes from each end: ";A;;B;" gives A, an empty tab and B. The
    // emptiness test is repeated below because this removal can leave no parts at all.
    if (!parts.isEmpty() && parts.first().isEmpty())
        parts.removeFirst();
    if (!parts.isEmpty() && parts.last().isEmpty())
        parts.removeLast();
    m_titles = parts;
    // Flags stay with the position, not the title; added tabs start as false, that is enabled.
    m_disabled.resize(m_titles.size());
    // A current tab past the new end is dropped without a signal, and the next choice reports
    // again. An index still in range stays current even if its title changed.
    if (m_current >= count()) {
        m_current = -1;
        m_reported = false;
    }
    update();
}

void CQKTabWidget::setTabWidth(int pixels)
{
    m_tabWidth = std::max(8, pixels);
    update();
}

void CQKTabWidget::setEnblFontColor(const QColor& color)
{
    m_enabledText = color;
    update();
}

void CQKTabWidget::setDisablFontColor(const QColor& color)
{
    m_disabledText = color;
    update();
}

void CQKTabWidget::setTabBGColour(const QColor& color)
{
    m_tabBackground = color;
    update();
}

void CQKTabWidget::setDisablTabColor(const QColor& color)
{
    m_disabledTab = color;
    update();
}

void CQKTabWidget::setAnchor(bool on)
{
    m_anchor = on;
    update();
}

void CQKTabWidget::setWidgetStackAnchor(bool on)
{
    m_stackAnchor = on;
    placeStack();
}

void CQKTabWidget::setWidgetStackMarginBottom(int pixels)
{
    m_stackBottom = std::max(0, pixels);
    placeStack();
}

void CQKTabWidget::setWidgetStackMarginRight(int pixels)
{
    m_stackRight = std::max(-1, pixels);
    placeStack();
}

void CQKTabWidget::setTabEnabled(int index, bool enabled)
{
    if (index < 0 || index >= m_disabled.size())
        return;
    m_disabled[index] = !enabled;
    update();
}

bool CQKTabWidget::isTabEnabled(int index) const
{
    return index >= 0 && index < m_disabled.size() && !m_disabled[index];
}

QRect CQKTabWidget::tabRect(int index) const
{
    if (index < 0 || index >= count())
        return {};
    // Tabs shrink to share a narrow widget: four tabs of 100 in 300 pixels become 75 each, while
    // in 500 they keep 100 and start at 50 when centred. Below 8 pixels each they stop shrinking
    // and run past the right edge.
    const int fit = count() > 0 ? std::max(8, width() / count()) : m_tabWidth;
    const int w = std::min(m_tabWidth, fit);
    const int left = m_anchor ? 0 : std::max(0, (width() - w * count()) / 2);
    return QRect(left + index * w, 0, w, kTabHeight);
}

void CQKTabWidget::changeTab(int index)
{
    if (index < 0 || index >= count())
        return;
    if (index == m_current && m_reported)
        return;
    // Both fields are set before the signal goes out; a slot calling back with the same index is
    // then stopped by the test above.
    m_current = index;
    m_reported = true;
    update();
    emit tabChanged(index);
}

void CQKTabWidget::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The stacks get their size before the first tab is chosen, so slots of tabChanged meet the
    // final geometry.
    placeStack();
    if (m_current < 0 && count() > 0)
        changeTab(0);
}

void CQKTabWidget::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    placeStack();
}

void CQKTabWidget::placeStack()
{
    if (!m_stackAnchor)
        return;
    // Direct children only: a stack nested inside a page keeps its own size.
    for (QWidgetStack* stack : findChildren<QWidgetStack*>(Qt::FindDirectChildrenOnly)) {
        const QPoint at = stack->pos();
        const int right = m_stackRight >= 0 ? m_stackRight : at.x();
        // With the stack at (10, 30) in a 400 by 300 widget, no right margin given and 5 at the
        // bottom, it becomes 380 by 265.
        stack->resize(
            std::max(1, width() - at.x() - right), std::max(1, height() - at.y() - m_stackBottom));
    }
}

void CQKTabWidget::mousePressEvent(QMouseEvent* event)
{
    for (int i = 0; i < count(); ++i) {
        if (tabRect(i).contains(event->position().toPoint())) {
            if (isTabEnabled(i))
                changeTab(i);
            // A press on a disabled tab is consumed too, so it does not reach the parent.
            event->accept();
            return;
        }
    }
    QWidget::mousePressEvent(event);
}

void CQKTabWidget::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    for (int i = 0; i < count(); ++i) {
        // The two pixels left free on the right separate the tabs but still belong to the tab when
        // pressed.
        const QRect tab = tabRect(i).adjusted(0, 0, -2, 0);
        const bool enabled = isTabEnabled(i) && isEnabled();
        const QColor face = !enabled ? m_disabledTab
            : i == m_current         ? m_tabBackground.lighter(140)
                                     : m_tabBackground;
        painter.fillRect(tab, face);
        if (i == m_current) {
            painter.fillRect(QRect(tab.left(), tab.bottom() - 1, tab.width(), 2), m_enabledText);
        }
        painter.setPen(enabled ? m_enabledText : m_disabledText);
        const QFont fitted
            = NS_Widgets::fittingFont(font().family(), tab.height() - 4, m_titles[i], tab.width() - 4);
        painter.setFont(fitted);
        painter.drawText(tab, Qt::AlignCenter,
            NS_Widgets::elidedToFit(painter.fontMetrics(), m_titles[i], tab.width() - 4));
    }
}
