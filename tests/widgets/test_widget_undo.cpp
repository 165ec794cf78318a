// Undo of what a click on a control changes, through the console model's event filter, against
// the virtual console: a plain control, a cell of each kind of grid, and a button bound to
// nothing, each followed by one undo; and of a value typed into a control's read-out.
#include "CDial.h"
#include "CFader.h"
#include "CGrid.h"
#include "CLabelDisplay.h"
#include "COnOffButton.h"
#include "CTextSlider.h"
#include "ConsoleTestSupport.h"
#include "mem_desc_names.h"

#include <QTest>

#include <functional>
#include <optional>

using namespace zt4r::test;

namespace {

// What a case puts in the window: the control, and where the click lands on it.
struct Placed {
    QWidget* control;
    QPoint click;
};

struct ControlKind {
    const char* name;
    std::function<Placed(QWidget* window, IMemAPI* model)> place;
    // What the click changes; none for a control that changes nothing.
    std::optional<Address> changed;
};

void PrintTo(const ControlKind& c, std::ostream* os)
{
    *os << c.name;
}

CGrid* grid(QWidget* window, int rows, int columns, int orientation, const QString& address)
{
    auto* g = new CGrid(window);
    g->setHorCount(rows);
    g->setVerCount(columns);
    g->setOrientation(orientation);
    g->setNamedAddress(address);
    return g;
}

Placed cell(CGrid* g, int column, int row)
{
    g->resize(g->sizeHint());
    return { g, g->cellRect(column, row).center() };
}

const ControlKind kKinds[] = {
    { "PlainButton",
        [](QWidget* window, IMemAPI*) {
            auto* b = new COnOffButton(window);
            b->resize(20, 11);
            b->setNamedAddress(QStringLiteral("05kInputOn/kChannelOn"));
            return Placed { b, QPoint(3, 3) };
        },
        Address { kInputOn, kChannelOn, 5 } },
    { "InputPatchCell",
        [](QWidget* window, IMemAPI* model) {
            CGrid* g = grid(window, 56, 24, 1, QStringLiteral("FEkPatchInInput/kPatchIn"));
            model->MAPI_connectWidgets(window, 0);
            for (short channel = 0; channel < 56; ++channel)
                g->appendAddress(kPatchInInput, 0, channel, 1, 0);
            return cell(g, 4, 6);
        },
        Address { kPatchInInput, 0, 6 } },
    { "MuteGroupCell",
        [](QWidget* window, IMemAPI*) {
            CGrid* g = grid(window, 8, 56, 0, QStringLiteral("FEkInputMute/kMuteAssign1"));
            g->setMultiMode(1);
            return cell(g, 9, 3);
        },
        Address { kInputMute, 3, 9 } },
    { "RecallSafeCell",
        [](QWidget* window, IMemAPI*) {
            CGrid* g
                = grid(window, 56, 11, 0, QStringLiteral("FEkSetupRecallSafeIn/kRecallSafeMode"));
            g->setValueAsBitMask(true);
            g->setBitOrder(QStringLiteral("0,55:0,11,1,2,3,7,6,9,8,4,5"));
            return cell(g, 1, 7);
        },
        Address { kSetupRecallSafeIn, 1, 7 } },
    { "ButtonBoundToNothing",
        [](QWidget* window, IMemAPI*) {
            auto* b = new COnOffButton(window);
            b->resize(20, 11);
            return Placed { b, QPoint(3, 3) };
        },
        std::nullopt },
};

// A window over the linked console, and an earlier edit of the user's with its undo step.
class AfterAnEarlierEdit : public LinkedConsole {
protected:
    static constexpr short kEarlierChannel = 7;

    AfterAnEarlierEdit()
        : m_window(std::make_unique<QWidget>())
    {
        m_window->resize(1000, 900);
        // The scene starts edited, so that an edit sends only what it changes.
        api()->MAPI_setValue(kBackupLibrary, kLibEditFlag, 0, 1, 2047, 1);
        // An earlier edit of the user's, with its undo step: a fader from 100 to 300.
        makeEarlierEdit({ kInputFader, kFader, kEarlierChannel }, 100, 300);
    }
    ~AfterAnEarlierEdit() override { m_window.reset(); }

    int value(const Address& a) const
    {
        return api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
    }
    // One undo: it takes back what the user's step changed (before was its value), on the
    // console too, and the earlier edit is the step after it; a step that changed nothing left
    // no record, so the undo takes back the earlier edit.
    void undoOnce(const std::optional<Address>& changed, int before)
    {
        ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
        const Address earlier { kInputFader, kFader, kEarlierChannel };
        if (changed) {
            EXPECT_EQ(value(*changed), before);
            EXPECT_EQ(awaitChanges(1), std::vector<Address> { *changed });
            EXPECT_EQ(
                m_console.value(changed->element, changed->parameter, changed->channel), before);
            EXPECT_EQ(value(earlier), 300) << "the earlier edit is the next step";
        } else {
            EXPECT_EQ(value(earlier), 100);
            EXPECT_EQ(awaitChanges(1), std::vector<Address> { earlier });
        }
    }

    std::unique_ptr<QWidget> m_window;
};

class ControlUndo : public AfterAnEarlierEdit,
                    public ::testing::WithParamInterface<ControlKind> { };

} // namespace

// One undo after the click takes back what the click changed, on the console too, and only
// that; a click that changed nothing leaves no step, so the undo takes back the earlier edit.
TEST_P(ControlUndo, OneUndoTakesBackWhatTheClickChanged)
{
    const ControlKind& c = GetParam();
    const Placed placed = c.place(m_window.get(), api());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    api()->MAPI_connectWidgets(m_window.get(), 0);
    const int before = c.changed ? value(*c.changed) : 0;
    settle();

    QTest::mouseClick(placed.control, Qt::LeftButton, {}, placed.click);
    if (c.changed) {
        ASSERT_NE(value(*c.changed), before) << "the click changes its parameter";
    }
    settle();
    m_console.clearReceived();

    undoOnce(c.changed, before);
}

INSTANTIATE_TEST_SUITE_P(Table, ControlUndo, ::testing::ValuesIn(kKinds),
    [](const auto& info) { return std::string(info.param.name); });

using GridKeysUndo = AfterAnEarlierEdit;

// On a grid the cursor keys change nothing and start no step; Space then toggles the cell
// under the cursor, and one undo takes that back.
TEST_F(GridKeysUndo, SpaceAfterTheCursorKeysIsTheStepOneUndoTakesBack)
{
    const Placed placed = kKinds[2].place(m_window.get(), api()); // the mute groups
    auto* g = static_cast<CGrid*>(placed.control);
    g->setFocusPolicy(Qt::StrongFocus);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    api()->MAPI_connectWidgets(m_window.get(), 0);
    const Address cursorCell { kInputMute, 2, 2 }; // column 2 is channel 2, row 2 group 2
    ASSERT_EQ(value(cursorCell), 0);
    g->setFocus();
    for (int key : { Qt::Key_Right, Qt::Key_Right, Qt::Key_Right, Qt::Key_Down, Qt::Key_Down })
        QTest::keyClick(g, Qt::Key(key));
    ASSERT_EQ(g->cursorCell(), QPoint(2, 2));
    QTest::keyClick(g, Qt::Key_Space);
    ASSERT_EQ(value(cursorCell), 1);
    settle();
    m_console.clearReceived();

    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(value(cursorCell), 0);
    EXPECT_EQ(awaitChanges(1), std::vector<Address> { cursorCell });
    EXPECT_EQ(value({ kInputFader, kFader, kEarlierChannel }), 300);
}

// ---- typed values

namespace {

// What a case puts in the window: the control, and the widget whose double click opens the
// line the value is typed into.
struct TypedPlace {
    CValueControl* control;
    QWidget* typedInto;
};

// A control with an editable read-out beside it, as the strips and editors have them.
TypedPlace withReadOut(QWidget* window, CValueControl* control, const char* address, int table)
{
    control->setNamedAddress(QString::fromLatin1(address));
    control->setTableId(table);
    control->setGeometry(10, 10, 40, 120);
    auto* display = new CLabelDisplay(window);
    display->setEditable(true);
    display->setFormat(QStringLiteral("%.2f"));
    display->setGeometry(10, 140, 60, 14);
    QObject::connect(control, &CValueControl::textualValueChange, display, &CLabelDisplay::setText);
    QObject::connect(display, &CLabelDisplay::valueChanged, control, &CValueControl::acceptNum);
    return { control, display };
}

TypedPlace textSlider(QWidget* window, const char* address)
{
    auto* slider = new CTextSlider(window);
    slider->setNamedAddress(QString::fromLatin1(address));
    slider->setEditable(true);
    slider->setRangeDivisor(1);
    slider->setFormat(QStringLiteral("%.0f"));
    slider->setGeometry(10, 10, 60, 14);
    return { slider, slider };
}

constexpr int kTableFader = 3;
constexpr int kTableLevel = 3;
constexpr int kTableHeadAmp = -3;
constexpr int kSlidersValue = 300; // what the text sliders' faders hold before the typing

struct TypedKind {
    const char* name;
    std::function<TypedPlace(QWidget* window)> place;
    const char* typed;
    // What the typing changes; none when it types the value already there.
    std::optional<Address> changed;
};

void PrintTo(const TypedKind& c, std::ostream* os)
{
    *os << c.name;
}

const TypedKind kTypedKinds[] = {
    { "FaderReadOut",
        [](QWidget* w) {
            return withReadOut(w, new CFader(w), "03kInputFader/kFader", kTableFader);
        },
        "-10", Address { kInputFader, kFader, 3 } },
    { "SendLevelReadOut",
        [](QWidget* w) {
            return withReadOut(w, new CDial(w), "03kInputToMix/kMix1Level", kTableLevel);
        },
        "-10", Address { kInputToMix, kMix1Level, 3 } },
    { "ExternalHeadAmpGainReadOut",
        [](QWidget* w) {
            return withReadOut(w, new CDial(w), "00kHX530/kHX530Gain2", kTableHeadAmp);
        },
        "-20", Address { kHX530, kHX530Gain2, 0 } },
    { "TextSlider", [](QWidget* w) { return textSlider(w, "04kInputFader/kFader"); }, "500",
        Address { kInputFader, kFader, 4 } },
    { "TextSliderTypedItsOwnValue",
        [](QWidget* w) { return textSlider(w, "04kInputFader/kFader"); }, "300", std::nullopt },
};

} // namespace

class TypedUndo : public AfterAnEarlierEdit, public ::testing::WithParamInterface<TypedKind> {
protected:
    TypedUndo() { api()->MAPI_setValue(kInputFader, kFader, 4, kSlidersValue, 2047, 1); }
};

// A value typed into a read-out and taken with Enter is one undo step: one undo takes it back,
// on the console too, and the earlier edit is the step after it. A typed value that changes
// nothing leaves no step.
TEST_P(TypedUndo, OneUndoTakesBackTheTypedValue)
{
    const TypedKind& c = GetParam();
    const TypedPlace placed = c.place(m_window.get());
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    api()->MAPI_connectWidgets(m_window.get(), 0);
    const int before = c.changed ? value(*c.changed) : 0;
    settle();

    QTest::mouseDClick(placed.typedInto, Qt::LeftButton, {}, QPoint(5, 5));
    auto* line = placed.typedInto->findChild<QLineEdit*>();
    ASSERT_TRUE(line && line->isVisible()) << "the double click opens the line";
    QTest::keyClicks(line, QString::fromLatin1(c.typed));
    QTest::keyClick(line, Qt::Key_Return);
    if (c.changed) {
        ASSERT_NE(value(*c.changed), before) << "the typed value is written";
    } else {
        ASSERT_EQ(placed.control->value(), kSlidersValue);
    }
    settle();
    m_console.clearReceived();

    undoOnce(c.changed, before);
}

INSTANTIATE_TEST_SUITE_P(Table, TypedUndo, ::testing::ValuesIn(kTypedKinds),
    [](const auto& info) { return std::string(info.param.name); });
