// The window's head amp, EQ band types and pages, kHz typing, pairing, bus type 2, pan display
// and fader meter point, over the real model and the virtual console.
#include "CDial.h"
#include "CHADial.h"
#include "CLabelDisplay.h"
#include "CMeter.h"
#include "CSimpleNotifier.h"
#include "CTransLabel.h"
#include "EqFreqEditTextPreprocessor.h"
#include "SelectedChannelTestSupport.h"
#include "StateDisplayWidget.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QFrame>
#include <QTest>

namespace zt4r::test {
namespace {

// What is typed, followed by the text and the number format expected after preprocessing.
struct TypedRow {
    const char* typed;
    const char* text;
    const char* format;
};

class KHzTyping : public ::testing::TestWithParam<TypedRow> { };

TEST_P(KHzTyping, ReadsKHzAsHertz)
{
    const TypedRow& row = GetParam();
    QString text = QLatin1String(row.typed);
    // Both strings are changed in place. The format starts as one that no conversion produces, so
    // a row can tell an untouched format from a replaced one.
    QString format = QStringLiteral("%.1f");
    EqFreqEditTextPreprocessor().preprocess(text, format);
    EXPECT_EQ(text, QLatin1String(row.text));
    EXPECT_EQ(format, QLatin1String(row.format));
}

// The number is multiplied by 1000 and blanks around it do not matter: " 2.25 kHz" becomes 2250.
// Without a readable number the result is 0. The unit is matched with case, so 1.5KHZ passes
// through unchanged, as does an entry without a unit, and both keep their format.
const TypedRow kTyped[] = {
    { "1.5kHz", "1500", "%.0f" },
    { "10kHz", "10000", "%.0f" },
    { " 2.25 kHz", "2250", "%.0f" },
    { "kHz", "0", "%.0f" },
    { "fastkHz", "0", "%.0f" },
    { "1.5KHZ", "1.5KHZ", "%.1f" },
    { "800", "800", "%.1f" },
};
INSTANTIATE_TEST_SUITE_P(Rows, KHzTyping, ::testing::ValuesIn(kTyped));

// The window bound, re-shaped for a channel; model values set as the console sends them.
class ReshapedWindowTest : public SelectedChannelWindowTest { };

TEST_F(ReshapedWindowTest, AFrequencyTypedInKHzWritesItsHertz)
{
    show(0);
    CDial* dial = window().eqF_2;
    CLabelDisplay* display = window().eqF_2Display;
    // The dial's element, parameter and channel serve below as the model address to reset and to
    // read, which needs a bound dial.
    ASSERT_TRUE(dial->isBound());
    auto type = [&](const char* text) {
        // The value is put back to 0 first, so that any other value seen afterwards comes from
        // this entry and not from the one before. An entry that maps to 0 could not be tested this
        // way.
        consoleSets(dial->element, dial->parameter, dial->channel, 0);
        display->beginEdit();
        EXPECT_NE(display->editor(), nullptr);
        // ASSERT macros return without a value and cannot be used in a lambda that returns one,
        // hence the plain check with an early return.
        if (!display->editor())
            return -1;
        QTest::keyClicks(display->editor(), QLatin1String(text));
        QTest::keyClick(display->editor(), Qt::Key_Return);
        EXPECT_TRUE(waitUntil([&] {
            return api()->MAPI_getValue(dial->element, dial->parameter, dial->channel, 0, nullptr)
                != 0;
        })) << text;
        return api()->MAPI_getValue(dial->element, dial->parameter, dial->channel, 0, nullptr);
    };
    // The results are compared with each other, so the test needs no knowledge of the model's
    // frequency steps. The third entry makes sure that different frequencies do not all end at one
    // value.
    const int inHertz = type("1500");
    EXPECT_EQ(type("1.5kHz"), inHertz);
    EXPECT_NE(type("15kHz"), inHertz);
}

// The element, parameter and index are the address the band's gain dial is expected to have once
// the type is set.
struct BandRow {
    const char* name;
    int channel;
    bool upper;
    int type;
    bool qShown;
    int element, parameter, index;
    bool alternative;
};

class EqBandTypes : public ::testing::WithParamInterface<BandRow>, public ReshapedWindowTest { };

TEST_P(EqBandTypes, SwitchTheBandsQAndItsDial)
{
    const BandRow& row = GetParam();
    show(row.channel);
    selectedChannel& w = window();
    // Input channels use their own number as the index, while mixes count from 56: channel 58 is
    // index 2. The rows must stay within these two kinds, since a matrix or stereo channel would
    // be taken for a mix.
    const int element = row.channel < 56 ? kInputEQ : kMixEQ;
    const int index = row.channel < 56 ? row.channel : row.channel - 56;
    // From the other extreme, so that each step shows.
    const int before = row.type == 2 ? 0 : 2;
    // Type 2 is reached from 0, and types 0 and 1 from 2. Every row thus crosses the change of the
    // dial's address, which a band already at its target would not show.
    consoleSets(element, row.upper ? kEQ4Type : kEQ1Type, index, before);
    consoleSets(element, row.upper ? kEQ4Type : kEQ1Type, index, row.type);
    // The Q dial and its display sit in this frame, so hiding the frame takes both away, while the
    // gain dial lies outside the check and is followed by its address.
    QFrame* q = row.upper ? w.eq4_Group : w.eq1_Group;
    CDial* dial = row.upper ? w.eqG_4 : w.eqG_1;
    EXPECT_EQ(!q->isHidden(), row.qShown);
    const Address bound = boundTo(dial);
    EXPECT_EQ(bound.element, row.element);
    EXPECT_EQ(bound.parameter, row.parameter);
    EXPECT_EQ(bound.channel, row.index);
    EXPECT_EQ(dial->altAddressMode(), row.alternative);

    // A type the window does not know leaves the band as it is.
    if (row.upper)
        w.upperEQTypeChanged(5);
    else
        w.lowerEQTypeChanged(5);
    EXPECT_EQ(!q->isHidden(), row.qShown);
    EXPECT_EQ(boundTo(dial).parameter, row.parameter);
    EXPECT_EQ(dial->altAddressMode(), row.alternative);
}

// Only type 0 shows the Q. Types 0 and 1 leave the dial on the band's gain, and type 2 moves it to
// the on switch of the pass filter in alternative address mode. The upper band is number 4 and the
// lower one number 1.
const BandRow kBands[] = {
    { "InputUpperPeak", 3, true, 0, true, kInputEQ, kEQ4G, 3, false },
    { "InputUpperShelf", 3, true, 1, false, kInputEQ, kEQ4G, 3, false },
    { "InputUpperLowPass", 3, true, 2, false, kInputEQ, kEQ4LPFOn, 3, true },
    { "InputLowerPeak", 3, false, 0, true, kInputEQ, kEQ1G, 3, false },
    { "InputLowerShelf", 3, false, 1, false, kInputEQ, kEQ1G, 3, false },
    { "InputLowerHighPass", 3, false, 2, false, kInputEQ, kEQ1HPFOn, 3, true },
    { "MixUpperLowPass", 58, true, 2, false, kMixEQ, kEQ4LPFOn, 2, true },
    { "MixLowerHighPass", 58, false, 2, false, kMixEQ, kEQ1HPFOn, 2, true },
    { "MixLowerPeak", 58, false, 0, true, kMixEQ, kEQ1G, 2, false },
};
INSTANTIATE_TEST_SUITE_P(Rows, EqBandTypes, ::testing::ValuesIn(kBands),
    [](const ::testing::TestParamInfo<BandRow>& info) { return testName(info.param.name); });

struct PageRow {
    int channel;
    int upperKey;
    int page;
};

class EqBandPages : public ::testing::WithParamInterface<PageRow>, public ReshapedWindowTest { };

TEST_P(EqBandPages, OnlyMixAndStereoTurnToTheUpperBands)
{
    const PageRow& row = GetParam();
    show(row.channel);
    api()->MAPI_setValue(kBackupKeySelect, kKeySelectEQUpper, 0, row.upperKey, 0, 0);
    // The key is read back first, so that a page of 0 means the window disregarded the key and not
    // that the key was never set.
    ASSERT_EQ(
        api()->MAPI_getValue(kBackupKeySelect, kKeySelectEQUpper, 0, 0, nullptr), row.upperKey);
    EXPECT_EQ(window().eqBandPage(), row.page);
    // The upper page names gains the model does not hold: the dials bind nothing else.
    window().upperEQTypeChanged(0);
    // Types 0 and 1 both put the dial on the band's gain, so calling the handlers makes both dials
    // look up their gain address on the current page. An element of -1 means that the dial is
    // bound to nothing.
    window().lowerEQTypeChanged(1);
    for (CDial* dial : { window().eqG_4, window().eqG_1 }) {
        const Address bound = boundTo(dial);
        if (row.page == 1)
            EXPECT_EQ(bound.element, -1) << dial->objectName().toStdString();
        else
            EXPECT_NE(bound.element, -1) << dial->objectName().toStdString();
    }
}

// With the key set, channels 0, 48 and 72 stay on page 0 while 56 and 80 turn to page 1. The rows
// for 56 and 81 with the key at 0 show that the kind of channel alone does not turn the page.
const PageRow kPages[] = {
    { 0, 1, 0 },
    { 48, 1, 0 },
    { 72, 1, 0 },
    { 56, 0, 0 },
    { 56, 1, 1 },
    { 80, 1, 1 },
    { 81, 0, 0 },
};
INSTANTIATE_TEST_SUITE_P(Rows, EqBandPages, ::testing::ValuesIn(kPages));

class HeadAmp : public ::testing::WithParamInterface<int>, public ReshapedWindowTest { };

TEST_P(HeadAmp, ShowsOnlyWithAHeadAmp)
{
    const int channel = GetParam();
    show(channel);
    selectedChannel& w = window();
    // From 56 on the channels are outputs, whose head amp group must be hidden, so there is
    // nothing to switch.
    if (channel >= 56) {
        EXPECT_TRUE(w.HAGroup->isHidden());
        return;
    }
    // Whether the channel has a head amp at this point depends on the console's patch, so only the
    // agreement of group and dial is checked. A hidden group does not by itself make its child
    // report isHidden().
    EXPECT_EQ(w.HAGroup->isHidden(), w.HADial->isHidden());
    // The dial's signal is sent by hand in place of a real patch change, and the group must follow
    // in both directions.
    emit w.HADial->changePatchIn(false);
    EXPECT_TRUE(w.HAGroup->isHidden());
    emit w.HADial->changePatchIn(true);
    EXPECT_FALSE(w.HAGroup->isHidden());
}

// Channels 55 and 56 stand on either side of the border between inputs and outputs.
INSTANTIATE_TEST_SUITE_P(Kinds, HeadAmp, ::testing::Values(0, 31, 48, 55, 56, 72, 80, 82));

// The pair index is the number, within the element, of the pair's first channel.
struct PairRow {
    int channel;
    int pairElement; // -1: no pair set
    int pairIndex;
    const char* label;
    bool paired;
    int outputPairFlag;
    bool singlePath;
};

class Pairing : public ::testing::WithParamInterface<PairRow>, public ReshapedWindowTest { };

TEST_P(Pairing, ReadsTheChannelsPairFlag)
{
    const PairRow& row = GetParam();
    bind();
    // The flag is set before the channel is shown, so the window has to read it from the model on
    // the change of channel.
    if (row.pairElement >= 0)
        consoleSets(row.pairElement, kPair, row.pairIndex, 1);
    show(row.channel);
    EXPECT_EQ(window().channel_label->text(), QLatin1String(row.label));
    EXPECT_EQ(window().pairModeUpdate(), row.paired);
    EXPECT_EQ(window().outputPairFlag(), row.outputPairFlag);
    EXPECT_EQ(window().isSinglePathChannel(), row.singlePath);
}

// The flag lies at the even partner: channel 59 is mix index 3, so its pair is set at 2. A paired
// input keeps an output flag of 0 and still counts as a single path, whereas a paired mix or
// matrix has flag 1 and does not.
const PairRow kPairs[] = {
    { 0, -1, 0, "CH 1", false, 0, true },
    { 1, kInputPair, 0, "CH 2", true, 0, true },
    { 48, -1, 0, "STIN1L", false, 0, false },
    { 56, -1, 0, "MIX 1", false, 0, true },
    { 59, kMixPair, 2, "MIX 4", true, 1, false },
    { 73, kMatrixPair, 0, "MATRIX2", true, 1, false },
    { 80, -1, 0, "ST L", false, 0, false },
    { 82, -1, 0, "MONO(C)", false, 0, true },
};
INSTANTIATE_TEST_SUITE_P(Rows, Pairing, ::testing::ValuesIn(kPairs));

// Both partners give the same two codes in the same order, as two capital hexadecimal digits: 14
// and 15 both give 0E and 0F.
TEST(PairChannelCodes, NameTheEvenAndTheOddChannel)
{
    const std::tuple<int, const char*, const char*> rows[]
        = { { 0, "00", "01" }, { 5, "04", "05" }, { 14, "0E", "0F" }, { 15, "0E", "0F" } };
    for (const auto& [channel, even, odd] : rows) {
        QString first, second;
        selectedChannel::pairChannelCodes(channel, first, second);
        EXPECT_EQ(first, QLatin1String(even)) << channel;
        EXPECT_EQ(second, QLatin1String(odd)) << channel;
    }
}

class BusTypeTwo : public ::testing::WithParamInterface<int>, public ReshapedWindowTest { };

TEST_P(BusTypeTwo, UnpairsTheInputSidesSendsToItsMixes)
{
    const int channel = GetParam();
    show(channel);
    // The type is set only at index 2, yet the dials of cells 2 and 3 must both react, since the
    // bus type belongs to the pair.
    consoleSets(kMixBusType, kBusType, 2, 2); // mix 3
    selectedChannel& w = window();
    ASSERT_EQ(w.mixSendWidgets.size(), 16);
    const bool inputSide = channel < 56;
    // All cells are checked, so a change that spreads beyond mixes 3 and 4 fails too.
    for (int cell = 0; cell < 16; ++cell) {
        auto* dial = w.mixSendWidgets.at(cell)->findChild<CDial*>();
        ASSERT_NE(dial, nullptr);
        const bool ofMix3And4 = cell == 2 || cell == 3;
        EXPECT_EQ(dial->isHidden(), inputSide && ofMix3And4) << "cell " << cell;
    }
    // Going back to type 0 must bring the dials back without the channel being shown again.
    consoleSets(kMixBusType, kBusType, 2, 0);
    for (int cell : { 2, 3 })
        EXPECT_FALSE(w.mixSendWidgets.at(cell)->findChild<CDial*>()->isHidden()) << cell;
}

// Matrix: the mix sends it receives are laid out in pairs whatever the bus type.
INSTANTIATE_TEST_SUITE_P(Kinds, BusTypeTwo, ::testing::Values(0, 48, 72));

// The channel shown first decides which picture the dial has on arrival, so a row can tell a
// picture that was kept from one that was set.
struct PanRow {
    int from;
    int channel;
    int label;
    bool modePan;
    const char* image;
};

class PanDisplay : public ::testing::WithParamInterface<PanRow>, public ReshapedWindowTest { };

TEST_P(PanDisplay, FollowsTheKind)
{
    const PanRow& row = GetParam();
    show(row.from);
    show(row.channel);
    // The label sits in the pan group: it counts only where the group shows.
    if (row.modePan) {
        EXPECT_EQ(window().PanBalanceLabel->state(), row.label);
    }
    EXPECT_EQ(!window().ModePanGroup->isHidden(), row.modePan);
    EXPECT_EQ(window().PanDial->combinedImageName(), QLatin1String(row.image));
}

// Channel 72 comes after 48 and keeps that channel's picture, and 80 comes after 0 and keeps the
// other one. Starting both from the same channel would not tell keeping from setting.
const PanRow kPans[] = {
    { 48, 0, 0, true, "zt4r_slch_knob_pan_61.png" },
    { 0, 48, 1, true, "zt4r_slch_knob_dyna_att_61.png" },
    { 48, 56, 0, true, "zt4r_slch_knob_pan_61.png" },
    // Matrix, stereo and mono keep the dial's image as it was.
    { 48, 72, 3, false, "zt4r_slch_knob_dyna_att_61.png" },
    { 0, 80, 3, false, "zt4r_slch_knob_pan_61.png" },
    { 48, 82, 3, false, "zt4r_slch_knob_dyna_att_61.png" },
};
INSTANTIATE_TEST_SUITE_P(Rows, PanDisplay, ::testing::ValuesIn(kPans));

// The point is written to the setup of one side, input or output, and the row gives the address of
// the main fader meter after that.
struct MeterRow {
    const char* name;
    int channel;
    int pointParameter; // kMeterSetupInpPoint or kMeterSetupOutPoint
    int point;
    int element, parameter; // of faderMeter afterwards
};

class MeterPoint : public ::testing::WithParamInterface<MeterRow>, public ReshapedWindowTest { };

TEST_P(MeterPoint, ReaddressesTheFaderMetersOfItsSide)
{
    const MeterRow& row = GetParam();
    show(row.channel);
    consoleSets(kSetupMeterSetup, row.pointParameter, 0, row.point);
    EXPECT_EQ(boundTo(window().faderMeter).element, row.element);
    EXPECT_EQ(boundTo(window().faderMeter).parameter, row.parameter);
    // The sigma meter follows to the same point but reads it from another element, so the two
    // addresses must agree in the parameter only.
    const Address sigma = boundTo(window().faderMeterSigma);
    EXPECT_EQ(sigma.parameter, row.parameter);
    EXPECT_NE(sigma.element, row.element);

    // A point the meters do not have changes nothing.
    window().setFaderMeterPoint(3);
    EXPECT_EQ(boundTo(window().faderMeter).parameter, row.parameter);
}

// In the rows that ignore a point, the other side's setup is set to 2 and the meter must stay at
// its own point 0, which is kMeterInPreHpf for inputs and kMeterOutPreAtt for mixes.
const MeterRow kMeterPoints[] = {
    { "InputPreHpf", 0, kMeterSetupInpPoint, 0, kMeterInput, kMeterInPreHpf },
    { "InputPreFader", 0, kMeterSetupInpPoint, 1, kMeterInput, kMeterInPreFader },
    { "InputPostOn", 5, kMeterSetupInpPoint, 2, kMeterInput, kMeterInPostOn },
    // The output point does not move an input channel's meters (the point 0 of the start).
    { "InputIgnoresOutput", 0, kMeterSetupOutPoint, 2, kMeterInput, kMeterInPreHpf },
    { "MixPostOn", 56, kMeterSetupOutPoint, 2, kMeterMix, kMeterOutPostOn },
    { "MixPreFader", 57, kMeterSetupOutPoint, 1, kMeterMix, kMeterOutPreFader },
    { "MixIgnoresInput", 56, kMeterSetupInpPoint, 2, kMeterMix, kMeterOutPreAtt },
};
INSTANTIATE_TEST_SUITE_P(Rows, MeterPoint, ::testing::ValuesIn(kMeterPoints),
    [](const ::testing::TestParamInfo<MeterRow>& info) { return testName(info.param.name); });

} // namespace
} // namespace zt4r::test
