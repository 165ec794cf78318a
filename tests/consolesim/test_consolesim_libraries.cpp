// The virtual console's libraries as the editor works them from the editor end of the pair:
// entries stored from the current data and recalled into it, with what the recall changed
// told back; protection, presets and the refusals; and what the console holds at power-on.
#include "ConsoleSimTestSupport.h"

#include "ConsoleSysEx.h"
#include "mem_desc_names.h"

#include <algorithm>

using namespace zt4r::consolesim;
using namespace zt4r::consolesim::test;
using namespace ConsoleSysEx;

namespace {

constexpr int kScene = 0;
constexpr int kInputEq = 5;
constexpr int kCurrentScene = 512;

// A parameter change the console sent, read back.
struct Change {
    int element, parameter, channel;
    int32_t value;
    bool operator==(const Change&) const = default;
};
std::vector<Change> changesIn(const std::vector<Bytes>& got)
{
    std::vector<Change> out;
    for (const Bytes& b : got) {
        TParameterMessage p;
        if (readParameter(recognise(b.data(), int(b.size()), false, 0), &p))
            out.push_back({ p.element, p.parameter, p.channel, parameterValue(p, 0) });
    }
    return out;
}

class ConsoleLibraries : public DrivenConsoleTest {
protected:
    // What the console sent in answer to one message.
    std::vector<Bytes> answerTo(const Bytes& message)
    {
        clearGot();
        deliver(message);
        return got();
    }
    // The status of the one reply to a function message; 1 for none or several.
    int32_t statusOf(const Bytes& message)
    {
        const std::vector<Reply> replies = readReplies(answerTo(message));
        return replies.size() == 1 && !replies[0].args.empty() ? replies[0].args.back() : 1;
    }
    Bytes storeScene(int entry)
    {
        return editorFunction("LibStr__", "SCENE___", { entry, kCurrentScene });
    }
    Bytes protectScene(int entry, int on)
    {
        return editorFunction("LibAtrbt", "SCENE___", { entry, kBackupLibraryAttribute, 0, 0, on });
    }
};

} // namespace

TEST_F(ConsoleLibraries, AStoredSceneIsRecalledAndWhatChangedIsToldBack)
{
    deliver(editorChange(kInputFader, kFader, 0, 823));
    deliver(editorChange(kInputOn, kChannelOn, 1, 1));
    const std::vector<Reply> stored = readReplies(answerTo(storeScene(5)));
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0].first, "RLibStr_");
    EXPECT_EQ(stored[0].args, (std::vector<int32_t> { 5, kCurrentScene, 0 }));
    EXPECT_TRUE(m_sim.libraryEntryUsed(kScene, 5));

    deliver(editorChange(kInputFader, kFader, 0, 100));
    deliver(editorChange(kInputOn, kChannelOn, 1, 0));
    const std::vector<Change> told
        = changesIn(answerTo(editorFunction("LibRcl__", "SCENE___", { 5, kCurrentScene })));
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 823);
    EXPECT_EQ(m_sim.value(kInputOn, kChannelOn, 1), 1);
    EXPECT_NE(
        std::find(told.begin(), told.end(), Change { kInputFader, kFader, 0, 823 }), told.end());
    EXPECT_NE(
        std::find(told.begin(), told.end(), Change { kInputOn, kChannelOn, 1, 1 }), told.end());
    // Only what the recall changed: the unmoved faders stay out.
    EXPECT_EQ(
        std::find(told.begin(), told.end(), Change { kInputFader, kFader, 2, 0 }), told.end());

    // Recalling it again changes nothing, so nothing is told; an empty entry recalls nothing.
    EXPECT_TRUE(
        changesIn(answerTo(editorFunction("LibRcl__", "SCENE___", { 5, kCurrentScene }))).empty());
    deliver(editorChange(kInputFader, kFader, 0, 100));
    EXPECT_TRUE(
        changesIn(answerTo(editorFunction("LibRcl__", "SCENE___", { 6, kCurrentScene }))).empty());
    EXPECT_EQ(m_sim.value(kInputFader, kFader, 0), 100);
}

TEST_F(ConsoleLibraries, AChannelEntryIsStoredFromItsChannelAndRecalledOntoAnother)
{
    // Input EQ band 1 gain of channel 4 into entry 100, recalled onto channel 7.
    deliver(editorChange(kInputEQ, 10, 3, 60));
    EXPECT_EQ(statusOf(editorFunction("LibStr__", "INEQ____", { 100, 3 })), 0);
    const std::vector<Change> told
        = changesIn(answerTo(editorFunction("LibRcl__", "INEQ____", { 100, 6 })));
    EXPECT_EQ(m_sim.value(kInputEQ, 10, 6), 60);
    EXPECT_NE(std::find(told.begin(), told.end(), Change { kInputEQ, 10, 6, 60 }), told.end());
    for (const Change& c : told)
        EXPECT_EQ(c.channel, 6);
}

TEST_F(ConsoleLibraries, ProtectedAndPresetEntriesAreRefusedWithTheirStatus)
{
    ASSERT_EQ(statusOf(storeScene(5)), 0);
    EXPECT_EQ(statusOf(protectScene(5, 1)), 0);
    EXPECT_TRUE(m_sim.memory().entryProtected(kScene, 5));
    EXPECT_EQ(statusOf(storeScene(5)), -11);
    EXPECT_EQ(statusOf(editorFunction("LibClr__", "SCENE___", { 5, 5, 5 })), -11);
    EXPECT_TRUE(m_sim.libraryEntryUsed(kScene, 5));
    // The initial scene and the input EQ presets are read only; an empty entry has nothing to
    // protect.
    EXPECT_EQ(statusOf(storeScene(0)), -5);
    EXPECT_EQ(statusOf(editorFunction("LibStr__", "INEQ____", { 1, 0 })), -5);
    EXPECT_EQ(statusOf(protectScene(9, 1)), -3);

    EXPECT_EQ(statusOf(protectScene(5, 0)), 0);
    EXPECT_EQ(statusOf(editorFunction("LibClr__", "SCENE___", { 5, 5, 5 })), 0);
    EXPECT_FALSE(m_sim.libraryEntryUsed(kScene, 5));
    // A title is kept without an answer.
    ASSERT_EQ(statusOf(storeScene(5)), 0);
    EXPECT_TRUE(answerTo(
        editorFunction("LibAtrbt", "SCENE___", { 5, kBackupLibraryTitle, 0, 0, 0x41424344 }))
                    .empty());
    EXPECT_EQ(m_sim.blockImage(kScene, 5).left(4), QByteArray("ABCD"));
}

TEST(ConsolePowerOn, TheFortyEightChannelFrameWithHeadAmpUnits)
{
    ConsoleSimulator sim(nullptr);
    EXPECT_EQ(sim.value(kBackupModelName, kModelName2, 0), 0x2D343820); // "-48 "
    sim.setFrame(ConsoleFrame::Channels32);
    EXPECT_EQ(sim.value(kBackupModelName, kModelName2, 0), 0x2D333220); // "-32 "

    int units = 0;
    for (int unit = 0; unit < 6; ++unit) {
        const int type = sim.value(kSetupHX530Type, kHX530Type, unit);
        SCOPED_TRACE(unit);
        EXPECT_EQ(sim.value(kHX530, kHX530Type, unit), type);
        if (type == 0)
            continue;
        ++units;
        const int port = sim.value(kSetupHX530, kHX530Port, unit);
        EXPECT_GT(port, 0);
        EXPECT_EQ(sim.value(kSetupHX530, kHX530PortValidity, unit), 1);
        EXPECT_EQ(sim.value(kHX530Setup, kHX530Port, unit), port);
        // The second type sets its gains in steps of six.
        if (type == 2) {
            EXPECT_EQ(sim.value(kHX530, kHX530Gain1, unit) % 6, 0);
        }
    }
    EXPECT_GE(units, 1);
    EXPECT_LT(units, 6);
}
