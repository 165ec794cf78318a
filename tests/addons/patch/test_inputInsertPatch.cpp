// The input insert patch page over the real model and the virtual console: the INSERT OUT and
// INSERT IN grids of the input channels on both frames, their clicks, their scrolling together,
// the questions with the rack conflict, form and pictures.
#include "InputInsertPatchIEditorExtensions.h"
#include "NSPatchCommon.h"
#include "PatchPageTest.h"

namespace zt4r::test {
namespace {

using InputInsertTest = PatchPageTest<InputInsertPatchIEditorExtensions>;
using namespace NSPatchCommon;

TEST_F(InputInsertTest, BothGridsFollowTheFrame)
{
    open(true);
    for (CGrid* grid : { m_window->sendGrid(), m_window->returnGrid() }) {
        EXPECT_EQ(grid->horCount(), 48);
        EXPECT_EQ(grid->verCount(), 64);
    }
    EXPECT_EQ(m_window->sendGrid()->lineCount(), 64);
    EXPECT_EQ(m_window->returnGrid()->lineCount(), 48);
    m_window.reset();
    open(false);
    EXPECT_EQ(m_window->sendGrid()->horCount(), 32);
    EXPECT_EQ(m_window->returnGrid()->horCount(), 32);
    EXPECT_EQ(m_window->common()->rows().size(), 32);
}

struct SendCase {
    int port;
    int row;
    int element;
    int parameter;
    int channel;
};

class InputInsertSends : public InputInsertTest, public ::testing::WithParamInterface<SendCase> { };

// Row r's insert send is source r + 79 of the slot outputs and rack inputs.
TEST_P(InputInsertSends, FeedThePortFromTheSend)
{
    const SendCase c = GetParam();
    open(true);
    preferences(false, false);
    click(m_window->sendGrid(), c.port, c.row);
    EXPECT_EQ(modelValue(c.element, c.parameter, c.channel), c.row + 79);
    EXPECT_TRUE(consoleHas(c.element, c.parameter, c.channel, c.row + 79));
}

INSTANTIATE_TEST_SUITE_P(Ports, InputInsertSends,
    ::testing::Values(SendCase { 0, 0, kPatchOutSlotOutSrc, 0, 0 },
        SendCase { 47, 47, kPatchOutSlotOutSrc, 15, 2 }, SendCase { 48, 5, kPatchOutRackSrc, 0, 0 },
        SendCase { 63, 30, kPatchOutRackSrc, 1, 7 }));

// Row r's insert return takes source column + 57: the slot inputs, then the rack outputs.
TEST_F(InputInsertTest, ReturnsTakeSlotAndRackSources)
{
    open(true);
    preferences(false, false);
    const IMemAPI::TSymbolicAddress ret = resolved("kPatchInInsertInput/kPatchIn");
    for (const QPoint cell : { QPoint(0, 0), QPoint(63, 47), QPoint(50, 9) }) {
        click(m_window->returnGrid(), cell.x(), cell.y());
        EXPECT_EQ(modelValue(ret.element, ret.parameter, cell.y()), cell.x() + 57);
        EXPECT_TRUE(consoleHas(ret.element, ret.parameter, cell.y(), cell.x() + 57));
    }
    m_console.sendParameterChange(ret.element, ret.parameter, 4, 60);
    EXPECT_TRUE(waitUntil([&] { return m_window->returnGrid()->isCellOn(3, 4); }));
}

TEST_F(InputInsertTest, BothGridsAndTheRowHeaderScrollTogether)
{
    open(true);
    QScrollBar* left = m_window->leftPage()->scrollView()->verticalScrollBar();
    QScrollBar* right = m_window->rightPage()->scrollView()->verticalScrollBar();
    ASSERT_GT(left->maximum(), 100);
    int rightMoves = 0;
    QObject::connect(right, &QScrollBar::valueChanged, [&](int) { ++rightMoves; });
    left->setValue(100);
    EXPECT_EQ(right->value(), 100);
    EXPECT_EQ(rightMoves, 0); // moved with its signals blocked: no round trip
    EXPECT_EQ(m_window->leftPage()->rowHeaderGroup()->y(), -100);
    right->setValue(40);
    EXPECT_EQ(left->value(), 40);
    EXPECT_EQ(m_window->leftPage()->rowHeaderGroup()->y(), -40);
}

struct QuestionCase {
    const char* name;
    bool p5;
    bool p13;
    int before; // the rack input's source before (0 none)
    int row;
    const char* tail; // the text after "[port] : "; nullptr: not asked
};

class InputInsertQuestions : public InputInsertTest,
                             public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(InputInsertQuestions, AskBeforeASend)
{
    const QuestionCase& c = GetParam();
    open(true);
    preferences(false, false);
    // Racks 1 and 2 hold mount type 1 modules; rack 2's first input takes CH1's send.
    m_console.sendParameterChange(125, 0, 0, 1);
    m_console.sendParameterChange(125, 0, 1, 1);
    m_console.sendParameterChange(kPatchOutRackSrc, 0, 1, 79);
    if (c.before)
        m_console.sendParameterChange(kPatchOutRackSrc, 0, 0, c.before);
    ASSERT_TRUE(waitUntil([&] {
        return modelValue(125, 0, 1) == 1 && modelValue(kPatchOutRackSrc, 0, 1) == 79
            && modelValue(kPatchOutRackSrc, 0, 0) == c.before;
    }));
    preferences(c.p5, c.p13);
    auto answer = answerWith(QStringLiteral("No"));
    click(m_window->sendGrid(), 48, c.row);
    if (!c.tail) {
        EXPECT_EQ(answer->shown, 0);
        return;
    }
    ASSERT_EQ(answer->shown, 1);
    QString port;
    api()->MAPI_valueToText(0, 152, &port, nullptr, 65, 0, 0, 0);
    EXPECT_EQ(answer->text,
        QStringLiteral("Change patch?\n[%1] : ").arg(port) + QString::fromUtf8(c.tail));
    EXPECT_EQ(modelValue(kPatchOutRackSrc, 0, 0), c.before);
}

INSTANTIATE_TEST_SUITE_P(Preferences, InputInsertQuestions,
    ::testing::Values(QuestionCase { "EveryChange", true, false, 0, 3, "NONE -> INS CH4" },
        QuestionCase { "ReplacedOnlyNew", false, true, 0, 3, nullptr },
        // CH1's send goes to a second mounted rack input.
        QuestionCase { "RackConflict", false, true, 0, 0,
            "NONE -> INS CH1\n\nRACK2A is already patched to INS OUT CH1" },
        QuestionCase { "ReplacedOnlyReplace", false, true, 80, 3, "INS CH2 -> INS CH4" },
        QuestionCase { "ReplacedOnlyRemoval", false, true, 80, 1, nullptr },
        QuestionCase { "EveryChangeRemoval", true, false, 80, 1, "INS CH2 -> NONE" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(InputInsertTest, AReturnIsAskedAboutWhenItReplacesOne)
{
    open(true);
    preferences(false, false);
    click(m_window->returnGrid(), 0, 2);
    preferences(false, true);
    auto answer = answerWith(QStringLiteral("No"));
    click(m_window->returnGrid(), 1, 2);
    ASSERT_EQ(answer->shown, 1);
    EXPECT_EQ(answer->text, QStringLiteral("Change patch?\n[INS CH3] : SLOT1-1 -> SLOT1-2"));
    const IMemAPI::TSymbolicAddress ret = resolved("kPatchInInsertInput/kPatchIn");
    EXPECT_EQ(modelValue(ret.element, ret.parameter, 2), 57);
}

TEST_F(InputInsertTest, FormAndPicturesOnBothFrames)
{
    for (bool is48 : { true, false }) {
        const QStringList problems = formProblemsOn(is48);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST_F(InputInsertTest, Screenshots)
{
    for (bool is48 : { true, false }) {
        open(is48);
        preferences(false, false);
        // The model stays between the frames: other cells, so that none is switched off.
        const int shift = is48 ? 0 : 1;
        click(m_window->sendGrid(), 1 + shift, 0);
        click(m_window->returnGrid(), 2 + shift, 1);
        QTest::mouseMove(m_window->sendGrid(), m_window->sendGrid()->cellRect(4, 3).center());
        shoot(m_window.get(), QStringLiteral("inputinsert"), is48);
        m_window.reset();
    }
}

} // namespace
} // namespace zt4r::test
