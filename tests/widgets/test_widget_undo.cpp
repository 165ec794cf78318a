// Undo of what a click on a control changes, through the console model's event filter, against
// the virtual console: a plain control, a cell of each kind of grid, and a button bound to
// nothing, each followed by one undo.
#include "CGrid.h"
#include "COnOffButton.h"
#include "ConsoleTestSupport.h"
#include "TParamInfo.h"
#include "mem_desc_names.h"

#include <QBuffer>
#include <QDataStream>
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

class ControlUndo : public LinkedConsole, public ::testing::WithParamInterface<ControlKind> {
protected:
    static constexpr short kEarlierChannel = 7;

    ControlUndo()
        : m_window(std::make_unique<QWidget>())
    {
        m_window->resize(1000, 900);
        // The scene starts edited, so that an edit sends only what it changes.
        api()->MAPI_setValue(kBackupLibrary, kLibEditFlag, 0, 1, 2047, 1);
        // An earlier edit of the user's, with its undo step: a fader from 100 to 300.
        api()->MAPI_setValue(kInputFader, kFader, kEarlierChannel, 100, 2047, 1);
        auto* record = new QBuffer;
        record->open(QIODevice::WriteOnly);
        {
            QDataStream stream(record);
            TParamInfo before;
            before.element = kInputFader;
            before.parameter = kFader;
            before.channel = kEarlierChannel;
            before.value = 100;
            TParamInfoWriter(before, &stream);
        }
        record->close();
        api()->MAPI_pushUndoObject(record);
        api()->MAPI_setValue(kInputFader, kFader, kEarlierChannel, 300, 2047, 1);
    }
    ~ControlUndo() override { m_window.reset(); }

    int value(const Address& a) const
    {
        return api()->MAPI_getValue(a.element, a.parameter, a.channel, 0, nullptr);
    }

    std::unique_ptr<QWidget> m_window;
};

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

    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    const Address earlier { kInputFader, kFader, kEarlierChannel };
    if (c.changed) {
        EXPECT_EQ(value(*c.changed), before);
        EXPECT_EQ(awaitChanges(1), std::vector<Address> { *c.changed });
        EXPECT_EQ(m_console.value(c.changed->element, c.changed->parameter, c.changed->channel),
            before);
        EXPECT_EQ(value(earlier), 300) << "the earlier edit is the next step";
    } else {
        EXPECT_EQ(value(earlier), 100);
        EXPECT_EQ(awaitChanges(1), std::vector<Address> { earlier });
    }
}

INSTANTIATE_TEST_SUITE_P(Table, ControlUndo, ::testing::ValuesIn(kKinds),
    [](const auto& info) { return std::string(info.param.name); });

using GridKeysUndo = ControlUndo;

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
