// The observer registry and the default bodies of StdIMemAPI.
#include "MapPrefs.h"
#include "ModelDouble.h"

#include "TestSupport.h"

#include "hostapi/MPMSG.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QMdiArea>
#include <QPointer>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <thread>

namespace {

// One row of the table: an address and the key expected for it. The rows cover each field alone, a
// mix of all three and the upper end.
struct KeyCase {
    int element, parameter, channel;
    quint32 key;
};

class ObserverKey : public ::testing::TestWithParam<KeyCase> { };

TEST_P(ObserverKey, PacksElementParameterAndChannel)
{
    const KeyCase& c = GetParam();
    // The channel takes the low 11 bits, the parameter the next 11 and the element the rest.
    // Element 5, parameter 3, channel 7 gives 0x1400000 + 0x1800 + 7 = 0x1401807. 2047 is the
    // largest parameter or channel that fits; a larger one would run into the next field.
    EXPECT_EQ(MAPI_observerKey(c.element, c.parameter, c.channel), c.key);
}

INSTANTIATE_TEST_SUITE_P(Keys, ObserverKey,
    ::testing::Values(KeyCase { 0, 0, 0, 0u }, KeyCase { 0, 0, 1, 1u },
        KeyCase { 0, 1, 0, 1u << 11 }, KeyCase { 1, 0, 0, 1u << 22 },
        KeyCase { 5, 3, 7, (5u << 22) | (3u << 11) | 7u },
        KeyCase { 529, 2047, 2047, (529u << 22) | 0x3FFFFFu }),
    [](const auto& info) {
        // Names such as "e5p3c7" are distinct for each row and consist of letters and digits, as
        // GoogleTest requires of parameterized test names.
        return "e" + std::to_string(info.param.element) + "p" + std::to_string(info.param.parameter)
            + "c" + std::to_string(info.param.channel);
    });

TEST(ObserverKey, ReservedKeysLieOutsideEveryElement)
{
    EXPECT_EQ(MAPI_meterDataKey, 0xBEAFDEADu);
    EXPECT_EQ(MAPI_timeCodeKey, 0xDEADBEEFu);
    // Elements end at 529; the reserved keys decode to elements far above.
    EXPECT_GT(MAPI_meterDataKey >> 22, 529u);
    // Shifted right by 22 bits, the meter key gives element 762 and the time code key 890, so no
    // address up to element 529 can produce either of them.
    EXPECT_GT(MAPI_timeCodeKey >> 22, 529u);
}

class Registry : public ::testing::Test {
protected:
    // A new model for each test. As a fixture member it outlives the proxies that a test body
    // keeps on its stack, so those are destroyed while the registry still exists.
    ModelDouble model;
};

TEST_F(Registry, TwoProxiesUnderOneKeyShareOneObserver)
{
    ProxyDouble a(&model, 1, 2, 1), b(&model, 1, 2, 1);
    ASSERT_EQ(model.MAPI_registerObserver(&a, a.key(), nullptr), S_OK);
    TObserverProxy* first = model.MAPI_findObserver(a.key(), nullptr);
    ASSERT_NE(first, nullptr);
    ASSERT_EQ(model.MAPI_registerObserver(&b, b.key(), nullptr), S_OK);
    // Starts as a failure so that the S_OK checked below must have been written by the call. The
    // error pointer may also be null, as in the first lookup.
    LONG err = E_FAIL;
    EXPECT_EQ(model.MAPI_findObserver(a.key(), &err), first);
    EXPECT_EQ(err, S_OK);

    model.MAPI_setValue(1, 2, 1, 42, ModelDouble::kAllMarks, 1);
    // The observer was created when a registered, yet activating it refreshes b too: the second
    // registration joined the existing entry and did not replace it.
    first->activate(nullptr); // on the GUI thread both proxies refresh at once
    EXPECT_EQ(a.shown, std::vector<int> { 42 });
    EXPECT_EQ(b.shown, std::vector<int> { 42 });
}

TEST_F(Registry, MissingKeyIsNoError)
{
    LONG err = E_FAIL;
    // An unknown key gives a null pointer together with S_OK, so a caller has to test the pointer
    // and not the error code.
    EXPECT_EQ(model.MAPI_findObserver(MAPI_observerKey(3, 0, 0), &err), nullptr);
    EXPECT_EQ(err, S_OK);
}

TEST_F(Registry, SuppliedObserverIsUsedOnlyForANewKey)
{
    ProxyDouble a(&model, 0, 0, 0), b(&model, 0, 0, 0);
    auto* supplied = new TObserverProxy; // the registry owns it once it is taken
    model.MAPI_registerObserver(&a, a.key(), supplied);
    EXPECT_EQ(model.MAPI_findObserver(a.key(), nullptr), supplied);

    // The key has its observer: this one stays the caller's (the registry would otherwise
    // delete an object on the stack when it goes).
    TObserverProxy another;
    // b is still registered, but with the observer already there. That is why activating the
    // supplied one refreshes b once.
    model.MAPI_registerObserver(&b, b.key(), &another);
    EXPECT_EQ(model.MAPI_findObserver(b.key(), nullptr), supplied);
    supplied->activate(nullptr);
    EXPECT_EQ(b.shown.size(), 1u);
}

TEST_F(Registry, UnregisteringAnOrdinaryKeyDisconnectsButKeepsTheEntry)
{
    ProxyDouble a(&model, 2, 1, 0), b(&model, 2, 1, 0);
    model.MAPI_registerObserver(&a, a.key(), nullptr);
    model.MAPI_registerObserver(&b, b.key(), nullptr);
    TObserverProxy* observer = model.MAPI_findObserver(a.key(), nullptr);
    // Only the connection of a goes. The entry remains even when no proxy is left on it, so an
    // observer pointer obtained earlier stays valid and later registrations reuse it.
    ASSERT_EQ(model.MAPI_unregisterObserver(&a, a.key()), S_OK);
    EXPECT_EQ(model.MAPI_findObserver(a.key(), nullptr), observer);
    observer->activate(nullptr);
    EXPECT_TRUE(a.shown.empty());
    EXPECT_EQ(b.shown.size(), 1u);
}

TEST_F(Registry, EveryRegistrationAddsOneConnection)
{
    ProxyDouble a(&model, 2, 0, 1);
    model.MAPI_registerObserver(&a, a.key(), nullptr);
    // A repeated registration is not merged with the first: one activation now refreshes the proxy
    // twice. Callers that want one refresh must register once.
    model.MAPI_registerObserver(&a, a.key(), nullptr);
    model.MAPI_findObserver(a.key(), nullptr)->activate(nullptr);
    EXPECT_EQ(a.shown.size(), 2u);
}

// A memory proxy that counts its refreshes and runs a step of the test in each; a QObject
// without a process() slot, as the registry binds the function itself.
struct StepProxy : QObject, TMemProxyBasic {
    int calls = 0;
    // Left empty when a test only counts. process() checks it first, because calling an empty
    // std::function throws.
    std::function<void()> step;
    void process(const quint8*, int, quint32) override
    {
        // Counted before the step runs, so a call is still recorded when its step unregisters or
        // deletes a proxy.
        ++calls;
        if (step)
            step();
    }
};

TEST_F(Registry, AProxyUnregisteredDuringANotificationIsNotCalledInIt)
{
    const quint32 key = MAPI_observerKey(4, 1, 2);
    StepProxy first, second;
    // The order matters: proxies are called in the order of registration, so first runs its step
    // while second is still waiting for its call in the same notification.
    model.MAPI_registerObserver(&first, key, nullptr);
    model.MAPI_registerObserver(&second, key, nullptr);
    first.step = [&] { model.MAPI_unregisterObserver(&second, key); };
    TObserverProxy* observer = model.MAPI_findObserver(key, nullptr);
    observer->activate(nullptr);
    EXPECT_EQ(first.calls, 1);
    EXPECT_EQ(second.calls, 0);
    // A proxy that unregisters itself during the notification is called no more.
    first.step = [&] { model.MAPI_unregisterObserver(&first, key); };
    // The first activation raises the count from 1 to 2 and removes the proxy from within its own
    // call. The second finds it gone, so the count stays at 2.
    observer->activate(nullptr);
    observer->activate(nullptr);
    EXPECT_EQ(first.calls, 2);
}

TEST_F(Registry, AProxyRegisteredAgainAfterUnregisteringIsCalledOnce)
{
    const quint32 key = MAPI_observerKey(4, 2, 0);
    StepProxy proxy;
    model.MAPI_registerObserver(&proxy, key, nullptr);
    model.MAPI_registerObserver(&proxy, key, nullptr);
    // The proxy has two bindings here. If one of them survived, the activation below would count a
    // call and the last check would find more than one.
    model.MAPI_unregisterObserver(&proxy, key); // every binding of the proxy goes
    TObserverProxy* observer = model.MAPI_findObserver(key, nullptr);
    observer->activate(nullptr);
    EXPECT_EQ(proxy.calls, 0);
    model.MAPI_registerObserver(&proxy, key, nullptr);
    // One new registration gives one call, so neither of the earlier bindings has come back.
    observer->activate(nullptr);
    EXPECT_EQ(proxy.calls, 1);
}

TEST_F(Registry, AProxyDeletedWhileRegisteredLeavesTheOthersAlone)
{
    const quint32 key = MAPI_observerKey(4, 3, 1);
    StepProxy kept;
    auto doomed = std::make_unique<StepProxy>();
    model.MAPI_registerObserver(doomed.get(), key, nullptr);
    model.MAPI_registerObserver(&kept, key, nullptr);
    doomed.reset(); // never unregistered: its binding goes with the object
    model.MAPI_findObserver(key, nullptr)->activate(nullptr);
    EXPECT_EQ(kept.calls, 1);
    // A proxy deleted during a notification is not called after its deletion.
    auto late = std::make_unique<StepProxy>();
    // Registered after kept, so kept is called first and deletes this proxy while its own call in
    // the same notification is still due.
    model.MAPI_registerObserver(late.get(), key, nullptr);
    kept.step = [&] { late.reset(); };
    model.MAPI_findObserver(key, nullptr)->activate(nullptr);
    EXPECT_EQ(kept.calls, 2);
    // Shows that the step ran and the deletion really happened during the notification; otherwise
    // the count alone would prove little.
    EXPECT_EQ(late, nullptr);
}

TEST_F(Registry, MeterKeyLeavesTheRegistryWithoutBeingDeleted)
{
    auto* meter = new TObserverProxy; // the console's own meter observer
    // A QPointer becomes null when its object is deleted, so it can tell a removed observer from a
    // destroyed one without touching the object.
    QPointer<TObserverProxy> alive(meter);
    model.MAPI_registerObserver(nullptr, MAPI_meterDataKey, meter);
    ASSERT_EQ(model.MAPI_findObserver(MAPI_meterDataKey, nullptr), meter);
    // Here the entry itself goes, unlike under an ordinary key, and the observer returns to its
    // owner. That is why the test deletes it at the end; the registry no longer does.
    EXPECT_EQ(model.MAPI_unregisterObserver(nullptr, MAPI_meterDataKey), S_OK);
    EXPECT_EQ(model.MAPI_findObserver(MAPI_meterDataKey, nullptr), nullptr);
    EXPECT_FALSE(alive.isNull());
    delete meter;
}

TEST_F(Registry, TimeCodeKeyStaysAfterUnregistering)
{
    ProxyDouble clock(&model, 0, 0, 0);
    // Registered under the reserved key and not under the proxy's own address, so the zeros in its
    // constructor play no part.
    model.MAPI_registerObserver(&clock, MAPI_timeCodeKey, nullptr);
    TObserverProxy* observer = model.MAPI_findObserver(MAPI_timeCodeKey, nullptr);
    ASSERT_NE(observer, nullptr);
    model.MAPI_unregisterObserver(&clock, MAPI_timeCodeKey);
    // The time code key behaves like an ordinary one: unregistering removes the proxy and keeps
    // the observer. Among the reserved keys, the meter key is the exception.
    EXPECT_EQ(model.MAPI_findObserver(MAPI_timeCodeKey, nullptr), observer);
}

TEST_F(Registry, NothingIsRegisteredWhileClosingDown)
{
    // Passing false asks for the state without changing it: E_FAIL means not closing, S_OK means
    // closing. Passing true sets the flag.
    EXPECT_EQ(model.MAPI_closingDown(false), E_FAIL);
    EXPECT_EQ(model.MAPI_closingDown(true), S_OK);
    EXPECT_EQ(model.MAPI_closingDown(false), S_OK); // the flag is never cleared
    ProxyDouble a(&model, 1, 1, 1);
    // The call still answers S_OK although nothing is registered, so success does not promise that
    // an observer exists for the key.
    EXPECT_EQ(model.MAPI_registerObserver(&a, a.key(), nullptr), S_OK);
    EXPECT_EQ(model.MAPI_findObserver(a.key(), nullptr), nullptr);
}

TEST_F(Registry, ObserversLiveOnTheGuiThreadWhereverTheyWereMade)
{
    ProxyDouble a(&model, 3, 2, 1);
    // A QObject belongs to the thread that creates it, and posted events are delivered there. An
    // observer left on this short-lived worker would get none once the thread has ended, so the
    // registry must place it on the GUI thread.
    std::thread worker([&] { model.MAPI_registerObserver(&a, a.key(), nullptr); });
    worker.join();
    TObserverProxy* observer = model.MAPI_findObserver(a.key(), nullptr);
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->thread(), QCoreApplication::instance()->thread());
}

struct DataCatcher : QObject {
    const void* received = nullptr;
    int calls = 0;
    void catchData(const quint8* data, int, quint32)
    {
        // The bytes passed along are not the payload but the pointer to it, so data is read as the
        // address of a pointer. The test can then compare the result with &payload.
        received = *reinterpret_cast<void* const*>(data);
        ++calls;
    }
};

TEST(TObserverProxyEvents, CustomEventTriggersWithItsDataAndOthersAreRefused)
{
    TObserverProxy observer;
    DataCatcher catcher;
    QObject::connect(&observer, &TObserverProxy::trigger, &catcher, &DataCatcher::catchData);
    int payload = 7;
    TObserverCustomEvent custom(&payload);
    EXPECT_TRUE(observer.event(&custom));
    EXPECT_EQ(catcher.received, &payload);
    // QEvent::User is 1000, so this type also lies in the range for custom events. The observer
    // refuses it nevertheless and emits nothing, which leaves the count at 1.
    QEvent other(QEvent::Type(1001));
    EXPECT_FALSE(observer.event(&other));
    EXPECT_EQ(catcher.calls, 1);
}

// The default bodies of StdIMemAPI that the console keeps or overrides.
class Defaults : public ::testing::Test {
protected:
    ModelDouble model;
};

TEST_F(Defaults, TranslatesErrorCodesIntoHexText)
{
    QString text;
    EXPECT_EQ(model.MAPI_translateErrorCode(0x1234, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("error code:0x1234"));
    // E_FAIL is negative as a LONG. The text shows its 32 bits as unsigned hex, without a minus
    // sign or extra leading digits.
    EXPECT_EQ(model.MAPI_translateErrorCode(E_FAIL, &text), S_OK);
    EXPECT_EQ(text, QStringLiteral("error code:0x80004005"));
    // With no string to fill, the call reports failure and does not write through the null
    // pointer.
    EXPECT_EQ(model.MAPI_translateErrorCode(1, nullptr), E_FAIL);
}

// One association: the preference stored under key 0, the index passed in, and the answer and
// channel expected.
struct ChannelCase {
    QVariant preference;
    int index;
    LONG result;
    quint8 channel;
};

class Association : public ::testing::TestWithParam<ChannelCase> { };

TEST_P(Association, StoresThePointersAndTheMidiChannel)
{
    const ChannelCase& c = GetParam();
    ModelDouble model;
    MapPrefs prefs { { 0, c.preference } };
    auto* io = reinterpret_cast<TMIDIProxyInOut*>(&prefs); // only stored, never called
    EXPECT_EQ(model.MAPI_associate(io, &prefs, c.index, nullptr), c.result);
    EXPECT_EQ(model.midiCommunicationChannel(), c.channel);
    if (c.result == S_OK) {
        // The pointers are checked in both outcomes: an accepted call stores them, while a refused
        // one must leave the model without any association.
        EXPECT_EQ(model.MAPI_ioProxy(0), io);
        EXPECT_EQ(model.MAPI_prefs(), &prefs);
    } else {
        EXPECT_EQ(model.MAPI_ioProxy(0), nullptr);
        EXPECT_EQ(model.MAPI_prefs(), nullptr);
    }
    EXPECT_EQ(model.MAPI_ioProxy(1), nullptr);
}

// A preference of 7 is kept and 9 falls back to 0. Of 0x105, which is 261, the low byte 5 remains.
// An invalid QVariant gives 0, and index 1 is refused whatever the preference says.
INSTANTIATE_TEST_SUITE_P(Channels, Association,
    ::testing::Values(ChannelCase { 5, 0, S_OK, 5 }, ChannelCase { 9, 0, S_OK, 0 },
        ChannelCase { 7, 0, S_OK, 7 }, ChannelCase { 0x105, 0, S_OK, 5 }, // low byte kept
        ChannelCase { QVariant(), 0, S_OK, 0 }, ChannelCase { 5, 1, E_INVALIDARG, 0 }),
    [](const auto& info) { return "case" + std::to_string(info.index); });

TEST_F(Defaults, DetachingClearsTheAssociation)
{
    MapPrefs prefs { { 0, 3 } };
    model.MAPI_associate(nullptr, &prefs, 0, nullptr);
    EXPECT_EQ(model.midiCommunicationChannel(), 3);
    // Null for both pointers detaches the model. The channel returns to 0 as well and does not
    // keep the 3 from the old preferences.
    model.MAPI_associate(nullptr, nullptr, 0, nullptr);
    EXPECT_EQ(model.MAPI_prefs(), nullptr);
    EXPECT_EQ(model.midiCommunicationChannel(), 0);
    EXPECT_EQ(model.MAPI_proxiesNeeded(), 1u);
}

TEST_F(Defaults, SuspensionCountsNestedCalls)
{
    EXPECT_EQ(model.MAPI_suspended(), E_FAIL);
    model.MAPI_suspendNotifications(true);
    model.MAPI_suspendNotifications(true);
    EXPECT_EQ(model.MAPI_blocked(), S_OK);
    // Two suspensions need two releases: after the first release one is still open and both
    // queries answer S_OK. The second release brings them back to E_FAIL.
    model.MAPI_suspendNotifications(false);
    EXPECT_EQ(model.MAPI_suspended(), S_OK);
    model.MAPI_suspendNotifications(false);
    EXPECT_EQ(model.MAPI_suspended(), E_FAIL);
    EXPECT_EQ(model.MAPI_blocked(), E_FAIL);
}

TEST_F(Defaults, FlagsAndOnlineValue)
{
    // These queries answer yes with S_OK and no with E_FAIL, so E_FAIL is an ordinary answer here
    // and not an error.
    EXPECT_EQ(model.MAPI_ignoreIntermediateChanges(), E_FAIL);
    model.MAPI_setIgnoreIntermediateChanges(true);
    EXPECT_EQ(model.MAPI_ignoreIntermediateChanges(), S_OK);
    EXPECT_EQ(model.MAPI_online(), 1u);
    model.MAPI_setOnline(3);
    EXPECT_EQ(model.MAPI_online(), 3u);
}

TEST_F(Defaults, EditorAssociationByAddressText)
{
    const QUuid id = QUuid::createUuid();
    model.MAPI_associateEditor(12, 3, 4, 1, id, 7);
    QUuid found;
    int number = -1;
    EXPECT_EQ(model.MAPI_getAssociatedEditor(12, 3, 4, 1, found, number), S_OK);
    EXPECT_EQ(found, id);
    EXPECT_EQ(number, 7);
    // The last number of the address differs, and nothing is stored for it. The call still answers
    // S_OK and overwrites both outputs with a null id and 0, so a caller must check the id to
    // learn whether an editor exists.
    EXPECT_EQ(model.MAPI_getAssociatedEditor(12, 3, 4, 2, found, number), S_OK);
    EXPECT_TRUE(found.isNull());
    EXPECT_EQ(number, 0);
}

TEST_F(Defaults, WorkspaceIsAGuardedPointer)
{
    LONG err = S_OK;
    EXPECT_EQ(model.MAPI_workspace(&err), nullptr);
    EXPECT_EQ(err, E_FAIL);
    auto* area = new QMdiArea;
    model.MAPI_setWorkspace(area);
    EXPECT_EQ(model.MAPI_workspace(&err), area);
    EXPECT_EQ(err, S_OK);
    // The model does not own the area. Once it is deleted elsewhere, the model's pointer turns
    // null and the query fails again, so no dangling pointer is handed out.
    delete area;
    EXPECT_EQ(model.MAPI_workspace(&err), nullptr);
    EXPECT_EQ(err, E_FAIL);
}

TEST_F(Defaults, BlinkingTimerIsMadeOnceAndFlipsThePhase)
{
    // Starts as true because the first phase reported is false; the check below then shows that
    // the call wrote it.
    bool phase = true;
    LONG err = E_FAIL;
    QTimer* timer = model.MAPI_blinkingTimer(&phase, &err);
    ASSERT_NE(timer, nullptr);
    EXPECT_EQ(err, S_OK);
    EXPECT_FALSE(phase);
    EXPECT_EQ(timer->interval(), 512);
    EXPECT_TRUE(timer->isActive());
    // The companion is the parent, so the timer is deleted together with it and callers must not
    // delete the pointer they get.
    EXPECT_EQ(timer->parent(), model.MAPI_qself());
    EXPECT_EQ(model.MAPI_blinkingTimer(nullptr, nullptr), timer);
    // With 512 ms between flips, the 3000 ms allowed here cover five intervals, enough to see the
    // phase turn true even on a slow machine.
    EXPECT_TRUE(zt4r::test::waitUntil(
        [&] {
            bool now = false;
            model.MAPI_blinkingTimer(&now, nullptr);
            return now;
        },
        3000));
}

TEST_F(Defaults, BlinkingTimerIsNotMadeOffTheCompanionsThread)
{
    // A value that is neither null nor a real timer, and is not dereferenced. It shows that the
    // call returned null and did not leave the variable untouched.
    QTimer* timer = reinterpret_cast<QTimer*>(1);
    LONG err = S_OK;
    // A QTimer has to be created and run in its parent's thread. Asked from elsewhere before a
    // timer exists, the model therefore reports failure and creates none.
    std::thread worker([&] { timer = model.MAPI_blinkingTimer(nullptr, &err); });
    worker.join();
    EXPECT_EQ(timer, nullptr);
    EXPECT_EQ(err, E_FAIL);
}

struct IntCatcher : QObject {
    Q_OBJECT
public:
    int last = -1;
public slots:
    void take(int value) { last = value; }
};

TEST_F(Defaults, SignalSlotConnectsTheCompanion)
{
    IntCatcher catcher;
    // The last argument chooses between connecting and disconnecting. The same signature strings
    // must be used for both, as they identify the connection.
    EXPECT_EQ(model.MAPI_signalSlot(SIGNAL(changed(int)), &catcher, SLOT(take(int)), true), S_OK);
    model.companion()->fire(4);
    EXPECT_EQ(catcher.last, 4);
    EXPECT_EQ(model.MAPI_signalSlot(SIGNAL(changed(int)), &catcher, SLOT(take(int)), false), S_OK);
    model.companion()->fire(5);
    EXPECT_EQ(catcher.last, 4);
    // A signal name that does not exist is discovered at run time only, so the returned code is
    // the caller's one sign of it. A null receiver is answered in the same way.
    EXPECT_EQ(model.MAPI_signalSlot(SIGNAL(missing(int)), &catcher, SLOT(take(int)), true), E_FAIL);
    EXPECT_EQ(model.MAPI_signalSlot(SIGNAL(changed(int)), nullptr, SLOT(take(int)), true), E_FAIL);
}

TEST_F(Defaults, SlotSignalConnectsToTheCompanion)
{
    // A separate sender, so that the connection is seen to lead from a foreign object to the slot
    // of the model's own companion.
    CompanionDouble other(&model);
    EXPECT_EQ(
        model.MAPI_slotSignal(SLOT(toggleBlinkOnOffState()), &other, SIGNAL(changed(int)), true),
        S_OK);
    bool phase = true;
    model.MAPI_blinkingTimer(&phase, nullptr);
    EXPECT_FALSE(phase);
    // The slot takes no argument, and Qt drops the int. No event loop runs between the two phase
    // queries, so the timer cannot fire and the flip comes from this signal alone.
    other.fire(1);
    model.MAPI_blinkingTimer(&phase, nullptr);
    EXPECT_TRUE(phase);
}

TEST_F(Defaults, NotAvailableAnswers)
{
    QStringList list;
    EXPECT_EQ(model.MAPI_stringList(0, &list), E_NOTIMPL);
    EXPECT_EQ(model.MAPI_registerWindowControl("Mixer___", QUuid(), 1, 0), E_NOTIMPL);
    EXPECT_EQ(model.MAPI_saveIStream(nullptr), E_NOTIMPL);
    EXPECT_EQ(model.MAPI_loadIStream(nullptr), E_NOTIMPL);
    EXPECT_EQ(model.MAPI_recallFeatureSet(nullptr, nullptr, nullptr, nullptr, nullptr), E_NOTIMPL);
    EXPECT_EQ(model.MAPI_totalRecall(nullptr, true, 0, nullptr, nullptr), E_FAIL);
    tagMPMSG message {};
    // S_FALSE counts as success for the SUCCEEDED macro, unlike the E_ codes around it, so a
    // caller must compare the value itself.
    EXPECT_EQ(model.MAPI_MPNotify(message), S_FALSE);
    LONG err = S_OK;
    EXPECT_EQ(model.MAPI_fsNotifier(&err), nullptr);
    EXPECT_EQ(err, E_NOTIMPL);
    int count = 9;
    // The refusal leaves the count at 9, so a caller must not take it for the size of a table.
    EXPECT_EQ(model.MAPI_meterTable(0, count, &err), nullptr);
    EXPECT_EQ(err, E_NOTIMPL);
    EXPECT_EQ(count, 9);
    EXPECT_EQ(model.MAPI_getHX530FromInpatch(0, 0, 0, nullptr, nullptr, &err), 0);
    EXPECT_EQ(err, E_NOTIMPL);
    bool shown = false, enabled = false;
    // Although the call fails, it sets both flags to true. A caller that ignores the result
    // therefore treats the parameter as shown and enabled.
    EXPECT_EQ(model.MAPI_getIndParamEditState(1, 1, 1, shown, enabled), E_FAIL);
    EXPECT_TRUE(shown && enabled);
}

TEST_F(Defaults, ReadFromPortForwardsToReadMidi)
{
    const unsigned char bytes[] = { 0x43, 0x10 };
    EXPECT_EQ(model.MAPI_readMIDIFromPort(3, bytes, 2, true, false), S_OK);
    // The same bytes with a length of 0 are refused, so an empty message is an invalid argument
    // and not a successful read of nothing.
    EXPECT_EQ(model.MAPI_readMIDIFromPort(3, bytes, 0, true, false), E_INVALIDARG);
}

TEST_F(Defaults, UndoObjectIsANewBufferForTheCaller)
{
    std::unique_ptr<QBuffer> a(model.MAPI_createUndoObject()), b(model.MAPI_createUndoObject());
    ASSERT_TRUE(a && b);
    EXPECT_NE(a.get(), b.get());
    // Without a parent the buffer belongs to the caller alone. With one, both the parent and the
    // unique_ptr would delete it.
    EXPECT_EQ(a->parent(), nullptr);
    EXPECT_TRUE(a->data().isEmpty());
}

TEST_F(Defaults, ExtensionIsReachedByCast)
{
    IUnknown* self = model.MAPI_xtnd(nullptr);
    // The extension is not a base of IUnknown, so the pointer first goes down to the whole object
    // and from there across to the other interface.
    EXPECT_NE(dynamic_cast<IMemAPIxtnd*>(static_cast<ModelDouble*>(self)), nullptr);
    void* out = nullptr;
    EXPECT_EQ(model.QueryInterface(IID_IMemAPI, &out), S_OK);
    // Compared with the IMemAPI part of the object: with several base classes its address may
    // differ from that of the model itself.
    EXPECT_EQ(out, static_cast<IMemAPI*>(&model));
}

TEST(Lifecycle, TerminateDropsTheMutexAndTheCompanion)
{
    ModelDouble model;
    QPointer<QObject> companion(model.MAPI_qself());
    EXPECT_EQ(model.MAPI_tryLock(), S_OK);
    // Gives back the lock taken by MAPI_tryLock, since a QMutex must not be destroyed while it is
    // locked.
    model.MAPI_lock(false);
    model.terminate();
    EXPECT_TRUE(companion.isNull());
    EXPECT_EQ(model.mutex(), nullptr);
    // Without a mutex the locks answer failure instead of crashing.
    EXPECT_EQ(model.MAPI_tryLock(), E_FAIL);
    EXPECT_EQ(model.MAPI_lock(true), E_FAIL);
    model.initialize(); // so that the destructor finds a usable object
}

} // namespace

#include "test_observer_registry.moc"
