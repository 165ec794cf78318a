// The synchronisation dialog: its form from the preferences, what OK and Cancel run, the
// partial run, stopping, the failure texts and the progress hand-over from the worker.
#include "AskUser2SyncIEditorExtensions.h"
#include "MasterAddOn.h"
#include "MasterTestDoubles.h"
#include "ScriptedDialogs.h"
#include "qtoptserver/CAppServer.h"

#include <QApplication>
#include <QDir>
#include <QMessageBox>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Keys of the preference entries that the tests seed before the dialog reads them and look up
// again after a run. A key that differs from the dialog's own would make a test set or check an
// entry the dialog does not use.
constexpr int kPrefFastAllowed = 14;
constexpr int kPrefFast = 15;
constexpr int kPrefAllLibs = 16;
constexpr int kPrefUpload = 17;

// Each test starts with a fresh dialog that has no model yet. It seeds m_prefs and the script in
// m_model, hands the model over with setMemAPI(), lets the dialog run modally, and then reads the
// recorded calls, the preferences and the recorded messages.
class SyncDialogTest : public ::testing::Test {
protected:
    SyncDialogTest()
    {
        m_server = CAppServer::Instance();
        m_model.prefs = &m_prefs;
        m_dialog = new AskUser2SyncIEditorExtensions(nullptr);
    }
    ~SyncDialogTest() override
    {
        // The dialog may have deleted itself during the test; the QPointer is then null and the
        // delete does nothing. Otherwise it goes here, before the server is released and before
        // the model and preferences it points to are destroyed with the members.
        delete m_dialog.data();
        m_server->release();
    }
    // Runs the dialog; answer (when set) is the form's button pressed once it shows.
    void run(QAbstractButton* answer)
    {
        // The click is queued before execModal() blocks, so it is delivered by the dialog's own
        // event loop. With the button as context, the click is dropped if the button dies first.
        if (answer)
            QTimer::singleShot(0, answer, [answer] { answer->click(); });
        m_dialog->execModal();
        // Runs a pending deleteLater() at once, so that m_dialog is null on return when the dialog
        // disposed of itself. Tests that still need the dialog afterwards call execModal()
        // directly instead.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    CAppServer* m_server = nullptr;
    SyncModel m_model;
    // The starting point is a full console to PC run: all libraries on, upload off. Fast sync is
    // allowed and chosen here.
    MapPrefs m_prefs { { kPrefFastAllowed, 1 }, { kPrefFast, 1 }, { kPrefAllLibs, 1 },
        { kPrefUpload, 0 } };
    ScriptedDialogs m_dialogs;
    QPointer<AskUser2SyncIEditorExtensions> m_dialog;
};

TEST_F(SyncDialogTest, TheFormFollowsThePreferencesAndFastSyncStaysDisabled)
{
    // Both values are the opposite of the fixture's and are set before setMemAPI(), which fills
    // the form. 0 must clear the libraries box and 1 must choose PC to console, so a form that
    // ignored the preferences would fail.
    m_prefs.set(kPrefAllLibs, 0);
    m_prefs.set(kPrefUpload, 1);
    ASSERT_EQ(m_dialog->setMemAPI(&m_model), 0);
    EXPECT_FALSE(m_dialog->allLibs_item->isChecked());
    EXPECT_TRUE(m_dialog->pc2console_item->isChecked());
    EXPECT_TRUE(m_dialog->fastsync_item->isChecked());
    EXPECT_FALSE(m_dialog->fastsync_item->isEnabled()) << "no plug-in answers the query";
    EXPECT_EQ(m_dialog->windowTitle(), "Re-Synchronize");
    EXPECT_EQ(m_dialog->size(), QSize(336, 105));
    EXPECT_TRUE(m_dialog->ok_item->isDefault());

    // A second model changes nothing.
    SyncModel other;
    EXPECT_EQ(m_dialog->setMemAPI(&other), E_FAIL);
    EXPECT_FALSE(m_dialog->allLibs_item->isChecked());
}

TEST_F(SyncDialogTest, WithoutPreferencesTheFormKeepsItsDefaults)
{
    // With no preferences to read, the fast sync box stays clear, although the fixture's map holds
    // 1 for it.
    m_model.prefs = nullptr;
    m_dialog->setMemAPI(&m_model);
    EXPECT_TRUE(m_dialog->allLibs_item->isChecked());
    EXPECT_TRUE(m_dialog->console2pc_item->isChecked());
    EXPECT_FALSE(m_dialog->fastsync_item->isChecked());
    EXPECT_FALSE(m_dialog->fastsync_item->isEnabled());
}

TEST_F(SyncDialogTest, CancelRunsNothingWritesNoPreferenceAndDisposesTheDialog)
{
    m_prefs.set(kPrefAllLibs, 0);
    m_dialog->setMemAPI(&m_model);
    // The box now disagrees with the stored 0. If Cancel wrote the form back, the preference would
    // read 1 below.
    m_dialog->allLibs_item->setChecked(true);
    run(m_dialog->cancel_item);
    EXPECT_TRUE(m_model.calls.empty());
    EXPECT_EQ(m_prefs.value(kPrefAllLibs).toInt(), 0);
    EXPECT_TRUE(m_dialog.isNull());
    EXPECT_TRUE(m_dialogs.shown().empty());
}

// Escape is Cancel and Enter is OK in the form.
TEST_F(SyncDialogTest, EnterIsOkAndEscapeIsCancel)
{
    m_dialog->setMemAPI(&m_model);
    // The key press is queued because execModal() does not return until the dialog closes.
    QTimer::singleShot(0, m_dialog, [this] { QTest::keyClick(m_dialog, Qt::Key_Escape); });
    m_dialog->execModal();
    EXPECT_TRUE(m_model.calls.empty());

    m_dialog = new AskUser2SyncIEditorExtensions(nullptr);
    m_dialog->setMemAPI(&m_model);
    QTimer::singleShot(0, m_dialog, [this] { QTest::keyClick(m_dialog, Qt::Key_Return); });
    m_dialog->execModal();
    // The call list spans both dialogs. It was empty after Escape, so the single entry comes from
    // Enter.
    ASSERT_EQ(m_model.calls.size(), 1u);
}

// One choice in the form and the call it must lead to. Leaving the libraries out gives flags 1,
// including them gives 0; the direction shows in the send argument and the caption and leaves the
// flags alone.
struct OkCase {
    const char* name;
    bool allLibs;
    bool upload;
    unsigned flags;
    const char* caption;
};

class SyncOkRuns : public SyncDialogTest, public ::testing::WithParamInterface<OkCase> { };

TEST_P(SyncOkRuns, OkRunsTheChosenDirectionAndScopeAndStoresThePreferences)
{
    const OkCase& c = GetParam();
    m_dialog->setMemAPI(&m_model);
    m_dialog->allLibs_item->setChecked(c.allLibs);
    (c.upload ? m_dialog->pc2console_item : m_dialog->console2pc_item)->setChecked(true);
    run(m_dialog->ok_item);
    ASSERT_EQ(m_model.calls.size(), 1u);
    // A null selection marks a full run; the partial run passes a pointer here.
    EXPECT_EQ(m_model.calls[0].selection, nullptr);
    EXPECT_EQ(m_model.calls[0].send, c.upload);
    EXPECT_EQ(m_model.calls[0].flags, c.flags);
    EXPECT_EQ(m_model.calls[0].caption, c.caption);
    EXPECT_EQ(m_prefs.value(kPrefAllLibs).toInt(), c.allLibs ? 1 : 0);
    EXPECT_EQ(m_prefs.value(kPrefUpload).toInt(), c.upload ? 1 : 0);
    // The fast sync preference keeps its 1 although the box is disabled, so OK must not clear it.
    EXPECT_EQ(m_prefs.value(kPrefFast).toInt(), 1);
    EXPECT_TRUE(m_dialogs.shown().empty());
    EXPECT_TRUE(m_dialog.isNull());
}

INSTANTIATE_TEST_SUITE_P(Directions, SyncOkRuns,
    ::testing::Values(
        OkCase { "AllFromTheConsole", true, false, 0, "ZT4R - Synchronization (console->pc)" },
        OkCase { "NoLibsFromTheConsole", false, false, 1,
            "ZT4R - Synchronization (console->pc)" },
        OkCase { "AllToTheConsole", true, true, 0, "ZT4R - Synchronization (pc->console)" }),
    [](const auto& info) { return std::string(info.param.name); });

// The model hands over a selection map's address: it survives on a 64-bit system whole.
TEST_F(SyncDialogTest, APartialRunAsksNothingAndPassesTheSelectionPointerBack)
{
    // The address alone matters, as a recognisable pointer to find again in the recorded call; the
    // value is not looked at.
    static int selection = 0;
    const qulonglong address = qulonglong(quintptr(&selection));
    m_dialog->setProperty("recall_selective", address);
    m_dialog->setProperty("recall_upload", true);
    EXPECT_EQ(m_dialog->property("recall_selective").toULongLong(), address);
    m_dialog->setMemAPI(&m_model);
    // No button is pressed. The dialog has to start the run by itself, and one that waited for an
    // answer would hang the test here.
    run(nullptr);
    ASSERT_EQ(m_model.calls.size(), 1u);
    EXPECT_EQ(m_model.calls[0].selection, &selection);
    EXPECT_TRUE(m_model.calls[0].send);
    EXPECT_EQ(m_model.calls[0].flags, 0u);
    EXPECT_EQ(m_model.calls[0].caption, "ZT4R - Partial Synchronization (pc->console)");
}

TEST_F(SyncDialogTest, StopMidRunCancelsWithoutAMessage)
{
    m_model.script.end = SyncScript::End::StopMidRun;
    m_model.script.result = E_ABORT;
    m_dialog->setMemAPI(&m_model);
    // run() is not used, because it would carry out the deferred deletion and runStatus() could no
    // longer be read.
    QTimer::singleShot(0, m_dialog->ok_item, [this] { m_dialog->ok_item->click(); });
    m_dialog->execModal();
    ASSERT_EQ(m_model.calls.size(), 1u);
    ASSERT_FALSE(m_dialog.isNull());
    EXPECT_EQ(m_dialog->runStatus(), AskUser2SyncIEditorExtensions::kStopped);
    EXPECT_TRUE(m_dialogs.shown().empty());
}

// A failure can arrive in the status written during the run, in the returned result, or in both.
// The code shown is the written one unless that is 0: written 0 with E_FAIL returned shows E_FAIL,
// and written -12 with 0 returned shows -12.
struct FailureCase {
    const char* name;
    LONG written; // the code the run writes into the status
    LONG result; // what the call returns
    bool closedAfter; // the user closes the progress dialog after the failure
    LONG shownCode;
    const char* reason;
};

class SyncFailures : public SyncDialogTest, public ::testing::WithParamInterface<FailureCase> { };

TEST_P(SyncFailures, AFailureShowsItsTextAndTheTranslatedCode)
{
    const FailureCase& c = GetParam();
    m_model.script.writtenStatus = c.written;
    m_model.script.result = c.result;
    // The same message is expected whether the progress dialog completes or is left open for the
    // user to close.
    m_model.script.end = c.closedAfter ? SyncScript::End::LeftOpen : SyncScript::End::Complete;
    m_dialog->setMemAPI(&m_model);
    run(m_dialog->ok_item);
    QString code;
    // The expected code text comes from the model's own translation, so the test does not depend
    // on its wording.
    m_model.MAPI_translateErrorCode(c.shownCode, &code);
    const auto messages = m_dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0].caption, "Re-Synchronize");
    EXPECT_EQ(messages[0].icon, QMessageBox::Warning);
    EXPECT_EQ(messages[0].text,
        QStringLiteral("Synchronization failed.\n\n%1\n[ %2 ]").arg(c.reason, code));
}

INSTANTIATE_TEST_SUITE_P(Codes, SyncFailures,
    ::testing::Values(
        FailureCase { "SilentConsole", 1460, 1460, false, 1460,
            "Please ensure that your cables are connected." },
        FailureCase { "SilentConsoleClosedAfter", 1460, 1460, true, 1460,
            "Please ensure that your cables are connected." },
        FailureCase { "PortGone", 23, 23, false, 23,
            "Please ensure that your cables are connected." },
        FailureCase { "Busy665", -665, -665, false, -665,
            "Console is busy. Please try again later." },
        FailureCase { "Busy666ClosedAfter", -666, -666, true, -666,
            "Console is busy. Please try again later." },
        FailureCase { "WrongPassword", -664, -664, false, -664,
            "Admin Password is wrong. Please confirm it." },
        FailureCase { "RefusedBlockReturned", 0, E_FAIL, false, E_FAIL,
            "Some data transfer was not complete." },
        FailureCase { "RefusedBlockClosedAfter", 0, E_FAIL, true, E_FAIL,
            "Some data transfer was not complete." },
        FailureCase { "WrittenButReturnedNone", -12, 0, false, -12,
            "Please ensure that your cables are connected." }),
    [](const auto& info) { return std::string(info.param.name); });

// The busy and password codes decide by the status, even when the call returned 0, as with -666.
// For other codes the result decides: -5 returned means an incomplete transfer, while the same -5
// with 0 returned, or 1460 returned, points to the cables.
TEST(SyncFailureReason, TheTableOfStatusAndResult)
{
    using D = AskUser2SyncIEditorExtensions;
    EXPECT_EQ(D::failureReason(-666, 0), "Console is busy. Please try again later.");
    EXPECT_EQ(D::failureReason(-664, -664), "Admin Password is wrong. Please confirm it.");
    EXPECT_EQ(D::failureReason(-5, -5), "Some data transfer was not complete.");
    EXPECT_EQ(D::failureReason(-5, 0), "Please ensure that your cables are connected.");
    EXPECT_EQ(D::failureReason(1460, 1460), "Please ensure that your cables are connected.");
}

// Reports from the worker replace one another while an update waits: every posted event
// makes one update, and the last report is what the progress dialog shows.
TEST_F(SyncDialogTest, ABurstOfReportsPostsOneUpdateAtATimeAndShowsTheLast)
{
    m_model.script.reports = 10000;
    // No report carries -1, so these values survive only if the poll below never gets to read the
    // progress dialog.
    int shownValue = -1;
    int shownMaximum = -1;
    QString shownText;
    // Once the worker has ended and no update waits or runs, the dialog shows the last report.
    // The poll can fire inside a running update (a modal dialog serves events in setValue),
    // after a later report has asked that update to go round again.
    m_model.script.readyToEnd = [&](QProgressDialog* p) {
        // Equal counters alone are not enough, since an update still running may be about to take
        // up a later report. Returning false keeps the run from ending yet.
        if (m_dialog->progressUpdates() != m_dialog->progressPosts()
            || m_dialog->progressUpdateRunning())
            return false;
        shownValue = p->value();
        shownMaximum = p->maximum();
        shownText = p->labelText();
        return true;
    };
    m_dialog->setMemAPI(&m_model);
    QTimer::singleShot(0, m_dialog->ok_item, [this] { m_dialog->ok_item->click(); });
    m_dialog->execModal();
    ASSERT_FALSE(m_dialog.isNull()) << "deleted later, not at once";
    EXPECT_GT(m_dialog->progressPosts(), 0);
    // Reports that arrive while an update waits share its event, so there may be far fewer posts
    // than reports but not more.
    EXPECT_LE(m_dialog->progressPosts(), 10000);
    EXPECT_EQ(m_dialog->progressUpdates(), m_dialog->progressPosts())
        << "every posted event, and only those, updates the dialog";
    // The maximum lies one above the last value. By default a QProgressDialog resets itself when
    // the two meet, and the value checked next would be lost.
    EXPECT_EQ(shownMaximum, 10001);
    EXPECT_EQ(shownValue, 10000);
    EXPECT_EQ(shownText, "step");
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_dialog.isNull());
}

// A dialog destroyed while the run goes on is left alone afterwards.
TEST_F(SyncDialogTest, ADialogDestroyedMidRunIsLeftAlone)
{
    // The run is held open so that the deletion falls in the middle of it. The written -665 would
    // normally bring up the busy message, so an empty message list shows that nothing is reported
    // for a dialog that is gone.
    m_model.script.end = SyncScript::End::Hold;
    m_model.script.writtenStatus = -665;
    m_dialog->setMemAPI(&m_model);
    QTimer::singleShot(0, m_dialog->ok_item, [this] {
        m_dialog->ok_item->click();
        // The 20 ms count from the return of click(), which has started the run by then.
        QTimer::singleShot(20, m_dialog, [this] { delete m_dialog.data(); });
    });
    // Goes null when the dialog is deleted inside its own execModal(), so the code after the call
    // must not use the dialog except to test for null.
    QPointer<AskUser2SyncIEditorExtensions> dialog = m_dialog;
    dialog->execModal();
    EXPECT_TRUE(dialog.isNull());
    EXPECT_EQ(m_model.calls.size(), 1u);
    EXPECT_TRUE(m_dialogs.shown().empty());
}

} // namespace

namespace {

void save(QWidget* widget, const char* state)
{
    const QImage image = widget->grab().toImage();
    EXPECT_FALSE(image.isNull()) << state;
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    // Rounds the ratio to two decimals for the file name: 1.3333 becomes 133, then 1.33, giving
    // "1.33x". Screenshots taken at different scales do not overwrite one another.
    const QString scale = QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
    EXPECT_TRUE(image.save(QStringLiteral(ZT4R_SCREENSHOT_DIR "/master_%1_%2.png")
                               .arg(QLatin1String(state), scale)));
}

class SyncScreens : public SyncDialogTest { };

// The form, the progress dialog of a run and its failure message as the user sees them.
TEST_F(SyncScreens, FormProgressAndFailure)
{
    m_model.script.writtenStatus = -665;
    m_model.script.end = SyncScript::End::LeftOpen;
    m_model.script.readyToEnd = [](QProgressDialog*) { return true; };
    m_dialog->setMemAPI(&m_model);
    QTimer::singleShot(0, m_dialog->ok_item, [this] {
        // The form is captured before the click, while it is still waiting for an answer.
        save(m_dialog, "syncform");
        m_dialog->ok_item->click();
    });
    bool progressSeen = false;
    // The progress dialog exists only while execModal() blocks, so a timer firing inside that loop
    // has to look for it.
    QTimer shot;
    QObject::connect(&shot, &QTimer::timeout, [&] {
        QProgressDialog* p = m_dialog ? m_dialog->progressDialog() : nullptr;
        // Waits until a report has moved the bar, so the picture does not show an empty one, and
        // takes a single picture although the timer goes on firing.
        if (!progressSeen && p && p->isVisible() && p->value() > 0) {
            progressSeen = true;
            EXPECT_EQ(p->windowTitle(), "ZT4R - Synchronization (console->pc)");
            save(p, "progress");
        }
    });
    shot.start(1);
    m_model.script.reports = 3;
    m_dialog->execModal();
    const auto messages = m_dialogs.messages();
    ASSERT_EQ(messages.size(), 1u);
    // The failure was recorded as caption and text, so a message box is built from them here to
    // have something to capture.
    QMessageBox box(QMessageBox::Warning, messages[0].caption, messages[0].text, QMessageBox::Ok);
    box.show();
    save(&box, "failure");
}

} // namespace
