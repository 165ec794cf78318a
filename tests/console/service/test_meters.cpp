// Meters and time code against the virtual console: requests shared and renewed, meter data
// spread over the meters and handed to the windows each cycle, the stream switch and its
// pauses, bad addresses and cut messages, the time code counter passed through.
#include "ConsoleSysEx.h"
#include "ConsoleTestSupport.h"
#include "ConsoleTimeouts.h"
#include "MeterAddress.h"
#include "TMeterObserverProxy.h"
#include "TMeterReading.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QCoreApplication>

#include <array>
#include <memory>
#include <thread>
#include <vector>

using namespace zt4r::test;
using ConsoleSysEx::Kind;

namespace {

using Reading = std::array<quint8, 4>;

// A window's memory proxy: keeps every reading (or, as a time code counter, every time code
// up to its F7) the model hands it.
class MeterWindow : public QObject, public TMemProxyBasic {
    Q_OBJECT
public:
    bool timeCode = false;
    std::vector<QByteArray> received;
    std::vector<quint32> extras;

    int current() const { return received.empty() ? -1 : TMeterReading::current(last()); }
    int peak() const { return received.empty() ? -1 : TMeterReading::peak(last()); }
    // Whether the window shows the level (and, when given, the peak), or was handed it since
    // the last reading this took: a meter falls back to rest on its own, so a later reading
    // may already stand in its place. A reading taken counts only once.
    bool takeReading(int level, int peak)
    {
        const auto matches = [&](const QByteArray& r) {
            const auto* d = reinterpret_cast<const quint8*>(r.constData());
            return TMeterReading::current(d) == level
                && (peak < 0 || TMeterReading::peak(d) == peak);
        };
        for (size_t i = m_untaken; i < received.size(); ++i) {
            if (matches(received[i])) {
                m_untaken = i + 1;
                return true;
            }
        }
        return !received.empty() && matches(received.back());
    }

public slots:
    void process(const quint8* data, int, quint32 extra) override
    {
        int n = TMeterReading::kBytes;
        if (timeCode)
            for (n = 0; data[n] != 0xF7;)
                ++n;
        received.emplace_back(reinterpret_cast<const char*>(data), n);
        extras.push_back(extra);
    }

private:
    const quint8* last() const
    {
        return reinterpret_cast<const quint8*>(received.back().constData());
    }
    size_t m_untaken = 0;
};

// A memory proxy that is no QObject.
class PlainProxy : public TMemProxyBasic {
public:
    void process(const quint8*, int, quint32) override { }
};

QByteArray bytes(std::initializer_list<int> list)
{
    QByteArray out;
    for (int b : list)
        out.append(char(b));
    return out;
}

const QByteArray kStopRequest
    = bytes({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x21, 0x7F, 0x00, 0x00, 0x00, 0x00, 0xF7 });

class Meters : public LinkedConsole {
protected:
    Meters()
    {
        ConsoleTimeouts::setScale(0.02);
        m_prefs.set(22, 1);
    }
    ~Meters() override
    {
        for (auto& [window, address] : m_using)
            api()->MAPI_reqMeterData(false, window, address[0], address[1], address[2]);
        ConsoleTimeouts::setScale(1);
    }

    // A window that uses one meter from now on.
    MeterWindow* use(short element, short parameter, short channel)
    {
        auto window = std::make_unique<MeterWindow>();
        EXPECT_EQ(api()->MAPI_reqMeterData(true, window.get(), element, parameter, channel), S_OK);
        m_using.push_back({ window.get(), { element, parameter, channel } });
        m_windows.push_back(std::move(window));
        return m_windows.back().get();
    }
    void release(MeterWindow* window)
    {
        for (auto it = m_using.begin(); it != m_using.end(); ++it) {
            if (it->first == window) {
                EXPECT_EQ(api()->MAPI_reqMeterData(
                              false, window, it->second[0], it->second[1], it->second[2]),
                    S_OK);
                m_using.erase(it);
                return;
            }
        }
    }
    QList<QByteArray> meterRequests()
    {
        settle();
        return m_console.received(Kind::MeterRequest);
    }
    // Waits until window shows the level (and, when given, the peak).
    bool shows(MeterWindow* window, int level, int peak = -1)
    {
        return waitUntil([&] {
            settle();
            return window->takeReading(level, peak);
        });
    }
    TMeterObserverProxy* meters() const { return model()->meterProxy(); }
    static int renewalMs() { return ConsoleTimeouts::ms(ConsoleTimeouts::kMeterRenewal); }

    std::vector<std::unique_ptr<MeterWindow>> m_windows;
    std::vector<std::pair<MeterWindow*, std::array<short, 3>>> m_using;
};

TEST_F(Meters, WindowsOnOneMeterShareOneRequestUntilTheLastEnds)
{
    MeterWindow* first = use(kMeterInput, 0, 3);
    EXPECT_EQ(meterRequests(),
        QList<QByteArray> {
            bytes({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x21, 0x00, 0x00, 0x00, 0x00, 0x38, 0xF7 }) });
    EXPECT_EQ(api()->MAPI_findObserver(MAPI_meterDataKey, nullptr), meters());
    m_console.clearReceived();

    MeterWindow* second = use(kMeterInput, 0, 3);
    EXPECT_TRUE(meterRequests().isEmpty());
    // Both follow the levels of the one meter.
    m_console.sendMeterData(0, 0, 3, bytes({ 90 }));
    EXPECT_TRUE(shows(first, 90));
    EXPECT_TRUE(shows(second, 90));

    release(first);
    release(second);
    EXPECT_EQ(api()->MAPI_findObserver(MAPI_meterDataKey, nullptr), nullptr);
    processEventsFor(3 * renewalMs());
    EXPECT_TRUE(meterRequests().isEmpty());
    // The observer stays the model's: a new user brings it back.
    use(kMeterInput, 0, 3);
    EXPECT_EQ(api()->MAPI_findObserver(MAPI_meterDataKey, nullptr), meters());
}

TEST_F(Meters, RequestsAreRenewedWhileMetersAreUsed)
{
    use(kMeterMix, 2, 5);
    use(kMeterInputSigma, 0, 30);
    // In key order; repeated while in use.
    const QList<QByteArray> once {
        bytes({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x21, 0x01, 0x02, 0x00, 0x00, 0x10, 0xF7 }),
        bytes({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x21, 0x10, 0x7F, 0x00, 0x00, 0x01, 0xF7 }),
    };
    EXPECT_EQ(meterRequests(), once);
    m_console.clearReceived();
    ASSERT_TRUE(waitUntil([&] { return meterRequests().size() >= 4; }, 40 * renewalMs()));
    EXPECT_EQ(meterRequests().mid(0, 2), once);
    EXPECT_EQ(meterRequests().mid(2, 2), once);
}

// Each row: the address, its slot and its request key.
struct MeterRow {
    short element, parameter, channel;
    int index;
    quint32 key;
};

TEST(MeterAddresses, SlotsAndKeysFollowTheGroupTable)
{
    const MeterRow rows[] = {
        { kMeterInput, 0, 3, 3, 0x00000038 },
        { kMeterInput, 8, 55, 503, 0x00080038 },
        { kMeterMix, 2, 5, 504 + 32 + 5, 0x01020010 },
        { kMeterEffect, 15, 3, 932 + 63, 0x0F0F0004 },
        { kMeterInputSigma, 0, 30, 1026, 0x107F0001 },
        { kMeterMixSigma, 0, 23, 996 + 72 + 23, 0x107F0001 },
        { kMeterStereoSigma, 0, 2, 996 + 96 + 10, 0x107F0001 },
        // An element that names no group counts as group 0.
        { kInputFader, 1, 2, 58, 0x00010038 },
    };
    for (const MeterRow& r : rows) {
        const MeterAddress::TMeter m = MeterAddress::meter(r.element, r.parameter, r.channel);
        EXPECT_TRUE(m.valid) << r.element;
        EXPECT_EQ(m.index, r.index) << r.element;
        EXPECT_EQ(m.key, r.key) << r.element;
    }
    EXPECT_TRUE(MeterAddress::meter(kMeterInput, kMeterInDYN2GR, 0).inverted);
    EXPECT_TRUE(MeterAddress::meter(kMeterEffect, kMeterGR8, 0).inverted);
    EXPECT_FALSE(MeterAddress::meter(kMeterInput, kMeterInPreAtt, 0).inverted);
}

TEST_F(Meters, AddressesOutsideTheirGroupAreRefused)
{
    const std::array<short, 3> bad[] = {
        { kMeterInput, -1, 0 },
        { kMeterInput, 0, -1 },
        { kMeterInput, 9, 0 }, // a block beyond the group
        { kMeterInput, 0, 56 }, // the first meter of the next block
        { kMeterMix, 6, 0 },
        { kMeterTB, 0, 1 },
        { kMeterInputSigma, 0, 72 }, // would be the mix indicators
        { kMeterMatrixSigma, 0, 8 }, // would be the stereo indicators
        { kMeterStereoSigma, 0, 16 },
    };
    MeterWindow window;
    for (const auto& a : bad)
        EXPECT_EQ(api()->MAPI_reqMeterData(true, &window, a[0], a[1], a[2]), E_FAIL)
            << a[0] << " " << a[1] << " " << a[2];
    PlainProxy plain;
    EXPECT_EQ(api()->MAPI_reqMeterData(true, &plain, kMeterInput, 0, 0), E_FAIL);
    // An end without a start.
    EXPECT_EQ(api()->MAPI_reqMeterData(false, &window, kMeterInput, 0, 0), E_FAIL);
    EXPECT_TRUE(meterRequests().isEmpty());
    EXPECT_EQ(api()->MAPI_findObserver(MAPI_meterDataKey, nullptr), nullptr);
    EXPECT_EQ(meters()->userCount(), 0);
}

TEST_F(Meters, DataOfAllBlocksRunsPositionMajor)
{
    // (block, position): the byte at position * 9 + block of the data.
    const std::array<short, 2> picked[] = { { 0, 0 }, { 1, 0 }, { 8, 0 }, { 0, 1 }, { 8, 55 } };
    std::vector<MeterWindow*> windows;
    for (const auto& p : picked)
        windows.push_back(use(kMeterInput, p[0], p[1]));
    QByteArray data;
    for (int i = 0; i < 56 * 9; ++i)
        data.append(char(i % 127 + 1));
    m_console.sendMeterData(0, MeterAddress::kAllBlocks, MeterAddress::kFromStart, data);
    for (size_t i = 0; i < windows.size(); ++i) {
        const int at = picked[i][1] * 9 + picked[i][0];
        EXPECT_TRUE(shows(windows[i], at % 127 + 1)) << i;
    }
}

TEST_F(Meters, IndicatorsTakeOneBitEach)
{
    MeterWindow* firstLit = use(kMeterInputSigma, 0, 0);
    MeterWindow* secondDark = use(kMeterInputSigma, 0, 1);
    MeterWindow* mix = use(kMeterMixSigma, 0, 23);
    m_console.sendMeterData(16, 0, 0, bytes({ 0, 0, 0, 1 }));
    EXPECT_TRUE(shows(firstLit, 127));
    EXPECT_TRUE(shows(secondDark, 0));
    // Every block: the mix indicators are block 3, bit 23 the top bit of its first byte.
    QByteArray all(20, 0);
    all[12] = char(0x04);
    m_console.sendMeterData(16, MeterAddress::kAllBlocks, 0, all);
    EXPECT_TRUE(shows(mix, 127));
    EXPECT_TRUE(shows(firstLit, 0));
}

TEST_F(Meters, LevelsFoldIntoOneValuePerUpdate)
{
    auto* element = new CMeterObserverElement(api(), true);
    std::unique_ptr<CMeterObserverElement> owner(element);
    MeterWindow window;
    QObject::connect(element, &TObserverProxy::trigger, &window, &MeterWindow::process);
    auto level = [&](quint8 l) {
        const quint8 pair[2] = { 0, l };
        element->activate(pair);
    };
    // A reduction meter keeps the smallest, then starts again from no reduction.
    level(40);
    level(20);
    level(30);
    element->updateMeter();
    EXPECT_EQ(window.current(), 20);
    window.received.clear();
    element->updateMeter();
    EXPECT_TRUE(window.received.empty()); // nothing changed
    level(50);
    element->updateMeter();
    EXPECT_EQ(window.current(), 50);

    // A level meter keeps the largest; the peak only with peak hold on.
    auto* plain = new CMeterObserverElement(api(), false);
    std::unique_ptr<CMeterObserverElement> plainOwner(plain);
    QObject::connect(plain, &TObserverProxy::trigger, &window, &MeterWindow::process);
    element = plain;
    level(100);
    level(70);
    plain->updateMeter();
    EXPECT_EQ(window.current(), 100);
    EXPECT_EQ(window.peak(), 0);
    plain->peakHoldChange(1);
    level(90);
    plain->updateMeter();
    level(60);
    plain->updateMeter();
    EXPECT_EQ(window.current(), 60);
    EXPECT_EQ(window.peak(), 90);
    plain->peakHoldChange(0);
    plain->updateMeter();
    EXPECT_EQ(window.peak(), 0);
}

TEST_F(Meters, SwitchingTheStreamOffStopsAndResetsAndOnRequestsAgain)
{
    MeterWindow* window = use(kMeterMix, 0, 0);
    m_console.sendMeterData(1, 0, 0, bytes({ 80 }));
    ASSERT_TRUE(shows(window, 80));
    m_console.clearReceived();

    EXPECT_EQ(model()->MAPI_setMetersActive(false), S_OK);
    EXPECT_EQ(meterRequests(), QList<QByteArray> { kStopRequest });
    EXPECT_TRUE(shows(window, 0));
    // Data while stopped is dropped.
    m_console.sendMeterData(1, 0, 0, bytes({ 99 }));
    processEventsFor(20);
    EXPECT_TRUE(shows(window, 0));

    m_console.clearReceived();
    EXPECT_EQ(model()->MAPI_setMetersActive(true), S_OK);
    EXPECT_EQ(meterRequests(),
        QList<QByteArray> {
            bytes({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x21, 0x01, 0x00, 0x00, 0x00, 0x10, 0xF7 }) });

    // Without a meter in use, starting asks for nothing.
    release(window);
    model()->MAPI_setMetersActive(false);
    m_console.clearReceived();
    model()->MAPI_setMetersActive(true);
    EXPECT_TRUE(meterRequests().isEmpty());
}

TEST_F(Meters, ALinkChangeResetsTheMeters)
{
    // With peak hold on, only a reset clears the peak.
    api()->MAPI_setValue(
        kSetupMeterSetup, kMeterSetupPeakHold, 0, 1, api()->MAPI_allChangeMarks(nullptr), 0);
    MeterWindow* window = use(kMeterMix, 0, 0);
    m_console.sendMeterData(1, 0, 0, bytes({ 80 }));
    ASSERT_TRUE(shows(window, 80, 80));
    m_console.setKeepAliveInterval(10);
    m_console.start(); // its keep-alive completes the link
    EXPECT_TRUE(waitUntil([&] { return api()->MAPI_online() == 3u; }));
    m_console.sendMeterData(1, 0, 0, bytes({ 20 }));
    EXPECT_TRUE(shows(window, 20, 80));
    m_console.stop();
    model()->MAPI_setOnline(1);
    model()->companion()->notifyOnline();
    EXPECT_TRUE(shows(window, 0, 0));
}

TEST_F(Meters, AMeterAskedForOffTheGuiThreadIsServedOnIt)
{
    m_windows.push_back(std::make_unique<MeterWindow>());
    MeterWindow* window = m_windows.back().get();
    std::thread other(
        [&] { EXPECT_EQ(api()->MAPI_reqMeterData(true, window, kMeterStereo, 1, 2), S_OK); });
    other.join();
    m_using.push_back({ window, { kMeterStereo, 1, 2 } });
    EXPECT_EQ(meters()->thread(), QCoreApplication::instance()->thread());
    EXPECT_EQ(meterRequests().size(), 1);
    m_console.sendMeterData(3, 1, 2, bytes({ 33 }));
    EXPECT_TRUE(shows(window, 33));
    // Renewed from the GUI thread's timer.
    EXPECT_TRUE(waitUntil([&] { return meterRequests().size() >= 2; }, 40 * renewalMs()));
}

TEST(MetersBeforeUse, SwitchWithoutObserverFails)
{
    ModelHolder holder;
    EXPECT_EQ(holder.xtnd()->MAPI_setMetersActive(true), E_FAIL);
}

TEST_F(Meters, PausesAreCountedAndAnObserverMadeMeanwhileStartsPaused)
{
    // Made during a pause: it starts paused and the one resume starts it.
    model()->pauseMeters();
    MeterWindow* window = use(kMeterInput, 0, 0);
    EXPECT_TRUE(meterRequests().isEmpty());
    model()->resumeMeters();
    EXPECT_EQ(meterRequests().size(), 1);
    EXPECT_EQ(meters()->pauseCount(), 0);
    // A resume without a pause changes nothing.
    model()->resumeMeters();
    EXPECT_EQ(meters()->pauseCount(), 0);

    m_console.clearReceived();
    model()->pauseMeters();
    model()->pauseMeters();
    EXPECT_EQ(meterRequests(), QList<QByteArray> { kStopRequest });
    m_console.sendMeterData(0, 0, 0, bytes({ 77 }));
    model()->resumeMeters();
    EXPECT_EQ(meterRequests().size(), 1);
    model()->resumeMeters();
    EXPECT_EQ(meterRequests().size(), 2); // the request of the key in use
    m_console.sendMeterData(0, 0, 0, bytes({ 66 }));
    EXPECT_TRUE(shows(window, 66));
    for (const QByteArray& level : window->received)
        EXPECT_NE(TMeterReading::current(reinterpret_cast<const quint8*>(level.constData())), 77);
}

TEST_F(Meters, MeterPointsReachTheMetersThatFollowThem)
{
    use(kMeterInput, 0, 0);
    use(kMeterMix, 0, 0);
    CMeterObserverElement* input = meters()->slot(MeterAddress::meter(kMeterInput, 0, 0).index);
    CMeterObserverElement* mix = meters()->slot(MeterAddress::meter(kMeterMix, 0, 0).index);
    ASSERT_TRUE(input && mix);
    const unsigned marks = api()->MAPI_allChangeMarks(nullptr);
    api()->MAPI_setValue(kSetupMeterSetup, kMeterSetupInpPoint, 0, 2, marks, 0);
    EXPECT_TRUE(waitUntil([&] { return input->meterPoint() == 2; }));
    EXPECT_EQ(mix->meterPoint(), 0);
    api()->MAPI_setValue(kSetupMeterSetup, kMeterSetupOutPoint, 0, 3, marks, 0);
    EXPECT_TRUE(waitUntil([&] { return mix->meterPoint() == 3; }));
    EXPECT_EQ(input->meterPoint(), 2);
}

TEST_F(Meters, CutMeterDataReadsNothingBeyondItsEnd)
{
    for (int e : { int(kMeterInput), int(kMeterInputSigma) })
        for (short c = 0; c < 3; ++c)
            use(short(e), 0, c);
    const QByteArray levels(20, char(0x55));
    const QByteArray messages[] = {
        m_console.sendMeterData(0, MeterAddress::kAllBlocks, MeterAddress::kFromStart, levels),
        m_console.sendMeterData(16, MeterAddress::kAllBlocks, 0, levels),
    };
    settle();
    for (const QByteArray& message : messages) {
        // Every cut of the part after the selector, each in a buffer of exactly its size.
        const QByteArray body = message.mid(6, message.size() - 7);
        for (int n = 0; n <= body.size(); ++n) {
            auto copy = std::make_unique<quint8[]>(size_t(std::max(n, 1)));
            std::copy(body.begin(), body.begin() + n, copy.get());
            meters()->readMeterData(copy.get(), n);
        }
        // And as messages cut short on the wire.
        for (int n = 7; n < message.size(); ++n)
            m_console.sendRaw(message.left(n) + char(0xF7));
    }
    settle();
    SUCCEED();
}

TEST_F(Meters, TimeCodeIsPassedThroughUpToItsEnd)
{
    MeterWindow counter;
    counter.timeCode = true;
    EXPECT_EQ(api()->MAPI_reqTimeCodeCounter(true, &counter), S_OK);
    settle();
    EXPECT_EQ(m_console.received(Kind::TimeCodeSwitch),
        QList<QByteArray> { bytes({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x2B, 0x00, 0xF7 }) });
    const QByteArray code = bytes({ 0x01, 0x02, 0x03, 0x04, 0x05 });
    for (int n = 0; n <= code.size(); ++n)
        m_console.sendTimeCode(code.left(n));
    ASSERT_TRUE(waitUntil([&] {
        settle();
        return counter.received.size() > size_t(code.size());
    }));
    EXPECT_EQ(counter.received.back(), code);
    EXPECT_TRUE(counter.received.front().isEmpty());

    m_console.clearReceived();
    EXPECT_EQ(api()->MAPI_reqTimeCodeCounter(false, &counter), S_OK);
    settle();
    EXPECT_EQ(m_console.received(Kind::TimeCodeSwitch),
        QList<QByteArray> { bytes({ 0xF0, 0x43, 0x30, 0x3E, 0x11, 0x2B, 0x7F, 0xF7 }) });
    const size_t before = counter.received.size();
    m_console.sendTimeCode(code);
    settle();
    processEventsFor(20);
    EXPECT_EQ(counter.received.size(), before);
}

// An observer a caller registers under the meter or the time code key is the one the model
// activates: with the meter message from its 43 on, with the bytes of time code after 2B.
class RecordingObserver : public TObserverProxy {
public:
    std::vector<QByteArray> activated;
    void activate(const quint8* data) override
    {
        int n = 0;
        while (data[n] != 0xF7)
            ++n;
        activated.emplace_back(reinterpret_cast<const char*>(data), n + 1);
    }
};

TEST_F(Meters, ObserversOfTheRegistryAreActivated)
{
    auto* timeCode = new RecordingObserver; // the registry's from now on
    api()->MAPI_registerObserver(nullptr, MAPI_timeCodeKey, timeCode);
    RecordingObserver meterData;
    api()->MAPI_registerObserver(nullptr, MAPI_meterDataKey, &meterData);
    ASSERT_EQ(api()->MAPI_findObserver(MAPI_meterDataKey, nullptr), &meterData);

    const QByteArray meter = m_console.sendMeterData(2, 1, 3, bytes({ 0x44, 0x45 }));
    m_console.sendTimeCode(bytes({ 0x01, 0x02, 0x03 }));
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return !meterData.activated.empty() && !timeCode->activated.empty();
    }));
    EXPECT_EQ(meterData.activated, std::vector<QByteArray> { meter.mid(1) });
    EXPECT_EQ(timeCode->activated, std::vector<QByteArray> { bytes({ 0x01, 0x02, 0x03, 0xF7 }) });
    api()->MAPI_unregisterObserver(nullptr, MAPI_meterDataKey);
}

} // namespace

#include "test_meters.moc"
