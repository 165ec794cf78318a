// The input patch page over the real model and the virtual console: its grid on both frames,
// clicks that patch a port to a channel, the questions before a change, PRESET and CLEAR ALL,
// the row highlight and the port strip, names typed in the row header, its form and pictures.
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "InputPatchIEditorExtensions.h"
#include "PatchPageTest.h"
#include "PatchRows.h"

#include <QPointer>

namespace zt4r::test {
namespace {

using InputPatchTest = PatchPageTest<InputPatchIEditorExtensions>;

TEST_F(InputPatchTest, TheGridFollowsTheFrame)
{
    open(true);
    CGrid* grid = m_window->grid();
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->horCount(), 56);
    EXPECT_EQ(grid->verCount(), 120);
    EXPECT_EQ(grid->lineCount(), 56);
    EXPECT_EQ(m_window->common()->rows().size(), 56);
    EXPECT_EQ(m_window->page()->cursorLabel()->cellCount(), 120);
    // Handing the same model again builds nothing twice.
    m_window->setMemAPI(api());
    EXPECT_EQ(m_window->findChildren<CPatchEditor*>().size(), 1);

    m_window.reset();
    open(false);
    grid = m_window->grid();
    EXPECT_EQ(grid->horCount(), 40);
    EXPECT_EQ(grid->verCount(), 104);
    // Row 32 is ST IN 1L, channel 48: its model label and its name.
    QWidget* row = m_window->common()->rows().at(32);
    EXPECT_EQ(row->findChild<CLabelDisplay*>()->text(), rowLabelText(api(), true, 33, false));
    EXPECT_EQ(m_window->rowChannel(32), 48);
}

struct ClickCase {
    int column;
    int row;
};

class InputPatchClicks : public InputPatchTest, public ::testing::WithParamInterface<ClickCase> { };

// A click patches port column + 1 to the row's channel, in the model and at the console; a
// second click on the lit cell removes it.
TEST_P(InputPatchClicks, PatchThePortOfTheColumn)
{
    const ClickCase c = GetParam();
    open(true);
    preferences(false, false);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    click(m_window->grid(), c.column, c.row);
    EXPECT_EQ(modelValue(patch.element, patch.parameter, c.row), c.column + 1);
    EXPECT_TRUE(consoleHas(patch.element, patch.parameter, c.row, c.column + 1));
    EXPECT_TRUE(m_window->grid()->isCellOn(c.column, c.row));
    EXPECT_EQ(m_window->grid()->getValue(c.row, true), c.column);
    click(m_window->grid(), c.column, c.row);
    EXPECT_EQ(modelValue(patch.element, patch.parameter, c.row), 0);
    EXPECT_TRUE(consoleHas(patch.element, patch.parameter, c.row, 0));
}

INSTANTIATE_TEST_SUITE_P(Cells, InputPatchClicks,
    ::testing::Values(ClickCase { 0, 0 }, ClickCase { 47, 47 }, ClickCase { 119, 55 },
        ClickCase { 112, 48 }, ClickCase { 60, 3 }));

// On the 32-channel frame the columns after IN32 are the stereo inputs, slots and racks: the
// inputs 33-48 the frame lacks are skipped.
TEST_F(InputPatchTest, The32ChannelColumnsSkipTheMissingInputs)
{
    open(false);
    preferences(false, false);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    struct Cell {
        int column;
        int row;
        int channel;
        int value;
    };
    for (const Cell& c : { Cell { 31, 0, 0, 32 }, Cell { 32, 1, 1, 49 }, Cell { 103, 32, 48, 120 },
             Cell { 40, 39, 55, 57 } }) {
        click(m_window->grid(), c.column, c.row);
        EXPECT_EQ(modelValue(patch.element, patch.parameter, c.channel), c.value) << c.column;
        EXPECT_TRUE(consoleHas(patch.element, patch.parameter, c.channel, c.value)) << c.column;
    }
    m_console.sendParameterChange(patch.element, patch.parameter, 5, 60);
    EXPECT_TRUE(waitUntil([&] { return m_window->grid()->isCellOn(43, 5); }));
    // A source the frame lacks shows nowhere.
    m_console.sendParameterChange(patch.element, patch.parameter, 6, 40);
    EXPECT_TRUE(waitUntil([&] { return m_window->grid()->getValue(6, false) == 40; }));
    EXPECT_EQ(m_window->grid()->getValue(6, true), -1);
}

TEST_F(InputPatchTest, ARowHoldsOneSourceAndConsoleChangesShow)
{
    open(true);
    preferences(false, false);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    click(m_window->grid(), 3, 5);
    click(m_window->grid(), 9, 5);
    EXPECT_FALSE(m_window->grid()->isCellOn(3, 5));
    EXPECT_TRUE(m_window->grid()->isCellOn(9, 5));
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 5), 10);

    m_console.sendParameterChange(patch.element, patch.parameter, 7, 20);
    EXPECT_TRUE(waitUntil([&] { return m_window->grid()->isCellOn(19, 7); }));
}

struct QuestionCase {
    const char* name;
    bool p5;
    bool p13;
    int before; // the row's source before the click (0 none)
    int column; // clicked
    const char* text; // nullptr: not asked
};

class InputPatchQuestions : public InputPatchTest,
                            public ::testing::WithParamInterface<QuestionCase> { };

// Asked or not, what is asked, and No leaves model and grid as they were.
TEST_P(InputPatchQuestions, AskBeforeTheChange)
{
    const QuestionCase& c = GetParam();
    open(true);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    preferences(false, false);
    if (c.before)
        click(m_window->grid(), c.before - 1, 2);
    preferences(c.p5, c.p13);
    auto answer = answerWith(QStringLiteral("No"));
    click(m_window->grid(), c.column, 2);
    if (!c.text) {
        EXPECT_EQ(answer->shown, 0);
        return;
    }
    ASSERT_EQ(answer->shown, 1);
    EXPECT_EQ(answer->caption, QStringLiteral("Confirmation"));
    EXPECT_EQ(answer->text, QString::fromUtf8(c.text));
    EXPECT_EQ(answer->defaultButton.remove('&'), QStringLiteral("No"));
    EXPECT_EQ(answer->escapeButton.remove('&'), QStringLiteral("No"));
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 2), c.before);
    EXPECT_EQ(m_window->grid()->getValue(2, false), c.before);
}

INSTANTIATE_TEST_SUITE_P(Preferences, InputPatchQuestions,
    ::testing::Values(QuestionCase { "EveryChangeNewPatch", true, false, 0, 4,
                          "Change patch?\n[CH 3] : NONE -> IN 5" },
        QuestionCase {
            "EveryChangeRemoval", true, true, 5, 4, "Change patch?\n[CH 3] : IN 5 -> NONE" },
        QuestionCase { "ReplacedOnlyNewPatch", false, true, 0, 4, nullptr },
        QuestionCase {
            "ReplacedOnlyReplace", false, true, 5, 8, "Change patch?\n[CH 3] : IN 5 -> IN 9" },
        QuestionCase { "ReplacedOnlyRemoval", false, true, 5, 4, nullptr },
        QuestionCase { "Neither", false, false, 5, 8, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

struct SourceQuestionCase {
    const char* name;
    bool is48;
    int row;
    int current; // the channel's source, set at the console
    int column; // clicked
    const char* text;
};

class InputPatchSourceQuestions : public InputPatchTest,
                                  public ::testing::WithParamInterface<SourceQuestionCase> { };

// The question names the source the channel has, of every kind, on both frames; on the
// 32-channel frame the columns after IN32 stand for sources 16 higher.
TEST_P(InputPatchSourceQuestions, NameTheSourceTheChannelHas)
{
    const SourceQuestionCase& c = GetParam();
    open(c.is48);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    const int channel = m_window->rowChannel(c.row);
    m_console.sendParameterChange(patch.element, patch.parameter, channel, c.current);
    ASSERT_TRUE(waitUntil([&] { return m_window->grid()->getValue(c.row, false) == c.current; }));
    preferences(false, true);
    auto answer = answerWith(QStringLiteral("No"));
    click(m_window->grid(), c.column, c.row);
    ASSERT_EQ(answer->shown, 1) << "a patch replaced is asked about";
    EXPECT_EQ(answer->text, QString::fromUtf8(c.text));
    EXPECT_EQ(modelValue(patch.element, patch.parameter, channel), c.current);
}

INSTANTIATE_TEST_SUITE_P(Sources, InputPatchSourceQuestions,
    ::testing::Values(
        SourceQuestionCase { "Input48", true, 2, 5, 8, "Change patch?\n[CH 3] : IN 5 -> IN 9" },
        SourceQuestionCase { "StereoInputToRack48", true, 0, 50, 112,
            "Change patch?\n[CH 1] : STIN1R -> RACK5L(A)" },
        SourceQuestionCase {
            "Slot48", true, 55, 61, 59, "Change patch?\n[STIN4R] : SLOT1-5 -> SLOT1-4" },
        SourceQuestionCase { "Input32", false, 16, 20, 30, "Change patch?\n[CH17] : IN20 -> IN31" },
        SourceQuestionCase {
            "StereoInput32", false, 16, 49, 40, "Change patch?\n[CH17] : STIN1L -> SLOT1-1" },
        SourceQuestionCase {
            "Slot32", false, 39, 61, 43, "Change patch?\n[STIN4R] : SLOT1-5 -> SLOT1-4" },
        SourceQuestionCase {
            "LastRack32", false, 32, 120, 32, "Change patch?\n[STIN1L] : RACK8R(B) -> STIN1L" },
        // A source the 32-channel frame has no column for is still the channel's.
        SourceQuestionCase {
            "InputWithoutColumn32", false, 0, 40, 0, "Change patch?\n[CH 1] : IN40 -> IN 1" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputPatchTest, YesLetsTheChangeThroughAndClosingTheWindowTouchesNothing)
{
    open(true);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    preferences(true, false);
    {
        auto yes = answerWith(QStringLiteral("Yes"));
        click(m_window->grid(), 10, 1);
        EXPECT_EQ(yes->shown, 1);
    }
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 1), 11);
    // The window goes while its question is open: nothing is written and nothing breaks.
    BoxAnswerer closer([this](QMessageBox*) { m_window.reset(); });
    const QPointer<CGrid> grid = m_window->grid();
    QTest::mousePress(grid, Qt::LeftButton, {}, grid->cellRect(20, 1).center());
    EXPECT_EQ(grid, nullptr);
    EXPECT_EQ(closer.shown, 1);
    EXPECT_EQ(m_window, nullptr);
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 1), 11);
}

TEST_F(InputPatchTest, PresetAndClearAllAskFirst)
{
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    open(true);
    // Neither is a toggle: clicked again and again, each stays dark.
    for (COnOffButton* button : { m_window->presetButton, m_window->clearAllButton }) {
        for (int i = 0; i < 2; ++i) {
            auto no = answerWith(QStringLiteral("No"));
            QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
            EXPECT_EQ(no->shown, 1);
            EXPECT_FALSE(button->isOn()) << button->objectName().toStdString() << " " << i;
        }
    }
    {
        auto no = answerWith(QStringLiteral("No"));
        m_window->presetButton->click();
        EXPECT_EQ(no->text, QStringLiteral("Load Factory Presets to All Input Patches?"));
    }
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 0), 0);
    {
        auto yes = answerWith(QStringLiteral("Yes"));
        m_window->presetButton->click();
    }
    for (int ch : { 0, 47 })
        EXPECT_EQ(modelValue(patch.element, patch.parameter, ch), ch + 1) << ch;
    for (int ch : { 48, 55 })
        EXPECT_EQ(modelValue(patch.element, patch.parameter, ch), ch + 65) << ch;
    EXPECT_TRUE(consoleHas(patch.element, patch.parameter, 55, 120));
    EXPECT_TRUE(m_window->grid()->isCellOn(119, 55));
    {
        auto no = answerWith(QStringLiteral("No"));
        m_window->clearAllButton->click();
        EXPECT_EQ(no->text, QStringLiteral("Clear All Input Patches?"));
    }
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 10), 11);
    {
        auto yes = answerWith(QStringLiteral("Yes"));
        m_window->clearAllButton->click();
    }
    for (int ch : { 0, 30, 55 })
        EXPECT_EQ(modelValue(patch.element, patch.parameter, ch), 0) << ch;
    EXPECT_TRUE(consoleHas(patch.element, patch.parameter, 30, 0));
}

TEST_F(InputPatchTest, TheCursorLightsItsRowAndItsPort)
{
    open(true);
    CGrid* grid = m_window->grid();
    CCursorLabel* strip = m_window->page()->cursorLabel();
    auto labelBack = [&](int row) {
        return m_window->common()->rows().at(row)->findChild<CLabelDisplay*>()->palette().color(
            QPalette::Window);
    };
    QTest::mouseMove(grid, grid->cellRect(7, 4).center());
    EXPECT_EQ(strip->currentCell(), 7);
    EXPECT_EQ(m_window->common()->highlightedRow(), 4);
    EXPECT_EQ(labelBack(4), QColor(10, 109, 255));
    QTest::mouseMove(grid, grid->cellRect(8, 6).center());
    EXPECT_EQ(labelBack(4), QColor(51, 51, 51));
    EXPECT_EQ(labelBack(6), QColor(10, 109, 255));
    // Out of the grid and back into the same row: it lights again.
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    EXPECT_EQ(strip->currentCell(), -1);
    EXPECT_EQ(m_window->common()->highlightedRow(), -1);
    EXPECT_EQ(labelBack(6), QColor(51, 51, 51));
    QTest::mouseMove(grid, grid->cellRect(9, 6).center());
    EXPECT_EQ(labelBack(6), QColor(10, 109, 255));
}

// With the mouse over the grid of the active window the grid takes the keys: arrows move its
// cursor, which stays in view with two cells to spare, and Space toggles the cell.
TEST_F(InputPatchTest, TheKeyboardWorksTheGridUnderTheMouse)
{
    open(true);
    preferences(false, false);
    CGrid* grid = m_window->grid();
    // The page sits in a tab window, which the host may name its active editor.
    QWidget tabWindow;
    m_window->setParent(&tabWindow);
    tabWindow.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&tabWindow));
    tabWindow.activateWindow();
    auto* name = m_window->common()->rows().at(0)->findChild<CNameEditor*>();
    name->setFocus();
    ASSERT_TRUE(waitUntil([&] { return name->hasFocus(); }));
    QEvent enter(QEvent::Enter);
    QApplication::sendEvent(grid, &enter);
    EXPECT_FALSE(grid->hasFocus()) << "not the active window";
    m_services.active = &tabWindow;
    QApplication::sendEvent(grid, &enter);
    ASSERT_TRUE(waitUntil([&] { return grid->hasFocus(); }));

    QTest::keyClick(grid, Qt::Key_Right);
    for (int i = 0; i < 70; ++i)
        QTest::keyClick(grid, Qt::Key_Right);
    QTest::keyClick(grid, Qt::Key_Down);
    EXPECT_EQ(grid->cursorCell(), QPoint(70, 1));
    EXPECT_EQ(m_window->page()->cursorLabel()->currentCell(), 70);
    QScrollArea* view = m_window->page()->scrollView();
    const QRect cell = grid->cellRect(71, 1);
    const int right = cell.right() - view->horizontalScrollBar()->value();
    EXPECT_GT(view->horizontalScrollBar()->value(), 0);
    EXPECT_LE(right, view->viewport()->width()) << "the next cell is in view too";
    QTest::keyClick(grid, Qt::Key_Space);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 1), 71);

    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(grid, &leave);
    EXPECT_TRUE(waitUntil([&] { return tabWindow.hasFocus(); }));
    m_window.reset();
}

TEST_F(InputPatchTest, ANameTakesEightCharactersAndEscapeWritesNothing)
{
    open(true);
    const IMemAPI::TSymbolicAddress first = resolved("kNameInputChannel/kNameShort1");
    const int before = modelValue(first.element, first.parameter, 4);
    auto* name = m_window->common()->rows().at(4)->findChild<CNameEditor*>();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("ABCDEFGHIJ"));
    EXPECT_EQ(name->text(), QStringLiteral("ABCDEFGH"));
    QTest::keyClick(name, Qt::Key_Escape);
    processEventsFor(50);
    EXPECT_EQ(modelValue(first.element, first.parameter, 4), before);
}

TEST_F(InputPatchTest, ThePresetWritesEveryChannelOnThe32ChannelFrameToo)
{
    open(false);
    const IMemAPI::TSymbolicAddress patch = resolved("kPatchInInput/kPatchIn");
    auto yes = answerWith(QStringLiteral("Yes"));
    m_window->presetButton->click();
    EXPECT_EQ(yes->shown, 1);
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 31), 32);
    // Channels 33-48 are missing on this frame; what the model keeps of them is its own rule.
    EXPECT_EQ(modelValue(patch.element, patch.parameter, 48), 113);
    EXPECT_TRUE(consoleHas(patch.element, patch.parameter, 55, 120));
}

TEST_F(InputPatchTest, ATypedNameReachesTheConsoleAndPairModeRelabels)
{
    open(true);
    auto* name = m_window->common()->rows().at(2)->findChild<CNameEditor*>();
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("KICKDRUM-IN"));
    EXPECT_EQ(name->text(), QStringLiteral("KICKDRUM"));
    QTest::keyClick(name, Qt::Key_Return);
    const IMemAPI::TSymbolicAddress first = resolved("kNameInputChannel/kNameShort1");
    // "KICK" as the model keeps four characters, the first in the top byte.
    EXPECT_TRUE(consoleHas(first.element, first.parameter, 2, 0x4B49434B));

    const IMemAPI::TSymbolicAddress pair = resolved("kSetupPairMode/kPairMode");
    m_console.sendParameterChange(pair.element, pair.parameter, 0, 1);
    const QString paired = rowLabelText(api(), true, 1, true);
    EXPECT_TRUE(waitUntil([&] {
        return m_window->common()->rows().at(0)->findChild<CLabelDisplay*>()->text() == paired;
    }));
}

TEST_F(InputPatchTest, FormAndPicturesOnBothFrames)
{
    for (bool is48 : { true, false }) {
        const QStringList problems = formProblemsOn(is48);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST_F(InputPatchTest, Screenshots)
{
    for (bool is48 : { true, false }) {
        open(is48);
        preferences(false, false);
        // The model stays between the frames: other cells, so that none is switched off.
        const int shift = is48 ? 0 : 1;
        click(m_window->grid(), 2 + shift, 0);
        click(m_window->grid(), 50 + shift, 4);
        auto* view = m_window->page()->scrollView();
        view->horizontalScrollBar()->setValue(0);
        view->verticalScrollBar()->setValue(0);
        QTest::mouseMove(m_window->grid(), m_window->grid()->cellRect(5, 2).center());
        EXPECT_EQ(m_window->size(), QSize(770, 544).expandedTo(m_window->minimumSizeHint()));
        shoot(m_window.get(), QStringLiteral("input"), is48);
        m_window.reset();
    }
}

} // namespace
} // namespace zt4r::test
