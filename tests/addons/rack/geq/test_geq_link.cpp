// The link of a pair of 31-band GEQs: the link frame while the partner holds one, the dialog's
// choices and the question that breaks a link.
#include "BoxAnswerer.h"
#include "CFader.h"
#include "GEQTestSupport.h"
#include "Linking.h"
#include "TestSupport.h"

#include <QTest>
#include <QTimer>

namespace zt4r::test {
namespace {

// Tests the linking of two neighbouring racks, from the editor's button through the dialog or the
// question to the values in the model. The pairs are racks 0-1, 2-3, 4-5 and 6-7, and both racks
// of a linked pair hold the same link value, 0 meaning no link. The dialog and the question are
// modal, so whatever answers them is set up before link_button is clicked and runs inside that
// click.
constexpr short kRackMount = 125;
constexpr short kGEQ = 126;
constexpr short kGEQLink = 1;
constexpr short kGEQOnL = 3;
constexpr short kGEQFlatL = 5;
constexpr short kFaderAssign = 306;

class GEQLink : public GEQTest {
protected:
    // An editor of rack r (0-7) with both racks of its pair holding a 31-band GEQ.
    GEQIEditorExtensions* pairEditor(int r)
    {
        // Finds the lower rack of the pair: for r = 5 it is 5 - 1 = 4, so racks 4 and 5 are
        // mounted.
        const int even = r - r % 2;
        consoleSets(kRackMount, 0, even, 1);
        consoleSets(kRackMount, 0, even + 1, 1);
        GEQIEditorExtensions* w = editor(6);
        w->setChannel(r);
        // Moving to rack 0 changes nothing for a new editor, so just the opening's rebinding can
        // be awaited there.
        waitForRebinding(w, r == 0 ? 1 : 2);
        return w;
    }
    int link(int r) const { return modelValue(kGEQ, kGEQLink, short(r)); }
    // Something to undo, so that a flush of the undo stacks shows.
    void keepUndo(GEQIEditorExtensions* w) { api()->MAPI_save4undo(w->bandFader(1)); }
    // Performs the undo to find out whether there was one, so asking uses up the kept step.
    bool undoKept() { return api()->MAPI_performUndoRedo(true) == S_OK; }
};

TEST_F(GEQLink, TheFrameShowsOnlyWhileThePartnerHoldsA31BandGEQ)
{
    // Rack 4 is the partner of rack 5. The editor's own rack is left unmounted; the frame depends
    // on the partner.
    consoleSets(kRackMount, 0, 4, 1);
    GEQIEditorExtensions* w = editor(6);
    w->setChannel(5);
    waitForRebinding(w, 2);
    EXPECT_FALSE(w->linkBtnFrame->isHidden());
    consoleSets(kRackMount, 0, 4, 2);
    EXPECT_TRUE(waitUntil([&] { return w->linkBtnFrame->isHidden(); }));
    consoleSets(kRackMount, 0, 4, 1);
    EXPECT_TRUE(waitUntil([&] { return !w->linkBtnFrame->isHidden(); }));
}

struct ChoiceRow {
    const char* name;
    const char* button; // null: closed with Esc
    int first; // the links of racks 5 and 6 afterwards
    int second;
    // Whether the choice also flattens the pair, turns both GEQs off and clears their fader
    // assignments.
    bool reset;
};

class GEQLinkChoices : public GEQLink, public ::testing::WithParamInterface<ChoiceRow> { };

TEST_P(GEQLinkChoices, TheDialogWritesTheChosenLink)
{
    const ChoiceRow& row = GetParam();
    GEQIEditorExtensions* w = pairEditor(5);
    consoleSets(kGEQ, 9, 4, 30);
    consoleSets(kFaderAssign, 0, 8, 1);
    consoleSets(kFaderAssign, 0, 10, 1);
    QString left;
    QString right;
    // The hook runs before the dialog's modal loop starts, so the answer is put on a zero timer
    // that fires inside that loop.
    m_services.onDialog = [&](QWidget* window) {
        auto* dialog = dynamic_cast<LinkingIEditorExtensions*>(window);
        ASSERT_NE(dialog, nullptr);
        // The test's locals may be captured by reference because click() does not return before
        // the dialog is done. The dialog pointer is local to the hook, which has ended when the
        // timer fires, so it is copied.
        QTimer::singleShot(0, dialog, [&, dialog] {
            ASSERT_TRUE(waitUntil([&] { return dialog->isVisible(); }));
            left = dialog->left2right_button->text();
            right = dialog->right2left_button->text();
            if (row.button)
                dialog->findChild<QPushButton*>(QLatin1String(row.button))->click();
            else
                QTest::keyClick(dialog, Qt::Key_Escape);
        });
    };
    keepUndo(w);
    w->link_button->click();
    EXPECT_EQ(left, "GEQ5 -> GEQ6");
    EXPECT_EQ(right, "GEQ6 -> GEQ5");
    EXPECT_TRUE(waitUntil([&] { return link(4) == row.first && link(5) == row.second; }))
        << link(4) << " " << link(5);
    // Writing a link flushes the undo stacks; Cancel and Esc write nothing, so the step kept
    // before the click is still there.
    EXPECT_EQ(undoKept(), !row.button || QLatin1String(row.button) == "cancel_button");
    if (row.reset) {
        EXPECT_TRUE(waitUntil([&] { return gain(4, 1) == 0; })) << "flattened by the model";
        for (int r : { 4, 5 })
            EXPECT_EQ(modelValue(kGEQ, kGEQOnL, short(r)), 0);
        EXPECT_EQ(modelValue(kFaderAssign, 0, 8), 0);
        EXPECT_EQ(modelValue(kFaderAssign, 0, 10), 0);
    } else {
        EXPECT_EQ(modelValue(kGEQ, kGEQOnL, 4), 1);
        EXPECT_EQ(modelValue(kFaderAssign, 0, 8), 1);
    }
    EXPECT_EQ(w->link_button->isOn(), row.first > 0);
}

// The value is the number of the GEQ copied from: 5 for GEQ5 -> GEQ6 and 6 for the other way.
// Resetting both also links them, with 5.
INSTANTIATE_TEST_SUITE_P(Choices, GEQLinkChoices,
    ::testing::Values(ChoiceRow { "LeftToRight", "left2right_button", 5, 5, false },
        ChoiceRow { "RightToLeft", "right2left_button", 6, 6, false },
        ChoiceRow { "ResetBoth", "resetBoth_button", 5, 5, true },
        ChoiceRow { "Cancel", "cancel_button", 0, 0, false },
        ChoiceRow { "KeysEscape", nullptr, 0, 0, false }),
    [](const ::testing::TestParamInfo<ChoiceRow>& info) { return std::string(info.param.name); });

TEST_F(GEQLink, ALinkedPairIsAskedToBreakAndOnlyYesBreaksIt)
{
    GEQIEditorExtensions* w = pairEditor(4);
    consoleSets(kGEQ, kGEQLink, 4, 5);
    consoleSets(kGEQ, kGEQLink, 5, 5);
    EXPECT_TRUE(waitUntil([&] { return w->link_button->isOn(); }));
    // No comes first: the link has to survive it for the Yes of the second round to have something
    // to break.
    for (bool yes : { false, true }) {
        SCOPED_TRACE(yes);
        BoxAnswerer answerer([yes](QMessageBox* box) {
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        w->link_button->click();
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_EQ(answerer.caption, "CONFIRMATION");
        EXPECT_EQ(answerer.text, "Break Link? (GEQ5-GEQ6)");
        EXPECT_EQ(answerer.defaultButton, "&No");
        const int expected = yes ? 0 : 5;
        EXPECT_TRUE(waitUntil([&] { return link(4) == expected && link(5) == expected; }));
        EXPECT_EQ(w->link_button->isOn(), !yes);
    }
}

TEST_F(GEQLink, ARackChangeRejectsTheOpenDialogAndItWritesNothing)
{
    GEQIEditorExtensions* w = pairEditor(0);
    QPointer<QWidget> shown;
    m_services.onDialog = [&](QWidget* window) {
        shown = window;
        // The rack changes from a timer inside the dialog's own loop. If the dialog did not reject
        // itself, click() would not return.
        QTimer::singleShot(0, w, [&] {
            ASSERT_TRUE(waitUntil([&] { return shown && shown->isVisible(); }));
            w->setChannel(6);
        });
    };
    w->link_button->click();
    // Deferred deletions wait for an event loop, and the test is not running one here, so they are
    // delivered by hand.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(shown.isNull()) << "deleted after use";
    EXPECT_EQ(link(0), 0);
    EXPECT_EQ(link(1), 0);
}

TEST(GEQLinkDialog, WithoutAModelOrWithARackOutsideItWritesNothingAndGoes)
{
    QPointer<LinkingIEditorExtensions> bare = new LinkingIEditorExtensions;
    // The fixed size gives way where the style or font needs more room.
    EXPECT_EQ(bare->size(), QSize(287, 137).expandedTo(bare->minimumSizeHint()));
    // Nothing here would close the dialog, so without a model it must return 0 by itself; it also
    // deletes itself, hence the QPointer and no delete.
    EXPECT_EQ(bare->execModal(), 0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(bare.isNull());
}

} // namespace
} // namespace zt4r::test
