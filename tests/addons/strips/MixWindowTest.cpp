#include "MixWindowTest.h"

#include "CMemProxyWidget.h"
#include "ConsoleSysEx.h"
#include "TestSupport.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QPixmap>
#include <QSet>
#include <QTest>

namespace zt4r::test {

MixWindowTest::MixWindowTest()
{
    api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
    // The scene is marked edited already, so that an edit sends its own change alone.
    const Address editFlag = resolve("kBackupLibrary/kLibEditFlag", 0);
    api()->MAPI_setValue(editFlag.element, editFlag.parameter, 0, 1, 2047, 1);
    settle();
    waitUntil([&] { return !consoleReceived().empty(); }, 2000);
    m_addOn = TComObjectBlock::create<MixerAddOn>(nullptr);
    m_window = static_cast<MixerIEditorExtensions*>(
        m_addOn->createWindow(MixerAddOn::kMixView, nullptr));
    m_console.clearReceived();
}

MixWindowTest::~MixWindowTest()
{
    delete m_window.data();
    m_addOn->Release();
}

void MixWindowTest::bind()
{
    m_window->setMemAPI(api());
    settle();
    processEventsFor(20);
}

void MixWindowTest::showWindow()
{
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
}

Address MixWindowTest::resolve(const char* name, int channel) const
{
    IMemAPI::TAddressList list;
    api()->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + QLatin1String(name));
    Address out { 0, -1, short(channel) };
    if (list.count > 0 && list.entries) {
        out.element = list.entries[0].element;
        out.parameter = list.entries[0].parameter;
    }
    delete[] list.entries;
    return out;
}

std::vector<Address> MixWindowTest::changesReceived() const
{
    std::vector<Address> out;
    for (const Bytes& message : consoleReceived()) {
        const ConsoleSysEx::TMessage m
            = ConsoleSysEx::recognise(message.data(), int(message.size()), false, 0);
        ConsoleSysEx::TParameterMessage change;
        if (m.kind == ConsoleSysEx::Kind::ParameterChange
            && ConsoleSysEx::readParameter(m, &change))
            out.push_back(
                { short(change.element), short(change.parameter), short(change.channel) });
    }
    return out;
}

std::vector<Address> MixWindowTest::awaitChanges(size_t count)
{
    waitUntil([&] { return changesReceived().size() >= count; }, 3000);
    processEventsFor(150);
    settle();
    return changesReceived();
}

int MixWindowTest::modelValue(const Address& a) const
{
    return api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
}

void MixWindowTest::consoleSets(const Address& a, int value)
{
    m_console.sendParameterChange(a.element, a.parameter, a.channel, value);
    settle();
    ASSERT_TRUE(waitUntil([&] { return modelValue(a) == value; }))
        << a.element << "/" << a.parameter << " at " << a.channel;
    processEventsFor(30);
}

Address MixWindowTest::boundTo(CMemProxyWidget* proxy)
{
    if (!proxy->isBound())
        return { -1, -1, -1 };
    return { proxy->element, proxy->parameter, proxy->channel };
}

void shoot(QWidget& window, const QString& state)
{
    const QPixmap grab = window.grab();
    const qreal ratio = grab.devicePixelRatio();
    EXPECT_EQ(grab.size(), window.size() * ratio) << state.toStdString();
    const QImage image = grab.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 5)
        for (int x = 0; x < image.width(); x += 5)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 20) << state.toStdString();
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    const QString scale = qFuzzyCompare(qApp->devicePixelRatio(), 2.0) ? "2x" : "1x";
    const QString file = QStringLiteral(ZT4R_SCREENSHOT_DIR "/mix_%1_%2.png").arg(state, scale);
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

} // namespace zt4r::test
