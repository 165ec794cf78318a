// Notifiers and name observers against the model double: creation and connection, model changes
// shown without write-back, window changes written without echo, copy, paste, reset, ranges,
// channel runs and names kept as characters in parameters.
#include "ModelDouble.h"

#include "CSimpleNotifier.h"
#include "TNameObserver.h"
#include "TParamInfo.h"
#include "TestSupport.h"
#include "qtoptserver/CAppServer.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDataStream>
#include <QLineEdit>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <thread>
#include <vector>

namespace {

using Entry = IMemAPI::TSingleAddress;
using Entries = std::vector<Entry>;

// With channel -2 the index given at connection picks the channel. relativeEntry(1, 2, 2) with
// index 1 therefore stands for element 1, parameter 2, channel 1, the address that the tests then
// change through changeFromConsole(1, 2, 1, ...).
Entry relativeEntry(short element, short parameter, short count)
{
    Entry e;
    e.element = element;
    e.channel = -2; // FE: the channel is the index
    e.parameter = parameter;
    e.indexCount = count;
    return e;
}

// The window's side: slots that record what the notifiers emit.
class Receiver : public QObject {
    Q_OBJECT
public:
    // One entry per emission, in order. The tests compare the whole vector, so an echo or a
    // repeated signal shows up as an extra entry even when its value is right.
    std::vector<int> values;
    std::vector<std::pair<int, CSimpleNotifier*>> objectValues;

public slots:
    void onValue(int value) { values.push_back(value); }
    void onValueAndNotifier(int value, CSimpleNotifier* notifier)
    {
        objectValues.emplace_back(value, notifier);
    }
};

// An editor of the widget library's kind: it reports accepted and aborted edits.
class NameEditor : public QLineEdit {
    Q_OBJECT
signals:
    // Nothing in the class emits these two. A test sets the text and then emits one by hand, which
    // stands in for the user ending an edit.
    void acceptEdit();
    void abortEdit();
};

// An observer installed under a key before any proxy registers, so that a test can count the
// memory proxies it reaches.
class CountingObserver : public TObserverProxy {
public:
    // QObject::receivers() is protected, hence the subclass. It counts connections and not
    // distinct objects, and the signature inside SIGNAL must match the declaration of trigger, or
    // the count is 0.
    int receiverCount() const { return receivers(SIGNAL(trigger(const quint8*, int, quint32))); }
};

class Notifiers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = CAppServer::Instance();
        // Stands in for the model's name lookup with the table in named. An unknown name is
        // refused before out is touched. The lambda reads the fixture's map through this, so a
        // copy of it given to another model works as long as the fixture lives.
        model.onResolve = [this](IMemAPI::TAddressList* out, const QString& text) {
            const auto found = named.find(text);
            if (found == named.end())
                return E_INVALIDARG;
            out->count = qint32(found->second.size());
            // The array goes out with the list and is not freed here. It is a copy, so whatever
            // happens to it later leaves the table in named intact for the next lookup.
            out->entries = new Entry[found->second.size()];
            std::copy(found->second.begin(), found->second.end(), out->entries);
            return S_OK;
        };
    }
    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(); // no update is left to outlive the test
        m_server->release();
    }

    // The console's side of a change: stored without the console mark and alerted from another
    // thread, as an incoming change is.
    void changeFromConsole(short element, short parameter, short channel, int value)
    {
        std::thread link([&] {
            // Leaving out the console mark is what lets a test detect write-back: if
            // markedForConsole is true after this change, something other than this write has set
            // the mark.
            const unsigned marks = ModelDouble::kAllMarks & ~ModelDouble::kConsoleMark;
            model.MAPI_setValue(element, parameter, channel, value, marks, 0);
            MemAPITask(&model).alertProxy(element, parameter, channel);
        });
        // The join comes before the events are delivered, so whatever the alert posted from the
        // other thread is already queued when sendPostedEvents runs.
        link.join();
        QCoreApplication::sendPostedEvents();
    }
    // What the sweep does after a local write: alerts the address on the GUI thread.
    void sweep(short element, short parameter, short channel)
    {
        // Called directly on the test's own thread, so there is no thread to join and no posted
        // event to deliver, unlike in changeFromConsole.
        MemAPITask(&model).alertProxy(element, parameter, channel);
    }
    // Must be called before a notifier is created for the address: the registry takes a supplied
    // observer for a new key only and would keep the one it already has.
    CountingObserver* installObserver(short element, short parameter, short channel)
    {
        auto* observer = new CountingObserver; // the registry owns it
        // The null proxy installs the observer without connecting anything to it, so receiverCount
        // starts at 0 and then shows the notifiers alone.
        model.MAPI_registerObserver(
            nullptr, MAPI_observerKey(element, parameter, channel), observer);
        return observer;
    }
    bool markedForConsole(short element, short parameter, short channel)
    {
        // The last argument is false here and true in clearMarks: asking leaves the mark as it is,
        // so a test can ask twice and get the same answer.
        return model.MAPI_testChangeMark(
                   element, parameter, channel, ModelDouble::kConsoleMark, false)
            == S_OK;
    }
    // Used between two writes, so that a mark found afterwards belongs to the second write and is
    // no remnant of the first.
    void clearMarks(short element, short parameter, short channel)
    {
        model.MAPI_testChangeMark(element, parameter, channel, ModelDouble::kAllMarks, true);
    }

    ModelDouble model;
    std::map<QString, Entries> named {
        { QStringLiteral("level"), { relativeEntry(1, 2, 2) } },
        { QStringLiteral("name"), { relativeEntry(2, 0, 2) } },
    };
    // Declared after model and named, so it is destroyed before them. The notifiers are its
    // children and go with it, while the model they are registered with still exists.
    Receiver window;
    CAppServer* m_server = nullptr;
};

TEST_F(Notifiers, CreateConnectsTheSignalThatTheSlotTakes)
{
    CSimpleNotifier* plain
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)));
    // The slot's signature decides which signal gets connected: this one also takes the notifier,
    // so the receiver can tell which of several notifiers sent a value.
    CSimpleNotifier* withObject = CSimpleNotifier::Create(model, &window, QStringLiteral("level"),
        1, SLOT(onValueAndNotifier(int, CSimpleNotifier*)));
    EXPECT_EQ(plain->parent(), &window);
    // Connecting reads each value once.
    EXPECT_EQ(window.values, std::vector<int> { 0 });
    ASSERT_EQ(window.objectValues.size(), 1u);
    EXPECT_EQ(window.objectValues[0].second, withObject);

    // Index 1 gave the second notifier channel 1, so the change reaches it alone and the first, on
    // channel 0, keeps its single entry.
    changeFromConsole(1, 2, 1, 77);
    EXPECT_EQ(window.values, std::vector<int> { 0 });
    ASSERT_EQ(window.objectValues.size(), 2u);
    EXPECT_EQ(window.objectValues[1].first, 77);
}

TEST_F(Notifiers, CreateKeepsTheReferenceAndUsesAnExistingNotifier)
{
    auto* range = new CValueRangeProxy(&window);
    int cookie = 0;
    // An existing notifier passed in is connected and returned in place of a new one, which lets a
    // caller use a derived class. The last argument comes back unchanged from refCon().
    CSimpleNotifier* made = CSimpleNotifier::Create(
        model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)), range, &cookie);
    EXPECT_EQ(made, range);
    EXPECT_EQ(made->refCon(), &cookie);
}

TEST_F(Notifiers, ANegativeIndexWaitsForTheWindowsConnection)
{
    // Index -1 names no channel yet. The notifier is created but has no model, so the change to 5
    // below is stored without reaching the window.
    CSimpleNotifier* notifier
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), -1, SLOT(onValue(int)));
    EXPECT_EQ(notifier->m_memAPI, nullptr);
    changeFromConsole(1, 2, 1, 5);
    EXPECT_TRUE(window.values.empty());

    // Connecting the window with index 1 completes the waiting notifier: it takes channel 1 and
    // reads the model, which is how the 5 stored earlier gets shown now.
    model.MAPI_connectWidgets(&window, 1);
    EXPECT_EQ(window.values, std::vector<int> { 5 });
    EXPECT_EQ(notifier->channel, 1);
}

TEST_F(Notifiers, AModelChangeIsShownAndNotWrittenBack)
{
    CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 1, SLOT(onValue(int)));
    // Drops the value read while connecting, so that the comparison below sees the 640 alone.
    window.values.clear();
    changeFromConsole(1, 2, 1, 640);
    EXPECT_EQ(window.values, std::vector<int> { 640 });
    EXPECT_FALSE(markedForConsole(1, 2, 1));
    // Another channel of the element does not reach it.
    changeFromConsole(1, 2, 0, 3);
    EXPECT_EQ(window.values, std::vector<int> { 640 });
}

TEST_F(Notifiers, AWindowChangeIsWrittenForTheConsoleAndDoesNotComeBack)
{
    CSimpleNotifier* notifier
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)));
    window.values.clear();
    // One call does three things that are checked in turn: it stores 512 in the model, marks the
    // address for the console and emits the value once.
    notifier->setValue(512);
    EXPECT_EQ(model.MAPI_getValue(1, 2, 0, 0, nullptr), 512);
    EXPECT_TRUE(markedForConsole(1, 2, 0));
    EXPECT_EQ(window.values, std::vector<int> { 512 });
    // The sweep alerts the address that the notifier itself has just written. An echo would appear
    // as a second 512 in the window.
    sweep(1, 2, 0);
    EXPECT_EQ(window.values, std::vector<int> { 512 });
}

TEST_F(Notifiers, TheSameValueEmitsOnlyWithAlwaysUpdate)
{
    // Not connected to a model: the rule about equal values belongs to the notifier itself and
    // holds for a purely local value too.
    CSimpleNotifier notifier;
    QObject::connect(&notifier, SIGNAL(valueChanged(int)), &window, SLOT(onValue(int)));
    notifier.setValue(0); // the first value always counts as a change
    notifier.setValue(0);
    EXPECT_EQ(window.values, std::vector<int> { 0 });
    notifier.setAlwaysUpdate(true);
    notifier.setValue(0);
    EXPECT_EQ(window.values, (std::vector<int> { 0, 0 }));
}

TEST_F(Notifiers, ValuesAreNeitherReadNorWrittenOffTheGuiThread)
{
    CSimpleNotifier* notifier
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)));
    window.values.clear();
    // The thread is joined before anything is checked, so the untouched 0 in the model and the
    // empty list mean that the call was ignored, not that it is still running.
    std::thread([&] { notifier->setValue(9); }).join();
    EXPECT_EQ(model.MAPI_getValue(1, 2, 0, 0, nullptr), 0);
    EXPECT_TRUE(window.values.empty());
}

TEST_F(Notifiers, ResetWritesTheDefault)
{
    CSimpleNotifier* notifier
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 1, SLOT(onValue(int)));
    notifier->setValue(3);
    // Writing 3 has marked the address for the console. Without clearing that mark, the check
    // after the reset would pass even if the reset did not mark anything.
    clearMarks(1, 2, 1);
    notifier->reset2defaults(0);
    EXPECT_EQ(model.MAPI_getValue(1, 2, 1, 0, nullptr), ModelDouble::defaultValue(2, 1));
    EXPECT_TRUE(markedForConsole(1, 2, 1));
    EXPECT_EQ(window.values.back(), ModelDouble::defaultValue(2, 1));
}

TEST_F(Notifiers, CopyThenPasteAcrossChannelsRestoresTheValues)
{
    CSimpleNotifier* first
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)));
    CSimpleNotifier* second
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 1, SLOT(onValue(int)));
    first->setValue(300);
    // A value different from 300, so that the paste has to change it for the test to pass.
    second->setValue(-1);

    QByteArray clipboard;
    {
        QDataStream out(&clipboard, QIODevice::WriteOnly);
        first->copyParameters(out, 0);
    }
    // One notifier writes one record of ten bytes. Reading has to find the record whole, as the
    // truncated paste in the next test shows.
    ASSERT_EQ(clipboard.size(), 10);
    EXPECT_EQ(model.MAPI_getValue(1, 2, 0, 0, nullptr), 300); // copying changes nothing
    QDataStream in(clipboard);
    // The record was copied from channel 0 and is pasted into channel 1. A different channel does
    // not make it incompatible, whereas a different parameter does.
    second->pasteParameters(in, 0);
    EXPECT_EQ(model.MAPI_getValue(1, 2, 1, 0, nullptr), 300);
    EXPECT_EQ(second->getValue(), 300);
}

TEST_F(Notifiers, AnIncompatibleOrTruncatedPasteKeepsTheValue)
{
    CSimpleNotifier* notifier
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)));
    notifier->setValue(8);
    // Without this the two refused pastes would leave an equal value and emit nothing. With it
    // each paste emits the kept 8, which gives the two entries expected at the end.
    notifier->setAlwaysUpdate(true);
    window.values.clear();

    QByteArray record;
    {
        QDataStream out(&record, QIODevice::WriteOnly);
        TParamInfo other;
        other.element = 1;
        other.channel = 0;
        other.parameter = 3; // not compatible with parameter 2
        other.value = 99;
        TParamInfoWriter(other, &out);
    }
    QDataStream incompatible(record);
    notifier->pasteParameters(incompatible, 0);
    QDataStream truncated(record.left(6));
    notifier->pasteParameters(truncated, 0);
    EXPECT_EQ(model.MAPI_getValue(1, 2, 0, 0, nullptr), 8);
    EXPECT_EQ(window.values, (std::vector<int> { 8, 8 })); // emitted all the same
}

TEST_F(Notifiers, ADeletedNotifierIsNoLongerReached)
{
    CountingObserver* observer = installObserver(1, 2, 0);
    CSimpleNotifier* notifier
        = CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)));
    EXPECT_EQ(observer->receiverCount(), 1);
    delete notifier;
    EXPECT_EQ(observer->receiverCount(), 0);
    // Activating after the deletion would call into the freed notifier if its connection had
    // survived.
    observer->activate(nullptr);
}

TEST_F(Notifiers, ANotifierThatOutlivesItsModelDoesNotTouchIt)
{
    auto gone = std::make_unique<ModelDouble>();
    // The second model gets the same resolver, so "level" resolves there too and the notifier
    // really connects to it.
    gone->onResolve = model.onResolve;
    auto* notifier
        = CSimpleNotifier::Create(*gone, &window, QStringLiteral("level"), 0, SLOT(onValue(int)));
    // Checked first because a notifier that had not connected would have nothing to undo, and
    // deleting it after its model would prove nothing.
    ASSERT_EQ(notifier->m_connected, 1);
    gone.reset();
    delete notifier; // the sanitizer builds catch any use of the destroyed model
}

TEST_F(Notifiers, AFixedAddressIsFollowed)
{
    // An address given directly skips the lookup by name. Its channel is a real one, not -2, so
    // with index 0 the notifier still follows channel 1.
    Entry address;
    address.element = 3;
    address.parameter = 1;
    address.channel = 1;
    CSimpleNotifier::Create(model, &window, &address, 0, SLOT(onValue(int)));
    changeFromConsole(3, 1, 1, 21);
    EXPECT_EQ(window.values, (std::vector<int> { 0, 21 }));
}

TEST_F(Notifiers, RangeStepsWithinItsBoundsAndLoopsWhenAsked)
{
    CValueRangeProxy range;
    range.disableActiveMode();
    // The second number is not reached: setRange(0, 4) allows 0 to 3. Five steps up from 0
    // therefore give 1, 2, 3 and then stay at 3.
    range.setRange(0, 4);
    std::vector<int> seen;
    for (int i = 0; i < 5; ++i) {
        range.incValue();
        seen.push_back(range.getValue());
    }
    EXPECT_EQ(seen, (std::vector<int> { 1, 2, 3, 3, 3 }));
    range.setLoop(true);
    // With looping on, a step beyond either end goes to the other one: 3 becomes 0 and, stepping
    // down, 0 becomes 3. clipWithinRange does not loop and returns the nearest bound.
    range.incValue();
    EXPECT_EQ(range.getValue(), 0);
    range.decValue();
    EXPECT_EQ(range.getValue(), 3);
    EXPECT_EQ(range.clipWithinRange(-5), 0);
    EXPECT_EQ(range.clipWithinRange(9), 3);
}

TEST_F(Notifiers, RangeComesFromTheModelsChannelZeroAndClipsModelValues)
{
    auto* range = new CValueRangeProxy(&window);
    // The notifier follows channel 1, yet its maximum is compared with that of channel 0: the
    // bounds are taken from the parameter's first channel, whatever channel is connected.
    CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 1, SLOT(onValue(int)), range);
    EXPECT_EQ(range->minimum(), ModelDouble::minValue(2));
    EXPECT_EQ(range->maximum(), ModelDouble::maxValue(2, 0));
    // 1 << 20 is 1048576, which is above the maximum. The model keeps what was written, and the
    // window is shown the clipped value.
    changeFromConsole(1, 2, 1, 1 << 20);
    EXPECT_EQ(window.values.back(), ModelDouble::maxValue(2, 0));
}

TEST_F(Notifiers, InactiveModeKeepsALocalValue)
{
    auto* range = new CValueRangeProxy(&window);
    // Switched off before Create, so the range is already inactive when it gets its address.
    // Afterwards neither direction passes: the 4 stays out of the model and the console's 6 does
    // not replace it.
    range->disableActiveMode();
    CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)), range);
    range->setRange(0, 10);
    range->setValue(4);
    EXPECT_EQ(model.MAPI_getValue(1, 2, 0, 0, nullptr), 0);
    changeFromConsole(1, 2, 0, 6);
    EXPECT_EQ(range->getValue(), 4);
}

TEST_F(Notifiers, AChannelRunAlertsOneNotifierWithItsFirstChannel)
{
    CountingObserver* observers[] = { installObserver(1, 2, 0), installObserver(1, 2, 1) };
    // A run of two channels registers one notifier under the keys of channels 0 and 1, which is
    // why both observers count one receiver.
    auto* run = new CSimpleNotifierRange(&window, nullptr, 2);
    CSimpleNotifier::Create(model, &window, QStringLiteral("level"), 0, SLOT(onValue(int)), run);
    // Stored without an alert, so the window does not learn of 11 yet. The later alert for channel
    // 1, which holds 12, makes the run read its first channel and show 11.
    model.MAPI_setValue(1, 2, 0, 11, ModelDouble::kAllMarks, 0);
    window.values.clear();
    changeFromConsole(1, 2, 1, 12);
    EXPECT_EQ(window.values, std::vector<int> { 11 });

    EXPECT_EQ(observers[0]->receiverCount(), 1);
    EXPECT_EQ(observers[1]->receiverCount(), 1);
    run->disconnectMemAPI();
    EXPECT_EQ(observers[0]->receiverCount(), 0);
    EXPECT_EQ(observers[1]->receiverCount(), 0);
}

// Names: four characters to a parameter, the first in the most significant byte.
constexpr int word(char a, char b, char c, char d)
{
    // The cast to quint8 keeps a negative char from spreading sign bits over the other bytes, and
    // shifting as quint32 avoids overflowing an int. word('K', 'i', 'c', 'k') gives 0x4B69636B.
    return int((quint32(quint8(a)) << 24) | (quint32(quint8(b)) << 16) | (quint32(quint8(c)) << 8)
        | quint32(quint8(d)));
}

TEST_F(Notifiers, ANameWrittenByTheConsoleReachesTheEditor)
{
    NameEditor editor;
    TNameObserver* observer
        = TNameObserver::CreateAndConnect(&editor, QStringLiteral("name"), true, 2, true);
    ASSERT_NE(observer, nullptr);
    EXPECT_EQ(observer->parameterCount(), 2);
    model.MAPI_connectWidgets(&editor, 1);

    // The second parameter is stored first and without an alert. The alert for the first one then
    // makes the observer read the whole run, and the zero after "on" ends the name, so the x
    // behind it is not shown.
    model.MAPI_setValue(2, 1, 1, word('o', 'n', 0, 'x'), ModelDouble::kAllMarks, 0);
    changeFromConsole(2, 0, 1, word('V', 'o', 'c', 'a'));
    EXPECT_EQ(editor.text(), "Vocaon");
    EXPECT_EQ(observer->getName(), "Vocaon");
}

TEST_F(Notifiers, ALongNameFillsItsRunWithBlanksOrZeros)
{
    for (const bool fill : { true, false }) {
        QLineEdit editor;
        TNameObserver* observer
            = TNameObserver::CreateAndConnect(&editor, QStringLiteral("name"), true, 0, fill);
        EXPECT_EQ(observer->parameterCount(), 4); // 16 characters
        model.MAPI_connectWidgets(&editor, 0);
        editor.setText(QStringLiteral("ABC"));
        // A plain QLineEdit has no acceptEdit signal, so returnPressed is what makes the observer
        // write the text. setText alone writes nothing.
        emit editor.returnPressed();
        const char pad = fill ? ' ' : 0;
        // "ABC" leaves one character of the first parameter free: it becomes 0x41424320 with
        // blanks and 0x41424300 with zeros. The other three parameters consist of padding alone.
        EXPECT_EQ(model.MAPI_getValue(2, 0, 0, 0, nullptr), word('A', 'B', 'C', pad)) << fill;
        for (short p = 1; p < 4; ++p)
            EXPECT_EQ(model.MAPI_getValue(2, p, 0, 0, nullptr), word(pad, pad, pad, pad)) << p;
        EXPECT_TRUE(markedForConsole(2, 3, 0));
        // Removes this pass's observer before its editor goes and before the next pass connects
        // another one to the same addresses.
        delete observer;
    }
}

TEST_F(Notifiers, EditorEditsAreWrittenAndAbortsReload)
{
    NameEditor editor;
    // A short name takes one parameter, hence four characters, which "Kick" fills exactly.
    TNameObserver* observer
        = TNameObserver::CreateAndConnect(&editor, QStringLiteral("name"), false, 0, true);
    EXPECT_EQ(observer->parameterCount(), 1);
    model.MAPI_connectWidgets(&editor, 1);
    editor.setText(QStringLiteral("Kick"));
    emit editor.acceptEdit();
    EXPECT_EQ(model.MAPI_getValue(2, 0, 1, 0, nullptr), word('K', 'i', 'c', 'k'));

    editor.setText(QStringLiteral("typo"));
    // Aborting discards "typo" and shows the model's name again. The queue is run before the
    // check, so a reload that arrives as a posted event counts as well.
    emit editor.abortEdit();
    QCoreApplication::sendPostedEvents();
    EXPECT_EQ(editor.text(), "Kick");
}

TEST_F(Notifiers, AShortNameRequestOnALongNameIsIgnored)
{
    QLineEdit editor;
    TNameObserver* observer
        = TNameObserver::CreateAndConnect(&editor, QStringLiteral("name"), true, 2, true);
    model.MAPI_connectWidgets(&editor, 0);
    // The observer was created for a long name, so the short form is refused: the parameter stays
    // 0, and a run of zeros reads as an empty name.
    observer->setShortName(QStringLiteral("Snare"));
    EXPECT_EQ(model.MAPI_getValue(2, 0, 0, 0, nullptr), 0);
    EXPECT_TRUE(observer->getName().isEmpty());
    // Without an editor there is nothing to observe, and the caller gets a null pointer that it
    // has to check.
    EXPECT_EQ(
        TNameObserver::CreateAndConnect(nullptr, QStringLiteral("name"), true, 2, true), nullptr);
}

} // namespace

#include "test_notifiers.moc"
