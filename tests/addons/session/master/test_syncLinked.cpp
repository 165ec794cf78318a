// The synchronisation dialog over the real console model and the virtual console: runs in both
// directions and scopes end to end, the failures the console gives, and Stop mid-run.
#include "AskUser2SyncIEditorExtensions.h"
#include "ConsoleTestSupport.h"
#include "RecallTestSupport.h"
#include "ScriptedDialogs.h"
#include "mem_desc_names.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QProgressBar>
#include <QProgressDialog>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <functional>

using namespace zt4r::test;
using namespace ConsoleSysEx;

namespace {

class LinkedSync : public LinkedConsole {
protected:
    static constexpr int kPrefFastAllowed = 14;
    static constexpr int kPrefFast = 15;
    static constexpr int kPrefAllLibs = 16;
    static constexpr int kPrefUpload = 17;

    LinkedSync()
    {
        m_server = CAppServer::Instance();
        // The run waits for answers the virtual console gives from its own thread: at a fifth
        // of the console's times a busy machine still answers within the wait.
        ConsoleTimeouts::setScale(0.2);
        m_prefs.set(kPrefFastAllowed, 0);
        m_prefs.set(kPrefFast, 0);
        m_prefs.set(kPrefAllLibs, 1);
        m_prefs.set(kPrefUpload, 0);
        m_dialog = new AskUser2SyncIEditorExtensions(nullptr);
    }
    ~LinkedSync() override
    {
        m_console.clearFaults();
        delete m_dialog.data();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ConsoleTimeouts::setScale(1);
        m_server->release();
    }

    // Chooses direction and scope, answers the form with OK and runs the dialog to its end.
    // While the progress dialog exists, duringRun is given it every few milliseconds.
    void runOk(bool upload, bool allLibs, const std::function<void(QProgressDialog*)>& duringRun)
    {
        ASSERT_EQ(m_dialog->setMemAPI(api()), 0);
        m_dialog->allLibs_item->setChecked(allLibs);
        (upload ? m_dialog->pc2console_item : m_dialog->console2pc_item)->setChecked(true);
        QTimer::singleShot(0, m_dialog->ok_item, [this] { m_dialog->ok_item->click(); });
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [this, &duringRun] {
            if (QProgressDialog* p = m_dialog ? m_dialog->progressDialog() : nullptr)
                duringRun(p);
        });
        poll.start(5);
        m_dialog->execModal();
        poll.stop();
    }

    static QAbstractButton* stopButton(QProgressDialog* p) { return p->findChild<QPushButton*>(); }

    CAppServer* m_server = nullptr;
    ScriptedDialogs m_dialogs;
    QPointer<AskUser2SyncIEditorExtensions> m_dialog;
};

struct OkRun {
    const char* name;
    bool upload;
    bool allLibs;
};

bool isRequestOf(const QByteArray& m, int element)
{
    return m.size() == kParameterRequestLength && (uint8_t(m[2]) & 0xF0) == kTypeRequest
        && read14(reinterpret_cast<const uint8_t*>(m.constData()) + 6) == element;
}

class LinkedSyncOkRuns : public LinkedSync, public ::testing::WithParamInterface<OkRun> { };

// A run in one direction and scope from the form, held at the first request of its prologue
// until the progress dialog is watched: the values arrive on the other side, a library entry
// travels with the libraries only, the form's choice is stored and the progress reaches its end.
TEST_P(LinkedSyncOkRuns, TheValuesArriveOnTheOtherSide)
{
    const OkRun& c = GetParam();
    constexpr short kChannel = 2;
    constexpr int kEditors = 555;
    constexpr int kConsoles = 777;
    constexpr int kGeq = 8; // a library without presets
    constexpr int kEntry = 3;
    // The two sides apart: the model is not online, so its write stays in the editor; the
    // console holds an entry the editor lacks.
    api()->MAPI_setValue(kInputFader, kFader, kChannel, kEditors, 2031, 0);
    m_console.setValue(kInputFader, kFader, kChannel, kConsoles);
    ASSERT_EQ(m_console.storeLibraryEntry(kGeq, kEntry), 0);
    settle();
    ASSERT_EQ(api()->MAPI_getValue(kInputFader, kFader, kChannel, 0, nullptr), kEditors);
    ASSERT_EQ(m_console.value(kInputFader, kFader, kChannel), kConsoles);
    ASSERT_TRUE(entryImage(api(), kGeq, kEntry).isEmpty());
    // The form opens on the other choice, so that the stored one is the user's.
    m_prefs.set(kPrefAllLibs, c.allLibs ? 0 : 1);
    m_prefs.set(kPrefUpload, c.upload ? 0 : 1);
    m_prefs.set(kPrefFast, 1);

    m_console.holdAnswersFrom([](const QByteArray& m) { return isRequestOf(m, kBackupModelName); });
    bool watched = false;
    bool reachedEnd = false;
    QString title;
    runOk(c.upload, c.allLibs, [&](QProgressDialog* p) {
        if (watched)
            return;
        watched = true;
        title = p->windowTitle();
        auto* bar = p->findChild<QProgressBar*>();
        ASSERT_NE(bar, nullptr);
        QObject::connect(bar, &QProgressBar::valueChanged, bar,
            [&reachedEnd, bar](int v) { reachedEnd |= v > 0 && v == bar->maximum(); });
        m_console.releaseAnswers();
    });
    ASSERT_TRUE(watched);
    ASSERT_FALSE(m_dialog.isNull()) << "deleted later, not at once";
    EXPECT_EQ(m_dialog->runStatus(), 0);
    EXPECT_TRUE(reachedEnd);
    QProgressDialog* progress = m_dialog->progressDialog();
    ASSERT_NE(progress, nullptr);
    EXPECT_FALSE(progress->isVisible());
    EXPECT_TRUE(progress->labelText().startsWith(QStringLiteral("Operation succeded [")))
        << progress->labelText().toStdString();
    EXPECT_EQ(title,
        c.upload ? "ZT4R - Synchronization (pc->console)" : "ZT4R - Synchronization (console->pc)");
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_FALSE(model()->totalRecallRunning());

    ASSERT_TRUE(m_console.waitIdle());
    settle();
    const int expected = c.upload ? kEditors : kConsoles;
    EXPECT_EQ(api()->MAPI_getValue(kInputFader, kFader, kChannel, 0, nullptr), expected);
    EXPECT_EQ(m_console.value(kInputFader, kFader, kChannel), expected);
    if (c.upload) // the editor has none: the console's is cleared
        EXPECT_EQ(m_console.libraryEntryUsed(kGeq, kEntry), !c.allLibs);
    else
        EXPECT_EQ(entryImage(api(), kGeq, kEntry).isEmpty(), !c.allLibs);
    EXPECT_EQ(m_prefs.value(kPrefFast).toInt(), 1);
    EXPECT_EQ(m_prefs.value(kPrefAllLibs).toInt(), c.allLibs ? 1 : 0);
    EXPECT_EQ(m_prefs.value(kPrefUpload).toInt(), c.upload ? 1 : 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_dialog.isNull());
}

INSTANTIATE_TEST_SUITE_P(Table, LinkedSyncOkRuns,
    ::testing::Values(OkRun { "AllFromTheConsole", false, true },
        OkRun { "CurrentDataFromTheConsole", false, false },
        OkRun { "AllToTheConsole", true, true }, OkRun { "CurrentDataToTheConsole", true, false }),
    [](const auto& info) { return std::string(info.param.name); });

bool isBulkRequest(const QByteArray& m)
{
    return m.size() == kBulkRequestLength && (uint8_t(m[2]) & 0xF0) == kTypeBulkRequest;
}

// A block of current data on its way in either direction (entries are below 512).
bool isCurrentBlock(const QByteArray& m)
{
    const auto* b = reinterpret_cast<const uint8_t*>(m.constData());
    if (isBulkRequest(m))
        return read14(b + 6) >= 512;
    return m.size() > 12 && (b[2] & 0xF0) == kTypeBulkDump && read14(b + 8) >= 512;
}

using LinkedSyncStop = LinkedSync;

// Held at its first block, the run is stopped: the run ends with the stop code, nothing is
// shown, and nothing more leaves for the console.
TEST_F(LinkedSyncStop, StopMidRunEndsTheRunWithoutAMessage)
{
    m_console.holdAnswersFrom(isBulkRequest);
    bool stopped = false;
    runOk(false, false, [&](QProgressDialog* p) {
        if (stopped || m_console.receivedCount(Kind::BulkRequest) == 0)
            return;
        stopped = true;
        stopButton(p)->click();
    });
    const int sentAtReturn = m_console.receivedCount();
    ASSERT_TRUE(stopped);
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_EQ(m_dialog->runStatus(), AskUser2SyncIEditorExtensions::kStopped);
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_FALSE(model()->totalRecallRunning());
    m_console.releaseAnswers();
    ASSERT_TRUE(m_console.waitIdle());
    settle();
    EXPECT_EQ(m_console.receivedCount(), sentAtReturn) << "nothing leaves after the run";
}

using Console = zt4r::consolesim::ConsoleSimulator;

struct LinkedFailure {
    const char* name;
    std::function<void(Console&, PluvoIMemAPI*)> setUp;
    bool upload;
    LONG code;
    const char* text;
};

class LinkedSyncFailures : public LinkedSync,
                           public ::testing::WithParamInterface<LinkedFailure> { };

// The run fails and reports its code; its end closes the progress dialog, which stays short of
// its total, and the failure is what the user is told at once.
TEST_P(LinkedSyncFailures, ShowTheReasonAndTheTranslatedCode)
{
    const LinkedFailure& c = GetParam();
    c.setUp(m_console, model());
    // Left open after the failure, the dialog is closed here after a while, so that the
    // test ends.
    QElapsedTimer failed;
    bool leftOpen = false;
    runOk(c.upload, false, [&](QProgressDialog* p) {
        if (leftOpen || m_dialog->runStatus() == 0 || !p->isVisible())
            return;
        if (!failed.isValid())
            failed.start();
        else if (failed.elapsed() > 5000) {
            leftOpen = true;
            stopButton(p)->click();
        }
    });
    EXPECT_FALSE(leftOpen) << "the progress dialog stayed open after the run failed";
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_EQ(m_dialog->runStatus(), c.code);
    ASSERT_NE(m_dialog->progressDialog(), nullptr);
    EXPECT_FALSE(m_dialog->progressDialog()->isVisible());
    EXPECT_FALSE(model()->totalRecallRunning());
    const auto messages = m_dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Re-Synchronize");
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].text, QString::fromUtf8(c.text));
}

void silent(Console& console, PluvoIMemAPI*)
{
    // Nothing answers: short waits mislead nothing and keep the run short.
    ConsoleTimeouts::setScale(0.02);
    console.setSilent(true);
}

INSTANTIATE_TEST_SUITE_P(Table, LinkedSyncFailures,
    ::testing::Values(
        LinkedFailure { "SilentConsole", silent, false, 1460,
            "Synchronization failed.\n\nPlease ensure that your cables are connected.\n"
            "[ Timeout error. (1460) ]" },
        LinkedFailure { "SilentFromThePrologueOn",
            [](Console& console, PluvoIMemAPI*) {
                ConsoleTimeouts::setScale(0.02);
                console.setFaultAfter([](const QByteArray& m) { return isRequestOf(m, kSetupPreference); },
                    zt4r::consolesim::Fault::Silent, Console::kForGood, 0);
            },
            false, 1460,
            "Synchronization failed.\n\nPlease ensure that your cables are connected.\n"
            "[ Timeout error. (1460) ]" },
        LinkedFailure { "SilentConsoleWhileSending", silent, true, 1460,
            "Synchronization failed.\n\nPlease ensure that your cables are connected.\n"
            "[ Timeout error. (1460) ]" },
        LinkedFailure { "PoweringUp",
            [](Console& console, PluvoIMemAPI*) {
                console.setValue(kConsoleInfo, kStartupSyncStatus, 0, 0x0001);
            },
            false, -666,
            "Synchronization failed.\n\nConsole is busy. Please try again later.\n"
            "[ Initializaton (power up) sequence. (-666) ]" },
        LinkedFailure { "Loading",
            [](Console& console, PluvoIMemAPI*) {
                console.setValue(kConsoleInfo, kLoadingStatus, 0, 0x400000);
            },
            true, -665,
            "Synchronization failed.\n\nConsole is busy. Please try again later.\n"
            "[ Data load operation from external source. (-665) ]" },
        LinkedFailure { "AnotherAdminPassword",
            [](Console& console, PluvoIMemAPI* model) {
                model->MAPI_setPassword(kUK_Password_Admin, QStringLiteral("EDITOR"), 0);
                console.setValue(kUK_Password_Admin, 0, 0, 0x434F4E53); // "CONS"
            },
            true, -664,
            "Synchronization failed.\n\nAdmin Password is wrong. Please confirm it.\n"
            "[ Admin password error. (-664) ]" },
        LinkedFailure { "RefusedBlocks",
            [](Console& console, PluvoIMemAPI*) {
                console.setFaultAfter(
                    isCurrentBlock, zt4r::consolesim::Fault::Refusal, Console::kForGood, -5);
            },
            true, -5,
            "Synchronization failed.\n\nSome data transfer was not complete.\n"
            "[ Read only error. (-5) ]" },
        LinkedFailure { "BadChecksumsForGood",
            [](Console& console, PluvoIMemAPI*) {
                console.setFaultAfter(isCurrentBlock, zt4r::consolesim::Fault::BadSysExChecksum,
                    Console::kForGood, 0);
            },
            false, 23,
            "Synchronization failed.\n\nPlease ensure that your cables are connected.\n"
            "[ Checksum error. (23) ]" }),
    [](const auto& info) { return std::string(info.param.name); });

} // namespace
