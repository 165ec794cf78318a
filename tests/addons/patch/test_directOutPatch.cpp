// The direct out patch page over the real model and the virtual console: input channel rows
// against the omni and slot outputs on both frames, the clicks, the questions, form and
// pictures.
#include "DirectOutPatchIEditorExtensions.h"
#include "NSPatchCommon.h"
#include "PatchPageTest.h"

namespace zt4r::test {
namespace {

using DirectOutPatchTest = PatchPageTest<DirectOutPatchIEditorExtensions>;
using namespace NSPatchCommon;

TEST_F(DirectOutPatchTest, TheGridFollowsTheFrame)
{
    open(true);
    // horCount() counts the channel rows and verCount() the port columns, while click() takes the
    // column first and the row second.
    EXPECT_EQ(m_window->grid()->horCount(), 48);
    EXPECT_EQ(m_window->grid()->verCount(), 64);
    EXPECT_EQ(m_window->grid()->lineCount(), 64);
    m_window.reset();
    open(false);
    EXPECT_EQ(m_window->grid()->horCount(), 32);
    EXPECT_EQ(m_window->grid()->verCount(), 64);
}

struct PortCase {
    int port;
    int row;
    int element;
    int parameter;
    int channel;
};

class DirectOutClicks : public DirectOutPatchTest,
                        public ::testing::WithParamInterface<PortCase> { };

// The direct out of row r is source r + 31 of the port.
TEST_P(DirectOutClicks, FeedThePortFromTheChannel)
{
    const PortCase c = GetParam();
    open(true);
    // With both preferences off the click changes the patch at once, without a question box to
    // answer.
    preferences(false, false);
    click(m_window->grid(), c.port, c.row);
    // Row 47, for example, must give source 78.
    EXPECT_EQ(modelValue(c.element, c.parameter, c.channel), c.row + 31);
    EXPECT_TRUE(consoleHas(c.element, c.parameter, c.channel, c.row + 31));
    // The same cell clicked again takes the patch away, which is stored as source 0.
    click(m_window->grid(), c.port, c.row);
    EXPECT_EQ(modelValue(c.element, c.parameter, c.channel), 0);
}

// Columns 0-15 are the omni outputs, with the column as channel. From column 16 on they are slot
// outputs: column - 16 gives the channel by division by 16 and the parameter by the remainder, so
// column 63 is 47, channel 2, parameter 15.
INSTANTIATE_TEST_SUITE_P(Ports, DirectOutClicks,
    ::testing::Values(PortCase { 0, 0, kPatchOutOmniOutSrc, 0, 0 },
        PortCase { 15, 47, kPatchOutOmniOutSrc, 0, 15 },
        PortCase { 16, 3, kPatchOutSlotOutSrc, 0, 0 },
        PortCase { 63, 20, kPatchOutSlotOutSrc, 15, 2 }));

struct QuestionCase {
    const char* name;
    bool p5;
    bool p13;
    int before;
    int row;
    const char* text;
};

class DirectOutQuestions : public DirectOutPatchTest,
                           public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(DirectOutQuestions, AskBeforeTheChange)
{
    const QuestionCase& c = GetParam();
    open(true);
    preferences(false, false);
    if (c.before) {
        // Set from the console, not by a click, so that the port can also hold a source that has
        // no row in this grid, such as 3.
        m_console.sendParameterChange(kPatchOutSlotOutSrc, 1, 0, c.before);
        ASSERT_TRUE(waitUntil([&] { return modelValue(kPatchOutSlotOutSrc, 1, 0) == c.before; }));
    }
    preferences(c.p5, c.p13);
    // The answerer has to exist before the click, because the question opens while the click is
    // handled.
    auto answer = answerWith(QStringLiteral("No"));
    // Column 17 is the second slot output, parameter 1 of channel 0, named SLOT1-2 in the
    // questions.
    click(m_window->grid(), 17, c.row);
    if (!c.text) {
        EXPECT_EQ(answer->shown, 0);
        return;
    }
    ASSERT_EQ(answer->shown, 1);
    EXPECT_EQ(answer->text, QString::fromUtf8(c.text));
    EXPECT_EQ(modelValue(kPatchOutSlotOutSrc, 1, 0), c.before);
}

// Source 33 is row 2 (2 + 31), so a click on row 2 removes it and one on row 5 replaces it with
// 36. p5 asks about new patches and removals too, p13 only when one source takes another's place.
INSTANTIATE_TEST_SUITE_P(Preferences, DirectOutQuestions,
    ::testing::Values(QuestionCase { "EveryChange", true, false, 0, 0,
                          "Change patch?\n[SLOT1-2] : NONE -> DIR CH1" },
        QuestionCase { "EveryChangeRemoval", true, false, 33, 2,
            "Change patch?\n[SLOT1-2] : DIR CH3 -> NONE" },
        QuestionCase { "ReplacedOnlyNew", false, true, 0, 0, nullptr },
        QuestionCase { "ReplacedOnlyReplace", false, true, 33, 5,
            "Change patch?\n[SLOT1-2] : DIR CH3 -> DIR CH6" },
        QuestionCase { "ReplacedOnlyRemoval", false, true, 33, 2, nullptr },
        QuestionCase { "ReplacedOnlyOutsideTheGrid", false, true, 3, 5,
            "Change patch?\n[SLOT1-2] : MIX3 -> DIR CH6" }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(DirectOutPatchTest, FormAndPicturesOnBothFrames)
{
    for (bool is48 : { true, false }) {
        const QStringList problems = formProblemsOn(is48);
        EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    }
}

TEST_F(DirectOutPatchTest, Screenshots)
{
    for (bool is48 : { true, false }) {
        open(is48);
        preferences(false, false);
        // The model stays between the frames: other cells, so that none is switched off.
        const int shift = is48 ? 0 : 1;
        click(m_window->grid(), 0 + shift, 0);
        click(m_window->grid(), 20 + shift, 6);
        // The pointer moves after the clicks, so both pictures show it over the same cell.
        QTest::mouseMove(m_window->grid(), m_window->grid()->cellRect(8, 6).center());
        shoot(m_window.get(), QStringLiteral("directout"), is48);
        m_window.reset();
    }
}

} // namespace
} // namespace zt4r::test
