// The scene library window (kind 1 of the library template plug-in) over the real console model
// and the virtual console: its pairs, scrolling, keys, the model followed, the commands by
// focus, the scene cells, drags and scene files.
#include "BoxAnswerer.h"
#include "FormChecks.h"
#include "LibTemplateExtensions2.h"
#include "LibraryCells.h"
#include "LibraryTestSupport.h"
#include "QktContainer.h"

#include <QApplication>
#include <QBuffer>
#include <QDateTime>
#include <QDir>
#include <QHeaderView>
#include <QLineEdit>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// The first three constants are element numbers, the first argument of setValue and value below.
// The channel argument picks one fader of the element, so kInputFader with channel 3 is a
// different fader from kInputFader with channel 0.
constexpr short kInputFader = 50;
constexpr short kMixFader = 77;
constexpr short kSceneFocusRecallIn = 6;
// The session's file type of a whole-console file.
constexpr int kConsoleFileType = 1;
// Column keys of a scene row.
enum Column {
    // The order is part of the contract: the window test expects the cell keys 0 to 13 in this
    // sequence, loops run from kAll to kWithSend, and the focus test reaches the seven switches as
    // kRack + i. A new key in the middle shifts them all.
    kNo = 0,
    kTitle,
    kLock,
    kComment,
    kAll,
    kRack,
    kHa,
    kInPatch,
    kOutPatch,
    kIn,
    kOut,
    kWithSend,
    kTime,
    kFading
};

// Shared helpers for the tests below. openScene gives a bound window, storeScene puts the
// console's present state into an entry, and showAndFocus followed by focusOn decides which list a
// command will go to. Tests that depend on the focus call them in that order.
class SceneLibraryTest : public LibraryTest {
protected:
    // The scene library window as the host makes and binds it.
    LibTemplateExtensions2* openScene()
    {
        // Starting at -1 means that the later check for 0 can pass only if createWindow has
        // written the result itself.
        LONG result = -1;
        auto* w = dynamic_cast<LibTemplateExtensions2*>(m_addOn->createWindow(1, &result));
        EXPECT_NE(w, nullptr);
        EXPECT_EQ(result, 0);
        if (!w)
            return nullptr;
        m_windows.emplace_back(w);
        w->setMemAPI(api());
        // Each list gets a question function that says yes, so commands that would ask first run
        // through without a box. A test that wants the real question takes the function away again
        // with an empty one.
        for (CListWidge* list : lists(*w))
            list->setQuestion([](const QString&) { return true; });
        return w;
    }
    static std::vector<CListWidge*> lists(CLibTemplate2& w)
    {
        // Console number list, console detail list, file number list, file detail list. The two
        // lists of a pair show the same entries with different columns.
        return { w.cListInternal, w.cListInternal2, w.cListFile, w.cListFile2 };
    }
    // Stores the console's present state into a scene.
    void storeScene(CLibTemplate2& w, int scene)
    {
        // The row is stored directly, so neither the focus, the selection nor the state of the
        // STORE button matters. A failed ASSERT leaves just this helper; the calling test goes on
        // with an entry that may be empty.
        rowOf(w.cListInternal, scene)->store();
        ASSERT_TRUE(rowOf(w.cListInternal, scene)->isValid()) << scene;
    }
    void showAndFocus(QWidget& w)
    {
        // A widget reports hasFocus only while its window is the active one, so focusOn would run
        // into its timeout on a window that was not activated here first.
        w.show();
        w.activateWindow();
        QApplication::setActiveWindow(&w);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&w));
    }
    // Gives list the focus (null: a widget of no list) and waits until it has it.
    void focusOn(CLibTemplate2& w, QWidget* list)
    {
        // The display label stands for a focus outside the lists. With it focused, commandTarget
        // gives null, which the focus cases check before they run their command.
        QWidget* target = list ? list : w.lblDisplay;
        target->setFocusPolicy(list ? Qt::ClickFocus : Qt::StrongFocus);
        target->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([&] { return target->hasFocus(); }));
    }
    int setValue(short element, short parameter, short channel, int value)
    {
        // The marks argument is the full set of change marks with the console's own bit taken out
        // by the & ~. The return value is the model's result code, which callers compare with S_OK
        // when the setting matters to them.
        return api()->MAPI_setValue(element, parameter, channel, value,
            api()->MAPI_allChangeMarks(nullptr) & ~api()->MAPI_consoleChangeMark(nullptr), 0);
    }
    int value(short element, short parameter, short channel)
    {
        return api()->MAPI_getValue(element, parameter, channel, 0, nullptr);
    }
};

// --- kind and layout -------------------------------------------------------------------------

TEST_F(SceneLibraryTest, KindOneIsTheSceneWindowWithItsPairsAndColumns)
{
    LibTemplateExtensions2* w = openScene();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), "PatchEditorWindow");
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    // The interface asked for through the add-on has to be the very window object that was passed
    // in, hence the cast of w in the comparison below.
    IEditorExtensions* ext = nullptr;
    LONG result = -1;
    ext = m_addOn->editorExtensions(w, &result);
    EXPECT_EQ(ext, static_cast<IEditorExtensions*>(w));
    EXPECT_EQ(w->execModal(), E_NOTIMPL);

    // The console lists hold entries 0 to 300, so row index and entry number agree. The file lists
    // start at entry 1: their row 0 is entry 1 and entry 20 sits in row 19. Code that mixes index
    // and number is off by one in the file lists only.
    for (CListWidge* list : { w->cListInternal, w->cListInternal2 }) {
        ASSERT_EQ(list->rowCount(), 301);
        EXPECT_EQ(list->row(0)->entryNumber(), 0);
        EXPECT_EQ(list->row(300)->entryNumber(), 300);
        EXPECT_EQ(list->consoleList(), 1);
    }
    for (CListWidge* list : { w->cListFile, w->cListFile2 }) {
        ASSERT_EQ(list->rowCount(), 300);
        EXPECT_EQ(list->row(0)->entryNumber(), 1);
        EXPECT_EQ(list->consoleList(), 0);
    }
    // Every row owns the full set of fourteen cells, also in the number list, which shows two
    // columns. That is why tests can read a comment or title through either list of a pair.
    const QList<int> keys { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13 };
    for (CListWidge* list : lists(*w)) {
        auto* row = dynamic_cast<CBaseListItem*>(list->row(5));
        EXPECT_EQ(row->cells().keys(), keys) << list->objectName().toStdString();
    }
    EXPECT_EQ(w->cListInternal->columnCount(), 2);
    // The detail lists keep the number and title columns but hide them, since the number list
    // beside them shows both. Column keys therefore stay the same in both lists and need no shift.
    for (CListWidge* list : { w->cListInternal2, w->cListFile2 }) {
        EXPECT_EQ(list->columnCount(), 14);
        EXPECT_TRUE(list->isColumnHidden(0));
        EXPECT_TRUE(list->isColumnHidden(1));
        EXPECT_FALSE(list->isColumnHidden(kLock));
        EXPECT_EQ(list->columnWidth(kComment), 234);
        for (int c = kAll; c <= kWithSend; ++c)
            EXPECT_EQ(list->columnWidth(c), 34) << c;
        EXPECT_GE(list->columnWidth(kTime), 131) << "wide enough for the stamp";
        // FOCUS reads as one title over its eight switches.
        EXPECT_EQ(list->getRealColumn(kWithSend), 4);
        EXPECT_EQ(list->headerItem()->text(kTime), "TIME STAMP");
        EXPECT_FALSE(list->header()->isEnabled());
    }
    EXPECT_TRUE(w->onoffProtect->isVisibleTo(w));
    // The lists take the focus by a click only, the buttons never: a command goes to the list
    // clicked last.
    for (CListWidge* list : lists(*w))
        EXPECT_EQ(list->focusPolicy(), Qt::ClickFocus);
    for (QPushButton* b : std::initializer_list<QPushButton*> { w->onoffFileOpen, w->onoffFileClose,
             w->onoffFileSave, w->onoffFileSaveAs, w->onoffStore, w->onoffRecall, w->onoffClear,
             w->onoffUndo, w->onoffProtect })
        EXPECT_EQ(b->focusPolicy(), Qt::NoFocus) << b->objectName().toStdString();
    // The rows of a pair stand side by side.
    w->show();
    // The row rectangles compared below come from the finished layout, so the window has to be on
    // screen first. Equal tops at row 20 also catch a difference in row height, which would have
    // added up twenty times by then.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (auto [number, detail] : { std::pair { w->cListInternal, w->cListInternal2 },
             std::pair { w->cListFile, w->cListFile2 } })
        EXPECT_EQ(number->visualItemRect(number->row(20)).top(),
            detail->visualItemRect(detail->row(20)).top());
}

TEST_F(SceneLibraryTest, WithoutProtectButtonNoListGetsIt)
{
    // Built by hand instead of through createWindow, because the setup arguments are what this
    // test varies. Titles and widths are semicolon lists with one part per column: the two blank
    // detail titles go with the widths 0 and 0, and COMMENT goes with 234.0.
    auto* w = new LibTemplateExtensions2(m_addOn, nullptr);
    m_windows.emplace_back(w);
    w->goSetupWindow(api(), 0, "No.;TITLE", " ; ;@zt4r_scen_bak_rock.png;COMMENT", "33.3;120.0",
        "0;0;20.6;234.0", false, false);
    w->setMemAPI(api());
    EXPECT_FALSE(w->onoffProtect->isVisibleTo(w));
    storeScene(*w, 7);
    // Both buttons are switched off by hand so that the selection's effect shows. STORE has to
    // come back when the row is selected, while PROTECT has to stay as it was left.
    w->onoffProtect->setEnabled(false);
    w->onoffStore->setEnabled(false);
    rowOf(w->cListInternal, 7)->setSelected(true);
    EXPECT_TRUE(w->onoffStore->isEnabled()) << "the other buttons follow the selection";
    EXPECT_FALSE(w->onoffProtect->isEnabled()) << "no list drives PROTECT";
}

// --- scrolling -------------------------------------------------------------------------------

TEST_F(SceneLibraryTest, OneBarScrollsEachPairBothWays)
{
    LibTemplateExtensions2* w = openScene();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    struct Pair {
        QScrollBar* outside;
        CListWidge* number;
        CListWidge* detail;
    };
    for (const Pair& p : { Pair { w->sbInternalDataListView, w->cListInternal, w->cListInternal2 },
             Pair { w->sbFileListView, w->cListFile, w->cListFile2 } }) {
        // Until the first layout is done the maximum is 0, and a bar without a range would hold
        // every value set below at 0.
        ASSERT_TRUE(QTest::qWaitFor([&] { return p.number->verticalScrollBar()->maximum() > 0; }));
        // The outside bars copy range and steps after a resize.
        w->resize(w->width() + 40, w->height() + 60);
        // The outside bar takes over the range and page step some time after the resize, so the
        // test waits for both to agree instead of comparing at once.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return p.outside->maximum() == p.number->verticalScrollBar()->maximum()
                && p.outside->pageStep() == p.number->verticalScrollBar()->pageStep();
        }));
        EXPECT_EQ(p.outside->minimum(), p.number->verticalScrollBar()->minimum());
        EXPECT_EQ(p.outside->singleStep(), p.number->verticalScrollBar()->singleStep());

        // Each of the three bars is moved once, and the other two must follow. The values 40, 25
        // and 10 all differ, so a bar that kept its earlier position cannot pass by chance.
        p.outside->setValue(40);
        EXPECT_EQ(p.number->verticalScrollBar()->value(), 40);
        EXPECT_EQ(p.detail->verticalScrollBar()->value(), 40);
        p.detail->verticalScrollBar()->setValue(25);
        EXPECT_EQ(p.number->verticalScrollBar()->value(), 25);
        EXPECT_EQ(p.outside->value(), 25);
        p.number->verticalScrollBar()->setValue(10);
        EXPECT_EQ(p.detail->verticalScrollBar()->value(), 10);
        EXPECT_EQ(p.outside->value(), 10);
    }
    // The number lists end above the detail lists' sideways bars.
    EXPECT_EQ(w->spacerInternal->sizeHint().height(),
        w->cListInternal2->horizontalScrollBar()->sizeHint().height());
}

TEST_F(SceneLibraryTest, SidewaysKeysWorkTheDetailListUpAndDownStay)
{
    LibTemplateExtensions2* w = openScene();
    showAndFocus(*w);
    for (auto [number, detail] : { std::pair { w->cListInternal, w->cListInternal2 },
             std::pair { w->cListFile, w->cListFile2 } }) {
        focusOn(*w, number);
        // Row 3 has neighbours on both sides, so an arrow key that wrongly reached the number list
        // would have somewhere to move the current row.
        number->setCurrentItem(number->row(3));
        QScrollBar* sideways = detail->horizontalScrollBar();
        ASSERT_TRUE(QTest::qWaitFor([&] { return sideways->maximum() > 0; }));
        // From 0 the right key has room to move, and the position it reaches is kept in moved, so
        // the left key can be checked against it without knowing the step width.
        sideways->setValue(0);
        QTest::keyClick(number, Qt::Key_Right);
        EXPECT_GT(sideways->value(), 0) << number->objectName().toStdString();
        const int moved = sideways->value();
        QTest::keyClick(number, Qt::Key_Left);
        EXPECT_LT(sideways->value(), moved);
        EXPECT_EQ(number->currentItem(), number->row(3)) << "the number list saw no arrow";
        QTest::keyClick(number, Qt::Key_Down);
        EXPECT_EQ(number->currentItem(), number->row(4));
        QTest::keyClick(number, Qt::Key_Up);
        EXPECT_EQ(number->currentItem(), number->row(3));
    }
}

// --- following the model ---------------------------------------------------------------------

TEST_F(SceneLibraryTest, ConsoleListsFollowSceneChangesAndTheWrapperCoalescesTheRest)
{
    LibTemplateExtensions2* w = openScene();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Each counter watches the viewport of one list, since that is the widget an item view paints
    // its rows on. The events left from showing the window are handled next and the counts set to
    // 0, so later paints belong to the calls under test.
    PaintCounter number(w->cListInternal->viewport());
    PaintCounter detail(w->cListInternal2->viewport());
    PaintCounter file(w->cListFile->viewport());
    QCoreApplication::processEvents();
    number.paints = detail.paints = file.paints = 0;

    // Library 0 is the scene library. A change there repaints both console lists directly, with no
    // timer in between, and leaves the file list alone.
    w->libAttrChanged(0, 12, 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return number.paints > 0 && detail.paints > 0; }));
    EXPECT_EQ(file.paints, 0) << "the file lists follow the file commands only";

    number.paints = detail.paints = 0;
    w->libAttrChanged(5, 12, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(number.paints + detail.paints, 0) << "another library repaints nothing at once";
    // Changes that come in through the handler are counted and wait for one timer. Ten calls give
    // ten pending changes and a single update instead of ten repaints.
    for (int i = 0; i < 10; ++i)
        w->handle_libAttrChanged(5, i, 0);
    EXPECT_TRUE(w->repaintTimer()->isActive());
    EXPECT_EQ(w->pendingChanges(), 10);
    // The timer is stopped and its slot called by hand, so the result does not hang on the
    // interval. The slot sets the count back to 0 and brings the repaint that is waited for below.
    w->repaintTimer()->stop();
    w->post_triggerUpdate(); // the timer fires
    EXPECT_EQ(w->pendingChanges(), 0);
    ASSERT_TRUE(QTest::qWaitFor([&] { return number.paints > 0; }));

    // A recall of a scene evaluates the buttons again; a recall of another library does not.
    storeScene(*w, 12);
    rowOf(w->cListInternal, 12)->setSelected(true);
    ASSERT_TRUE(w->onoffRecall->isEnabled());
    // Switching RECALL off by hand leaves a trace: it comes back on only if the window evaluates
    // its buttons again. A recall in library 7 must leave it off, while a recall in library 0 and
    // synchronized must each bring it back.
    w->onoffRecall->setEnabled(false);
    w->libRecalled(7, 12, 0);
    EXPECT_FALSE(w->onoffRecall->isEnabled());
    w->libRecalled(0, 12, 0);
    EXPECT_TRUE(w->onoffRecall->isEnabled());
    w->onoffRecall->setEnabled(false);
    w->synchronized();
    EXPECT_TRUE(w->onoffRecall->isEnabled());
}

TEST_F(SceneLibraryTest, ASecondWindowShowsTheSameFile)
{
    LibTemplateExtensions2* w = openScene();
    storeScene(*w, 3);
    // The file entry is filled from the console scene's bytes, because save needs a valid entry to
    // write. The file name is queued as the dialog's answer before save is called.
    rowOf(w->cListFile, 20)->setBuffer(bytesOf(rowOf(w->cListInternal, 3)));
    m_dialogs.answerFile(path("scenes.ZT4"));
    ASSERT_EQ(w->fileDocument().save(), 0);
    // The second window is opened after the save and is given no file of its own, so the name and
    // entry 20 must come from what the first window's file left in the shared model.
    LibTemplateExtensions2* second = openScene();
    EXPECT_EQ(second->lblDisplay->text(), "scenes.ZT4");
    for (CListWidge* list : { second->cListFile, second->cListFile2 })
        EXPECT_EQ(bytesOf(rowOf(list, 20)), bytesOf(rowOf(w->cListFile, 20)));
}

// --- commands by focus -----------------------------------------------------------------------

// PROTECT, UNDO (its question answered Yes), PROTECT with the buttons: the undo takes the
// protection back, and the next press protects, without a click on the list in between.
TEST_F(SceneLibraryTest, ProtectAfterTheUndoOfAProtectionProtects)
{
    LibTemplateExtensions2* w = openScene();
    showAndFocus(*w);
    storeScene(*w, 40);
    CBaseListItem* row = rowOf(w->cListInternal, 40);
    // The store above may have left an undo of its own. Clearing it makes the protection the one
    // change that the UNDO press below can take back.
    row->clearUndo();
    ASSERT_FALSE(row->isProtected());
    for (CListWidge* list : lists(*w))
        rowOf(list, 40)->setSelected(true);
    w->cListInternal->setQuestion({}); // the list asks as it does for a user
    focusOn(*w, w->cListInternal);
    // A simulated click on a disabled button does nothing, so the button is enabled first. The
    // test is about what the press does and not about when the button is offered.
    const auto click = [](COnOffButton* button) {
        button->setEnabled(true);
        QTest::mouseClick(button, Qt::LeftButton);
    };
    click(w->onoffProtect);
    settle();
    ASSERT_TRUE(row->isProtected());
    // The answerer has to exist before the click that brings up the question. Its count of 1 is
    // read before the last PROTECT, so it shows that UNDO asked exactly once.
    BoxAnswerer yes([](QMessageBox* box) { press(box, Qt::Key_Y); });
    click(w->onoffUndo);
    settle();
    EXPECT_EQ(yes.shown, 1);
    EXPECT_FALSE(row->isProtected()) << "the undo takes the protection back";
    click(w->onoffProtect);
    settle();
    EXPECT_TRUE(row->isProtected()) << "one press protects";
}



enum class Focus { Number, Detail, File, FileDetail, None };
enum class Command { Store, Recall, Clear, Undo, Protect };

// One row of the table: where the focus is, which command runs, and what must have changed
// afterwards. The four flags are checked in every case, so a command that reaches the wrong list
// shows up in two places, at the list it missed and at the one it hit.
struct TargetCase {
    const char* what;
    Focus focus;
    Command command;
    bool fileDirty; // the file document's own flag after the command
    bool detailDirty; // the detail document's flag
    bool modelFlag; // the model's flag of library 0
    bool consoleRan; // scene 40 of the console changed
};

class SceneTargets : public SceneLibraryTest, public ::testing::WithParamInterface<TargetCase> { };

TEST_P(SceneTargets, TheListClickedLastRunsTheCommand)
{
    const TargetCase& c = GetParam();
    LibTemplateExtensions2* w = openScene();
    showAndFocus(*w);
    // Three fader values keep the outcomes apart. The file entry holds 300, the console scene
    // holds 600 with the 300 store behind it for an undo, and the console itself stands at 900.
    // STORE then changes the scene, while RECALL moves the fader from 900 to 600.
    setValue(kInputFader, 0, 0, 300);
    storeScene(*w, 40);
    rowOf(w->cListFile, 40)->setBuffer(bytesOf(rowOf(w->cListInternal, 40)));
    setValue(kInputFader, 0, 0, 600);
    storeScene(*w, 40); // the console entry now has an undo
    setValue(kInputFader, 0, 0, 900);
    // Filling the file entry has already marked the file as modified. The flags are cleared here
    // so that what is read at the end was set by the command alone.
    for (CLibTemplateFile* d : { &w->fileDocument(), &w->fileDetailDocument() })
        d->DSL_setDocumentDirty(false);
    // Taken after the second store, so that a difference at the end comes from the command.
    const QByteArray console = bytesOf(rowOf(w->cListInternal, 40));
    const bool protectedBefore = rowOf(w->cListInternal, 40)->isProtected();
    // Entry 40 is selected in all four lists. Each list could run the command, so the focus is
    // left as the one thing that decides.
    for (CListWidge* list : lists(*w))
        rowOf(list, 40)->setSelected(true);

    QWidget* focus = nullptr;
    switch (c.focus) {
    case Focus::Number:
        focus = w->cListInternal;
        break;
    case Focus::Detail:
        focus = w->cListInternal2;
        break;
    case Focus::File:
        focus = w->cListFile;
        break;
    case Focus::FileDetail:
        focus = w->cListFile2;
        break;
    case Focus::None:
        break;
    }
    focusOn(*w, focus);
    EXPECT_EQ(static_cast<QWidget*>(w->commandTarget()), focus);
    // The events are called directly instead of through the buttons, so a button that is disabled
    // for the selection cannot hide where the command goes.
    switch (c.command) {
    case Command::Store:
        w->MainStoreEvent();
        break;
    case Command::Recall:
        w->MainRecallEvent();
        break;
    case Command::Clear:
        w->MainClearEvent();
        break;
    case Command::Undo:
        w->MainUndoEvent();
        break;
    case Command::Protect:
        w->MainProtectEvent();
        break;
    }
    EXPECT_EQ(w->fileDocument().DSL_documentDirty(), c.fileDirty) << c.what;
    EXPECT_EQ(w->fileDetailDocument().DSL_documentDirty(), c.detailDirty) << c.what;
    EXPECT_EQ(xtnd()->MAPI_libraryModified(0, nullptr), c.modelFlag) << c.what;
    // A recall leaves the scene's bytes as they are, so its effect is looked for on the fader: 600
    // means that scene 40 was recalled, while 900 means that the console was not touched. The
    // other commands show in the bytes or in the protection.
    const bool consoleChanged = bytesOf(rowOf(w->cListInternal, 40)) != console
        || rowOf(w->cListInternal, 40)->isProtected() != protectedBefore
        || (c.command == Command::Recall && value(kInputFader, 0, 0) == 600);
    EXPECT_EQ(consoleChanged, c.consoleRan) << c.what;
}

// Two groups of rows are easy to misread. Clearing the only file entry leaves the model's flag
// off, even where the detail document keeps its own. UNDO without a focused list still goes to the
// console, unlike the other commands, and with data in the file it marks the file document as
// modified too.
INSTANTIATE_TEST_SUITE_P(Focus, SceneTargets,
    ::testing::Values(
        TargetCase { "store number", Focus::Number, Command::Store, false, false, false, true },
        TargetCase { "store detail", Focus::Detail, Command::Store, false, false, false, true },
        TargetCase { "store file", Focus::File, Command::Store, true, false, true, false },
        TargetCase {
            "store file detail", Focus::FileDetail, Command::Store, false, true, true, false },
        TargetCase { "store none", Focus::None, Command::Store, false, false, false, false },
        TargetCase { "recall number", Focus::Number, Command::Recall, false, false, false, true },
        TargetCase { "recall detail", Focus::Detail, Command::Recall, false, false, false, true },
        TargetCase { "recall file", Focus::File, Command::Recall, true, false, true, false },
        TargetCase {
            "recall file detail", Focus::FileDetail, Command::Recall, false, true, true, false },
        TargetCase { "recall none", Focus::None, Command::Recall, false, false, false, false },
        TargetCase { "clear number", Focus::Number, Command::Clear, false, false, false, true },
        TargetCase {
            "clear file, its only entry", Focus::File, Command::Clear, false, false, false, false },
        TargetCase { "clear file detail, its only entry", Focus::FileDetail, Command::Clear, false,
            true, false, false },
        TargetCase { "clear none", Focus::None, Command::Clear, false, false, false, false },
        TargetCase {
            "undo number, file with data", Focus::Number, Command::Undo, true, false, true, true },
        TargetCase {
            "undo none goes to the console", Focus::None, Command::Undo, true, false, true, true },
        TargetCase { "protect detail", Focus::Detail, Command::Protect, false, false, false, true },
        TargetCase { "protect file", Focus::File, Command::Protect, true, false, true, false },
        TargetCase { "protect none", Focus::None, Command::Protect, false, false, false, false }),
    [](const ::testing::TestParamInfo<TargetCase>& info) { return testName(info.param.what); });

// A command button clicked with a list holding the focus or with none is drawn released again.
TEST_F(SceneLibraryTest, CommandButtonsComeBackUpAfterAClick)
{
    LibTemplateExtensions2* w = openScene();
    showAndFocus(*w);
    storeScene(*w, 40);
    for (CListWidge* list : lists(*w))
        rowOf(list, 40)->setSelected(true);
    // The casts give both elements the same type, which the braced list needs for its type to be
    // deduced. Null makes focusOn use the display label.
    for (QWidget* focus :
        { static_cast<QWidget*>(w->cListInternal), static_cast<QWidget*>(nullptr) }) {
        focusOn(*w, focus);
        for (COnOffButton* button :
            { w->onoffStore, w->onoffRecall, w->onoffClear, w->onoffUndo, w->onoffProtect }) {
            SCOPED_TRACE(
                button->objectName().toStdString() + (focus ? " with a list" : " with none"));
            button->setEnabled(true);
            QTest::mouseClick(button, Qt::LeftButton);
            EXPECT_FALSE(button->isOn());
            EXPECT_FALSE(button->isDown());
            // CLEAR empties scene 40, so it is stored again after each button and the next command
            // finds an entry with data.
            storeScene(*w, 40);
        }
    }
}

// --- scene cells -----------------------------------------------------------------------------

TEST_F(SceneLibraryTest, FocusAllAndFadingCellsWriteTheSceneAttributes)
{
    LibTemplateExtensions2* w = openScene();
    storeScene(*w, 9);
    CBaseListItem* row = rowOf(w->cListInternal2, 9);
    // The first helper reaches a cell's picture and state, the second sends a click to a column
    // and returns whether the row accepted it. The position is left empty because the column
    // already names the switch.
    auto pixCell = [&](int column) { return dynamic_cast<CItemElemPix*>(row->cell(column)); };
    auto click = [&](int column) {
        return dynamic_cast<CLibTemplateListItem*>(row)->clicked(column, QPoint());
    };
    // Each switch sets its own bit.
    const int bits[] = { 8, 1, 2, 4, 16, 32, 64 };
    // Each round starts from 32 and flips one bit. RACK gives 32 ^ 8 = 40 and WITH SEND gives 32 ^
    // 64 = 96, while OUT flips the starting bit itself and gives 0.
    for (int i = 0; i < 7; ++i) {
        row->setAttribute("lib_focusrecall", 32); // OUT on, so WITH SEND may switch
        // Asking for the picture does what a paint would do, and a cell brings its state up to
        // date there. Without it the click could act on the state from before the attribute was
        // set.
        pixCell(kOut)->pixmap(false);
        EXPECT_TRUE(click(kRack + i)) << i;
        EXPECT_EQ(row->attribute("lib_focusrecall").toInt(), 32 ^ bits[i]) << i;
    }

    // OUT off clears WITH SEND and disables it.
    row->setAttribute("lib_focusrecall", 32 | 64 | 1);
    pixCell(kOut)->pixmap(false);
    EXPECT_TRUE(click(kOut));
    EXPECT_EQ(row->attribute("lib_focusrecall").toInt(), 1);
    EXPECT_FALSE(row->cell(kWithSend)->isEnabled());
    const QString disabled = "zt4r_scen_btn_focus_outpatch_dis.png";
    // Pixmaps have no comparison of their own, so both are turned into images and compared by
    // their pixels.
    EXPECT_EQ(pixCell(kWithSend)->pixmap(false).toImage(),
        NSLibraryPictures::picture(disabled, false).toImage());
    EXPECT_FALSE(click(kWithSend)) << "a disabled switch refuses";
    EXPECT_EQ(row->attribute("lib_focusrecall").toInt(), 1);

    // ALL on bits 1 and 8 writes 0; the next paint shows ALL on.
    row->setAttribute("lib_focusrecall", 1 | 8);
    EXPECT_TRUE(click(kAll));
    EXPECT_EQ(row->attribute("lib_focusrecall").toInt(), 0);
    pixCell(kAll)->pixmap(false);
    EXPECT_EQ(pixCell(kAll)->state(), 1);

    // FADING toggles.
    const bool fading = row->attribute("lib_fadetime_level_on").toBool();
    EXPECT_TRUE(click(kFading));
    EXPECT_NE(row->attribute("lib_fadetime_level_on").toBool(), fading);
    EXPECT_TRUE(click(kFading));
    EXPECT_EQ(row->attribute("lib_fadetime_level_on").toBool(), fading);

    // The same image in both variants gives two pictures, each half its height.
    const QPixmap upper = NSLibraryPictures::picture("zt4r_scen_btn_focus_in_on.png", false);
    const QPixmap lower = NSLibraryPictures::picture("zt4r_scen_btn_focus_in_on.png", true);
    // Both calls name the same file, and the flag picks the upper or the lower half. A half of 32
    // by 14 means that the image itself is 28 high.
    EXPECT_EQ(upper.size(), QSize(32, 14));
    EXPECT_NE(upper.toImage(), lower.toImage());
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SceneLibraryTest, TimeStampReadsMonthDayYear)
{
    LibTemplateExtensions2* w = openScene();
    storeScene(*w, 11);
    CBaseListItem* row = rowOf(w->cListInternal2, 11);
    // The day 15 cannot be a month, so a swapped order would show at once. The hour 14 shows the
    // 24-hour clock, and the 3, 7 and 9 show that single digits are padded with a zero.
    row->setAttribute("lib_data_time", QDateTime(QDate(2008, 3, 15), QTime(14, 7, 9)));
    EXPECT_EQ(row->cellText(kTime, 0), "03/15/2008 14:07:09");
    EXPECT_EQ(rowOf(w->cListInternal2, 250)->cellText(kTime, 0), "") << "an empty scene";
    EXPECT_EQ(rowOf(w->cListFile2, 250)->cellText(kTime, 0), "");
    // The model gives an empty scene a blank title.
    for (CListWidge* list : { w->cListInternal, w->cListFile })
        EXPECT_EQ(rowOf(list, 250)->cellText(kTitle, 0).trimmed(), "");
}

// The gesture depends on the column: title and comment are changed by a double click that opens an
// edit box, while the switches take a single click.
struct RefusalCase {
    const char* what;
    int column;
    bool doubleClick;
};

class SceneRefusals : public SceneLibraryTest,
                      public ::testing::WithParamInterface<RefusalCase> { };

// Protected and read-only scenes refuse every change with a message; empty ones ignore clicks.
TEST_P(SceneRefusals, LockedScenesRefuseAndEmptyOnesIgnore)
{
    const RefusalCase& c = GetParam();
    LibTemplateExtensions2* w = openScene();
    storeScene(*w, 14);
    auto* row = dynamic_cast<CLibTemplateListItem*>(rowOf(w->cListInternal2, 14));
    row->setAttribute("lib_focusrecall", 32);
    row->setAttribute("lib_protect", true);
    auto act = [&](CLibTemplateListItem* r) {
        return c.doubleClick ? r->doubleClicked(c.column, QPoint())
                             : r->clicked(c.column, QPoint());
    };
    // Read after the protection is set, so the comparison covers the refused gesture and not the
    // preparation.
    const QByteArray before = bytesOf(row);
    EXPECT_FALSE(act(row)) << c.what;
    EXPECT_EQ(bytesOf(row), before) << c.what;
    // A refused double click must not leave an edit box open either, since a box would let the
    // user type into a locked entry.
    EXPECT_EQ(w->cListInternal2->editBox(), nullptr);
    EXPECT_EQ(messages(), QStringList { "Error: Protected" }) << c.what;

    // Entry 260 was not stored by this test. The message list keeps growing through a test, so a
    // size that is still 1 shows that this click added nothing to the refusal above.
    auto* empty = dynamic_cast<CLibTemplateListItem*>(rowOf(w->cListInternal2, 260));
    ASSERT_FALSE(empty->isValid());
    EXPECT_FALSE(act(empty)) << c.what;
    EXPECT_EQ(messages().size(), 1) << "an empty scene ignores it silently";
}

INSTANTIATE_TEST_SUITE_P(Cells, SceneRefusals,
    ::testing::Values(RefusalCase { "title", kTitle, true },
        RefusalCase { "comment", kComment, true }, RefusalCase { "ALL", kAll, false },
        RefusalCase { "RACK", kRack, false }, RefusalCase { "OUT", kOut, false },
        RefusalCase { "fading", kFading, false }),
    [](const ::testing::TestParamInfo<RefusalCase>& info) { return testName(info.param.what); });

TEST_F(SceneLibraryTest, ReadOnlyWinsOverProtectedAndAClickFortyPixelsIntoFocusIsRack)
{
    LibTemplateExtensions2* w = openScene();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    // Scene 000 is read-only; protecting it as well still reads "Read only".
    CBaseListItem* zero = rowOf(w->cListInternal2, 0);
    ASSERT_TRUE(zero->isValid());
    ASSERT_TRUE(zero->isReadOnly());
    EXPECT_FALSE(dynamic_cast<CLibTemplateListItem*>(zero)->doubleClicked(kComment, QPoint()));
    EXPECT_FALSE(dynamic_cast<CLibTemplateListItem*>(zero)->clicked(kFading, QPoint()));
    EXPECT_EQ(messages(), QStringList({ "Error: Read only", "Error: Read only" }));
    CListWidge* list = w->cListInternal2;
    list->horizontalScrollBar()->setValue(0);
    // ALL is 34 pixels wide, so 40 pixels from its left edge lies 6 pixels inside the next column,
    // RACK. The position is counted in the viewport, as columnAt expects.
    const int x = list->columnViewportPosition(kAll) + 40;
    EXPECT_EQ(list->columnAt(x), kRack);
    EXPECT_EQ(list->getRealColumn(kRack), 4) << "under the FOCUS title";
}

TEST_F(SceneLibraryTest, TitleAndCommentBoxesTakeTheirLengthsEnterAndEsc)
{
    LibTemplateExtensions2* w = openScene();
    showAndFocus(*w);
    storeScene(*w, 16);
    for (auto [column, length] :
        { std::pair { int(kComment), 32 }, std::pair { int(kTitle), 16 } }) {
        // The title is edited in the number list, because the detail list hides that column. The
        // comment is edited in the detail list, where it is shown.
        CListWidge* list = column == kTitle ? w->cListInternal : w->cListInternal2;
        auto* row = dynamic_cast<CLibTemplateListItem*>(rowOf(list, 16));
        const char* attribute = column == kTitle ? "lib_title" : "lib_comment";
        const QString before = row->attribute(attribute).toString();
        row->doubleClicked(column, QPoint());
        QLineEdit* box = list->editBox();
        ASSERT_NE(box, nullptr) << column;
        EXPECT_EQ(box->maxLength(), length);
        // The keys are sent once the box has the focus, as they would be for a user.
        ASSERT_TRUE(QTest::qWaitFor([&] { return box->hasFocus(); }));
        QTest::keyClicks(box, "SOMETHING ELSE");
        QTest::keyClick(box, Qt::Key_Escape);
        EXPECT_EQ(row->attribute(attribute).toString(), before) << "Esc keeps it";
        // Delivers any delayed deletion now, so the box closed by Esc is gone before the second
        // double click and editBox gives the new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        row->doubleClicked(column, QPoint());
        box = list->editBox();
        ASSERT_NE(box, nullptr);
        box->selectAll();
        // These are 41 characters, more than either limit. The box must stop at 32 or 16 and lose
        // the end: a Y in the text would mean that characters were dropped at the wrong place.
        QTest::keyClicks(box, QString(40, 'X') + "Y");
        EXPECT_EQ(box->text(), QString(length, 'X'));
        QTest::keyClick(box, Qt::Key_Return);
        EXPECT_EQ(row->attribute(attribute).toString().trimmed(), QString(length, 'X'));
        EXPECT_EQ(rowOf(w->cListInternal2, 16)->cellText(column, 0).trimmed(), QString(length, 'X'))
            << "the pair shows the same entry";
    }
}

// --- with the model and the virtual console --------------------------------------------------

TEST_F(SceneLibraryTest, StoreMoveRecallBringsTheFaderBackOnTheConsole)
{
    LibTemplateExtensions2* w = openScene();
    showAndFocus(*w);
    ASSERT_EQ(setValue(kInputFader, 0, 3, 400), S_OK);
    focusOn(*w, w->cListInternal2);
    rowOf(w->cListInternal2, 5)->setSelected(true);
    ASSERT_TRUE(w->onoffStore->isEnabled());
    // The console's record is emptied just before the command, so whatever arrives afterwards was
    // sent by the store. The same is done before the recall.
    m_console.clearReceived();
    w->MainStoreEvent();
    ASSERT_TRUE(rowOf(w->cListInternal, 5)->isValid());
    // The data reaches the virtual console some time after the command returns, hence the wait.
    // The model's own values can be read back at once.
    EXPECT_TRUE(waitUntil([&] { return !consoleReceived().empty(); })) << "the store left";
    ASSERT_EQ(setValue(kInputFader, 0, 3, 900), S_OK);
    m_console.clearReceived();
    w->MainRecallEvent();
    EXPECT_EQ(value(kInputFader, 0, 3), 400);
    EXPECT_TRUE(waitUntil([&] { return !consoleReceived().empty(); })) << "the recall left";

    // PROTECT shows the lock; a later STORE into 5 is refused and the model says why.
    w->MainProtectEvent();
    auto* lock = dynamic_cast<CItemElemPix*>(rowOf(w->cListInternal2, 5)->cell(kLock));
    // The lock cell takes its state from the entry when its picture is asked for, so this has to
    // come before state is read.
    lock->pixmap(false);
    EXPECT_EQ(lock->state(), 1);
    EXPECT_FALSE(w->onoffStore->isEnabled());
    const QByteArray stored = bytesOf(rowOf(w->cListInternal, 5));
    // The fader is moved away from the stored 400, because storing the same state again might
    // leave the same bytes and hide a store that went through.
    ASSERT_EQ(setValue(kInputFader, 0, 3, 100), S_OK);
    w->MainStoreEvent();
    EXPECT_EQ(bytesOf(rowOf(w->cListInternal, 5)), stored);
    // store returns the refusal as text, and an empty text means success. Here it is called on the
    // row itself, past the disabled button, so the refusal comes from the model and not from the
    // window.
    EXPECT_FALSE(rowOf(w->cListInternal, 5)->store().isEmpty()) << "the model's refusal";
    EXPECT_EQ(bytesOf(rowOf(w->cListInternal, 5)), stored);
}

TEST_F(SceneLibraryTest, FocusInOnlyRecallsTheInputsAndLeavesTheRest)
{
    LibTemplateExtensions2* w = openScene();
    ASSERT_EQ(setValue(kInputFader, 0, 2, 300), S_OK);
    ASSERT_EQ(setValue(kMixFader, 0, 1, 300), S_OK);
    // The scene keeps which input channels and groups its IN focus takes: channel 2, all.
    ASSERT_EQ(setValue(kSceneFocusRecallIn, 0, 2, 1), S_OK);
    ASSERT_EQ(setValue(kSceneFocusRecallIn, 1, 2, 1), S_OK);
    storeScene(*w, 21);
    auto* row = dynamic_cast<CLibTemplateListItem*>(rowOf(w->cListInternal2, 21));
    // The test starts from 0, which means ALL, so the click on IN leaves exactly 16 and no other
    // part of the console is in the focus.
    row->setAttribute("lib_focusrecall", 0);
    dynamic_cast<CItemElemPix*>(row->cell(kIn))->pixmap(false);
    ASSERT_TRUE(row->clicked(kIn, QPoint()));
    ASSERT_EQ(row->attribute("lib_focusrecall").toInt(), 16);
    // Both faders are moved from 300 to 800 before the recall. The input has to return to 300 and
    // the mix has to stay at 800, so the test fails both when too little and when too much is
    // recalled.
    ASSERT_EQ(setValue(kInputFader, 0, 2, 800), S_OK);
    ASSERT_EQ(setValue(kMixFader, 0, 1, 800), S_OK);
    EXPECT_TRUE(row->recall().isEmpty());
    EXPECT_EQ(value(kInputFader, 0, 2), 300);
    EXPECT_EQ(value(kMixFader, 0, 1), 800) << "outside the focus";
}

// --- drags -----------------------------------------------------------------------------------

TEST_F(SceneLibraryTest, DragsCopyBetweenConsoleAndFileAndRefuseLockedScenes)
{
    LibTemplateExtensions2* w = openScene();
    ASSERT_EQ(setValue(kInputFader, 0, 0, 222), S_OK);
    storeScene(*w, 30);
    w->fileDocument().DSL_setDocumentDirty(false);
    // A console row onto the file list: the entry is copied and the file is modified.
    EXPECT_TRUE(w->cListFile->dropRows({ rowOf(w->cListInternal, 30) }, rowOf(w->cListFile, 2)));
    EXPECT_EQ(bytesOf(rowOf(w->cListFile2, 2)), bytesOf(rowOf(w->cListInternal, 30)));
    EXPECT_TRUE(xtnd()->MAPI_libraryModified(0, nullptr));

    // A file row back replaces the console scene.
    storeScene(*w, 31);
    EXPECT_TRUE(
        w->cListInternal2->dropRows({ rowOf(w->cListFile2, 2) }, rowOf(w->cListInternal2, 31)));
    EXPECT_EQ(bytesOf(rowOf(w->cListInternal, 31)), bytesOf(rowOf(w->cListFile, 2)));

    // Onto 000 or a protected scene: refused with the message, nothing written.
    storeScene(*w, 32);
    rowOf(w->cListInternal, 32)->setAttribute("lib_protect", true);
    const QByteArray protectedBytes = bytesOf(rowOf(w->cListInternal, 32));
    const QByteArray zero = bytesOf(rowOf(w->cListInternal, 0));
    // Both lists of the pair must refuse, since either can be the target of a drag. Asking
    // refuseDrop and then dropping gives one message per list, hence two in the check after the
    // loop.
    for (auto* list : { w->cListInternal, w->cListInternal2 }) {
        EXPECT_TRUE(list->refuseDrop(rowOf(list, 32), 1));
        EXPECT_FALSE(list->dropRows({ rowOf(w->cListFile, 2) }, rowOf(list, 32)));
    }
    EXPECT_EQ(bytesOf(rowOf(w->cListInternal, 32)), protectedBytes);
    EXPECT_EQ(messages(), QStringList({ "Error: Protected", "Error: Protected" }));
    EXPECT_TRUE(w->cListInternal->refuseDrop(rowOf(w->cListInternal, 0), 1));
    EXPECT_FALSE(
        w->cListInternal->dropRows({ rowOf(w->cListFile, 2) }, rowOf(w->cListInternal, 0)));
    EXPECT_EQ(bytesOf(rowOf(w->cListInternal, 0)), zero) << "scene 000 keeps its data";
    EXPECT_EQ(messages().last(), "Error: Read only");
}

// --- scene files -----------------------------------------------------------------------------

TEST_F(SceneLibraryTest, SaveThenOpenGivesEveryEntryBack)
{
    LibTemplateExtensions2* w = openScene();
    storeScene(*w, 1);
    const QByteArray source = bytesOf(rowOf(w->cListInternal, 1));
    // Every file entry gets contents of its own, so a lost or shifted entry would be noticed.
    // Entry 77 becomes T077 with focus value 77 and the time 2008-06-22 05:17:07. The remainders
    // keep months within 12 and days within 28, so each date is valid.
    for (int i = 0; i < w->cListFile->rowCount(); ++i) {
        auto* row = dynamic_cast<CBaseListItem*>(w->cListFile->row(i));
        row->setBuffer(source);
        const int e = row->entryNumber();
        row->setAttribute("lib_title", QStringLiteral("T%1").arg(e, 3, 10, QLatin1Char('0')));
        row->setAttribute("lib_comment", QStringLiteral("comment of %1").arg(e));
        row->setAttribute("lib_focusrecall", e % 128);
        row->setAttribute("lib_data_time",
            QDateTime(QDate(2008, 1 + e % 12, 1 + e % 28), QTime(e % 24, e % 60, 7)));
    }
    QList<QByteArray> before;
    for (int i = 0; i < w->cListFile->rowCount(); ++i)
        before << bytesOf(w->cListFile->row(i));
    // Guards the comparison at the end: if the entries were all alike, a file read back in the
    // wrong order would still match.
    EXPECT_NE(before.first(), before.last());
    EXPECT_EQ(rowOf(w->cListFile2, 77)->cellText(kComment, 0).trimmed(), "comment of 77");

    m_dialogs.answerFile(path("show.ZT4"));
    w->FileSaveAsEvent();
    EXPECT_EQ(w->lblDisplay->text(), "show.ZT4");
    // With both flags off after the save, closing has nothing to ask about, which is why no answer
    // is queued for it.
    EXPECT_FALSE(xtnd()->MAPI_libraryModified(0, nullptr));
    EXPECT_FALSE(w->fileDetailDocument().DSL_documentDirty());
    w->FileCloseEvent();
    EXPECT_EQ(w->lblDisplay->text(), "NO FILE");
    // The list must be empty at this point. Otherwise the comparison after the open could succeed
    // on entries that were in memory all along.
    EXPECT_FALSE(w->fileDocument().hasValidEntry());

    m_dialogs.answerFile(path("show.ZT4"));
    w->FileOpenEvent();
    // The ASSERT stops at the first row that differs, so a broken file gives one failure and not
    // one for each of the 300 rows.
    for (int i = 0; i < w->cListFile->rowCount(); ++i)
        ASSERT_EQ(bytesOf(w->cListFile->row(i)), before[i]) << "row " << i;
    EXPECT_EQ(rowOf(w->cListFile2, 77)->cellText(kComment, 0).trimmed(), "comment of 77");
    EXPECT_EQ(w->lblDisplay->text(), "show.ZT4");
    EXPECT_TRUE(messages().isEmpty()) << messages().join('\n').toStdString();
}

TEST_F(SceneLibraryTest, SaveOfAnEmptyFileListRefusesAndTheButtonGoesBack)
{
    LibTemplateExtensions2* w = openScene();
    w->show();
    const bool before = w->onoffFileSave->isOn();
    // This answer is queued to stay unused. If the save reached the file dialog it would be taken,
    // and the check of allAnswersUsed below would fail.
    m_dialogs.answerFile(path("never.ZT4"));
    // Painting the empty entries' cells leaves them empty.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    w->cListFile2->viewport()->repaint();
    EXPECT_FALSE(w->fileDocument().hasValidEntry());
    // The real button is clicked here rather than the event called, because the button's return to
    // its earlier state is part of what is checked.
    w->onoffFileSave->click();
    EXPECT_EQ(messages(), QStringList { "Message: There is currently no data to save" });
    EXPECT_FALSE(m_dialogs.allAnswersUsed()) << "no dialog";
    EXPECT_EQ(w->onoffFileSave->isOn(), before);
}

TEST_F(SceneLibraryTest, RecallIntoTheFileDetailListThenSave)
{
    LibTemplateExtensions2* w = openScene();
    showAndFocus(*w);
    storeScene(*w, 2);
    // A file entry has to exist before the first save, as an empty list is refused. That save also
    // gives the document the name which the later SAVE uses.
    rowOf(w->cListFile, 8)->setBuffer(bytesOf(rowOf(w->cListInternal, 2)));
    m_dialogs.answerFile(path("recall.ZT4"));
    w->FileSaveAsEvent();
    ASSERT_FALSE(w->fileDocument().DSL_documentDirty());
    // RECALL with a file row: the file entry takes the console's present state.
    focusOn(*w, w->cListFile2);
    rowOf(w->cListFile2, 8)->setSelected(true);
    w->MainRecallEvent();
    // The two file lists have a document each, and the change is noted at the one whose list had
    // the focus. The model's flag is on as soon as this one is set.
    EXPECT_TRUE(w->fileDetailDocument().DSL_documentDirty());
    EXPECT_FALSE(w->fileDocument().DSL_documentDirty());
    EXPECT_TRUE(xtnd()->MAPI_libraryModified(0, nullptr));
    const QByteArray entry = bytesOf(rowOf(w->cListFile, 8));
    // SAVE joins the flags first, so the file is written under its name.
    w->FileSaveEvent();
    EXPECT_FALSE(xtnd()->MAPI_libraryModified(0, nullptr));
    EXPECT_FALSE(w->fileDetailDocument().DSL_documentDirty());
    EXPECT_TRUE(m_dialogs.allAnswersUsed());
    // Closing and opening again makes the entry come from the file, so the comparison shows what
    // was written and not what was still in memory.
    w->FileCloseEvent();
    m_dialogs.answerFile(path("recall.ZT4"));
    w->FileOpenEvent();
    EXPECT_EQ(bytesOf(rowOf(w->cListFile, 8)), entry);
}

TEST_F(SceneLibraryTest, ReadyForCloseAsksOnAModifiedFileAndOtherNamesAreProperties)
{
    LibTemplateExtensions2* w = openScene();
    storeScene(*w, 2);
    rowOf(w->cListFile, 8)->setBuffer(bytesOf(rowOf(w->cListInternal, 2)));
    ASSERT_TRUE(xtnd()->MAPI_libraryModified(0, nullptr));
    // Each answer serves one question, so it is queued again before every attempt. The message
    // count goes from 2 to 3, which shows that the question is put each time and not remembered.
    m_dialogs.answerMessage(QMessageBox::Cancel);
    EXPECT_FALSE(w->readyForClose(false)) << "the question aborted";
    m_dialogs.answerMessage(QMessageBox::Cancel);
    w->setProperty("Z_READY_FOR_CLOSE", false);
    EXPECT_EQ(messages().size(), 2) << "the property asks too";
    m_dialogs.answerMessage(QMessageBox::No);
    EXPECT_TRUE(w->readyForClose(false)) << "not saved, ready";
    EXPECT_EQ(messages().size(), 3);
    EXPECT_TRUE(w->fileDocument().hasValidEntry()) << "the file stays open either way";

    // Qt returns false when setProperty meets a name the class does not declare, although the
    // value is kept as a dynamic property. The declared windowTitle returns true. The false is
    // therefore no sign of failure.
    EXPECT_FALSE(w->setProperty("someName", 3));
    EXPECT_EQ(w->property("someName").toInt(), 3);
    EXPECT_TRUE(w->setProperty("windowTitle", QStringLiteral("X")));
    EXPECT_EQ(w->windowTitle(), "X");
}

TEST_F(SceneLibraryTest, BadScenesFilesChangeNothing)
{
    LibTemplateExtensions2* w = openScene();
    storeScene(*w, 2);
    QByteArray scene = bytesOf(rowOf(w->cListInternal, 2));
    rowOf(w->cListFile, 8)->setBuffer(scene);
    m_dialogs.answerFile(path("good.ZT4"));
    w->FileSaveAsEvent();
    const QByteArray valid = fileBytes(path("good.ZT4"));
    // Entry 9 is filled after the save, so the open file has an unsaved change. The bad files
    // below must leave this change, the file name and the modified flags as they are.
    rowOf(w->cListFile, 9)->setBuffer(scene);

    // A whole-console file, as the session writes it.
    QByteArray console;
    {
        // The buffer writes straight into the byte array, and the block ends buffer and stream
        // before the bytes are used.
        QBuffer buffer(&console);
        buffer.open(QIODevice::WriteOnly);
        QDataStream stream(&buffer);
        ASSERT_EQ(model()->companion()->DSL_writeDocument(stream, kConsoleFileType), S_OK);
    }
    ASSERT_FALSE(console.isEmpty());

    // Four ways to be wrong: a proper document of another file type, no bytes at all, the first
    // half of a scene file that was just written, and 2048 equal bytes. The cut file begins
    // correctly, so it shows that entries are not replaced before the whole file has been read.
    const std::pair<const char*, QByteArray> cases[]
        = { { "whole console", console }, { "empty", QByteArray() },
              { "cut", valid.left(valid.size() / 2) }, { "random", QByteArray(2048, char(0xA5)) } };
    for (const auto& [what, bytes] : cases) {
        writeFile(path("bad.ZT4"), bytes);
        QList<QByteArray> entries;
        for (int i = 0; i < w->cListFile->rowCount(); ++i)
            entries << bytesOf(w->cListFile->row(i));
        const int shownBefore = int(messages().size());
        // The answers are queued in the order they are asked for: first the question about the
        // unsaved change, then the file to open.
        m_dialogs.answerMessage(QMessageBox::No); // unsaved changes: not saved
        m_dialogs.answerFile(path("bad.ZT4"));
        w->FileOpenEvent();
        for (int i = 0; i < w->cListFile->rowCount(); ++i)
            ASSERT_EQ(bytesOf(w->cListFile->row(i)), entries[i])
                << what << " row " << i << messages().join('|').toStdString();
        EXPECT_EQ(w->lblDisplay->text(), "good.ZT4") << what;
        EXPECT_TRUE(xtnd()->MAPI_libraryModified(0, nullptr)) << what;
        EXPECT_TRUE(w->fileDetailDocument().DSL_documentDirty()) << what;
        // The question about unsaved changes is counted as a message as well. A total above
        // shownBefore + 1 therefore needs at least one more, which is the refusal of the file.
        EXPECT_GT(int(messages().size()), shownBefore + 1) << what << ": a refusal is shown";
    }
}

// --- the form --------------------------------------------------------------------------------

class SceneLibraryFormChecks : public LinkedConsole, public ::testing::WithParamInterface<bool> { };

TEST_P(SceneLibraryFormChecks, FormIsSound)
{
    auto* x = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    // The variant is set before the window is created, so the form is built for it from the start.
    // The parameter true is the run named On48, false the one named On32.
    x->MAPI_setModelVariant(GetParam());
    auto* addOn = TComObjectBlock::create<LibTemplateAddOn>(nullptr);
    addOn->setServices(api(), nullptr);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_LIBTEMPLATE_IMAGES);
    // The lists' own scroll areas and their (unnamed) header are the list widget's insides.
    options.unplacedParents = QStringLiteral(
        "^(cListFile2?|cListInternal2?|qt_scrollarea_viewport|qt_scrollarea_[hv]container)?$");
    // The form check is given a function that makes the window rather than a finished window.
    // Showing it and handling the events inside means that the layout is settled when the check
    // looks at it.
    const QStringList problems = formProblems(
        [addOn] {
            // Unbound: a bound window's notifiers have their addresses resolved.
            QWidget* w = addOn->createWindow(1, nullptr);
            w->show();
            QCoreApplication::processEvents();
            return w;
        },
        *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    // Gives back the reference from create. This test makes its own add-on object and so has to
    // release it itself.
    addOn->Release();
}

INSTANTIATE_TEST_SUITE_P(Frames, SceneLibraryFormChecks, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On48" : "On32"; });

// --- screenshots -----------------------------------------------------------------------------

void shootScene(QWidget& w, const QString& state)
{
    // Pending repaints and layout changes are handled first, so that the picture shows the state
    // the caller has just set.
    QCoreApplication::processEvents();
    const QPixmap grab = w.grab();
    EXPECT_EQ(grab.size(), w.size() * grab.devicePixelRatio()) << state.toStdString();
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    // The scale is rounded to two decimals for the file name: a ratio of 1.25 gives 1.25x and a
    // ratio of 2 gives 2x. Pictures taken at different scales therefore do not overwrite each
    // other.
    const QString scale = QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
    const QString file
        = QStringLiteral(ZT4R_SCREENSHOT_DIR "/scenelib_%1_%2.png").arg(state, scale);
    EXPECT_TRUE(grab.save(file)) << file.toStdString();
}

class SceneLibraryScreens : public SceneLibraryTest { };

TEST_F(SceneLibraryScreens, FileOpenStoredProtectedFocusAndScrolled)
{
    LibTemplateExtensions2* w = openScene();
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    shootScene(*w, "empty");
    for (int scene : { 1, 2, 3, 5, 8 }) {
        setValue(kInputFader, 0, 0, 100 * scene);
        storeScene(*w, scene);
        auto* row = rowOf(w->cListInternal, scene);
        row->setAttribute("lib_title", QStringLiteral("SCENE %1").arg(scene));
        row->setAttribute("lib_comment", QStringLiteral("comment of scene %1").arg(scene));
        // The values give each scene another pattern of switches. Scene 1 has 9, scene 2 has 18,
        // scene 5 has 45 and scene 8 has 72, while scene 3 has 0 and so shows ALL.
        row->setAttribute("lib_focusrecall", scene == 3 ? 0 : (scene * 9) & 127);
        row->setAttribute("lib_fadetime_level_on", scene % 2 == 1);
    }
    rowOf(w->cListInternal, 3)->setAttribute("lib_protect", true);
    rowOf(w->cListInternal, 5)->setAttribute("lib_protect", true);
    // Scene 4 was not stored above, so file entry 4 takes the data of scene 5. Entry 3 is left
    // out, which gives the picture an empty row between filled ones.
    for (int e : { 1, 2, 4 })
        rowOf(w->cListFile, e)->setBuffer(bytesOf(rowOf(w->cListInternal, e == 4 ? 5 : e)));
    m_dialogs.answerFile(path("SHOW.ZT4"));
    w->FileSaveAsEvent();
    rowOf(w->cListInternal, 2)->setSelected(true);
    w->libAttrChanged(0, 0, 0);
    shootScene(*w, "fileOpen");
    // The viewport position already has the present scroll offset taken off, so the offset is
    // added back to get the column's place in the whole list. Scrolling there puts ALL at the left
    // edge, as far as the bar's range allows.
    w->cListInternal2->horizontalScrollBar()->setValue(
        w->cListInternal2->columnViewportPosition(kAll)
        + w->cListInternal2->horizontalScrollBar()->value());
    w->cListFile2->horizontalScrollBar()->setValue(w->cListFile2->horizontalScrollBar()->maximum());
    shootScene(*w, "detailsScrolled");
}

} // namespace
