// Two console memories used on two threads at once: each keeps its own cue state.
#include "MemoryFixture.h"
#include "mem_desc_names.h"

#include <gtest/gtest.h>

#include <thread>

using zt4r::test::BuiltMemory;

namespace {

// Switches cues of several kinds on and off; the memory ends with the cues of its last round.
void RunCues(CMixerMemory* memory, uint32_t channel)
{
    CElement* input = memory->GetElement(kSetupCueInput);
    CElement* mix = memory->GetElement(kSetupCueMix);
    for (int round = 0; round < 200; ++round) {
        mix->SetValue(channel, kCueOn, 1, kMaskAllClasses, 2);
        input->SetValue(channel, kCueOn, 1, kMaskAllClasses, 2);
        input->SetValue(channel, kCueOn, 0, kMaskAllClasses, 2);
        mix->SetValue(channel, kCueOn, 0, kMaskAllClasses, 2);
    }
    input->SetValue(channel, kCueOn, 1, kMaskAllClasses, 2);
}

TEST(EngineThreads, TwoMemoriesProcessCuesApart)
{
    BuiltMemory first, second;
    std::thread a(RunCues, &first.memory(), 1u);
    std::thread b(RunCues, &second.memory(), 6u);
    a.join();
    b.join();
    for (auto [built, channel] : { std::pair { &first, 1u }, std::pair { &second, 6u } }) {
        CMixerMemory& memory = built->memory();
        EXPECT_EQ(memory.GetElement(kSetupCue)->GetValue(0, kCueActive), 4);
        EXPECT_EQ(memory.GetElement(kSetupCueInput)->GetValue(channel, kCueOn), 1);
        EXPECT_EQ(memory.GetElement(kSetupCueMix)->GetValue(channel, kCueOn), 0);
        EXPECT_EQ(memory.GetElement(kSetupCueStack)->GetValue(0, kCueStack), 0);
        EXPECT_EQ(memory.GetClientTable()->cueBusy, 0);
    }
}

} // namespace
