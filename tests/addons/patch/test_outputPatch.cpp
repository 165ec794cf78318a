// The output patch page over the real model and the virtual console: 30 bus rows against 82
// ports, clicks that feed a port from a bus, the disabled monitor cells, the questions, the
// bus names of the row header, its form and pictures.
#include "CLabelDisplay.h"
#include "CNameEditor.h"
#include "NSPatchCommon.h"
#include "OutputPatchIEditorExtensions.h"
#include "PatchPageTest.h"

namespace zt4r::test {
namespace {

using OutputPatchTest = PatchPageTest<OutputPatchIEditorExtensions>;
using namespace NSPatchCommon;

struct PortCase {
    int port;
    int row;
    int element;
    int parameter;
    int channel;
};

class OutputPatchClicks : public OutputPatchTest,
                          public ::testing::WithParamInterface<PortCase> { };

// Port p of the grid is one output's source parameter; the bus of row r is source r + 1.
TEST_P(OutputPatchClicks, FeedThePortFromTheBus)
{
    const PortCase c = GetParam();
    open(true);
    preferences(false, false);
    click(m_window->grid(), c.port, c.row);
    EXPECT_EQ(modelValue(c.element, c.parameter, c.channel), c.row + 1);
    EXPECT_TRUE(consoleHas(c.element, c.parameter, c.channel, c.row + 1));
    // A port takes one source: another bus replaces it.
    click(m_window->grid(), c.port, (c.row + 3) % 27);
    EXPECT_EQ(modelValue(c.element, c.parameter, c.channel), (c.row + 3) % 27 + 1);
    EXPECT_FALSE(m_window->grid()->isCellOn(c.port, c.row));
}

INSTANTIATE_TEST_SUITE_P(Ports, OutputPatchClicks,
    ::testing::Values(PortCase { 0, 0, kPatchOutOmniOutSrc, 0, 0 },
        PortCase { 15, 29, kPatchOutOmniOutSrc, 0, 15 },
        PortCase { 16, 4, kPatchOutSlotOutSrc, 0, 0 },
        PortCase { 63, 26, kPatchOutSlotOutSrc, 15, 2 }, PortCase { 64, 1, kPatchOutRackSrc, 0, 0 },
        PortCase { 79, 24, kPatchOutRackSrc, 1, 7 }, PortCase { 80, 16, kPatchOutD2trSrc, 0, 0 },
        PortCase { 81, 25, kPatchOutD2trSrc, 0, 1 }));

TEST_F(OutputPatchTest, MonitorRowsRefuseTheRackInputsAndConsoleChangesShow)
{
    open(true);
    preferences(false, false);
    for (int row : { 27, 28, 29 }) {
        click(m_window->grid(), 70, row);
        EXPECT_EQ(modelValue(kPatchOutRackSrc, 0, 3), 0) << row;
    }
    click(m_window->grid(), 63, 28);
    EXPECT_EQ(modelValue(kPatchOutSlotOutSrc, 15, 2), 29);
    m_console.sendParameterChange(kPatchOutOmniOutSrc, 0, 4, 17);
    EXPECT_TRUE(waitUntil([&] { return m_window->grid()->isCellOn(4, 16); }));
}

struct QuestionCase {
    const char* name;
    bool p5;
    bool p13;
    int before; // the port's source before the click (0 none); 40: a direct out
    int row; // clicked
    const char* text; // nullptr: not asked
};

class OutputPatchQuestions : public OutputPatchTest,
                             public ::testing::WithParamInterface<QuestionCase> { };

TEST_P(OutputPatchQuestions, AskBeforeTheChange)
{
    const QuestionCase& c = GetParam();
    open(true);
    preferences(false, false);
    // Port 2 (OMNI 3) is fed by source before.
    if (c.before) {
        m_console.sendParameterChange(kPatchOutOmniOutSrc, 0, 2, c.before);
        ASSERT_TRUE(waitUntil([&] { return modelValue(kPatchOutOmniOutSrc, 0, 2) == c.before; }));
    }
    preferences(c.p5, c.p13);
    auto answer = answerWith(QStringLiteral("No"));
    click(m_window->grid(), 2, c.row);
    if (!c.text) {
        EXPECT_EQ(answer->shown, 0);
        return;
    }
    ASSERT_EQ(answer->shown, 1);
    EXPECT_EQ(answer->text, QString::fromUtf8(c.text));
    EXPECT_EQ(modelValue(kPatchOutOmniOutSrc, 0, 2), c.before);
    EXPECT_EQ(m_window->grid()->getValue(2, false), c.before);
}

INSTANTIATE_TEST_SUITE_P(Preferences, OutputPatchQuestions,
    ::testing::Values(QuestionCase { "EveryChange", true, false, 0, 0,
                          "Change patch?\n[OMNI 3] : NONE -> MIX 1" },
        QuestionCase {
            "EveryChangeRemoval", true, false, 5, 4, "Change patch?\n[OMNI 3] : MIX5 -> NONE" },
        QuestionCase {
            "MonitorR", true, false, 0, 28, "Change patch?\n[OMNI 3] : NONE -> MONITOR R" },
        QuestionCase { "ReplacedOnlyNew", false, true, 0, 3, nullptr },
        QuestionCase {
            "ReplacedOnlyReplace", false, true, 5, 3, "Change patch?\n[OMNI 3] : MIX5 -> MIX 4" },
        QuestionCase { "ReplacedOnlyRemoval", false, true, 5, 4, nullptr },
        // Fed by a direct out, which this grid does not show: asked before it is taken over.
        QuestionCase { "ReplacedOnlyOutsideTheGrid", false, true, 40, 3,
            "Change patch?\n[OMNI 3] : DIR CH10 -> MIX 4" },
        QuestionCase { "Neither", false, false, 5, 3, nullptr }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(OutputPatchTest, BusNamesBindAndMonitorNamesAreReadOnly)
{
    open(true);
    const QList<QPointer<QWidget>>& rows = m_window->common()->rows();
    ASSERT_EQ(rows.size(), 30);
    EXPECT_EQ(rows[28]->findChild<CLabelDisplay*>()->text(), QStringLiteral("MONITOR R"));
    EXPECT_TRUE(rows[27]->findChild<CNameEditor*>()->isReadOnly());
    auto* name = rows[1]->findChild<CNameEditor*>();
    EXPECT_FALSE(name->isReadOnly());
    name->setFocus();
    name->selectAll();
    QTest::keyClicks(name, QStringLiteral("DRUMS"));
    QTest::keyClick(name, Qt::Key_Return);
    const IMemAPI::TSymbolicAddress first = resolved("kNameMixModule/kNameShort1");
    EXPECT_TRUE(consoleHas(first.element, first.parameter, 1, 0x4452554D)); // "DRUM"
}

TEST_F(OutputPatchTest, FormAndPictures)
{
    const QStringList problems = formProblemsOn(true);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(OutputPatchTest, Screenshots)
{
    for (bool is48 : { true, false }) {
        open(is48);
        preferences(false, false);
        // The model stays between the frames: other cells, so that none is switched off.
        const int shift = is48 ? 0 : 1;
        click(m_window->grid(), 0 + shift, 0);
        click(m_window->grid(), 5 + shift, 17);
        QTest::mouseMove(m_window->grid(), m_window->grid()->cellRect(3, 4).center());
        shoot(m_window.get(), QStringLiteral("output"), is48);
        m_window.reset();
    }
}

} // namespace
} // namespace zt4r::test
