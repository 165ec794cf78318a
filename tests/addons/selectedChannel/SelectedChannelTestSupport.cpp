/*
 * Builds the window through the plug-in object, links it to the console model and gives the tests
 * ways to act from the console's side and to read back the result. The constructor leaves the
 * window unbound and the console's record empty, so that a test sees the traffic of its own
 * binding. Changes travel through posted events, so the helpers that make one wait for the model
 * or the window before they return. The free functions resolve names, map points and take the
 * screenshots.
 */
#include "SelectedChannelTestSupport.h"

#include "CMemProxyWidget.h"
#include "CSimpleNotifier.h"
#include "Screenshots.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QApplication>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QTest>

namespace zt4r::test {

SelectedChannelWindowTest::SelectedChannelWindowTest(int kind)
{
    // The scene is marked edited already, so that an edit sends its own change alone.
    api()->MAPI_setValue(kBackupLibrary, kLibEditFlag, 0, 1, 2047, 1);
    settle();
    // Waits up to two seconds for the edit flag to reach the console, so that clearReceived below
    // removes it and it cannot be counted as a test's own change.
    waitUntil([&] { return !consoleReceived().empty(); }, 2000);
    m_addOn = TComObjectBlock::create<selectedChannelAddOn>(nullptr);
    m_window = static_cast<selectedChannelIEditorExtensions*>(m_addOn->createWindow(kind, nullptr));
    m_console.clearReceived();
}

SelectedChannelWindowTest::~SelectedChannelWindowTest()
{
    // The window goes before the plug-in object that created it. If a test has closed it already,
    // the guarded pointer is null and the delete does nothing.
    delete m_window.data();
    m_addOn->Release();
}

void SelectedChannelWindowTest::bind()
{
    m_window->setMemAPI(api());
    settle();
}

void SelectedChannelWindowTest::showWindow()
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
}

std::vector<std::pair<QWidget*, CMemProxyWidget*>> SelectedChannelWindowTest::proxies() const
{
    std::vector<std::pair<QWidget*, CMemProxyWidget*>> out;
    for (QWidget* widget : m_window->findChildren<QWidget*>()) {
        if (auto* proxy = dynamic_cast<CMemProxyWidget*>(widget))
            out.emplace_back(widget, proxy);
    }
    return out;
}

int SelectedChannelWindowTest::modelValue(const Address& a) const
{
    return api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
}

void SelectedChannelWindowTest::show(int channel)
{
    if (!m_window->channelProxy)
        bind();
    ASSERT_NE(m_window->channelProxy, nullptr);
    m_window->channelProxy->setValue(channel);
    // No pending change alone would also hold if the proxy had not taken the channel, so its value
    // is checked too.
    ASSERT_TRUE(waitUntil([&] {
        return m_window->pendingChannelChanges == 0
            && m_window->channelProxy->getValue() == channel;
    }));
    processEventsFor(30);
}

void SelectedChannelWindowTest::consoleSets(int element, int parameter, int channel, int value)
{
    m_console.sendParameterChange(element, parameter, channel, value);
    settle();
    ASSERT_TRUE(waitUntil([&] {
        return api()->MAPI_getValue(element, parameter, channel, 0, nullptr) == value;
    })) << element
        << "/" << parameter << " at " << channel;
    // The model holds the value by now; the extra 30 ms of events let the controls follow.
    processEventsFor(30);
}

Address SelectedChannelWindowTest::boundTo(CMemProxyWidget* proxy)
{
    if (!proxy->isBound())
        return { -1, -1, -1 };
    return { proxy->element, proxy->parameter, proxy->channel };
}

Address resolveName(IMemAPI* api, const QString& name)
{
    IMemAPI::TAddressList list;
    // The two zeros stand where a named address has its channel code, ahead of the element's name.
    api->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + name);
    Address out { 0, -1, -1 };
    if (list.count > 0 && list.entries) {
        out.element = list.entries[0].element;
        // A name without a slash keeps parameter -1, whatever the directory's entry holds.
        out.parameter = name.contains(QLatin1Char('/')) ? list.entries[0].parameter : short(-1);
    }
    // The entry array is this function's to free, once its fields are copied.
    delete[] list.entries;
    return out;
}

QPoint centreIn(QWidget* widget, QWidget* ancestor, QPoint inWidget)
{
    // The point (-1, -1) stands for the widget's centre.
    if (inWidget == QPoint(-1, -1))
        inWidget = widget->rect().center();
    return widget->mapTo(ancestor, inWidget);
}

namespace {

// The open pop-up list of one of window's controls, if any: a window of its own.
QWidget* openPopupOf(QWidget& window)
{
    QWidget* popup = QApplication::activePopupWidget();
    // Climbs from the pop-up through its parents, so a pop-up that belongs to another window is
    // not taken.
    for (QWidget* up = popup ? popup->parentWidget() : nullptr; up; up = up->parentWidget()) {
        if (up == &window)
            return popup;
    }
    return nullptr;
}

} // namespace

void shoot(QWidget& window, const QString& state)
{
    QPixmap grab = window.grab();
    // An open list is drawn over the window where the user sees it.
    if (QWidget* popup = openPopupOf(window)) {
        // A pop-up is a window of its own and missing from the grab. It is painted at the
        // difference of the global positions: a list at (140, 90) over a window at (100, 50) lands
        // at (40, 40).
        QPainter painter(&grab);
        painter.drawPixmap(
            popup->mapToGlobal(QPoint(0, 0)) - window.mapToGlobal(QPoint(0, 0)), popup->grab());
    }
    // The grab is measured in device pixels: at a ratio of 2, the 825 by 615 window gives 1650 by
    // 1230.
    const qreal ratio = grab.devicePixelRatio();
    EXPECT_EQ(grab.size(), devicePixels(QSize(825, 615), ratio)) << state.toStdString();
    const QImage image = grab.toImage();
    EXPECT_GT(distinctColours(image, 7), 50) << state.toStdString();
    saveScreenshot(image, QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("selectedChannel_%1_%2.png").arg(state, scaleTag()));
}

} // namespace zt4r::test
