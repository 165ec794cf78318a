// The library lists over rows that record what is asked of them: commands on the selected rows
// only, buttons by selection and rules, drops by the drop rule, columns and sub-columns.
#include "WidgetTestSupport.h"

#include "CListWidge.h"
#include "COnOffButton.h"

#include <QSignalSpy>

#include <functional>

namespace {

// Drives a paired list through its public commands and reads back what reached the rows. Each
// command that MockRow overrides appends its name to calls, while plain flags such as valid and
// readOnly answer the list's queries. The fixture fills a console list with six such rows, hands
// it five buttons and answers its questions from a member. A test therefore sets flags, selects
// rows, runs a command and compares calls, questions or button states.
class MockRow : public CListWidgeItem {
public:
    MockRow(CListWidge* list, int entry, bool valid)
        : CListWidgeItem(list, entry)
        , valid(valid)
    {
        setCellNumber(0, entry, 0);
        setCellText(1, QStringLiteral("Entry %1").arg(entry));
        // The bytes name the entry they came from, so a drop can be traced to its source row:
        // entry 101 holds "data of 101".
        if (valid)
            setBuffer(QByteArray("data of ") + QByteArray::number(entry));
    }
    QString store() override
    {
        calls << "store";
        // The flag is set before the return, so the row counts as valid even when storeError holds
        // a text.
        valid = true;
        return storeError;
    }
    QString recall() override
    {
        calls << "recall";
        return {};
    }
    QString clear() override
    {
        calls << "clear";
        valid = false;
        return {};
    }
    void undo() override { calls << "undo"; }
    QString toggleProtect() override
    {
        calls << "protect";
        protectedEntry = !protectedEntry;
        return {};
    }
    void clearUndo() override { calls << "clearUndo"; }
    bool isReadOnly() const override { return readOnly; }
    bool isProtected() const override { return protectedEntry; }
    bool isValid() const override { return valid; }
    bool hasUndo() const override { return undoable; }

    // Nothing in the fixture empties this list, so commands run on the same row within one test
    // add up.
    QStringList calls;
    // Changing this flag directly leaves no trace in calls and does not touch the buffer.
    bool valid;
    bool readOnly = false;
    bool protectedEntry = false;
    bool undoable = false;
    QString storeError;
};

class Lists : public ::testing::Test {
protected:
    Lists()
    {
        console = new CPairedListWidge(&window);
        console->setConsoleList(1);
        // The answer is read when the question is asked, so a test can switch it between two
        // commands.
        console->setQuestion([this](const QString& q) {
            questions << q;
            return answer;
        });
        // Rows 0, 2 and 4 hold data and rows 1, 3 and 5 are empty. The tests rely on this pattern
        // and on the index being equal to the entry number.
        for (int i = 0; i < 6; ++i)
            rows << new MockRow(console, i, i % 2 == 0);
        for (MockRow* r : rows)
            console->insertItem(r);
        // Loops over the addresses of the members, because the pointers hold nothing until this
        // loop fills them. It must run before the setters below.
        for (auto** button : { &store, &recall, &clear, &undo, &protect })
            *button = new COnOffButton(&window);
        console->setStore(store);
        console->setRecall(recall);
        console->setClear(clear);
        console->setUndo(undo);
        console->setProtect(protect);
    }
    void select(std::initializer_list<int> indexes)
    {
        // Without this, rows from an earlier call would stay selected. An empty list of indexes
        // leaves no row selected.
        console->clearSelection();
        for (int i : indexes)
            rows[i]->setSelected(true);
    }
    QStringList callsOf(int i) const { return rows[i]->calls; }

    QWidget window;
    CPairedListWidge* console;
    QList<MockRow*> rows;
    COnOffButton *store, *recall, *clear, *undo, *protect;
    QStringList questions;
    bool answer = true;
};

TEST_F(Lists, CommandsRunOnTheSelectedRowsOnly)
{
    // Rows 0 and 4 hold data and row 1 does not, yet the whole command asks a single question.
    select({ 0, 1, 4 });
    console->Store();
    EXPECT_EQ(questions.size(), 1) << "overwriting entries with data is asked";
    for (int i : { 0, 1, 4 })
        EXPECT_EQ(callsOf(i), QStringList({ "store" })) << i;
    for (int i : { 2, 3, 5 })
        EXPECT_TRUE(callsOf(i).isEmpty()) << i;

    select({ 2, 3 });
    rows[3]->valid = false;
    console->Clear(); // only the row with data is cleared
    EXPECT_EQ(callsOf(2), QStringList({ "clear" }));
    EXPECT_TRUE(callsOf(3).isEmpty());

    select({ 5 });
    // Row 5 is empty in the fixture, so it is given something to recall. The recall still reaches
    // the row after Protect() has protected it.
    rows[5]->valid = true;
    console->Protect();
    console->Recall();
    EXPECT_EQ(callsOf(5), QStringList({ "protect", "recall" }));

    // Both rows are selected but only row 0 has an undo. Row 0 already carries "store" from the
    // first step, hence the check of its last call.
    rows[0]->undoable = true;
    select({ 0, 1 });
    console->Undo(false);
    EXPECT_EQ(callsOf(0).last(), "undo");
    EXPECT_EQ(callsOf(1), QStringList({ "store" }));
}

TEST_F(Lists, ANoAnswerChangesNothingAndErrorsAreReported)
{
    answer = false;
    select({ 0 });
    console->Store();
    console->Clear();
    console->Recall();
    EXPECT_TRUE(callsOf(0).isEmpty());
    answer = true;
    // The spy starts after the refused commands, so it counts the failing store alone. The text
    // returned by the row's store() must arrive unchanged as the signal's argument.
    QSignalSpy failed(console, &CListWidge::commandFailed);
    rows[0]->storeError = "The entry cannot take this data.";
    console->Store();
    ASSERT_EQ(failed.count(), 1);
    EXPECT_EQ(failed.last().at(0).toString(), "The entry cannot take this data.");
}

// The questions name one entry in the singular, more in the plural.
struct QuestionCase {
    // Also becomes part of the test's name, where GoogleTest accepts only letters, digits and
    // underscores.
    const char* what;
    std::vector<int> rows;
    std::function<void(CPairedListWidge*)> command;
    const char* question;
};

// GoogleTest finds this through argument-dependent lookup, so it has to stay in the namespace of
// QuestionCase. Without it a failure would print the bytes of the struct.
void PrintTo(const QuestionCase& c, std::ostream* os)
{
    *os << c.what;
}

class ListQuestions : public Lists, public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(ListQuestions, NameTheEntries)
{
    // With every row valid and undoable, the number in the question depends on the selection
    // alone. Otherwise rows 1, 3 and 5 would be empty and ClearThree could not count 3.
    for (MockRow* r : rows) {
        r->valid = true;
        r->undoable = true;
    }
    console->clearSelection();
    for (int i : GetParam().rows)
        rows[i]->setSelected(true);
    GetParam().command(console);
    EXPECT_EQ(questions, QStringList { GetParam().question });
}

// ClearAll selects no row and still expects 6, since that command works on the whole list.
INSTANTIATE_TEST_SUITE_P(Commands, ListQuestions,
    ::testing::Values(
        QuestionCase { "StoreOne", { 0 }, [](CPairedListWidge* l) { l->Store(); },
            "Overwrite 1 entry?" },
        QuestionCase { "StoreTwo", { 0, 2 }, [](CPairedListWidge* l) { l->Store(); },
            "Overwrite 2 entries?" },
        QuestionCase { "ClearOne", { 3 }, [](CPairedListWidge* l) { l->Clear(); },
            "Clear 1 entry?" },
        QuestionCase { "ClearThree", { 1, 3, 5 }, [](CPairedListWidge* l) { l->Clear(); },
            "Clear 3 entries?" },
        QuestionCase { "UndoOne", { 4 }, [](CPairedListWidge* l) { l->Undo(true); },
            "Undo the last change of 1 entry?" },
        QuestionCase { "UndoTwo", { 4, 5 }, [](CPairedListWidge* l) { l->Undo(true); },
            "Undo the last change of 2 entries?" },
        QuestionCase { "ClearAll", {}, [](CPairedListWidge* l) { l->ClearAll(); },
            "Clear all 6 entries?" }),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Lists, ButtonsFollowTheSelectionAndTheRules)
{
    select({});
    for (COnOffButton* b : { store, recall, clear, undo, protect })
        EXPECT_FALSE(b->isEnabled());
    select({ 0 });
    EXPECT_TRUE(store->isEnabled());
    EXPECT_TRUE(recall->isEnabled());
    EXPECT_TRUE(clear->isEnabled());
    EXPECT_FALSE(undo->isEnabled());
    select({ 1 }); // an empty entry: nothing to recall or clear
    EXPECT_TRUE(store->isEnabled());
    EXPECT_FALSE(recall->isEnabled());
    EXPECT_FALSE(clear->isEnabled());
    select({ 0, 2 }); // recall takes one entry
    EXPECT_FALSE(recall->isEnabled());
    // Setting the flag tells the list nothing, so the slot is called by hand to work out the
    // buttons again. One protected row among the two selected is enough to disable store.
    rows[2]->protectedEntry = true;
    console->slotSelectionChanged();
    EXPECT_FALSE(store->isEnabled()) << "a protected entry takes no store";

    int asked = 0;
    // Rows 4 and 0 both hold data and are selected alone, so only this rule can make the recall
    // button differ. It calls first(), so it relies on a selection that is not empty.
    console->setRecallButtonEnablePred([&](const QList<CListWidgeItem*>& selected) {
        ++asked;
        return selected.first()->entryNumber() != 4;
    });
    select({ 4 });
    EXPECT_FALSE(recall->isEnabled());
    select({ 0 });
    EXPECT_TRUE(recall->isEnabled());
    EXPECT_GE(asked, 2);
    console->setStoreButtonEnablePred([](const QList<CListWidgeItem*>& s) { return s.size() == 1; });
    select({ 0, 1 });
    EXPECT_FALSE(store->isEnabled());
}

TEST_F(Lists, ADropCopiesTheBuffersOnlyWhenTheDropRuleAgrees)
{
    auto* file = new CListWidge(&window);
    QList<MockRow*> fileRows;
    for (int i = 0; i < 3; ++i) {
        // Numbers from 100 keep these bytes apart from the console's own: row 4 starts with "data
        // of 4" and must end with "data of 101".
        fileRows << new MockRow(file, 100 + i, true);
        file->insertItem(fileRows.last());
    }
    console->setPartnerList(file);
    QList<CListWidgeItem*> dragged { fileRows[0], fileRows[1] };
    bool allow = false;
    // Two rows dropped on row 3 aim at rows 3 and 4, so the rule is given two targets.
    console->setDropEnablePred([&](const QList<CListWidgeItem*>& targets) {
        EXPECT_EQ(targets.size(), 2);
        return allow;
    });
    EXPECT_FALSE(console->dropRows(dragged, rows[3]));
    QByteArray bytes;
    EXPECT_FALSE(rows[3]->getBuffer(bytes));
    allow = true;
    EXPECT_TRUE(console->dropRows(dragged, rows[3]));
    ASSERT_TRUE(rows[3]->getBuffer(bytes));
    EXPECT_EQ(bytes, "data of 100");
    ASSERT_TRUE(rows[4]->getBuffer(bytes));
    EXPECT_EQ(bytes, "data of 101");
    // A drop on row 4 also covers row 5, so one read-only target refuses the whole drop although
    // the rule still allows it.
    rows[5]->readOnly = true;
    EXPECT_FALSE(console->dropRows(dragged, rows[4])) << "a read-only entry takes no drop";
}

TEST_F(Lists, ColumnsSubColumnsImagesAndHiddenColumns)
{
    console->setColTitles("@no_such_picture.png;COMMENT;FOCUS,: : ;TIME STAMP");
    // The colons split the third column into three, which gives 1 + 1 + 3 + 1 = 6 real columns.
    // The size 0 hides its column.
    console->setColSizes("0;231.0;33.6:33.6:33.6;130.6");
    EXPECT_EQ(console->columnCount(), 6);
    EXPECT_TRUE(console->isColumnHidden(0));
    EXPECT_FALSE(console->isColumnHidden(1));
    EXPECT_EQ(console->columnWidth(1), 231);
    int sub = -1;
    // Real columns 2 to 4 belong to column 2, so 3 is its sub-column 1. Real column 5 is column 3,
    // and 9 lies beyond the six.
    EXPECT_EQ(console->getRealColumn(3, &sub), 2);
    EXPECT_EQ(sub, 1);
    EXPECT_EQ(console->getRealColumn(5, &sub), 3);
    EXPECT_EQ(sub, 0);
    EXPECT_EQ(console->getRealColumn(9, &sub), -1);
}

TEST_F(Lists, PairedListsShareTheirSelectionAndClearAllAsksOnce)
{
    auto* detail = new CPairedListWidge(&window);
    for (int i = 0; i < 6; ++i)
        detail->insertItem(new MockRow(detail, i, i % 2 == 0));
    console->setPair(detail);
    detail->setPair(console);
    select({ 1, 2 });
    EXPECT_TRUE(detail->topLevelItem(1)->isSelected());
    EXPECT_TRUE(detail->topLevelItem(2)->isSelected());
    EXPECT_FALSE(detail->topLevelItem(0)->isSelected());

    console->ClearAll();
    EXPECT_EQ(questions.size(), 1);
    for (int i : { 0, 2, 4 })
        EXPECT_EQ(callsOf(i), QStringList({ "clear" })) << i;
    // Row 1 was empty and got no clear, yet clearUndo must reach it too.
    console->goClearAllUndo();
    EXPECT_EQ(callsOf(1), QStringList({ "clearUndo" }));
}

TEST_F(Lists, EditBoxHandsTheTypedTextToTheRow)
{
    window.resize(400, 300);
    console->resize(400, 300);
    console->setColTitles("No.;TITLE");
    console->setColSizes("35;115");
    window.show();
    // Showing a window takes effect through the event loop, so the test waits before it opens the
    // edit box and sends keys to it.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    console->doEditBox(rows[2], 1);
    ASSERT_NE(console->editBox(), nullptr);
    console->editBox()->setText("Verse");
    QTest::keyClick(console->editBox(), Qt::Key_Return);
    EXPECT_EQ(rows[2]->cellText(1, 0), "Verse");
    EXPECT_EQ(console->editBox(), nullptr);
}

} // namespace
