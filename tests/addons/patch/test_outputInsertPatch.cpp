// The output insert patch page over the real model and the virtual console: the buses' INSERT
// OUT and INSERT IN grids, made before any model, their clicks, form and pictures.
#include "NSPatchCommon.h"
#include "OutputInsertPatchIEditorExtensions.h"
#include "PatchPageTest.h"

namespace zt4r::test {
namespace {

using OutputInsertTest = PatchPageTest<OutputInsertPatchIEditorExtensions>;
using namespace NSPatchCommon;

TEST_F(OutputInsertTest, ThePagesStandBeforeAModel)
{
    OutputInsertPatchIEditorExtensions unbound(nullptr, &m_services);
    ASSERT_NE(unbound.sendGrid(), nullptr);
    EXPECT_EQ(unbound.sendGrid()->horCount(), 27);
    EXPECT_EQ(unbound.returnGrid()->verCount(), 64);
    EXPECT_EQ(unbound.sendGrid()->lineCount(), 0);
    open(false);
    EXPECT_EQ(m_window->sendGrid()->horCount(), 27);
    EXPECT_EQ(m_window->sendGrid()->lineCount(), 64);
    EXPECT_EQ(m_window->returnGrid()->lineCount(), 27);
}

// Bus row r's send is source r + 127; its return is the row's mix, matrix or stereo element.
TEST_F(OutputInsertTest, SendsAndReturnsOfTheBuses)
{
    open(true);
    preferences(false, false);
    click(m_window->sendGrid(), 3, 20);
    EXPECT_EQ(modelValue(kPatchOutSlotOutSrc, 3, 0), 147);
    EXPECT_TRUE(consoleHas(kPatchOutSlotOutSrc, 3, 0, 147));
    struct Return {
        const char* name;
        int row;
        int channel;
    };
    for (const Return& r : { Return { "kPatchInInsertMix/kPatchIn", 0, 0 },
             Return { "kPatchInInsertMix/kPatchIn", 15, 15 },
             Return { "kPatchInInsertMatrix/kPatchIn", 16, 0 },
             Return { "kPatchInInsertStereo/kPatchIn", 26, 2 } }) {
        const IMemAPI::TSymbolicAddress ret = resolved(r.name);
        click(m_window->returnGrid(), 10, r.row);
        EXPECT_EQ(modelValue(ret.element, ret.parameter, r.channel), 67) << r.row;
        EXPECT_TRUE(consoleHas(ret.element, ret.parameter, r.channel, 67)) << r.row;
    }
}

TEST_F(OutputInsertTest, ASendNamesTheBus)
{
    open(true);
    preferences(true, false);
    auto answer = answerWith(QStringLiteral("No"));
    click(m_window->sendGrid(), 0, 16);
    ASSERT_EQ(answer->shown, 1);
    QString port;
    api()->MAPI_valueToText(0, 152, &port, nullptr, 17, 0, 0, 0);
    EXPECT_EQ(answer->text, QStringLiteral("Change patch?\n[%1] : NONE -> INS MTRX1").arg(port));
    EXPECT_EQ(modelValue(kPatchOutSlotOutSrc, 0, 0), 0);
}

TEST_F(OutputInsertTest, FormAndPictures)
{
    const QStringList problems = formProblemsOn(true);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

TEST_F(OutputInsertTest, Screenshots)
{
    for (bool is48 : { true, false }) {
        open(is48);
        preferences(false, false);
        // The model stays between the frames: other cells, so that none is switched off.
        const int shift = is48 ? 0 : 1;
        click(m_window->sendGrid(), 1 + shift, 0);
        click(m_window->returnGrid(), 2 + shift, 1);
        EXPECT_TRUE(m_window->sendGrid()->isCellOn(1 + shift, 0));
        EXPECT_TRUE(m_window->returnGrid()->isCellOn(2 + shift, 1));
        QTest::mouseMove(m_window->sendGrid(), m_window->sendGrid()->cellRect(4, 3).center());
        shoot(m_window.get(), QStringLiteral("outputinsert"), is48);
        m_window.reset();
    }
}

} // namespace
} // namespace zt4r::test
