// Channel pairs: argument checks, pairing with and without reset for the four pair kinds with
// the console's copying rules, and breaking a pair.
#include "MemoryFixture.h"

#include "mem_desc_names.h"

#include <gtest/gtest.h>

using zt4r::test::BuiltMemory;
using zt4r::test::EventRecorder;

namespace {

// The members are built before the constructor body runs, so the recorder already exists when its
// static callback is registered, and it is destroyed before the memory it listens to.
class PairTest : public ::testing::Test {
protected:
    PairTest() { m_built.memory().RegisterCallback(kMaskAllClasses, EventRecorder::Callback); }
    CElement* E(uint32_t index) { return m_built.element(index); }
    // ASSERT_EQ needs a void function and returns only from this helper, so a failed write marks
    // the test as failed but does not stop it. The argument checks below also rely on this direct
    // write leaving no recorded event.
    void Poke(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
    {
        ASSERT_EQ(E(element)->WriteValueDirect(channel, parameter, value), kMemOK);
    }
    int32_t Get(uint32_t element, uint32_t channel, uint32_t parameter)
    {
        return E(element)->GetValue(channel, parameter);
    }

    BuiltMemory m_built;
    EventRecorder m_recorder;
};

// One expected result serves both calls, because MakePair and BreakPair must judge the same
// element and channels alike.
struct ArgumentCase {
    uint32_t element, a, b;
    MemResult result;
};

class PairArguments : public PairTest, public ::testing::WithParamInterface<ArgumentCase> { };

TEST_P(PairArguments, AreCheckedBeforeAnythingChanges)
{
    const ArgumentCase& c = GetParam();
    // The 300 is a tell-tale. MakePair is called with reset on, so a refused or empty pairing that
    // still ran would put this fader back to its default.
    Poke(kInputFader, 6, kFader, 300);
    EXPECT_EQ(E(0)->MakePair(c.element, c.a, c.b, true, kMaskAllClasses), c.result);
    EXPECT_EQ(E(0)->BreakPair(c.element, c.a, c.b, kMaskAllClasses), c.result);
    EXPECT_TRUE(m_recorder.events().empty()) << "nothing happens";
    EXPECT_EQ(Get(kInputFader, 6, kFader), 300);
}

// The order of the two channels and the parity of the first are not among the refusals here.
// Channels 55 and 56 are adjacent but the inputs end at 55, so that case rests on the channel
// limit and not on adjacency, as does matrix 7 with 8.
INSTANTIATE_TEST_SUITE_P(Pairs, PairArguments,
    ::testing::Values(ArgumentCase { kInputPair, 6, 8, kMemOutOfRange }, // not adjacent
        ArgumentCase { kInputPair, 55, 56, kMemOutOfRange }, // beyond the channels
        ArgumentCase { kMatrixPair, 7, 8, kMemOutOfRange },
        ArgumentCase { kInputFader, 6, 7, kMemOutOfRange }, // not a pair element
        ArgumentCase { kInputPair, 6, 6, kMemOK })); // the same channel: nothing to do

TEST_F(PairTest, InputPairWithResetAlternatesThePans)
{
    Poke(kInputPan, 4, kChannelPan, 20);
    Poke(kInputFader, 5, kFader, 700);
    // Channel 7 lies outside the pair and holds the same 700 as channel 5, so a reset that reached
    // too far would show.
    Poke(kInputFader, 7, kFader, 700);
    ASSERT_EQ(E(0)->MakePair(kInputPair, 4, 5, true, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kInputPan, 4, kChannelPan), E(kInputPan)->GetStaticParamMin(kChannelPan));
    EXPECT_EQ(Get(kInputPan, 5, kChannelPan), E(kInputPan)->GetStaticParamMax(kChannelPan));
    EXPECT_EQ(Get(kInputFader, 5, kFader), 0) << "processing takes its default";
    EXPECT_EQ(Get(kInputFader, 7, kFader), 700) << "other channels stay";
    EXPECT_EQ(Get(kInputPair, 4, kPair), 1);
    // Pairing raises event 26 once, however many values the reset changes. Its data holds the pair
    // element, the two channels as they were passed, and the reset flag.
    const auto paired = m_recorder.ofEvent(26);
    // This must be an ASSERT, because the lines after it index the first event.
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0].data[0], uint32_t(kInputPair));
    EXPECT_EQ(paired[0].data[1], 4u);
    EXPECT_EQ(paired[0].data[2], 5u);
    EXPECT_EQ(paired[0].data[3], 1u);
}

// The even channel of a pair is its left one, whichever channel the pair begins on.
class PairPans : public PairTest,
                 public ::testing::WithParamInterface<std::pair<uint32_t, uint32_t>> { };

// The pair 5 and 6 begins on an odd channel, so channel 6 gets the minimum and channel 5 the
// maximum. Passing 6 and 5 must end the same way, and 11 with 10 gives channel 10 the minimum.
TEST_P(PairPans, GiveTheEvenChannelTheMinimum)
{
    const auto [a, b] = GetParam();
    ASSERT_EQ(E(0)->MakePair(kInputPair, a, b, true, kMaskAllClasses), kMemOK);
    const uint32_t even = (a % 2 == 0) ? a : b;
    const uint32_t odd = (a % 2 == 0) ? b : a;
    EXPECT_EQ(Get(kInputPan, even, kChannelPan), E(kInputPan)->GetStaticParamMin(kChannelPan));
    EXPECT_EQ(Get(kInputPan, odd, kChannelPan), E(kInputPan)->GetStaticParamMax(kChannelPan));
}

INSTANTIATE_TEST_SUITE_P(Channels, PairPans,
    ::testing::Values(std::pair { 5u, 6u }, std::pair { 6u, 5u }, std::pair { 11u, 10u }));

TEST_F(PairTest, InputPairWithoutResetOnlySetsTheFlagAndUnpairingClearsBoth)
{
    // The two faders differ, so a copy from the first channel to the second would turn the 100
    // into 500.
    Poke(kInputFader, 4, kFader, 500);
    Poke(kInputFader, 5, kFader, 100);
    Poke(kInputPan, 4, kChannelPan, 20);
    ASSERT_EQ(E(0)->MakePair(kInputPair, 4, 5, false, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kInputPair, 4, kPair), 1);
    EXPECT_EQ(Get(kInputFader, 5, kFader), 100) << "no parameter carries the input pair group";
    EXPECT_EQ(Get(kInputPan, 4, kChannelPan), 20);
    ASSERT_EQ(m_recorder.ofEvent(26).size(), 1u);
    EXPECT_EQ(m_recorder.ofEvent(26)[0].data[3], 0u);

    // The second channel's flag is set by hand, so that the check after BreakPair shows it being
    // cleared and not merely found at zero.
    Poke(kInputPair, 5, kPair, 1);
    ASSERT_EQ(E(0)->BreakPair(kInputPair, 4, 5, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kInputPair, 4, kPair), 0);
    EXPECT_EQ(Get(kInputPair, 5, kPair), 0);
    // Breaking raises event 36 with the element and both channels.
    const auto broken = m_recorder.ofEvent(36);
    ASSERT_EQ(broken.size(), 1u);
    EXPECT_EQ(broken[0].data[0], uint32_t(kInputPair));
    EXPECT_EQ(broken[0].data[1], 4u);
    EXPECT_EQ(broken[0].data[2], 5u);
}

TEST_F(PairTest, MixPairCopiesTheFirstMixAndItsSends)
{
    // Mix indexes count from zero while the parameter names count from one, so mix 2 belongs to
    // the kMix3 parameters and its partner, mix 3, to the kMix4 ones.
    Poke(kMixFader, 2, kFader, 600);
    Poke(kMixFader, 3, kFader, 100);
    Poke(kMixEQ, 2, kEQ1G, -40);
    Poke(kMixFader, 4, kFader, 900);
    // The two bits of n run through the four on and position combinations, from 0/0 at n = 0 to
    // 1/1 at n = 3, and 10 * n gives each input its own level. A send copied from the wrong input
    // or parameter is therefore noticed.
    for (uint32_t n = 0; n < 56; ++n) {
        Poke(kInputToMix, n, kMix3On, int32_t(n & 1));
        Poke(kInputToMix, n, kMix3Pos, int32_t((n >> 1) & 1));
        Poke(kInputToMix, n, kMix3Level, int32_t(10 * n));
    }
    // The pan of the mix pair: the channel pan where the input follows it, the stereo input's
    // extremes, else the centre.
    Poke(kInputToMix, 0, kFollowPan, 1);
    Poke(kInputPan, 0, kChannelPan, 17);
    // Inputs 48 and 49 form the stereo input, whose send pans must end at the minimum and the
    // maximum. Input 10 neither follows its pan nor is paired, so its 33 must give way to the
    // centre, 0.
    Poke(kInputPair, 48, kPair, 1);
    Poke(kInputPair, 49, kPair, 1);
    Poke(kInputToMixPan, 10, kMix0304Pan, 33);
    // Paired matrices take mix 2's levels to them on mix 3.
    Poke(kMatrixPair, 0, kPair, 1);
    // Two different levels show that each matrix send is copied on its own and that the pair does
    // not end up with one common level.
    Poke(kMixToMatrix, 2, kMatrix1Level, 444);
    Poke(kMixToMatrix, 2, kMatrix2Level, 555);
    // In the paste filter the mixes start at channel 24, so 26 stands for mix 2 and 27 for mix 3.
    Poke(kSetupPasteFilterIn, 26, kPasteFilter, 1);

    ASSERT_EQ(E(0)->MakePair(kMixPair, 2, 3, false, kMaskAllClasses), kMemOK);
    for (uint32_t n = 0; n < 56; ++n) {
        EXPECT_EQ(Get(kInputToMix, n, kMix4On), int32_t(n & 1)) << n;
        EXPECT_EQ(Get(kInputToMix, n, kMix4Pos), int32_t((n >> 1) & 1)) << n;
        EXPECT_EQ(Get(kInputToMix, n, kMix4Level), int32_t(10 * n)) << n;
    }
    EXPECT_EQ(Get(kInputToMixPan, 0, kMix0304Pan), 17);
    EXPECT_EQ(Get(kInputToMixPan, 48, kMix0304Pan), E(kInputToMixPan)->GetStaticParamMin(0));
    EXPECT_EQ(Get(kInputToMixPan, 49, kMix0304Pan), E(kInputToMixPan)->GetStaticParamMax(0));
    EXPECT_EQ(Get(kInputToMixPan, 10, kMix0304Pan), 0);
    EXPECT_EQ(Get(kMixToMatrix, 3, kMatrix1Level), 444);
    EXPECT_EQ(Get(kMixToMatrix, 3, kMatrix2Level), 555);
    EXPECT_EQ(Get(kMixFader, 3, kFader), 600) << "the pair group follows the first mix";
    EXPECT_EQ(Get(kMixEQ, 3, kEQ1G), -40);
    EXPECT_EQ(Get(kMixFader, 4, kFader), 900) << "other mixes stay";
    EXPECT_EQ(Get(kMixDynaPair, 2, kPair), 1) << "the dynamics pair flags go on";
    EXPECT_EQ(Get(kMixDynaPair, 3, kPair), 1);
    EXPECT_EQ(Get(kMixPair, 2, kPair), 1);
    EXPECT_EQ(Get(kSetupPasteFilterIn, 27, kPasteFilter), 1) << "the paste filter follows";

    // Unpairing restores independence: the flags go off and the values stay as they are.
    ASSERT_EQ(E(0)->BreakPair(kMixPair, 2, 3, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kMixPair, 2, kPair), 0);
    EXPECT_EQ(Get(kMixDynaPair, 2, kPair), 0);
    EXPECT_EQ(Get(kMixDynaPair, 3, kPair), 0);
    EXPECT_EQ(Get(kMixFader, 3, kFader), 600);
    // A link left over from the pair would carry this 10 to mix 3, so the 600 that remains proves
    // the mixes are independent again.
    ASSERT_EQ(E(kMixFader)->SetValue(2, kFader, 10, kMaskAllClasses, 2), kMemOK);
    EXPECT_EQ(Get(kMixFader, 3, kFader), 600);
}

TEST_F(PairTest, MixPairWithResetGivesBothMixesThePairedDefaults)
{
    Poke(kMixFader, 6, kFader, 600);
    Poke(kMixFader, 7, kFader, 100);
    // Each mix takes three parameters, so 3 * 6 + 5 = 23 is for mix 6 what parameter 5 is for mix
    // 0. That is why the expected default is read from parameter 5.
    Poke(kInputToMix, 9, 3 * 6 + 5, 300);
    // Channels 30 and 31 are mixes 6 and 7, counted from 24. One filter is set on each side of the
    // pair, so the reset has to clear both mixes and both filter elements.
    Poke(kSetupPasteFilterIn, 30, kPasteFilter, 1);
    Poke(kSetupGlobalPasteFilterIn, 31, kPasteFilter, 1);
    ASSERT_EQ(E(0)->MakePair(kMixPair, 6, 7, true, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kMixFader, 6, kFader), E(kMixFader)->GetIndParamDefault(kFader));
    EXPECT_EQ(Get(kMixFader, 7, kFader), E(kMixFader)->GetIndParamDefault(kFader));
    EXPECT_EQ(Get(kInputToMix, 9, 3 * 6 + 5), E(kInputToMix)->GetIndParamDefault(5));
    EXPECT_EQ(Get(kMixDynaPair, 6, kPair), 1);
    EXPECT_EQ(Get(kSetupPasteFilterIn, 30, kPasteFilter), 0);
    EXPECT_EQ(Get(kSetupGlobalPasteFilterIn, 31, kPasteFilter), 0);
}

TEST_F(PairTest, MatrixPairCopiesTheSendsAndTheLouderOfAPairedSource)
{
    // Mix 5 is unpaired, so its 200 is simply copied to the second matrix. Mixes 0 and 1 are
    // paired with 300 and 700, and the larger value must reach both mixes on both matrices, four
    // sends in total.
    Poke(kMixToMatrix, 5, kMatrix1Level, 200);
    Poke(kMixPair, 0, kPair, 1);
    Poke(kMixToMatrix, 0, kMatrix1Level, 300);
    Poke(kMixToMatrix, 1, kMatrix1Level, 700);
    Poke(kMixToMatrixPan, 5, kToMatrixPan0102, 12);
    Poke(kStereoToMatrix, 2, kMatrix1Level, 123);
    // The matrices start at channel 16 of the paste selection, so 16 and 17 are the first pair and
    // 18 is the first matrix of the pair made later. The stereo channels begin at 24.
    Poke(kSetupGlobalPasteChSelOut, 16, kGlobalPasteChOn, 1);
    Poke(kSetupGlobalPasteChSelOut, 24, kGlobalPasteChOn, 0);
    ASSERT_EQ(E(0)->MakePair(kMatrixPair, 0, 1, false, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kMixToMatrix, 5, kMatrix2Level), 200);
    EXPECT_EQ(Get(kMixToMatrixPan, 5, kToMatrixPan0102), 0);
    EXPECT_EQ(Get(kStereoToMatrix, 2, kMatrix2Level), 123);
    for (uint32_t mix = 0; mix < 2; ++mix) {
        EXPECT_EQ(Get(kMixToMatrix, mix, kMatrix1Level), 700) << "the louder of a paired mix";
        EXPECT_EQ(Get(kMixToMatrix, mix, kMatrix2Level), 700);
    }
    EXPECT_EQ(Get(kSetupGlobalPasteChSelOut, 17, kGlobalPasteChOn), 1)
        << "the second matrix's place in the paste selection follows the first";
    EXPECT_EQ(Get(kSetupGlobalPasteChSelOut, 25, kGlobalPasteChOn), 0)
        << "the stereo channels' places are not touched";

    ASSERT_EQ(E(0)->MakePair(kMatrixPair, 2, 3, true, kMaskAllClasses), kMemOK);
    // With three parameters for each matrix, 3 * 3 + 5 = 14 belongs to matrix 3, the second of the
    // reset pair.
    EXPECT_EQ(Get(kMixToMatrix, 5, 3 * 3 + 5), E(kMixToMatrix)->GetIndParamDefault(5));
    EXPECT_EQ(Get(kSetupGlobalPasteChSelOut, 18, kGlobalPasteChOn), 0);
}

TEST_F(PairTest, StereoPairFollowsTheFirstChannel)
{
    Poke(kStereoFader, 0, kFader, 812);
    Poke(kStereoFader, 1, kFader, 10);
    ASSERT_EQ(E(0)->MakePair(kStereoPair, 0, 1, false, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kStereoFader, 1, kFader), 812);
    EXPECT_EQ(Get(kStereoPair, 0, kPair), 1);
    // The channels are given in reverse, and the flag on channel 0 must still go off.
    ASSERT_EQ(E(0)->BreakPair(kStereoPair, 1, 0, kMaskAllClasses), kMemOK);
    EXPECT_EQ(Get(kStereoPair, 0, kPair), 0);
}

TEST_F(PairTest, APairingWhileNotificationsAreSuppressedSendsNoEvent)
{
    E(0)->SuppressNotify(true);
    ASSERT_EQ(E(0)->MakePair(kInputPair, 10, 11, false, kMaskAllClasses), kMemOK);
    ASSERT_EQ(E(0)->BreakPair(kInputPair, 10, 11, kMaskAllClasses), kMemOK);
    // Notifications come back on before the recorder is read, so an event that was merely held
    // back and sent at this point would be caught too.
    E(0)->SuppressNotify(false);
    EXPECT_TRUE(m_recorder.ofEvent(26).empty());
    EXPECT_TRUE(m_recorder.ofEvent(36).empty());
}

} // namespace
