// The console model object: factory, reference counts, construction, the companion and the
// meter tables.
#include "ConsoleTestSupport.h"
#include "PluvoIMemAPIQObject.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QSignalSpy>
#include <QWidget>

#include <thread>

using namespace zt4r::test;

// The counts checked here are exact, so nothing else in the process may hold the factory when this
// test starts.
TEST(ConsoleFactory, OneFactoryPerProcessEachQueryANewModel)
{
    IUnknown* f1 = MemAPI_Factory();
    IUnknown* f2 = MemAPI_Factory();
    ASSERT_NE(f1, nullptr);
    EXPECT_EQ(f1, f2);
    // Each MemAPI_Factory call left a count on the one shared object, so it stands at 2, AddRef
    // answers 3 and Release brings it back to 2.
    EXPECT_EQ(f1->AddRef(), 3u);
    EXPECT_EQ(f1->Release(), 2u);

    IMemAPI* a = nullptr;
    IMemAPI* b = nullptr;
    ASSERT_EQ(f1->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&a)), S_OK);
    ASSERT_EQ(f1->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&b)), S_OK);
    EXPECT_NE(a, b);
    EXPECT_EQ(a->AddRef(), 2u); // each model starts with one count
    EXPECT_EQ(a->Release(), 1u);

    // Starts as a non-null value so that the null check below proves the refused query cleared it.
    void* none = reinterpret_cast<void*>(1);
    EXPECT_EQ(f1->QueryInterface(IID_IUnknown, &none), E_NOINTERFACE);
    EXPECT_EQ(none, nullptr);
    // A null out pointer gets the same answer and is not written through.
    EXPECT_EQ(f1->QueryInterface(IID_IMemAPI, nullptr), E_NOINTERFACE);

    for (IMemAPI* m : { a, b }) {
        // Each model is told that it is closing before its only remaining count goes, so the
        // Release that follows must answer 0.
        m->MAPI_closingDown(true);
        EXPECT_EQ(m->Release(), 0u);
    }
    // f1 and f2 are the same object, so these two lines take its count from 2 to 1 to 0, and
    // neither pointer may be used afterwards.
    EXPECT_EQ(f1->Release(), 1u);
    EXPECT_EQ(f2->Release(), 0u);
    // The last release took the factory; the next call makes a new one.
    IUnknown* f3 = MemAPI_Factory();
    ASSERT_NE(f3, nullptr);
    // Answering 0 shows that the new factory began with one count, and it leaves none behind for
    // the next test.
    EXPECT_EQ(f3->Release(), 0u);
}

TEST(ConsoleModel, AnswersForItsInterfacesOnly)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    ASSERT_NE(api, nullptr);
    void* out = nullptr;
    ASSERT_EQ(api->QueryInterface(IID_IUnknown, &out), S_OK);
    EXPECT_EQ(out, static_cast<IUnknown*>(api));
    // The successful query added a count. It is given back here so that the holder's own count
    // stays as it was.
    api->Release();
    ASSERT_EQ(api->QueryInterface(IID_IMemAPI, &out), S_OK);
    api->Release();
    // out still holds the pointer from the query before, so finding it null afterwards shows that
    // a refusal clears it.
    EXPECT_EQ(api->QueryInterface(IID_IClassFactory, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    // Preset to a failure so that S_OK can only come from the call writing it.
    LONG err = E_FAIL;
    EXPECT_NE(dynamic_cast<IMemAPIxtnd*>(api->MAPI_xtnd(&err)), nullptr);
    EXPECT_EQ(err, S_OK);
}

TEST(ConsoleModel, ConstructedOnTheGuiThreadStartsUserOnlineOnly)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    // The companion's first keep-alive raised the console bit; the set-up then set 1 again.
    EXPECT_EQ(api->MAPI_online(), 1u);
    EXPECT_NE(qobject_cast<PluvoIMemAPIQObject*>(api->MAPI_qself()), nullptr);
    EXPECT_EQ(api->MAPI_elementCount(nullptr), 530);
}

TEST(ConsoleModel, NothingTheSetUpStoredIsMarkedForTheConsoleOrTheObservers)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    const short count = api->MAPI_elementCount(nullptr);
    // Element 0 is left out. With 530 elements the loop runs from 1 to 529.
    for (short e = 1; e < count; ++e) {
        EXPECT_NE(api->MAPI_elementChanged(e, 16), S_OK) << e;
        EXPECT_NE(api->MAPI_elementChanged(e, 2), S_OK) << e;
    }
}

TEST(ConsoleModel, MeterTables)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    // count leaves out the closing 65535: the table of 40 has its last level at t[39] and the end
    // mark at t[40].
    struct Case {
        int id;
        int count;
        unsigned short first;
        unsigned short last;
    } cases[] = {
        { 1100, 40, 2595, 4095 },
        { 1101, 51, 2339, 8191 },
        { 1110, 19, 1797, 4095 },
        { 1120, 17, 2715, 4095 },
        { 1121, 59, 959, 8191 },
        { 1130, 11, 2818, 4095 },
        { 1140, 50, 61, 126 },
        { 6, 7, 0, 126 },
    };
    for (const Case& c : cases) {
        int count = -1;
        LONG err = E_FAIL;
        const unsigned short* t = api->MAPI_meterTable(c.id, count, &err);
        ASSERT_NE(t, nullptr) << c.id;
        EXPECT_EQ(err, S_OK);
        // Has to stop the test on a mismatch, because count is the index into the table in the
        // lines below.
        ASSERT_EQ(count, c.count) << c.id;
        EXPECT_EQ(t[0], c.first);
        EXPECT_EQ(t[count - 1], c.last);
        EXPECT_EQ(t[count], 65535);
        // Strictly rising, so a repeated level fails as well as a falling one.
        for (int i = 1; i < count; ++i)
            EXPECT_LT(t[i - 1], t[i]) << c.id << " rises at " << i;
    }
    // An unknown id gives no table and sets count to 0 instead of leaving the -1. The error
    // pointer may be null.
    int count = -1;
    EXPECT_EQ(api->MAPI_meterTable(7, count, nullptr), nullptr);
    EXPECT_EQ(count, 0);
    const unsigned short* six = api->MAPI_meterTable(6, count, nullptr);
    EXPECT_EQ(six[1], 87);
}

TEST(ConsoleModel, KeepAliveRaisesTheConsoleBitAndGoesOnline)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    QSignalSpy online(api->MAPI_qself(), SIGNAL(onlineChanged(bool)));
    // The message without its leading F0. The test that reads from another thread passes the same
    // bytes with the F0 in front.
    const uint8_t keepAlive[] = { 0x43, 0x10, 0x3E, 0x11, 0x7F, 0xF7 };
    EXPECT_EQ(api->MAPI_readMIDIFromPort(0, keepAlive, sizeof keepAlive, true, false), 0);
    // The user's bit 1 was set from the start and the keep-alive adds the console's bit 2, which
    // makes 3.
    EXPECT_EQ(api->MAPI_online(), 3u);
    ASSERT_EQ(online.count(), 1);
    EXPECT_TRUE(online.at(0).at(0).toBool());

    // Offline by the user: keep-alives still hold the console bit.
    api->MAPI_setOnline(2);
    api->MAPI_readMIDIFromPort(0, keepAlive, sizeof keepAlive, true, false);
    EXPECT_EQ(api->MAPI_online(), 2u);
    // The signal says online only when both bits are set: 3 gave true above, while 2 gives false
    // here.
    EXPECT_FALSE(online.last().at(0).toBool());
}

TEST(ConsoleModel, ConsoleSilenceDropsTheConsoleBit)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    auto* companion = qobject_cast<PluvoIMemAPIQObject*>(api->MAPI_qself());
    // Done before the spy exists, so that the one signal counted below is the time-out's.
    api->MAPI_setOnline(3);
    QSignalSpy online(companion, SIGNAL(onlineChanged(bool)));
    companion->consoleNotResponding(); // the watchdog's time-out
    // Only bit 2 goes, 3 becoming 1. The user's bit stays, so a later keep-alive is enough to go
    // online again.
    EXPECT_EQ(api->MAPI_online(), 1u);
    ASSERT_EQ(online.count(), 1);
    EXPECT_FALSE(online.at(0).at(0).toBool());
}

TEST(ConsoleModel, KeepAliveOffTheGuiThreadIsHandledThere)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    const uint8_t keepAlive[] = { 0xF0, 0x43, 0x10, 0x3E, 0x11, 0x7F, 0xF7 };
    std::thread t([&] { api->MAPI_readMIDI(keepAlive, sizeof keepAlive, false, false); });
    t.join();
    // join only proves that the worker's call has returned. The bit is raised later on the GUI
    // thread, so it is waited for, up to 2000 ms.
    EXPECT_TRUE(waitUntil([&] { return api->MAPI_online() == 3u; }, 2000));
}

TEST(ConsoleModel, FrequentServiceSignalAndForcedRefreshCoalesce)
{
    ModelHolder holder;
    IMemAPI* api = holder.api();
    QSignalSpy frequent(api->MAPI_qself(), SIGNAL(frequentServiceEvent()));
    EXPECT_EQ(api->MAPI_serviceFrequentTasks(), S_OK);
    // Checked with no event processing in between, so the signal has to be emitted within the call
    // itself.
    EXPECT_EQ(frequent.count(), 1);

    // A widget tree with one bound proxy: three requests from a worker give one re-read.
    QWidget root;
    CountingObserver proxy(api, 23, 1, 0);
    proxy.setParent(&root);
    std::thread t([&] {
        for (int i = 0; i < 3; ++i)
            api->MAPI_forceRecursiveUpdate(&root);
    });
    t.join();
    // The GUI thread was held in join while the worker made its three requests, so their events
    // run only now, together, and the count ends at 1 and not 3.
    processEventsFor(50);
    EXPECT_EQ(proxy.alerts.load(), 1);
    // A QWidget deletes its children, and proxy lives on the stack, so it is taken out of the tree
    // before both go.
    proxy.setParent(nullptr);
}
