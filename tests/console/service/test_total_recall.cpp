// Total recall against the virtual console, with every wait scaled down: the run's result,
// its checks, the fast-sync negotiation, its progress and how it ends when cancelled.
#include "BulkBlockDirectory.h"
#include "ConsoleTestSupport.h"
#include "RecallTestSupport.h"
#include "TMeterObserverProxy.h"
#include "TTotalRecallTask.h"
#include "TestSupport.h"
#include "mem_desc_names.h"
#include "mem_lib_base.h"

#include <QCoreApplication>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>
#include <functional>

using namespace zt4r::test;
using namespace ConsoleSysEx;

namespace {

// A run with this flag leaves the library entries out, which keeps the tests short that only need
// to reach the first block.
constexpr unsigned kLeaveEntriesOut = 1;

// Base of the fixtures below: a model tied to the virtual console, with its own services so that a
// test can hand it a codec, and a progress receiver that records each report.
class TotalRecall : public ConsoleTraffic {
protected:
    TotalRecall()
    {
        // Replaces the association made with the base fixture's services, so a codec put into
        // m_codecServices later is what the run finds.
        api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_codecServices);
        // A synchronisation waits for answers the virtual console gives from its own thread;
        // at a fiftieth of the console's times (6 ms for the console information, 1 ms to
        // settle a fast transfer) a busy machine answers after the wait. A fifth keeps the runs
        // with a silent console at seconds.
        ConsoleTimeouts::setScale(0.2);
    }
    // The services below go before the model: it is given back the ones that outlive it.
    ~TotalRecall() override { api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services); }

    // Blocks until the run has ended, but timers of this thread fire meanwhile; that is how the
    // tests act in the middle of a run. A null selection means a full run, a null status means no
    // stop word.
    LONG recall(bool send, unsigned flags, LONG* status = nullptr, void* selection = nullptr,
        QProgressDialog* dialog = nullptr)
    {
        return model()->MAPI_totalRecallEx(selection, send, flags, &m_progress, status, dialog);
    }
    // The parameter requests the console received, as (element, parameter, channel).
    std::vector<std::array<int, 3>> requests() const
    {
        // Element, parameter and channel are 14-bit numbers of two bytes each, at 6, 8 and 10.
        std::vector<std::array<int, 3>> out;
        for (const QByteArray& m : m_console.received(Kind::ParameterRequest)) {
            const auto* b = reinterpret_cast<const uint8_t*>(m.constData());
            out.push_back({ read14(b + 6), read14(b + 8), read14(b + 10) });
        }
        return out;
    }
    // The values of one address that the console received in parameter changes, in order.
    std::vector<int> changesOf(int element, int parameter, int channel) const
    {
        std::vector<int> out;
        for (const QByteArray& m : m_console.received(Kind::ParameterChange)) {
            const auto* b = reinterpret_cast<const uint8_t*>(m.constData());
            // A parameter change has the same address fields as a request; its value follows at
            // 12.
            if (read14(b + 6) == element && read14(b + 8) == parameter && read14(b + 10) == channel)
                out.push_back(readGroup32(b + 12));
        }
        return out;
    }
    // Runs call once the console has received a message for which seen answers true. The
    // console holds its answers from that message on, so the run waits there until call has
    // run, however late this thread gets to it; a call that lets the run go on releases them.
    void whenConsoleGets(std::function<bool(const QByteArray&)> seen, std::function<void()> call)
    {
        // The hold is set before the timer starts, so the run cannot slip past the awaited message
        // between two ticks.
        m_console.holdAnswersFrom(seen);
        auto* timer = new QTimer(model()->companion());
        QObject::connect(timer, &QTimer::timeout, timer, [this, timer, seen, call] {
            // Each tick looks through everything received so far, not just what is new. A matching
            // message from before this call would therefore fire it at once.
            for (const QByteArray& m : m_console.received()) {
                if (seen(m)) {
                    // The timer is stopped before call runs, because call may process events
                    // itself and must not be entered twice. deleteLater is needed as this is the
                    // timer's own handler.
                    timer->stop();
                    timer->deleteLater();
                    call();
                    return;
                }
            }
        });
        timer->start(1);
    }

    // Holds no codec until a test sets one.
    CodecServices m_codecServices;
    RecordingProgress m_progress;
};

bool isBulkRequest(const QByteArray& m)
{
    // Only the high four bits of byte 2 give the type; the low four are masked off, so they may
    // hold anything.
    return m.size() == kBulkRequestLength && (uint8_t(m[2]) & 0xF0) == kTypeBulkRequest;
}

bool isRequestOf(const QByteArray& m, int element)
{
    // The length is tested first, so the later reads stay inside the message.
    return m.size() == kParameterRequestLength && (uint8_t(m[2]) & 0xF0) == kTypeRequest
        && read14(reinterpret_cast<const uint8_t*>(m.constData()) + 6) == element;
}

} // namespace

TEST_F(TotalRecall, SilentConsoleEndsWithTheTimeOutAsTheRunsResult)
{
    m_console.setSilent(true);
    EXPECT_EQ(recall(false, 0), ERROR_TIMEOUT);
    // Console information is passed over after its first request failed five times; the
    // initial prologue ends the run after five tries of its first request.
    const auto asked = requests();
    // An assertion rather than an expectation, as the indexes up to 9 below depend on it.
    ASSERT_EQ(asked.size(), 10u);
    // The first five requests are the console information's, the next five, from index 5, the
    // initial prologue's.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(asked[size_t(i)], (std::array<int, 3> { kCodec, kCodecType, 0 }));
        EXPECT_EQ(asked[size_t(i) + 5][0], kBackupModelName);
    }
    EXPECT_EQ(m_console.receivedCount(Kind::BulkRequest), 0);
    // Each try of the unanswered request shows: its text, then that text with each retry.
    const QString prologue = QStringLiteral("Receiving intial Prologue...[%1:%2:0]")
                                 .arg(kBackupModelName)
                                 .arg(asked[5][1]);
    // Equal texts in a row are taken once, since a waiting try may report more than once. Five
    // tries leave five texts: one plain and four with a retry mark.
    QStringList shown;
    for (const RecordingProgress::Report& r : m_progress.reports()) {
        if (r.text.startsWith(prologue) && (shown.isEmpty() || shown.last() != r.text))
            shown << r.text;
    }
    EXPECT_EQ(shown,
        QStringList({ prologue, prologue + " [retry #1]", prologue + " [retry #2]",
            prologue + " [retry #3]", prologue + " [retry #4]" }));
    // The failure is told exactly once, with the same code that the call returned.
    EXPECT_EQ(m_progress.statuses(), std::vector<LONG> { ERROR_TIMEOUT });
    EXPECT_TRUE(
        m_progress.lastText().startsWith(QStringLiteral("Failure [Timeout error. (1460)] [")))
        << m_progress.lastText().toStdString();
    EXPECT_TRUE(m_progress.lastText().endsWith(QStringLiteral(" secs]")));
    EXPECT_FALSE(model()->totalRecallRunning());
}

struct CheckCase {
    const char* what;
    int startup;
    int loading;
    LONG answer; // 0: the run went on through the blocks
};

class TotalRecallChecks : public TotalRecall, public ::testing::WithParamInterface<CheckCase> { };

// The run must look at the two status values before it asks for the prologue: a console that is
// not ready gives a negative code, and nothing past the console information is requested.
TEST_P(TotalRecallChecks, ConsoleNotReadyEndsAFullRunBeforeItsPrologue)
{
    const CheckCase& c = GetParam();
    m_console.setValue(kConsoleInfo, kStartupSyncStatus, 0, c.startup);
    m_console.setValue(kConsoleInfo, kLoadingStatus, 0, c.loading);
    EXPECT_EQ(recall(false, kLeaveEntriesOut), c.answer);
    const bool reachedBlocks = m_console.receivedCount(Kind::BulkRequest) > 0;
    EXPECT_EQ(reachedBlocks, c.answer == 0);
    if (!reachedBlocks) {
        for (const auto& r : requests())
            EXPECT_TRUE(r[0] == kCodec || r[0] == kConsoleInfo) << r[0];
    }
    // Success is not told through a status: the list stays empty when the answer is 0.
    EXPECT_EQ(
        m_progress.statuses(), c.answer ? std::vector<LONG> { c.answer } : std::vector<LONG>());
}

// Only some bits count. 0x0001 lies in the low twelve and stops the run, 0x1000 is bit 12 and does
// not; 0x400000 is bit 22 and stops it, 0x800000 is bit 23 and does not.
INSTANTIATE_TEST_SUITE_P(Table, TotalRecallChecks,
    ::testing::Values(CheckCase { "ready", 0, 0, 0 },
        CheckCase { "power up bit beyond the low twelve", 0x1000, 0, 0 },
        CheckCase { "powering up", 0x0001, 0, -666 }, CheckCase { "loading", 0, 0x400000, -665 },
        CheckCase { "loading bit beyond the low 23", 0, 0x800000, 0 }),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(TotalRecall, SendingToAConsoleWithAnotherAdminPasswordSendsNothing)
{
    // The editor's password differs from the one set at the console, which is what the run must
    // notice before it sends any block.
    model()->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("EDITOR"), 0);
    // The console's administrator password, four characters to a parameter.
    m_console.setValue(kUK_Password_Admin, 0, 0, 0x434F4E53); // "CONS"
    // Forgets what setting up has sent, so the counts below belong to the run alone.
    m_console.clearReceived();
    EXPECT_EQ(recall(true, 0), -664);
    // Gives messages still on their way time to arrive; without it the zero counts could be read
    // too early.
    settle();
    EXPECT_EQ(m_console.receivedCount(Kind::BulkDump), 0);
    EXPECT_EQ(m_console.receivedCount(Kind::Function), 0);
    for (const QByteArray& m : m_console.received(Kind::ParameterChange)) {
        const auto* b = reinterpret_cast<const uint8_t*>(m.constData());
        EXPECT_EQ(read14(b + 6), kCodec) << "only the fast transfer is switched off";
    }
    for (const auto& r : requests())
        EXPECT_NE(r[0], kSetupPreference) << "the prologue is not asked for";
}

TEST_F(TotalRecall, SelectiveRunOfNothingSkipsEveryBlockAndSucceeds)
{
    // An empty selection is not the same as none: a null pointer runs over everything, an empty
    // one passes over every block.
    PluvoIMemAPI::TSelection nothing;
    m_progress.delayMs = 2; // slower than the steps come: reports are coalesced
    EXPECT_EQ(recall(false, 0, nullptr, &nothing), 0);
    const auto reports = m_progress.reports();
    ASSERT_FALSE(reports.empty());
    const auto& last = reports.back();
    EXPECT_EQ(last.done, last.total);
    EXPECT_TRUE(last.text.startsWith(QStringLiteral("Operation succeded [")))
        << last.text.toStdString();
    // With a receiver slower than the steps, several steps share one report. The last one must
    // still show the full total.
    EXPECT_LT(reports.size(), size_t(last.total)) << "one report pending at a time";
    EXPECT_EQ(m_progress.overlaps, 0);
    for (const auto& r : reports)
        EXPECT_TRUE(r.onGuiThread);
    EXPECT_TRUE(m_progress.statuses().empty());
    // Only the console information is asked for; no block travels.
    for (const auto& r : requests())
        EXPECT_TRUE(r[0] == kCodec || r[0] == kConsoleInfo) << r[0];
    EXPECT_EQ(m_console.receivedCount(Kind::BulkRequest), 0);
    EXPECT_EQ(m_console.receivedCount(Kind::FunctionRequest), 0);
}

// One negotiation: what the preferences and both ends offer, and the values of the codec switch
// that the console must then receive, in order.
struct FastCase {
    const char* what;
    bool allowed; // preferences 14 and 15
    bool codec;
    unsigned consoleType;
    std::vector<int> codecActiveSent;
};

class TotalRecallFastSync : public TotalRecall, public ::testing::WithParamInterface<FastCase> { };

TEST_P(TotalRecallFastSync, NegotiatedWithTheConsole)
{
    const FastCase& c = GetParam();
    RunLengthCodec codec;
    if (c.codec)
        m_codecServices.codec = &codec;
    // Preference 15 stays on in all rows, so preference 14 alone decides whether the transfer is
    // allowed.
    m_prefs.set(14, c.allowed ? 1 : 0);
    m_prefs.set(15, 1);
    m_console.setValue(kCodec, kCodecType, 0, int(c.consoleType));
    PluvoIMemAPI::TSelection nothing;
    EXPECT_EQ(recall(false, 0, nullptr, &nothing), 0);
    settle();
    // The complete list is compared, so a switch that is sent twice or left on shows as well.
    EXPECT_EQ(changesOf(kCodec, kCodecActive, 0), c.codecActiveSent);
    // The count is back at the one reference the codec began with; a missing release would leave
    // it higher.
    EXPECT_EQ(codec.count, 1) << "the run gives back the codec it was handed";
    EXPECT_EQ(m_codecServices.owner.count, 1) << "and the owner";
}

// Only equal codec types bring a 1. When the transfer is allowed and a codec is there but the
// types differ, a 0 goes out during the negotiation, and every row ends with a 0 from the end of
// the run.
INSTANTIATE_TEST_SUITE_P(Table, TotalRecallFastSync,
    ::testing::Values(FastCase { "not allowed", false, true, RunLengthCodec::kType, { 0 } },
        FastCase { "allowed without codec", true, false, RunLengthCodec::kType, { 0 } },
        FastCase { "same codec", true, true, RunLengthCodec::kType, { 1, 0 } },
        FastCase { "other codec", true, true, 0x12345678, { 0, 0 } },
        FastCase { "console without codec", true, true, IFastSyncCodec::kNoCodec, { 0, 0 } }),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(TotalRecall, CancelStopsAtOnceAndNothingLeavesAfterwards)
{
    // Stays at -1 if the run never reaches a block, which the assertion after the run catches.
    int sentAtCancel = -1;
    // The answers are not released here: the cancelled run must end without waiting for them.
    whenConsoleGets(isBulkRequest, [&] {
        model()->MAPI_cancelRecall();
        sentAtCancel = m_console.receivedCount();
    });
    EXPECT_EQ(recall(false, kLeaveEntriesOut), E_ABORT);
    ASSERT_GE(sentAtCancel, 0);
    EXPECT_FALSE(model()->totalRecallRunning());
    // Time for a late timer or queued message to send something; the count must not move.
    processEventsFor(50);
    EXPECT_EQ(m_console.receivedCount(), sentAtCancel);
    EXPECT_TRUE(m_progress.statuses().empty()) << "a cancelled run reports nothing at its end";
    EXPECT_FALSE(m_progress.lastText().startsWith(QStringLiteral("Failure")));
    EXPECT_FALSE(m_progress.lastText().startsWith(QStringLiteral("Operation")));
}

// A phase of the run, known by the first message that belongs to it.
struct PhaseCase {
    const char* what;
    std::function<bool(const QByteArray&)> reached;
};

class TotalRecallStopWord : public TotalRecall, public ::testing::WithParamInterface<PhaseCase> { };

TEST_P(TotalRecallStopWord, CallersCodeEndsTheRunInEachPhase)
{
    const PhaseCase& c = GetParam();
    // The run watches this variable through the pointer it is given: 0 lets it go on, another
    // value ends it and becomes its result.
    LONG status = 0;
    whenConsoleGets(c.reached, [&] { status = ERROR_CANCELLED; });
    EXPECT_EQ(recall(false, kLeaveEntriesOut, &status), ERROR_CANCELLED);
    EXPECT_FALSE(model()->totalRecallRunning());
    // Counted after the return, as the run may notice the stop word a little after it was set.
    const int sentAtReturn = m_console.receivedCount();
    processEventsFor(50);
    EXPECT_EQ(m_console.receivedCount(), sentAtReturn) << "nothing leaves after the call";
    EXPECT_TRUE(m_progress.statuses().empty());
}

// The rows follow the order of a run: codec type, backup model name, setup cue, then the first
// bulk request.
INSTANTIATE_TEST_SUITE_P(Table, TotalRecallStopWord,
    ::testing::Values(PhaseCase { "console information",
                          [](const QByteArray& m) { return isRequestOf(m, kCodec); } },
        PhaseCase { "initial prologue",
            [](const QByteArray& m) { return isRequestOf(m, kBackupModelName); } },
        PhaseCase { "prologue", [](const QByteArray& m) { return isRequestOf(m, kSetupCue); } },
        PhaseCase { "blocks", isBulkRequest }),
    [](const auto& info) { return testName(info.param.what); });

// A meter that a window uses: the run pauses the meter stream and gives it back however it
// ends.
namespace {

// Does nothing with the data; it only has to be registered so that the meter stream is in use.
// Q_OBJECT in a source file needs the moc include at the end.
class MeterInUse : public QObject, public TMemProxyBasic {
    Q_OBJECT
public slots:
    void process(const quint8*, int, quint32) override { }
};

struct EndingCase {
    const char* what;
    LONG answer;
};

class TotalRecallMeters : public TotalRecall, public ::testing::WithParamInterface<EndingCase> { };

} // namespace

TEST_P(TotalRecallMeters, ThePausedStreamIsResumedHoweverTheRunEnds)
{
    const EndingCase& c = GetParam();
    MeterInUse meter;
    // Registering the meter comes first, as the pause count is read from the proxy below.
    ASSERT_EQ(api()->MAPI_reqMeterData(true, &meter, kMeterInput, 0, 0), S_OK);
    ASSERT_NE(model()->meterProxy(), nullptr);
    LONG status = 0;
    int pausedDuringRun = -1;
    // Reads the pause count in the middle of the run, then ends the run in the way the row asks
    // for. The time-out row does neither, as the silent console ends it.
    auto atFirstBlock = [&] {
        pausedDuringRun = model()->meterProxy()->pauseCount();
        if (c.answer == E_ABORT)
            model()->MAPI_cancelRecall();
        else if (c.answer == ERROR_CANCELLED)
            status = ERROR_CANCELLED;
    };
    // A silent console never lets the run get to a block, so the first message of any kind serves
    // instead. The stream must already be paused by then.
    if (c.answer == ERROR_TIMEOUT) {
        m_console.setSilent(true);
        whenConsoleGets([](const QByteArray&) { return true; }, atFirstBlock);
    } else {
        whenConsoleGets(isBulkRequest, atFirstBlock);
    }
    EXPECT_EQ(recall(false, kLeaveEntriesOut, &status), c.answer);
    EXPECT_EQ(pausedDuringRun, 1);
    // Pauses are counted, so one resume too few or too many would show here as something other
    // than 0.
    EXPECT_EQ(model()->meterProxy()->pauseCount(), 0);
    // The meter is a local object and must be taken off the stream before it goes out of scope.
    EXPECT_EQ(api()->MAPI_reqMeterData(false, &meter, kMeterInput, 0, 0), S_OK);
}

INSTANTIATE_TEST_SUITE_P(Table, TotalRecallMeters,
    ::testing::Values(EndingCase { "silent console", ERROR_TIMEOUT },
        EndingCase { "cancelled", E_ABORT }, EndingCase { "callers stop word", ERROR_CANCELLED }),
    [](const auto& info) { return testName(info.param.what); });

// The inner call comes from a timer while the outer one still waits on the same thread. It must be
// refused before it sends or reports anything.
TEST_F(TotalRecall, SecondCallFromTheWaitLoopIsRefusedAtOnce)
{
    LONG nested = 0;
    int requestsBefore = -1, requestsAfter = -1;
    whenConsoleGets(isBulkRequest, [&] {
        requestsBefore = m_console.receivedCount(Kind::ParameterRequest);
        // A receiver of its own, so that a report from the refused call cannot be mistaken for one
        // of the outer run.
        RecordingProgress other;
        nested = model()->MAPI_totalRecallEx(nullptr, false, 0, &other, nullptr, nullptr);
        requestsAfter = m_console.receivedCount(Kind::ParameterRequest);
        EXPECT_TRUE(other.reports().empty());
        EXPECT_TRUE(other.statuses().empty());
        // Lets the outer run go on; while the answers were held it could only time out.
        m_console.releaseAnswers();
    });
    EXPECT_EQ(recall(false, kLeaveEntriesOut), 0); // the outer run went on to its own end
    EXPECT_EQ(nested, E_FAIL);
    EXPECT_EQ(requestsAfter, requestsBefore);
    EXPECT_TRUE(m_progress.statuses().empty());
}

// When the dialog is closed and which statuses the receiver must then get, in order.
struct CloseCase {
    const char* what;
    bool whileRunning;
    std::vector<LONG> statuses;
};

class TotalRecallDialog : public TotalRecall, public ::testing::WithParamInterface<CloseCase> { };

TEST_P(TotalRecallDialog, OnlyACloseBeforeTheEndCountsAsCancel)
{
    const CloseCase& c = GetParam();
    // A silent console makes the run fail in both rows, so its own result is a time-out.
    m_console.setSilent(true);
    QProgressDialog dialog;
    dialog.setMaximum(100);
    dialog.setValue(3); // after a failure the progress stays short of its total
    auto* timer = new QTimer(&dialog);
    QObject::connect(timer, &QTimer::timeout, &dialog, [&] {
        // Escape: the dialog is left with its progress where it was.
        if (c.whileRunning || !model()->totalRecallRunning())
            dialog.reject();
    });
    timer->start(c.whileRunning ? 20 : 5);
    // Closing the dialog is only told to the receiver, and this one does not stop the run, so both
    // rows end with the time-out.
    EXPECT_EQ(recall(false, 0, nullptr, nullptr, &dialog), ERROR_TIMEOUT);
    EXPECT_EQ(m_progress.statuses(), c.statuses);
}

INSTANTIATE_TEST_SUITE_P(Table, TotalRecallDialog,
    ::testing::Values(CloseCase { "closed after the end", false, { ERROR_TIMEOUT } },
        CloseCase { "closed while running", true, { ERROR_CANCELLED, ERROR_TIMEOUT } }),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(TotalRecall, RebuildDuringARunWaitsForItsEnd)
{
    bool rebuilt = false;
    whenConsoleGets(isBulkRequest, [&] {
        // The run is over when rebuildModel returns, although recall is still further down this
        // thread's stack and gives E_ABORT only after this handler has returned.
        model()->rebuildModel(true);
        rebuilt = true;
        EXPECT_FALSE(model()->totalRecallRunning());
    });
    EXPECT_EQ(recall(false, kLeaveEntriesOut), E_ABORT);
    EXPECT_TRUE(rebuilt);
}

TEST_F(TotalRecall, ReportsNameTheFastTransferWhileItIsOn)
{
    // The task is never run here; step is called directly to see the text it makes.
    TTotalRecallTask task(nullptr, model(), false, 0, &m_progress, 0, nullptr);
    const QString text = QStringLiteral("Receiving Current Scene... [512:1:2]");
    // The suffix follows the codec switch in the model, read anew at each step: on for the first
    // report, off for the second.
    api()->MAPI_setValue(kCodec, kCodecActive, 0, 1, 2031, 0);
    task.step(1, &text, false);
    api()->MAPI_setValue(kCodec, kCodecActive, 0, 0, 2031, 0);
    task.step(1, &text, false);
    const auto reports = m_progress.reports();
    ASSERT_EQ(reports.size(), 2u);
    EXPECT_EQ(reports[0].text, text + QStringLiteral(" via Fast Sync"));
    EXPECT_EQ(reports[1].text, text);
    // Each step adds its first argument to the count, so two steps of 1 give 2.
    EXPECT_EQ(reports[1].done, 2);
}

namespace {

constexpr int kInputEq = 5;
constexpr int kGeq = 8; // a library without presets: its user entries start at 1

// Every block a full synchronisation moves, as (block id, model index): the current data of
// the rows that travel and every user entry of the libraries that travel.
std::vector<std::pair<int, int>> fullSyncBlocks(PluvoIMemAPI* model)
{
    using namespace BulkBlocks;
    std::vector<std::pair<int, int>> out;
    // First the current data. A row must have both flags, and each of its count blocks gets its
    // own index, from first upwards. The row of kind kEndKind ends the directory.
    for (const TBulkBlockRow* row = bulkBlockDirectory(kProtocol); row->kind != kEndKind; ++row) {
        if ((row->flags & (kEntriesInFullSync | kCurrentInFullSync))
            == (kEntriesInFullSync | kCurrentInFullSync))
            for (int i = 0; i < row->count; ++i)
                out.push_back({ row->id, row->first + i });
    }
    for (const TBulkBlockRow* row = bulkBlockDirectory(kProtocol); row->kind != kEndKind; ++row) {
        // A negative id has no library, so it has no entries to list.
        if (row->id < 0 || !(row->flags & kEntriesInFullSync))
            continue;
        const IMemAPI::TLibraryDescription d = describe(model, row->id);
        // Starts after the read-only entries. With first entry 1 and no read-only ones this gives
        // 1; with first entry 0 and last read-only entry 0 the extra 1 skips entry 0.
        for (int e = d.lastReadOnlyEntry + d.firstEntry + (d.firstEntry == 0); e <= d.lastEntry;
             ++e)
            out.push_back({ row->id, e });
    }
    return out;
}

QByteArray modelImage(PluvoIMemAPI* model, int block, int index)
{
    const IMemAPI::TLibraryDescription d = describe(model, block);
    // Indexes from 512 up, and blocks with a negative id, are current data and are read straight
    // from the model; lower ones are library entries.
    if (index >= 512 || block < 0) {
        QByteArray out(qsizetype(d.imageSize), '\0');
        model->MAPI_getBlockData(0, block, index, 0, reinterpret_cast<unsigned char*>(out.data()),
            unsigned(out.size()), nullptr);
        return out;
    }
    return entryImage(model, block, index);
}

} // namespace

// Adds the comparison of both ends: a transfer counts as right only when every block of a full
// synchronisation has the same bytes in the model and at the console.
class TotalRecallTransfer : public TotalRecall {
protected:
    // The console's state apart from the editor's: current data of several kinds, entries.
    void changeConsole()
    {
        m_console.setValue(kSetupPanNominal, 0, 0, 1); // the Mixer Setting ('S', bulk 513)
        // The values 100, 113, 126 and 140 all differ, so a block that lands in another's place is
        // noticed.
        for (int c : { 0, 13, 26, 40 }) // one in each of the four 's' blocks, bulk 516 up
            m_console.setValue(kBackupUserDefineGuest, kUdefParam1, c, 100 + c);
        m_console.setValue(kInputFader, kFader, 2, 777); // the current scene
        // ASSERT macros return from the function they stand in, so this one must be void, and a
        // failure here does not end the calling test by itself.
        ASSERT_EQ(m_console.storeLibraryEntry(0, 7), 0);
        ASSERT_EQ(m_console.storeLibraryEntry(kGeq, 3), 0);
    }
    // Block by block and entry by entry; the number of blocks that differ.
    int differences()
    {
        int n = 0;
        // The list comes from the model's own directory and library ranges, so both sides are
        // asked for the same blocks.
        for (const auto& [block, index] : fullSyncBlocks(model())) {
            const QByteArray ours = modelImage(model(), block, index);
            const QByteArray theirs = m_console.blockImage(block, index);
            if (ours != theirs) {
                ++n;
                // Records the failure and goes on, so one run lists every block that differs.
                ADD_FAILURE() << "block " << block << " index " << index << ": " << ours.size()
                              << " bytes here, " << theirs.size() << " at the console";
            }
        }
        return n;
    }
};

TEST_F(TotalRecallTransfer, FullReceiveLeavesTheModelEqualToTheConsole)
{
    changeConsole();
    EXPECT_EQ(recall(false, 0), 0);
    EXPECT_EQ(differences(), 0);
    // Both values are also read on their own, as equal images alone would not tell that the
    // console's changes were in them.
    EXPECT_EQ(api()->MAPI_getValue(kSetupPanNominal, 0, 0, 0, nullptr), 1);
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, kFader, 2, 0, nullptr), 777);
    const auto reports = m_progress.reports();
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(reports.back().done, reports.back().total);
    // The Mixer Setting travels under its bulk index.
    bool asked513 = false;
    // Byte 5 holds the block's letter and the two bytes at 6 its index.
    for (const QByteArray& m : m_console.received(Kind::BulkRequest))
        asked513
            |= m[5] == 'S' && read14(reinterpret_cast<const uint8_t*>(m.constData()) + 6) == 513;
    EXPECT_TRUE(asked513);
}

TEST_F(TotalRecallTransfer, FullSendLeavesTheConsoleEqualToTheModel)
{
    // The editor's state apart from the console's: values, an entry the console lacks, and
    // none where the console has one.
    api()->MAPI_setValue(kSetupPanNominal, 0, 0, 1, 2031, 0);
    api()->MAPI_setValue(kBackupUserDefineGuest, kUdefParam1, 30, 130, 2031, 0);
    api()->MAPI_setValue(kInputFader, kFader, 2, 555, 2031, 0);
    // An entry that only the console has; a full send must clear it there.
    ASSERT_EQ(m_console.storeLibraryEntry(kGeq, 4), 0);
    // A valid image is borrowed from the console and put into the model under number 5, which the
    // console has not stored.
    QByteArray entry = m_console.blockImage(kGeq, 4);
    ASSERT_FALSE(entry.isEmpty());
    ASSERT_EQ(api()->MAPI_setBlockData(kGeq, 5, 0, reinterpret_cast<unsigned char*>(entry.data()),
                  unsigned(entry.size()), true),
        0);
    EXPECT_EQ(recall(true, 0), 0);
    // The call may return while the console still works on what it received, so its state is
    // compared only when it is idle.
    m_console.waitIdle();
    EXPECT_EQ(differences(), 0);
    EXPECT_EQ(m_console.value(kSetupPanNominal, 0, 0), 1);
    EXPECT_FALSE(m_console.libraryEntryUsed(kGeq, 4)); // cleared: empty in the editor
    EXPECT_TRUE(m_console.libraryEntryUsed(kGeq, 5));
}

TEST_F(TotalRecallTransfer, ASceneStoredAndRecalledInTheEditorComesBackFromTheConsole)
{
    // Changes reach the console through its own thread, so its value is waited for and not read
    // once.
    auto consoleFader = [&](int value) {
        return waitUntil([&] { return m_console.value(kInputFader, kFader, 0) == value; });
    };
    CLibraryBase* scenes = model()->mixerMemory()->GetLibraries()[0];
    // The engine is reached under the model lock, as the model's sweep reads it meanwhile.
    auto locked = [&](auto call) {
        // The result is kept while the lock is given back. The waits for the console stay outside,
        // so the lock is held for the engine call alone.
        api()->MAPI_lock(true);
        const auto result = call();
        api()->MAPI_lock(false);
        return result;
    };
    // With these arguments the change also goes out to the console, as the wait after it shows.
    ASSERT_EQ(api()->MAPI_setValue(kInputFader, kFader, 0, 823, 2047, 1), 0);
    ASSERT_TRUE(consoleFader(823));
    ASSERT_EQ(locked([&] { return scenes->Store(0, 0, 5, kMaskAllClasses, 0); }), kMemOK);
    EXPECT_TRUE(m_console.libraryEntryUsed(0, 5));
    // Moves the fader away from the stored 823, so that the recall has something to bring back.
    ASSERT_EQ(api()->MAPI_setValue(kInputFader, kFader, 0, 100, 2047, 1), 0);
    ASSERT_TRUE(consoleFader(100));
    ASSERT_EQ(locked([&] { return scenes->Recall(0, 0, 5, kMaskAllClasses, 0, 0); }), kMemOK);
    EXPECT_TRUE(consoleFader(823));

    // A synchronisation from the console gives back the fader and the stored scene.
    EXPECT_EQ(recall(false, 0), 0);
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, kFader, 0, 0, nullptr), 823);
    // Two empty images would also be equal, so the entry must first be shown to exist.
    EXPECT_FALSE(entryImage(api(), 0, 5).isEmpty());
    EXPECT_EQ(entryImage(api(), 0, 5), m_console.blockImage(0, 5));
}

TEST_F(TotalRecallTransfer, EntriesTheConsoleDoesNotUseAreNotAsked)
{
    for (int e = 3; e <= 10; ++e)
        ASSERT_EQ(m_console.storeLibraryEntry(kGeq, e), 0);
    EXPECT_EQ(recall(false, 0), 0);
    std::vector<int> asked;
    for (const QByteArray& m : m_console.received(Kind::BulkRequest)) {
        // Indexes from 512 up are the current data of the same block and are not entries.
        const int index = read14(reinterpret_cast<const uint8_t*>(m.constData()) + 6);
        if (m[5] == 'F' && index < 512)
            asked.push_back(index);
    }
    // The exact list shows that each used entry is asked for once, in rising order, and no other.
    EXPECT_EQ(asked, (std::vector<int> { 3, 4, 5, 6, 7, 8, 9, 10 }));
    EXPECT_TRUE(entryImage(api(), kGeq, 11).isEmpty());
    EXPECT_FALSE(entryImage(api(), kGeq, 3).isEmpty());
}

TEST_F(TotalRecallTransfer, SelectionMovesOnlyWhatItNames)
{
    ASSERT_EQ(m_console.storeLibraryEntry(kInputEq, 45), 0);
    PluvoIMemAPI::TSelection selection;
    // One bit for each entry number; only bit 45 is set below.
    selection[kInputEq] = QBitArray(256);
    selection[kInputEq].setBit(45);
    EXPECT_EQ(recall(false, 0, nullptr, &selection), 0);
    const auto requests = m_console.received(Kind::BulkRequest);
    // One request in all: a selection of entries brings no current data with it.
    ASSERT_EQ(requests.size(), 1);
    EXPECT_EQ(requests[0][5], 'Q');
    EXPECT_EQ(read14(reinterpret_cast<const uint8_t*>(requests[0].constData()) + 6), 45);
    EXPECT_EQ(modelImage(model(), kInputEq, 45), m_console.blockImage(kInputEq, 45));
}

namespace {

using zt4r::consolesim::Fault;

// Where in the run a fault begins.
enum class Phase { Prologue, CurrentData, Entries };

// A fault, how long it lasts, where it begins and the code the run must return. For a refusal,
// value is the code the console answers with.
struct FaultCase {
    const char* what;
    Fault fault;
    int times; // -1: for good
    int value;
    bool send;
    Phase phase;
    LONG answer;
};

// The library entries' pass begins with the usage scan ("LibExist", the one request form).
bool isEntryMessage(const QByteArray& m)
{
    const auto* b = reinterpret_cast<const uint8_t*>(m.constData());
    // The usage scan is a request with its own selector in byte 5. The length is tested before the
    // bytes are read.
    if (m.size() > 6 && (b[2] & 0xF0) == kTypeRequest && b[5] == kSelFunction)
        return true;
    if (isBulkRequest(m))
        return read14(b + 6) < 512;
    // A dump has its index at 8, while a bulk request has it at 6. Below 512 it is an entry.
    return m.size() > 12 && (b[2] & 0xF0) == kTypeBulkDump && read14(b + 8) < 512;
}

bool isCurrentMessage(const QByteArray& m)
{
    const auto* b = reinterpret_cast<const uint8_t*>(m.constData());
    // The counterpart of isEntryMessage: the same fields, with indexes from 512 up.
    if (isBulkRequest(m))
        return read14(b + 6) >= 512;
    return m.size() > 12 && (b[2] & 0xF0) == kTypeBulkDump && read14(b + 8) >= 512;
}

} // namespace

class TotalRecallFaults : public TotalRecallTransfer,
                          public ::testing::WithParamInterface<FaultCase> { };

// A passing fault must be repaired by a retry and leave both ends equal. A lasting one must end
// the run with its own code, told once and shown in the last text.
TEST_P(TotalRecallFaults, EndWithTheRightCodeAndNothingHalfWritten)
{
    const FaultCase& c = GetParam();
    ASSERT_EQ(m_console.storeLibraryEntry(kGeq, 3), 0);
    // For a send, slot 3 is stored and then cleared, so the console surely lacks the entry that
    // the run has to bring.
    if (c.send)
        ASSERT_EQ(m_console.clearLibraryEntry(kGeq, 3), 0);
    else
        m_console.setValue(kInputFader, kFader, 2, 777);
    if (c.send) {
        // An entry to send: the console's own, taken into the model.
        ASSERT_EQ(m_console.storeLibraryEntry(kGeq, 6), 0);
        QByteArray entry = m_console.blockImage(kGeq, 6);
        // The image of the console's entry 6 becomes entry 3 in the model. A full send must then
        // write 3 and clear 6, so both kinds of change are under the fault.
        ASSERT_EQ(api()->MAPI_setBlockData(kGeq, 3, 0,
                      reinterpret_cast<unsigned char*>(entry.data()), unsigned(entry.size()), true),
            0);
        api()->MAPI_setValue(kInputFader, kFader, 2, 555, 2031, 0);
    }
    // The prologue is the default; the other two phases replace this test below.
    std::function<bool(const QByteArray&)> reached
        = [](const QByteArray& m) { return isRequestOf(m, kSetupPreference); };
    if (c.phase == Phase::CurrentData)
        reached = isCurrentMessage;
    if (c.phase == Phase::Entries)
        reached = isEntryMessage;
    // The fault begins with the first message that passes the test, so what comes earlier in the
    // run goes undisturbed.
    m_console.setFaultAfter(reached, c.fault, c.times, c.value);
    const LONG answer = recall(c.send, 0);
    // The faults end before the console is compared, and waiting for it to be idle lets late
    // writes finish.
    m_console.clearFaults();
    m_console.waitIdle();
    EXPECT_EQ(answer, c.answer);
    if (answer == 0) {
        EXPECT_EQ(differences(), 0);
        EXPECT_TRUE(m_progress.statuses().empty());
    } else {
        EXPECT_EQ(m_progress.statuses(), std::vector<LONG> { answer });
        QString text;
        api()->MAPI_translateErrorCode(answer, &text);
        EXPECT_TRUE(m_progress.lastText().startsWith(QStringLiteral("Failure [%1]").arg(text)))
            << m_progress.lastText().toStdString();
    }
    if (answer == ERROR_TIMEOUT && !c.send) {
        // The request or block the console left unanswered showed each of its retries.
        for (int retry = 1; retry < TTotalRecallTask::kTries; ++retry) {
            const QString mark = QStringLiteral(" [retry #%1]").arg(retry);
            const auto reports = m_progress.reports();
            EXPECT_TRUE(std::any_of(reports.begin(), reports.end(),
                [&](const RecordingProgress::Report& r) { return r.text.endsWith(mark); }))
                << mark.toStdString();
        }
    }
}

// 1460 is ERROR_TIMEOUT and 23 is ERROR_CRC. Repeated packets do no harm even when they never
// stop, and the console's refusals -5 and -11 come back unchanged.
INSTANTIATE_TEST_SUITE_P(Table, TotalRecallFaults,
    ::testing::Values(
        FaultCase { "silent prologue", Fault::Silent, -1, 0, false, Phase::Prologue, 1460 },
        FaultCase { "one dropped packet", Fault::DropPacket, 1, 0, false, Phase::CurrentData, 0 },
        FaultCase {
            "one bad checksum", Fault::BadSysExChecksum, 1, 0, false, Phase::CurrentData, 0 },
        FaultCase { "bad checksums for good", Fault::BadSysExChecksum, -1, 0, false,
            Phase::CurrentData, 23 },
        FaultCase { "one bad image", Fault::BadImageChecksum, 1, 0, false, Phase::CurrentData, 0 },
        FaultCase { "duplicated packets", Fault::DuplicatePacket, -1, 0, false, Phase::Entries, 0 },
        FaultCase { "silent for an entry", Fault::Silent, -1, 0, false, Phase::Entries, 1460 },
        FaultCase { "send: one dropped acknowledgement", Fault::DropPacket, 1, 0, true,
            Phase::CurrentData, 0 },
        FaultCase { "send: stale acknowledgement", Fault::StaleAcknowledgement, 1, 0, true,
            Phase::CurrentData, 0 },
        FaultCase { "send: refused blocks", Fault::Refusal, -1, -5, true, Phase::CurrentData, -5 },
        FaultCase { "send: refused entry", Fault::Refusal, -1, -11, true, Phase::Entries, -11 },
        FaultCase {
            "send: silent for an entry", Fault::Silent, -1, 0, true, Phase::Entries, 1460 }),
    [](const auto& info) { return testName(info.param.what); });

struct UndoCase {
    const char* what;
    bool send;
    unsigned flags;
    bool kept;
};

class TotalRecallUndo : public TotalRecall, public ::testing::WithParamInterface<UndoCase> { };

// The empty selection moves no entry, and still a receiving run drops the undo list. Only sending,
// or leaving the entries out, keeps it.
TEST_P(TotalRecallUndo, ReceivedLibrariesLoseTheirUndoLists)
{
    const UndoCase& c = GetParam();
    QObject* info = nullptr;
    ASSERT_EQ(api()->MAPI_libraryInfo(kGeq, 4, &info, nullptr, false, 0), 0);
    ASSERT_NE(info, nullptr);
    // Changing the title gives the library something to undo, which the assertion after it makes
    // sure of.
    info->setProperty("lib_title", QStringLiteral("Before the sync"));
    ASSERT_TRUE(info->property("lib_has_undo").toBool());
    PluvoIMemAPI::TSelection nothing;
    EXPECT_EQ(recall(c.send, c.flags, nullptr, &nothing), 0);
    EXPECT_EQ(info->property("lib_has_undo").toBool(), c.kept);
}

INSTANTIATE_TEST_SUITE_P(Table, TotalRecallUndo,
    ::testing::Values(UndoCase { "receiving", false, 0, false },
        UndoCase { "receiving without entries", false, kLeaveEntriesOut, true },
        UndoCase { "sending", true, 0, true }),
    [](const auto& info) { return testName(info.param.what); });

TEST_F(TotalRecall, BlockTooLongForOneTransferIsRefusedNotPassed)
{
    // sendBlock is called on a task that never runs, so no other traffic can hide what it sends.
    TTotalRecallTask task(nullptr, model(), true, 0, nullptr, 0, nullptr);
    std::vector<uint8_t> buffer(4096);
    const TBulkBlockRow* row = findBulkBlockById(kGeq);
    ASSERT_NE(row, nullptr);
    // 127 full packets and one more byte make 128 packets, one more than a transfer may have.
    std::vector<uint8_t> block(127 * kMaxPacketData + 1); // 128 packets
    EXPECT_EQ(task.sendBlock(buffer.data(), 1, 1, row, block.data(), int(block.size())), 9);
    EXPECT_EQ(task.sendBlock(buffer.data(), 1, 1, row, block.data(), 0), 0); // nothing to send
    settle();
    // The length must be checked before the first packet leaves; otherwise the console would hold
    // the beginning of a block.
    EXPECT_EQ(m_console.receivedCount(Kind::BulkDump), 0);
}

class TotalRecallFastTransfer : public TotalRecallTransfer,
                                public ::testing::WithParamInterface<bool> { };

TEST_P(TotalRecallFastTransfer, MovesEveryBlockInTheCodecsForm)
{
    const bool send = GetParam();
    // Two codecs, so that each end's own count shows which side encoded and which decoded.
    RunLengthCodec codec; // the add-on's
    RunLengthCodec consoles; // the console's, the same kind
    // Wraps a codec as the function the virtual console calls. It keeps a reference, so the codec
    // must live as long as the console may use it.
    auto use = [](RunLengthCodec& c, bool encode) {
        return [&c, encode](const QByteArray& in, QByteArray* out) {
            out->resize(encode ? 2 * in.size() : 4096); // a packet decodes to 3556 bytes at most
            // Goes in as the room in the output and comes back as the bytes used, to which the
            // array is then cut.
            unsigned size = unsigned(out->size());
            const auto* data = reinterpret_cast<const unsigned char*>(in.constData());
            auto* to = reinterpret_cast<unsigned char*>(out->data());
            const LONG r = encode ? c.encode(data, unsigned(in.size()), to, &size)
                                  : c.decode(data, unsigned(in.size()), to, &size);
            out->resize(size);
            return r == 0;
        };
    };
    m_console.setFastSyncCodec({ use(consoles, true), use(consoles, false) });
    // The console names the same type as the add-on's codec; otherwise the negotiation would leave
    // the fast transfer off.
    m_console.setValue(kCodec, kCodecType, 0, int(RunLengthCodec::kType));
    m_codecServices.codec = &codec;
    m_prefs.set(14, 1);
    m_prefs.set(15, 1);
    if (send)
        api()->MAPI_setValue(kInputFader, kFader, 2, 555, 2031, 0);
    else
        changeConsole();
    EXPECT_EQ(recall(send, 0), 0);
    m_console.waitIdle();
    EXPECT_EQ(differences(), 0);
    // The sending side encodes and the receiving side decodes, so the direction decides which
    // counts must have moved. Equal images alone would also come from a plain transfer.
    EXPECT_GT(send ? codec.encoded.load() : codec.decoded.load(), 0);
    EXPECT_GT(send ? consoles.decoded.load() : consoles.encoded.load(), 0);
    // Switched on once before the blocks and off again at the end.
    EXPECT_EQ(changesOf(kCodec, kCodecActive, 0), (std::vector<int> { 1, 0 }));
}

INSTANTIATE_TEST_SUITE_P(BothWays, TotalRecallFastTransfer, ::testing::Values(false, true),
    [](const auto& info) { return std::string(info.param ? "sending" : "receiving"); });

#include "test_total_recall.moc"
