// Memory events to the console, the online state and its watch, and the selective transfer of
// marked library entries through the synchronisation dialog, against the virtual console.
#include "ConsoleSysEx.h"
#include "ConsoleTestSupport.h"
#include "ConsoleTimeouts.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPIQObject.h"
#include "TParamInfo.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QBuffer>
#include <QDataStream>
#include <QThread>

#include <thread>

#include <string>

using namespace zt4r::test;

namespace {

// One row of the event table: `words` goes to raise() together with the event number, and `sent`
// holds the function names expected back, in order. An empty `sent` is a demand of its own, that
// the event sends no function, not a row left unchecked.
struct EventRow {
    const char* what;
    uint32_t event;
    std::vector<uint32_t> words;
    std::vector<const char*> sent; // with the console class in the mask
};

// The lists are compared whole, so a repeated name is a count: a title must send LibAtrbt exactly
// four times. The same event can stand in two rows when its words decide the outcome, as event 4
// does: with 1 as its third word it sends LibStrUd, with 0 nothing. `what` becomes part of the
// test's name, so it must stay distinct within the table.
const EventRow kEvents[] = {
    { "scene stored", 0, { 0, 12, 0, 0 }, { "LibStr__" } },
    { "EQ recalled", 1, { 5, 45, 0, 3 }, { "LibRcl__" } },
    { "entry cleared", 3, { 7, 9 }, { "LibClr__" } },
    { "edit clear", 11, { 0, 9 }, { "LibClr__" } },
    { "store undo status", 4, { 0, 9, 1, 1 }, { "LibStrUd" } },
    { "no undo status", 4, { 0, 9, 0, 1 }, {} },
    { "title", 5, { 0, 9 }, { "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt" } },
    { "protect", 7, { 0, 9 }, { "LibAtrbt" } },
    { "edit copy", 9, { 0, 9 }, { "LibCpy__" } },
    { "in patch link", 15, { 0, 9 }, { "LibAtrbt", "LibAtrbt" } },
    { "comment", 18, { 0, 9 },
        { "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt",
            "LibAtrbt" } },
    { "MIDI message of 2 bytes", 19, { 0, 9, 2 },
        { "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt" } },
    { "date and time", 20, { 0, 9 },
        { "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt", "LibAtrbt" } },
    { "GPI 3", 21, { 0, 9, 3 }, { "LibAtrbt" } },
    { "entry value", 54, { 5, 9, 60, 1, 2, 77 }, { "LibAtrbt" } },
    { "copy in a library without a block", 9, { 3, 9 }, {} },
    { "clear in a library without a block", 3, { 10, 1 }, {} },
    { "unknown event", 40, { 0, 9 }, {} },
};

class MemoryEvents : public ConsoleTraffic, public ::testing::WithParamInterface<EventRow> { };

} // namespace

// Each event is raised twice. The mask 2047 holds all change marks, and 2031 is 2047 - 16, the
// same without the console's mark. The first pass must send the functions of the row, the second
// nothing, while the signals to the editor must be the same in both.
TEST_P(MemoryEvents, EditorEventsSendExactlyTheirMessagesConsoleEventsNone)
{
    const EventRow& row = GetParam();
    raise(row.event, row.words, 2047);
    QStringList expected;
    for (const char* n : row.sent)
        expected << QString::fromLatin1(n);
    EXPECT_EQ(functionsSent(), expected);
    const QStringList signalsOfEditor = attrChanged + recalled;

    // The console's record and both signal lists are emptied together. Anything left of the first
    // pass would fail the checks for silence below or double the signals compared at the end.
    m_console.clearReceived();
    attrChanged.clear();
    recalled.clear();
    raise(row.event, row.words, 2031);
    EXPECT_TRUE(functionsSent().isEmpty());
    EXPECT_EQ(parameterChangesSent(), 0);
    // Signals can arrive through the event loop, so it runs for a moment before the lists are
    // compared.
    processEventsFor(10);
    EXPECT_EQ(attrChanged + recalled, signalsOfEditor);
}

INSTANTIATE_TEST_SUITE_P(Table, MemoryEvents, ::testing::ValuesIn(kEvents),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(ConsoleTraffic, SceneStoreSendsItsDateFirstAndIsAnnounced)
{
    raise(0, { 0, 12, 0, 0 }, 2047);
    EXPECT_EQ(parameterChangesSent(), 6);
    EXPECT_EQ(functionsSent(), QStringList { QStringLiteral("LibStr__") });
    const auto all = consoleReceived();
    // Six parameter changes and one function make seven messages. The assertion also keeps the
    // index below from reaching into an empty list.
    ASSERT_EQ(all.size(), 7u);
    EXPECT_EQ(all[0][7], kSceneDateTime); // element 2 in the low byte of its 14 bits
    EXPECT_TRUE(waitUntil([&] { return !attrChanged.isEmpty(); }, 2000));
    // The text starts with the first two words of the event, library 0 and entry 12.
    EXPECT_EQ(attrChanged, QStringList { QStringLiteral("0 12 0") });
    EXPECT_TRUE(model()->companion()->DSL_documentDirty());
}

namespace {

// The two ways the console is not reached: the user works offline, or it does not answer.
struct OfflineState {
    // Passed to MAPI_setOnline. 1 is the user's part of the state and 2 the console's, so either
    // alone falls short of 3, the linked state.
    const char* name;
    unsigned online;
};

class OfflineLibraryFunctions : public ConsoleTraffic,
                                public ::testing::WithParamInterface<OfflineState> { };

} // namespace

// Offline a store, a clear and a protection are the editor's alone: nothing leaves for the
// console, nothing is waited for or kept as the console's refusal, and the windows hear of them.
TEST_P(OfflineLibraryFunctions, SendNothingAndWaitForNothing)
{
    // The console is silent in both states, so no reply could end a wait that was begun by mistake
    // and hide it.
    m_console.setSilent(true);
    api()->MAPI_setOnline(GetParam().online);
    // A change of the online state can itself send requests, as OnlineStateTable counts them.
    // Clearing after it leaves just the traffic of the three events.
    m_console.clearReceived();
    raise(0, { 0, 12, 0, 0 }, 2047); // scene 12 stored
    raise(3, { 7, 9 }, 2047); // dynamics entry 9 cleared
    raise(7, { 0, 14 }, 2047); // scene 14 protected
    EXPECT_TRUE(functionsSent().isEmpty());
    EXPECT_EQ(parameterChangesSent(), 0);
    EXPECT_EQ(model()->libraryResult(0, 12, nullptr), S_OK);
    EXPECT_EQ(model()->libraryResult(7, 9, nullptr), S_OK);
    EXPECT_EQ(model()->libraryResult(0, 14, nullptr), S_OK);
    // Waiting for at least three lets a surplus signal through to the comparison below, which then
    // shows it in the list.
    EXPECT_TRUE(waitUntil([&] { return attrChanged.size() >= 3; }, 2000));
    EXPECT_EQ(attrChanged, (QStringList { "0 12 0", "7 9 0", "0 14 0" }));
}

INSTANTIATE_TEST_SUITE_P(States, OfflineLibraryFunctions,
    ::testing::Values(OfflineState { "UserOffline", 2 }, OfflineState { "ConsoleSilent", 1 }),
    [](const auto& info) { return std::string(info.param.name); });

namespace {

// One answer of the console to one library function. `library` and `entry` say where the renewed
// fetch must point and repeat the first two words of the event. A null `told` sends the test down
// the path where neither a message nor a fetch may follow.
struct RefusalRow {
    const char* what;
    uint32_t event;
    std::vector<uint32_t> words;
    int library;
    int entry;
    int status; // the console's answer
    bool unanswered; // the console gives none: the wait times out
    const char* told; // what the user is told; none for an answer that is no refusal
};

// A negative status is a refusal and its number ends the message. A status of 0 and an answer that
// never comes are both no refusal, so the last two rows expect silence towards the user.
const RefusalRow kRefusals[] = {
    { "refused store", 0, { 0, 12, 0, 0 }, 0, 12, -11, false,
        "The console refused to store Scene 12: Protected error. (-11)" },
    { "refused clear", 3, { 7, 9 }, 7, 9, -5, false,
        "The console refused to clear Dynamics Library 9: Read only error. (-5)" },
    { "refused protection", 7, { 0, 14 }, 0, 14, -11, false,
        "The console refused to change the protection of Scene 14: Protected error. (-11)" },
    { "store taken", 0, { 0, 12, 0, 0 }, 0, 12, 0, false, nullptr },
    { "store unanswered", 0, { 0, 12, 0, 0 }, 0, 12, 0, true, nullptr },
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// RefusalRow. Without it a failing row would be printed as raw bytes.
void PrintTo(const RefusalRow& r, std::ostream* os)
{
    *os << r.what;
}

// The linked console with a reply wait of 2 s: a busy machine's answer still comes within it,
// so only a console that gives none times out.
class RefusalTraffic : public ConsoleTraffic {
protected:
    // The base class is constructed first, so this scale replaces one that ConsoleTraffic may have
    // set, and it holds before the test body sends anything.
    RefusalTraffic() { ConsoleTimeouts::setScale(0.2); }
};

class LibraryRefusals : public RefusalTraffic, public ::testing::WithParamInterface<RefusalRow> { };

} // namespace

// A store, clear or protection the console refuses: the user is told which entry and why, in
// one message once the operation has ended, and the entry is fetched again from the console.
TEST_P(LibraryRefusals, TellTheUserAndFetchTheConsolesEntry)
{
    const RefusalRow& row = GetParam();
    const ScriptedDialogs& dialogs = m_dialogs;
    // The reply has to be in place before raise(), because that call sends the function which the
    // console answers.
    m_console.setLibraryReplies({ row.status, 0, row.unanswered, 0, false });
    raise(row.event, row.words, 2047);
    EXPECT_TRUE(dialogs.messages().empty()) << "not within the operation";
    // For a row without a text, 200 ms of event loop give a wrong message or fetch the time to
    // appear. The checks after this block apply to refusals alone, so the test ends here.
    if (!row.told) {
        processEventsFor(200);
        EXPECT_TRUE(dialogs.messages().empty());
        EXPECT_TRUE(m_services.runs.empty());
        return;
    }
    // An assertion and not an expectation, since front() on an empty list is undefined.
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages().empty(); }, 3000));
    const auto message = dialogs.messages().front();
    EXPECT_EQ(message.icon, QMessageBox::Warning);
    EXPECT_EQ(message.caption, "ZT4R Editor");
    EXPECT_EQ(message.text,
        QString::fromLatin1(row.told) + "\nThe entry is fetched again from the console.");
    // The message does not prove the fetch, which is waited for separately. An `upload` of 0 means
    // that the entry travels from the console to the editor.
    ASSERT_TRUE(waitUntil([&] { return !m_services.runs.empty(); }, 5000));
    EXPECT_EQ(m_services.runs[0].upload, 0);
    EXPECT_EQ(m_services.runs[0].selection.keys(), QList<int> { row.library });
    EXPECT_TRUE(m_services.runs[0].selection.value(row.library).testBit(row.entry));
    // Together with the bit tested above, a count of one proves that no other entry is fetched.
    // For the refused clear the selection has the single key 7, and in it the single bit 9.
    EXPECT_EQ(m_services.runs[0].selection.value(row.library).count(true), 1);
    // Another 100 ms, so that a second message for the same refusal would be caught.
    processEventsFor(100);
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Table, LibraryRefusals, ::testing::ValuesIn(kRefusals),
    [](const auto& info) { return testName(info.param.what); });

// Refusals of one command over several entries come in one message.
TEST_F(RefusalTraffic, RefusalsOfOneCommandAreOneMessage)
{
    const ScriptedDialogs& dialogs = m_dialogs;
    m_console.setLibraryReplies({ -11, 0, false, 0, false });
    // The two stores follow each other with no wait in between, which makes them one command.
    // Their refusals are gathered into one text, a line for each in the order of the stores, and
    // the closing line turns to the plural.
    raise(0, { 0, 12, 0, 0 }, 2047);
    raise(0, { 0, 13, 0, 0 }, 2047);
    ASSERT_TRUE(waitUntil([&] { return !dialogs.messages().empty(); }, 3000));
    processEventsFor(100);
    // Checked only after the extra 100 ms: a message for each refusal would satisfy the wait above
    // with the first and show the second here.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].text,
        "The console refused to store Scene 12: Protected error. (-11)\n"
        "The console refused to store Scene 13: Protected error. (-11)\n"
        "The entries are fetched again from the console.");
}

TEST_F(ConsoleTraffic, EffectRecallIsAnnouncedForItsRack)
{
    // The announcement "9 4 2" takes the library, the entry and the last word of the event, which
    // is the rack. The third word does not appear in it.
    raise(1, { 9, 4, 0, 2 }, 2047);
    EXPECT_EQ(functionsSent(), QStringList { QStringLiteral("LibRcl__") });
    EXPECT_TRUE(waitUntil([&] { return !recalled.isEmpty(); }, 2000));
    EXPECT_EQ(recalled, QStringList { QStringLiteral("9 4 2") });
}

TEST_F(ConsoleTraffic, PairsOfMixMatrixAndInputTravelStereoPairsDoNot)
{
    // Event 26 joins a pair and event 36 parts it. The last word of event 26 picks the operation:
    // 1 gives PAIRONRS, 0 gives PAIRONCP. The stereo pair sends nothing, so four events leave
    // three functions.
    raise(26, { kMixPair, 4, 5, 1 }, 2047);
    raise(36, { kMixPair, 4, 5 }, 2047);
    raise(26, { kInputPair, 0, 1, 0 }, 2047);
    raise(26, { kStereoPair, 0, 1, 0 }, 2047);
    settle();
    const auto sent = m_console.received(ConsoleSysEx::Kind::Function);
    ASSERT_EQ(sent.size(), 3);
    // Builds the whole expected message. Each channel takes two data bytes of 7 bits, the high one
    // first: 260 becomes 02 04, since 260 = 2 * 128 + 4. The byte F7 closes the SysEx message.
    auto pair = [](const char* op, int a, int b) {
        QByteArray m = QByteArray::fromHex("f043103e1100") + "ChlPirCp" + op;
        m.append(char(a >> 7)).append(char(a & 0x7F)).append(char(b >> 7)).append(char(b & 0x7F));
        return m.append(char(0xF7));
    };
    // Mix channels are numbered from 256 in the message, so the mixes 4 and 5 appear as 260 and
    // 261, while the inputs 0 and 1 keep their numbers.
    EXPECT_EQ(sent[0], pair("PAIRONRS", 260, 261));
    EXPECT_EQ(sent[1], pair("PAIROFF_", 260, 261));
    EXPECT_EQ(sent[2], pair("PAIRONCP", 0, 1));
}

TEST_F(ConsoleTraffic, PairingThroughTheModelPairsTheMixesAndTellsTheConsole)
{
    auto pair = [](const char* op, int a, int b) {
        QByteArray m = QByteArray::fromHex("f043103e1100") + "ChlPirCp" + op;
        m.append(char(a >> 7)).append(char(a & 0x7F)).append(char(b >> 7)).append(char(b & 0x7F));
        return m.append(char(0xF7));
    };
    EXPECT_EQ(api()->MAPI_pairChannels(kMixPair, 4, 5, 1), S_OK);
    // The model holds the pair as soon as the call returns. The message to the console is looked
    // for only after settle().
    EXPECT_EQ(api()->MAPI_getValue(kMixPair, kPair, 4, 0, nullptr), 1);
    settle();
    auto sent = m_console.received(ConsoleSysEx::Kind::Function);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], pair("PAIRONRS", 260, 261));

    // Without this the size check below would count the pairing message as well.
    m_console.clearReceived();
    EXPECT_EQ(api()->MAPI_unpairChannels(kMixPair, 4, 5), S_OK);
    EXPECT_EQ(api()->MAPI_getValue(kMixPair, kPair, 4, 0, nullptr), 0);
    settle();
    sent = m_console.received(ConsoleSysEx::Kind::Function);
    ASSERT_EQ(sent.size(), 1);
    EXPECT_EQ(sent[0], pair("PAIROFF_", 260, 261));

    // Channels that are not neighbours are the engine's refusal, passed through.
    EXPECT_LT(api()->MAPI_pairChannels(kMixPair, 4, 7, 0), 0);
}

// Every channel of the input cue element is swept, also the four beyond the count it reports.
TEST_F(ConsoleTraffic, CueOfEveryInputReachesTheConsole)
{
    // The edges of both ranges: 0 and 55 are the first and last within the reported count of 56,
    // and 56 and 59 the first and last of the four beyond it.
    for (short channel : { 0, 55, 56, 59 }) {
        m_console.clearReceived();
        ASSERT_EQ(api()->MAPI_setValue(kSetupCueInput, kCueOn, channel, 1, 2047, 1), S_OK);
        settle();
        bool sent = false;
        // Element and channel each stand in two bytes of 7 bits, high part first, at 6 and 7 and
        // at 10 and 11. Other parameter changes may be among the messages, so one match is enough.
        for (const QByteArray& m : m_console.received(ConsoleSysEx::Kind::ParameterChange))
            sent |= ((m[6] << 7) | m[7]) == kSetupCueInput && ((m[10] << 7) | m[11]) == channel;
        EXPECT_TRUE(sent) << "channel " << channel;
        // Sending must also clear the console's mark, 16. S_OK here would mean that it is still
        // set.
        EXPECT_NE(api()->MAPI_testChangeMark(kSetupCueInput, kCueOn, channel, 16, false), S_OK);
    }
}

TEST_F(ConsoleTraffic, UploadBitMarksTheEntryAndTheDocument)
{
    // Starts from a clean document, so that the dirty flag can only come from the events below.
    model()->companion()->DSL_setDocumentDirty(false);
    raise(2, { 5, 30 }, 2047);
    // The second argument asks for the entries to upload. With false as the first the marks stay
    // in place, which is why MarksMadeWhileOfflineWaitForTheConsole can ask twice and get them
    // twice.
    EXPECT_EQ(model()->takePendingEntries(false, true), nullptr);
    EXPECT_FALSE(model()->companion()->DSL_documentDirty());
    // The same event once more, now with the bit 2048 above the change marks. That bit alone makes
    // the difference between no mark and a pending entry in a dirty document.
    raise(2, { 5, 30 }, 2047 | 2048);
    auto* pending = model()->takePendingEntries(false, true);
    ASSERT_NE(pending, nullptr);
    EXPECT_TRUE(pending->value(5).testBit(30));
    EXPECT_TRUE(model()->companion()->DSL_documentDirty());
    EXPECT_TRUE(functionsSent().isEmpty());
}

TEST_F(ConsoleTraffic, ABurstOfMarksIsOneTransferDownloadFirst)
{
    api()->MAPI_setOnline(3);
    // Five marks for library 5 and one in the other direction, made without returning to the event
    // loop. They must end as two runs: a download with five bits set, then an upload of library 0
    // with bit 7.
    for (short e = 1; e <= 5; ++e)
        model()->markLibraryEntryToFetch(5, e, false);
    model()->markLibraryEntryToFetch(0, 7, true);
    EXPECT_TRUE(waitUntil([&] { return m_services.runs.size() >= 2; }, 5000));
    // Time for a third run to show itself. One dialog for each mark would pass the wait above but
    // not the exact count.
    processEventsFor(100);
    ASSERT_EQ(m_services.runs.size(), 2u);
    EXPECT_EQ(m_services.runs[0].upload, 0);
    EXPECT_EQ(m_services.runs[0].selection.keys(), QList<int> { 5 });
    EXPECT_EQ(m_services.runs[0].selection.value(5).count(true), 5);
    EXPECT_EQ(m_services.runs[1].upload, 1);
    EXPECT_TRUE(m_services.runs[1].selection.value(0).testBit(7));
    // Both directions must be empty after the transfers, or the next run would move the same
    // entries again.
    EXPECT_EQ(model()->takePendingEntries(false, false), nullptr);
    EXPECT_EQ(model()->takePendingEntries(false, true), nullptr);
}

TEST_F(ConsoleTraffic, MarksMadeWhileOfflineWaitForTheConsole)
{
    api()->MAPI_setOnline(1);
    model()->markLibraryEntryToFetch(7, 3, false);
    processEventsFor(200);
    EXPECT_TRUE(m_services.runs.empty());
    ASSERT_NE(model()->takePendingEntries(false, false), nullptr);
    // The console is back: what was marked is fetched.
    api()->MAPI_setOnline(3);
    EXPECT_TRUE(waitUntil([&] { return !m_services.runs.empty(); }, 5000));
    EXPECT_TRUE(m_services.runs[0].selection.value(7).testBit(3));

    // A dialog that cannot open keeps the marks too.
    m_services.refuseOpen = true;
    model()->markLibraryEntryToFetch(8, 2, false);
    processEventsFor(200);
    // The assertion protects the dereference in the next line.
    ASSERT_NE(model()->takePendingEntries(false, false), nullptr);
    EXPECT_TRUE(model()->takePendingEntries(false, false)->value(8).testBit(2));
}

// The state has two low bits: 1 is the user's wish to be online, 2 the answering console. Reaching
// 3 from a lower state asks the console for its model name again. Staying at 3, or gaining one bit
// without the other, asks nothing.
TEST_F(ConsoleTraffic, OnlineStateTable)
{
    // Counts the model name requests since the last clearReceived(). Nothing is cleared between
    // the steps below, so the expected numbers are running totals, from 1 up to 3.
    auto prologues = [&] {
        settle();
        int n = 0;
        for (const QByteArray& m : m_console.received(ConsoleSysEx::Kind::ParameterRequest))
            n += m.mid(6, 6) == QByteArray::fromHex("033500000000"); // model name, first
        return n;
    };
    api()->MAPI_setOnline(1);
    m_console.clearReceived();
    model()->companion()->keepAliveReceived(); // 1 -> 3
    EXPECT_EQ(api()->MAPI_online() & 3, 3u);
    model()->companion()->keepAliveReceived(); // stays 3
    EXPECT_EQ(prologues(), 1);
    api()->MAPI_setOnline(2); // user offline, console answers
    api()->MAPI_setOnline(3); // back: asked again
    EXPECT_EQ(prologues(), 2);
    api()->MAPI_setOnline(3);
    // 7 & 3 is 3, equal to the state already held, so the higher bit causes no new request.
    api()->MAPI_setOnline(7); // the low bits count: already 3
    EXPECT_EQ(prologues(), 2);
    api()->MAPI_setOnline(0);
    model()->companion()->keepAliveReceived(); // 0 -> 2
    EXPECT_EQ(api()->MAPI_online() & 3, 2u);
    EXPECT_EQ(prologues(), 2);
    api()->MAPI_setOnline(1);
    api()->MAPI_setOnline(7); // 1 -> 3 by the low bits
    EXPECT_EQ(prologues(), 3);
}

TEST_F(ConsoleTraffic, SilenceDropsTheConsoleAgainAndAgainUnlessARecallRuns)
{
    // The console is stopped so that it sends no keep-alive of its own. The direct call below
    // lifts the state from 1 to 3, and after that the watch sees silence.
    m_console.stop();
    api()->MAPI_setOnline(1);
    model()->companion()->keepAliveReceived();
    online.clear();
    // The watch repeats: 100 ms scaled, twice.
    EXPECT_TRUE(
        waitUntil([&] { return std::count(online.begin(), online.end(), false) >= 2; }, 5000));
    // The watch takes away the console's bit and leaves the user's, so a later keep-alive can
    // bring the state back to 3.
    EXPECT_EQ(api()->MAPI_online() & 3, 1u);

    // A synchronisation thread (without an event loop) that runs until told to stop.
    class Recall : public QThread {
    public:
        // Atomic because this thread sets it while the recall thread reads it in its loop.
        std::atomic<bool> stop { false };
        void run() override
        {
            while (!stop)
                msleep(5);
        }
    } recall;
    recall.start();
    // Attached before the keep-alive, so the recall is already known when the watch starts to
    // count the silence.
    model()->attachTotalRecallTask(&recall);
    model()->companion()->keepAliveReceived();
    online.clear();
    // Longer than the 100 ms of the watch, which would have dropped the console by now without the
    // running recall.
    processEventsFor(400);
    EXPECT_EQ(api()->MAPI_online() & 3, 3u);
    EXPECT_EQ(std::count(online.begin(), online.end(), false), 0);
    // The thread must have ended before `recall` leaves the scope, as destroying a running QThread
    // is fatal. Once it is finished the watch applies again and the state falls back to 1.
    recall.stop = true;
    recall.wait();
    EXPECT_TRUE(waitUntil([&] { return (api()->MAPI_online() & 3) == 1; }, 5000));
}

TEST_F(ConsoleTraffic, SampleRateAndItsNotifier)
{
    const struct {
        int fs, rate;
    } rows[] = { { 0, 44100 }, { 1, 48000 }, { 2, 88200 }, { 3, 96000 }, { 7, 48000 } };
    for (const auto& r : rows) {
        api()->MAPI_setValue(kBackupCurrentFs, kCurrentFs, 0, r.fs, 2031, 0);
        // The engine may not take every number, 7 above all, so the rate is checked only for a
        // value that was really stored.
        if (api()->MAPI_getValue(kBackupCurrentFs, kCurrentFs, 0, 0, nullptr) == r.fs) {
            EXPECT_EQ(api()->MAPI_sampleRate(nullptr), r.rate) << r.fs;
        }
    }
    // Preset to a failure, so that S_OK below proves that the call wrote it.
    LONG err = E_FAIL;
    CSimpleNotifier* fs = api()->MAPI_fsNotifier(&err);
    EXPECT_EQ(err, S_OK);
    EXPECT_NE(fs, nullptr);
    EXPECT_EQ(api()->MAPI_fsNotifier(nullptr), fs);

    // The console changes its sample rate: the undo history no longer fits and goes.
    api()->MAPI_setValue(kBackupCurrentFs, kCurrentFs, 0, 1, 2031, 0);
    processEventsFor(20);
    api()->MAPI_setValue(kInputFader, kFader, 2, 10, 2047, 1);
    TParamInfo info;
    info.element = kInputFader;
    info.parameter = kFader;
    info.channel = 2;
    info.value = 20;
    auto* record = api()->MAPI_createUndoObject();
    record->open(QIODevice::WriteOnly);
    {
        QDataStream s(record);
        TParamInfoWriter(info, &s);
    }
    // The stream lives in the inner block and is gone before the device it writes to is closed.
    record->close();
    // The push has to succeed, or the failing undo at the end would prove nothing about the
    // history being dropped.
    ASSERT_EQ(api()->MAPI_pushUndoObject(record), S_OK);
    m_console.sendParameterChange(kBackupCurrentFs, kCurrentFs, 0, 2);
    // settle() runs inside the condition, so each round lets the console's message through before
    // the rate is read again.
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return api()->MAPI_sampleRate(nullptr) == 88200;
    }));
    processEventsFor(50);
    EXPECT_EQ(api()->MAPI_performUndoRedo(true), E_FAIL);
}

TEST_F(ConsoleTraffic, KeepAlivesFromTheConsolesThreadBringItOnline)
{
    api()->MAPI_setOnline(1);
    online.clear();
    std::thread console([&] {
        for (int i = 0; i < 5; ++i)
            m_console.sendKeepAlive();
    });
    // A std::thread that is still joinable when destroyed ends the program. Joining first also
    // means that all five keep-alives are sent before the wait begins.
    console.join();
    // Waits for the state and for its signal, since the last line reads the newest element of
    // `online`.
    EXPECT_TRUE(waitUntil([&] {
        settle();
        return (api()->MAPI_online() & 3) == 3 && !online.empty();
    }));
    EXPECT_EQ(online.back(), true);
}

TEST_F(ConsoleTraffic, EntryValidityAsksTheLibrary)
{
    // The model turns the address into a library and an entry: 1965 is asked as library 0, and the
    // bit 0x2000 is removed, so that 0x200C arrives as entry 12.
    EXPECT_TRUE(model()->libraryEntryValid(1965, 0x2000 | 12));
    EXPECT_EQ(m_libraries->calls(), QStringList { QStringLiteral("isValid 0 12") });
}
