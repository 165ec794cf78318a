// Pop-ups: labels, trims, groups, generated lists, confirmation with raw values, selections by
// code, refreshes, the open list's keys, and the mouse in the open list wherever it opens.
#include "WidgetTestSupport.h"

#include "CPopup.h"
#include "IConfirmUserAction.h"

#include <QCursor>
#include <QScreen>
#include <QSignalSpy>

namespace {

// Drives a pop-up inside the test window and checks what it writes to the model double, what it
// emits and where its open list puts the cells. A test fills the pop-up from labels or a table id
// and, where the model matters, connects it to a channel. Tests about writes empty the pending
// ones with takeWrites() before they act, so the next call returns the effect of that action
// alone. ConfirmDouble records what the pop-up asks and returns a preset answer. Tables of cases
// feed the label, trim and mouse tests.
class ConfirmDouble : public NS_Utilities::IConfirmUserAction {
public:
    LONG confirm(int argument, int current, int chosen) override
    {
        calls.push_back({ argument, current, chosen });
        return answer;
    }
    struct Call {
        int argument, current, chosen;
    };
    std::vector<Call> calls;
    // S_OK lets a choice through; a test sets E_FAIL to play the user who cancels.
    LONG answer = S_OK;
};

class Popup : public WidgetTest {
protected:
    CPopup* makePopup(const QString& address = {})
    {
        auto* popup = new CPopup(window.get());
        popup->resize(57, 11);
        // Tests that look at writes or console changes pass an address; those about labels, trims
        // and layout leave it out.
        if (!address.isEmpty())
            popup->setNamedAddress(address);
        return popup;
    }
    // Raw values are what the pop-up writes to the model. They part from the positions in the list
    // as soon as a range is trimmed, so trims are checked through them.
    static QList<int> raws(const CPopup* popup)
    {
        QList<int> out;
        for (const CPopup::Entry& entry : popup->entries())
            out << entry.raw;
        return out;
    }
};

struct LabelCase {
    const char* labels;
    QStringList texts;
};

class PopupLabels : public Popup, public ::testing::WithParamInterface<LabelCase> { };

TEST_P(PopupLabels, EveryPartButAnEmptyLastOneIsAnEntry)
{
    CPopup* popup = makePopup();
    popup->setLabels(QLatin1String(GetParam().labels));
    QStringList texts;
    for (const CPopup::Entry& entry : popup->entries())
        texts << entry.text;
    EXPECT_EQ(texts, GetParam().texts);
}

// An empty part in the middle stays an entry, so "a;;b" gives three. Empty parts at the end are
// dropped: "a;b;;" gives two entries and ";" gives none.
INSTANTIATE_TEST_SUITE_P(Table, PopupLabels,
    ::testing::Values(
        LabelCase { "PRE HPF;PRE FADER;POST ON;", { "PRE HPF", "PRE FADER", "POST ON" } },
        LabelCase { "a;b;;", { "a", "b" } }, LabelCase { "a;;b", { "a", "", "b" } },
        LabelCase { ";", {} }, LabelCase { "", {} }));

struct TrimCase {
    QList<QPair<int, int>> trims;
    QList<int> expected;
};

class PopupTrims : public Popup, public ::testing::WithParamInterface<TrimCase> { };

TEST_P(PopupTrims, TrimsDropRawValuesAndKeepTheOthers)
{
    CPopup* popup = makePopup();
    popup->setLabels("a;b;c;d;e;f");
    // The trims run one after the other on the same pop-up and name raw values, not positions.
    // After 1 to 2 is removed, the same call again must leave 3 and 4 alone, although they now
    // stand at positions 1 and 2.
    for (const auto& trim : GetParam().trims)
        popup->removeMenuRange(trim.first, trim.second);
    EXPECT_EQ(raws(popup), GetParam().expected);
}

// Both ends of a range count: 5 to 9 removes 5 and -3 to 0 removes 0, which leaves 1 to 4. The
// reversed range 4 to 1 removes the same values as 1 to 4.
INSTANTIATE_TEST_SUITE_P(Table, PopupTrims,
    ::testing::Values(TrimCase { { { 1, 2 } }, { 0, 3, 4, 5 } },
        TrimCase { { { 1, 2 }, { 1, 2 } }, { 0, 3, 4, 5 } }, // repeated
        TrimCase { { { 4, 1 } }, { 0, 5 } }, // reversed
        TrimCase { { { 137, 148 } }, { 0, 1, 2, 3, 4, 5 } }, // beyond the list
        TrimCase { { { 5, 9 }, { -3, 0 } }, { 1, 2, 3, 4 } }));

TEST_F(Popup, ConfirmGetsRawValuesAndACancelWritesNothing)
{
    ConfirmDouble confirm;
    CPopup* popup = makePopup("FEkPatchInInput/kPatchIn;");
    popup->setTableId(15);
    popup->setUserConfirmAction(&confirm);
    connect(2);
    // This puts raw value 57 at position 1, so a mix-up of position and raw value shows in the
    // numbers below.
    popup->removeMenuRange(1, 56);
    // Makes raw 0 the current value on the connected channel. The takeWrites() after it throws
    // away what the set-up may have written.
    model.consoleChange(138, 0, 2, 0);
    model.takeWrites();
    ASSERT_EQ(popup->entries().at(1).raw, 57);
    QSignalSpy raw(popup, &CPopup::rawSelectionChanged);

    // The question must come before the write. The action sees 0 and 57, both raw, and its refusal
    // leaves the model, the selection and the signal untouched.
    confirm.answer = E_FAIL;
    popup->choose(1);
    ASSERT_EQ(confirm.calls.size(), 1u);
    EXPECT_EQ(confirm.calls[0].argument, 0);
    EXPECT_EQ(confirm.calls[0].current, 0);
    EXPECT_EQ(confirm.calls[0].chosen, 57);
    EXPECT_TRUE(model.takeWrites().empty());
    EXPECT_EQ(popup->currentRawSelection(), 0);
    EXPECT_EQ(raw.count(), 0);

    confirm.answer = S_OK;
    popup->choose(1);
    const std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 57);
    // The selection is reported as position 1, while the write and the raw signal carry 57.
    EXPECT_EQ(popup->currentSelection(), 1);
    ASSERT_EQ(raw.count(), 1);
    EXPECT_EQ(raw.at(0).at(0).toInt(), 57);
}

TEST_F(Popup, SelectionsByCodeReportButNeitherAskNorWrite)
{
    ConfirmDouble confirm;
    CPopup* popup = makePopup("FEkPatchInInput/kPatchIn;");
    popup->setLabels("a;b;c;d");
    popup->setUserConfirmAction(&confirm);
    connect(0);
    model.takeWrites();
    // The two signals share one name, so qOverload has to pick each of them by its arguments.
    QSignalSpy positions(popup, qOverload<int>(&CPopup::selectionChanged));
    QSignalSpy withPopup(popup, qOverload<int, CPopup*>(&CPopup::selectionChanged));
    popup->setSelection(2);
    popup->setRawSelection(3);
    // Moves the selection to 1 but is passed false, so three calls end in two signals on each
    // overload.
    popup->setSelectText(1, false);
    EXPECT_EQ(popup->currentSelection(), 1);
    EXPECT_EQ(positions.count(), 2);
    EXPECT_EQ(withPopup.count(), 2);
    EXPECT_TRUE(confirm.calls.empty());
    EXPECT_TRUE(model.takeWrites().empty());
}

TEST_F(Popup, ARefreshThatChangesTheValueEmitsSelectionChanged)
{
    CPopup* popup = makePopup("FEkPatchInInput/kPatchIn;");
    popup->setLabels("a;b;c;d");
    QSignalSpy positions(popup, qOverload<int>(&CPopup::selectionChanged));
    connect(0);
    // Connecting may emit more than once, so the later checks count from here and not from a fixed
    // number.
    const int afterConnect = int(positions.count());
    EXPECT_GE(afterConnect, 1) << "the walk's refresh is the first value";
    model.consoleChange(138, 0, 0, 3);
    ASSERT_EQ(positions.count(), afterConnect + 1);
    EXPECT_EQ(positions.last().at(0).toInt(), 3);
    model.consoleChange(138, 0, 0, 3); // the same value again: nothing
    EXPECT_EQ(positions.count(), afterConnect + 1);
}

TEST_F(Popup, GeneratedListsAreRebuiltEachTimeWithTheTrims)
{
    CPopup* popup = makePopup();
    popup->setTableId(15); // before a model: built when the model arrives
    QSignalSpy created(popup, &CPopup::dynamicListCreated);
    EXPECT_TRUE(popup->entries().isEmpty());
    connect(0);
    ASSERT_EQ(created.count(), 1);
    EXPECT_EQ(popup->entries().size(), 121);
    popup->removeMenuRange(137, 148);
    popup->removeMenuRange(33, 48);
    // The range 33 to 48 holds 16 values with both ends counted, and 137 to 148 lies beyond the
    // list, so 121 - 16 = 105 entries remain.
    EXPECT_EQ(popup->entries().size(), 121 - 16);
    // No trim is repeated after this call: the pop-up has to apply the earlier ones to the new
    // list, which gives 105 entries again.
    popup->forceDynamicListRecreation(1);
    ASSERT_EQ(created.count(), 2);
    EXPECT_EQ(popup->entries().size(), 121 - 16);
    EXPECT_TRUE(popup->entryText(0).startsWith("L15.1")) << "the second build is new";
    // Drops the generated list, so that the plain labels take over and count from raw value 0.
    popup->mappingsDelete();
    popup->setLabels("x;y;z");
    EXPECT_EQ(raws(popup), QList<int>({ 0, 1, 2 }));
}

TEST_F(Popup, OpenListLaysOutGroupsBeyondTheEntriesAndColumns)
{
    CPopup* popup = makePopup();
    popup->setTableId(15);
    popup->setColumnsCount(8);
    popup->setLabelSize(64, 16);
    // The groups add up to 1 + 48 + 8 + 48 + 16 = 121, but the trim below leaves 105 entries, so
    // the layout runs out of entries before it runs out of groups.
    popup->setGroupOverride("1;48;8;48;16"); // adds up to more than the entries
    connect(0);
    popup->removeMenuRange(33, 48);
    showWindow();
    popup->dynamicPopup();
    CPopupList* list = popup->openList();
    // QRect::bottom() is the last row of pixels inside the rectangle, hence the + 1 below; the 4
    // is the gap between two groups.
    ASSERT_NE(list, nullptr);
    // Group 1 holds one entry; group 2 starts a row of its own, eight to a row.
    EXPECT_EQ(list->cellRect(1).top(), list->cellRect(0).bottom() + 1 + 4);
    // Entries 1 to 8 fill the first row of group 2, and entry 9 starts the next one, a label
    // height of 16 lower.
    EXPECT_EQ(list->cellRect(8).top(), list->cellRect(1).top());
    EXPECT_EQ(list->cellRect(9).top(), list->cellRect(1).top() + 16);
    EXPECT_TRUE(list->cellRect(int(popup->entries().size()) - 1).isValid());
    popup->cancel();
    EXPECT_EQ(popup->openList(), nullptr);
}

TEST_F(Popup, KeysInTheOpenListMoveChooseAndCancel)
{
    CPopup* popup = makePopup("FEkPatchInInput/kPatchIn;");
    popup->setLabels("a;b;c;d;e;f;g;h");
    popup->setColumnsCount(4);
    connect(1);
    showWindow();
    model.takeWrites();
    popup->dynamicPopup();
    ASSERT_NE(popup->openList(), nullptr);
    CPopupList* list = popup->openList();
    // With four columns, Right goes from entry 0 to 1 and Down adds a whole row: 1 + 4 = 5.
    EXPECT_TRUE(keyAccepted(list, Qt::Key_Right));
    EXPECT_TRUE(keyAccepted(list, Qt::Key_Down));
    EXPECT_EQ(list->cursor(), 5);
    EXPECT_TRUE(keyAccepted(list, Qt::Key_Escape));
    EXPECT_EQ(popup->openList(), nullptr);
    EXPECT_TRUE(model.takeWrites().empty());

    popup->dynamicPopup();
    // The pointer is fetched again, because Escape closed the earlier list and the old one must
    // not be used.
    list = popup->openList();
    ASSERT_NE(list, nullptr);
    // End goes to the last of the eight entries, so Return writes 7.
    keyAccepted(list, Qt::Key_End);
    EXPECT_TRUE(keyAccepted(list, Qt::Key_Return));
    const std::vector<WidgetWrite> writes = model.takeWrites();
    ASSERT_EQ(writes.size(), 1u);
    EXPECT_EQ(writes[0].value, 7);
    EXPECT_EQ(popup->openList(), nullptr);
}

TEST_F(Popup, DoubleClickInTheLabelRectangleEditsTheLabel)
{
    CPopup* popup = makePopup();
    popup->resize(89, 49);
    popup->setLabels("a;b");
    // The rectangle covers x 5 to 66 and y 37 to 47, so the double click at (20, 40) falls inside
    // it.
    popup->setLabelContains(QRect(5, 37, 62, 11));
    popup->labelEditEnabled = true;
    showWindow();
    QSignalSpy edits(popup, &CPopup::labelEdit);
    QSignalSpy hides(popup, &CPopup::hideLabel);
    QTest::mouseDClick(popup, Qt::LeftButton, {}, QPoint(20, 40));
    EXPECT_EQ(edits.count(), 1);
    EXPECT_EQ(hides.count(), 1);
    // A list opened with a delay, once no second click can follow, would appear only after this
    // interval. A check made at once could pass too early.
    zt4r::test::processEventsFor(QApplication::doubleClickInterval() + 50);
    EXPECT_EQ(popup->openList(), nullptr) << "the double click must not open the list";
}

TEST_F(Popup, AListClosedByAPressOutsideItOpensAgain)
{
    CPopup* popup = makePopup();
    popup->setLabels("a;b;c");
    showWindow();
    popup->dynamicPopup();
    CPopupList* list = popup->openList();
    ASSERT_NE(list, nullptr);
    // The list closes itself on the press; the release goes to the widget beneath.
    QTest::mousePress(list, Qt::LeftButton, {}, QPoint(-20, -20));
    QTest::mouseRelease(window.get(), Qt::LeftButton, {}, QPoint(300, 200));
    // The list may close through the event loop, so its end is waited for before the pop-up is
    // asked to open again.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return popup->openList() == nullptr; }));
    popup->dynamicPopup();
    ASSERT_NE(popup->openList(), nullptr);
    EXPECT_TRUE(popup->openList()->isVisible());
    popup->cancel();
}

// ---- the mouse in the open list, wherever the list opens

// Where the list opens: below the pop-up, above it (at the screen's bottom edge), or under the
// pointer (a box beneath the pop-up opens the list on a press, as a rack slot's text box does).
enum class Shape { Below, Above, UnderThePointer };
// What the mouse does after the press that opened the list.
enum class Sequence {
    ReleaseInPlace, // a small move that stays where it was, then the release
    DragOntoAnEntry, // held, moved onto another entry, released there
    ReleaseThenClick, // released in place, then a click on an entry
    DragOffTheList, // held, moved over an entry and off the list, released there
};

struct MouseCase {
    Shape shape;
    Sequence sequence;
};

// Opens a pop-up's list on a press on the watched widget.
class OpensOnPress : public QObject {
public:
    explicit OpensOnPress(CPopup* popup)
        : m_popup(popup)
    {
    }
    // Opens the list while the button is still down, which the drag sequences need. Returning
    // false lets the press go on to the watched widget.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_popup->dynamicPopup();
        return false;
    }

private:
    CPopup* m_popup;
};

class PopupMouse : public Popup, public ::testing::WithParamInterface<MouseCase> { };

TEST_P(PopupMouse, OnlyAReleaseAfterThePointerMovedOntoAnEntryOrAPressInTheListPicks)
{
    const auto [shape, sequence] = GetParam();
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Without a frame, the position given to move() is that of the content, so no title bar shifts
    // the pop-up. For Above, the window starts 15 pixels over the bottom edge, which leaves no
    // room for a list below the pop-up.
    window->setWindowFlags(Qt::FramelessWindowHint);
    window->resize(200, 60);
    window->move(area.left() + 40, shape == Shape::Above ? area.bottom() - 15 : area.top() + 40);
    CPopup* popup = makePopup("FEkPatchInInput/kPatchIn;");
    popup->setLabels("a;b;c;d;e;f;g;h");
    popup->setColumnsCount(4);
    popup->setLabelSize(40, 16);
    auto* box = new QWidget(window.get());
    // The box begins at y 11, right where the pop-up of height 11 ends, so a list that opens below
    // the pop-up covers the place of a press on the box.
    box->setGeometry(0, 11, 200, 49);
    // May be a local object, since Qt drops an event filter when it is destroyed, but it has to
    // live until the press below.
    OpensOnPress opener(popup);
    box->installEventFilter(&opener);
    connect(0);
    // Value 7 differs from entry 5, which the sequences aim at, and from entry 0, which can lie
    // under the press, so a wrong pick cannot look like no change.
    model.consoleChange(WidgetModelDouble::kPatchInInput, 0, 0, 7); // "h" is the current entry
    showWindow();
    model.takeWrites();

    QWidget* pressed = shape == Shape::UnderThePointer ? static_cast<QWidget*>(box) : popup;
    const QPoint pressAt
        = pressed->mapToGlobal(QPoint(20, shape == Shape::UnderThePointer ? 8 : 5));
    QCursor::setPos(pressAt);
    QTest::mousePress(pressed, Qt::LeftButton, {}, pressed->mapFromGlobal(pressAt));
    CPopupList* list = popup->openList();
    ASSERT_NE(list, nullptr) << "the press opens the list";
    EXPECT_FALSE(popup->isDown()) << "the list has the press now";
    const bool above = list->mapToGlobal(QPoint(0, 0)).y() < popup->mapToGlobal(QPoint(0, 0)).y();
    EXPECT_EQ(above, shape == Shape::Above) << "the list's place";
    // cellAt() gives -1 where there is no cell. Only with UnderThePointer does the press lie over
    // an entry, entry 0, which a release in place must not pick.
    const int under = list->cellAt(list->mapFromGlobal(pressAt));
    EXPECT_EQ(under, shape == Shape::UnderThePointer ? 0 : -1) << "the list's place";
    // Under the grab of the open list, every later mouse event goes to the list.
    const QPoint inPlace = list->mapFromGlobal(pressAt + QPoint(1, 1));
    const QPoint target = list->cellRect(5).center();
    const QPoint off = list->rect().bottomRight() + QPoint(30, 30);
    // A value of -1 stands for no pick; the sequences that pick set it to the raw value that must
    // be written.
    int expected = -1;
    switch (sequence) {
    case Sequence::ReleaseInPlace:
        QTest::mouseMove(list, inPlace);
        QTest::mouseRelease(list, Qt::LeftButton, {}, inPlace);
        break;
    case Sequence::DragOntoAnEntry:
        QTest::mouseMove(list, target);
        QTest::mouseRelease(list, Qt::LeftButton, {}, target);
        expected = 5;
        break;
    case Sequence::ReleaseThenClick:
        QTest::mouseRelease(list, Qt::LeftButton, {}, inPlace);
        // The first release must leave this same list open, since the click that follows is sent
        // to it.
        ASSERT_EQ(popup->openList(), list);
        QTest::mouseClick(list, Qt::LeftButton, {}, target);
        expected = 5;
        break;
    case Sequence::DragOffTheList:
        // Passes over entry 5 before leaving, so a list that kept the last entry it touched would
        // wrongly write 5 on the release.
        QTest::mouseMove(list, target);
        QTest::mouseMove(list, off);
        QTest::mouseRelease(list, Qt::LeftButton, {}, off);
        break;
    }
    const std::vector<WidgetWrite> writes = model.takeWrites();
    if (expected < 0) {
        EXPECT_TRUE(writes.empty()) << "written " << (writes.empty() ? 0 : writes[0].value);
        EXPECT_EQ(popup->currentRawSelection(), 7);
    } else {
        ASSERT_EQ(writes.size(), 1u);
        EXPECT_EQ(writes[0].value, expected);
    }
    // A pick closes the list, and so does a release off it; a release in place does not.
    const bool staysOpen = sequence == Sequence::ReleaseInPlace;
    EXPECT_EQ(popup->openList() != nullptr, staysOpen);
    popup->cancel();
}

std::string mouseCaseName(const ::testing::TestParamInfo<MouseCase>& info)
{
    // The enum values index these arrays, so the names must keep the order of Shape and Sequence,
    // and a new enumerator needs a name here.
    static const char* const shapes[] = { "Below", "Above", "UnderThePointer" };
    static const char* const sequences[]
        = { "ReleaseInPlace", "DragOntoAnEntry", "ReleaseThenClick", "DragOffTheList" };
    return std::string(shapes[int(info.param.shape)]) + "_" + sequences[int(info.param.sequence)];
}

// Pairs each of the three shapes with each of the four sequences, which makes 12 cases.
std::vector<MouseCase> mouseCases()
{
    std::vector<MouseCase> cases;
    for (Shape shape : { Shape::Below, Shape::Above, Shape::UnderThePointer })
        for (Sequence sequence : { Sequence::ReleaseInPlace, Sequence::DragOntoAnEntry,
                 Sequence::ReleaseThenClick, Sequence::DragOffTheList })
            cases.push_back({ shape, sequence });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PopupMouse, ::testing::ValuesIn(mouseCases()), mouseCaseName);

} // namespace
