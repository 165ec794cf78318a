// The meter group table and the addressing of meters.
#include "MeterAddress.h"

#include "mem_desc_names.h"

namespace MeterAddress {

namespace {

// Turns an element, parameter and channel into a slot of one flat index space and the key of the
// request that carries it. The rows lie end to end: each firstIndex is the previous one plus
// positions times blocks, as 504 + 16 * 6 = 600, and the last row ends at 996 + 24 * 5 =
// kSlotCount. Changing a row's size therefore moves all rows after it. meter tries the indicator
// runs first, then the level groups through slotOf.
constexpr TGroup kGroups[kGroupCount] = {
    { kMeterInput, 56, 9, 0 },
    { kMeterMix, 16, 6, 504 },
    { kMeterMatrix, 8, 6, 600 },
    { kMeterStereo, 3, 6, 648 },
    { kMeterMonitor, 3, 1, 666 },
    { kMeterCue, 2, 1, 669 },
    { kMeterOsc, 2, 1, 671 },
    { kMeterTB, 1, 1, 673 },
    { kMeterHaIn, 56, 1, 674 },
    { kMeterMSIn, 56, 1, 730 },
    { kMeterSlotIn, 3, 16, 786 },
    { kMeterSlotOut, 3, 16, 834 },
    { kMeterOmniOut, 1, 16, 882 },
    { kMeterD2TrOut, 2, 1, 898 },
    { kMeterRack, 8, 4, 900 },
    { kMeterEffect, 4, 16, 932 },
    { kMeterInputSigma, kIndicatorBits, 5, 996 },
};

// The four elements of group 16: the channels each covers and where its run of indicators
// starts (block and position of channel 0; channels run on across blocks).
struct TIndicators {
    int element;
    int channels;
    int block;
    int position;
};
// The runs must not overlap: the first fills blocks 0 to 2, the second block 3, and the last two
// share block 4 as positions 0 to 7 and 8 to 23.
constexpr TIndicators kIndicators[] = {
    { kMeterInputSigma, 3 * kIndicatorBits, 0, 0 },
    { kMeterMixSigma, kIndicatorBits, 3, 0 },
    { kMeterMatrixSigma, 8, 4, 0 },
    { kMeterStereoSigma, 16, 4, 8 },
};

// Which parameters of an element show a reduction.
bool isReduction(int element, int parameter)
{
    switch (element) {
    case kMeterInput:
        return parameter == kMeterInDYN1GR || parameter == kMeterInDYN2GR;
    case kMeterMix:
    case kMeterMatrix:
    case kMeterStereo:
        return parameter == kMeterOutDYNGR;
    case kMeterEffect:
        return parameter >= kMeterGR1 && parameter <= kMeterGR8;
    default:
        return false;
    }
}

Point pointOf(int element)
{
    switch (element) {
    case kMeterInput:
        return Point::Input;
    case kMeterMix:
    case kMeterMatrix:
    case kMeterStereo:
        return Point::Output;
    default:
        return Point::None;
    }
}

} // namespace

const TGroup& group(int g)
{
    // A number outside the table falls back to group 0, so the reference is always valid.
    return kGroups[g >= 0 && g < kGroupCount ? g : 0];
}

int slotOf(int g, int block, int position)
{
    // Group 16 is refused here because meter works out indicator slots itself.
    if (g < 0 || g >= kIndicatorGroup)
        return -1;
    const TGroup& t = kGroups[g];
    if (block < 0 || block >= t.blocks || position < 0 || position >= t.positions)
        return -1;
    // Group 1, block 2, position 3 gives 16 * 2 + 504 + 3 = 539.
    return t.positions * block + t.firstIndex + position;
}

TMeter meter(int element, int parameter, int channel)
{
    TMeter m;
    if (parameter < 0 || channel < 0)
        return m;
    // Must come before the group search, which stops short of group 16 and would take these
    // elements for group 0.
    for (const TIndicators& s : kIndicators) {
        if (s.element != element)
            continue;
        if (channel >= s.channels)
            return m;
        // Channel 30 of the first run lands in block 1, position 6, slot 996 + 24 + 6 = 1026.
        const int run = s.position + channel;
        m.group = kIndicatorGroup;
        m.block = s.block + run / kIndicatorBits;
        m.position = run % kIndicatorBits;
        m.index = kGroups[kIndicatorGroup].firstIndex + kIndicatorBits * m.block + m.position;
        // One request covers all blocks, so every indicator has the same key.
        m.key = key(kIndicatorGroup, kAllBlocks, 1);
        m.valid = m.index < kSlotCount;
        return m;
    }
    int g = 0;
    for (int i = 0; i < kIndicatorGroup; ++i) {
        if (kGroups[i].element == element)
            g = i;
    }
    m.group = g;
    m.block = parameter;
    m.position = channel;
    m.index = slotOf(g, parameter, channel);
    // Group, block and position are already filled in here, so callers must go by valid.
    if (m.index < 0)
        return m;
    m.key = key(g, parameter, kGroups[g].positions);
    m.inverted = isReduction(element, parameter);
    m.point = pointOf(element);
    m.valid = true;
    return m;
}

} // namespace MeterAddress
