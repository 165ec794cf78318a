// The related procedures of the signal path: what else changes when one parameter changes, so
// that the model holds what the console holds after the same change (pair partners, linked
// channels, fixed buses, head amps, dynamics types, EQ flats, rack patching, GEQ links).
#include "mem_related_proc.h"

#include "mem_col_base.h"
#include "mem_proc_support.h"
#include "mem_range_proc.h"

#include <initializer_list>

using namespace ZProc;

namespace ZRelated {

namespace {

// Selector for changes that do not use one of the numbered selector bits passed to Propagate
// further down (1, 2, 4, 8, 16, 32, 64 and 128).
constexpr uint32_t kAll = CGrouping::kAlways;

CMixerMemory* Memory(CElement** elements)
{
    return elements[0]->GetMixerMemory();
}

// Both limits count as inside. The value is 64 bits wide so that a sum of two stored 32-bit values
// can be tested before it is narrowed.
bool InRangeOf(
    CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter, int64_t value)
{
    return value >= Minimum(elements, element, channel, parameter)
        && value <= Maximum(elements, element, channel, parameter);
}

// Takes a 64-bit value, so an offset can be added to a stored value first and cut afterwards
// without overflow. The result lies within the parameter's range and can then be narrowed to
// int32_t.
int64_t CutToRange(
    CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter, int64_t value)
{
    const int64_t minimum = Minimum(elements, element, channel, parameter);
    const int64_t maximum = Maximum(elements, element, channel, parameter);
    return value < minimum ? minimum : value > maximum ? maximum : value;
}

} // namespace

// Gives the value still in memory, while record->value is the new one. The procedures compare the
// two to find a move, a newly set bit or an old patch, so Current has to be read before the record
// is written to its own address.
int32_t Current(CElement** elements, const TProcRecord* record)
{
    return Stored(elements, record->element, record->channel, record->parameter);
}

void WriteSame(CElement** elements, const TProcRecord* record, uint32_t element, uint32_t channel,
    uint32_t mask)
{
    Write(elements, element, channel, record->parameter, record->value, mask);
}

// Sends event 45 with five words in this order: new value, element, parameter, channel, stored
// value. The last word is read at the time of the call, so it is the old value only if the record
// has not been written yet. Nothing is sent while notification is off.
void RaiseResetEvent(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    CMixerMemory* memory = Memory(elements);
    if (!memory->IsNotifyOn())
        return;
    const uint32_t data[5] = { uint32_t(record->value), record->element, record->parameter,
        record->channel, uint32_t(Current(elements, record)) };
    memory->SendEvent(45, mask, data, 5);
}

// The partner is the channel with the lowest bit flipped, so 4 and 5 belong together. Returns true
// only when the partner was really written; a missing element, a parameter in pair group 0, an
// unpaired channel or a failed write all give false.
bool CopyToPartnerIfPaired(
    CElement** elements, const TProcRecord* record, uint32_t mask, uint32_t pairElement)
{
    CElement* e = Element(elements, record->element);
    if (!e || e->GetParamPairGroup(record->parameter) == 0
        || !Paired(elements, pairElement, record->channel))
        return false;
    return Write(elements, record->element, record->channel ^ 1, record->parameter, record->value,
               mask)
        == kMemOK;
}

// Unlike CopyToPartnerIfPaired, this asks only for the pair state: the parameter's pair group is
// not looked at and the result of the write is not reported.
void CopyValidToPartner(
    CElement** elements, const TProcRecord* record, uint32_t mask, uint32_t pairElement)
{
    if (Paired(elements, pairElement, record->channel))
        WriteSame(elements, record, record->element, record->channel ^ 1, mask);
}

// The gang parameter of the record's own channel picks the way the partner follows: 3 takes the
// same value, 1 moves by the same amount, 2 moves by the opposite amount, and other modes leave
// the partner alone. In modes 1 and 2 record->value may be reduced, so the caller has to go on
// with the changed record.
void MoveWithPartner(
    CElement** elements, TProcRecord* record, uint32_t mask, uint32_t gangParameter)
{
    const uint32_t e = record->element;
    const uint32_t c = record->channel;
    const uint32_t p = record->parameter;
    const uint32_t partner = c ^ 1;
    const int32_t mode = Stored(elements, e, c, gangParameter);
    if (mode == 3) {
        Write(elements, e, partner, p, record->value, mask);
        return;
    }
    if (mode != 1 && mode != 2)
        return;
    const int64_t current = Stored(elements, e, c, p);
    const int64_t other = Stored(elements, e, partner, p);
    int64_t delta = int64_t(record->value) - current;
    // Mode 1 shortens a move that the partner cannot follow. With own value 10, partner 95,
    // partner maximum 100 and a request for 20, the step of 10 becomes 5: the record ends at 15
    // and the partner at 100, so the difference of 85 is kept.
    if (mode == 1) {
        const int64_t moved = CutToRange(elements, e, partner, p, other + delta);
        delta = moved - other;
    } else if (!InRangeOf(elements, e, partner, p, other - delta)) {
        // Mode 2 does not shorten the move. If the partner would leave its range, the step is
        // dropped and both channels keep their values.
        delta = 0;
    }
    // The record gets the step the partner could follow, which keeps the two channels in their
    // relation even at the end of the range.
    record->value = int32_t(current + delta);
    Write(elements, e, partner, p, int32_t(mode == 1 ? other + delta : other - delta), mask);
}

// Moves the partner by the opposite amount, so the sum of both values stays the same. With own
// value 10, partner -60, partner minimum -63 and a request for 20, the partner can give only 3: it
// ends at -63 and the record at 13, sum -50 as before. The pair state is not tested here.
void BalanceAgainstPartner(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t e = record->element;
    const uint32_t partner = record->channel ^ 1;
    const uint32_t p = record->parameter;
    const int64_t current = Current(elements, record);
    const int64_t other = Stored(elements, e, partner, p);
    int64_t delta = int64_t(record->value) - current;
    const int64_t moved = CutToRange(elements, e, partner, p, other - delta);
    delta = other - moved;
    record->value = int32_t(current + delta);
    Write(elements, e, partner, p, int32_t(moved), mask);
}

// Stores the derived state as 1 or 0 in the active element. No record is passed in, so the
// calculation can see only what is in memory; a changed on, mute or assignment value has to be
// written before this call.
void RefreshActiveOn(CElement** elements, uint32_t onElement, uint32_t activeElement,
    uint32_t channel, uint32_t mask)
{
    Write(elements, activeElement, channel, 0,
        IsChannelActiveOn(elements, onElement, channel) ? 1 : 0, mask);
}

// Used where one change can alter the state of many channels, such as a DCA assignment, instead of
// working out which ones are touched. The channel count comes from the on element, and the active
// element is addressed with the same channel number.
void RefreshAllActiveOn(CElement** elements, uint32_t mask)
{
    static const uint32_t kPairs[4][2]
        = { { kInputOn, kBackupActiveInputOn }, { kMixOn, kBackupActiveMixOn },
              { kMatrixOn, kBackupActiveMatrixOn }, { kStereoOn, kBackupActiveStereoOn } };
    for (const auto& pair : kPairs) {
        const uint32_t channels = Channels(elements, pair[0]);
        for (uint32_t c = 0; c < channels; ++c)
            RefreshActiveOn(elements, pair[0], pair[1], c, mask);
    }
}

// Leaves out the record's own parameter, which is handled by the change itself. No values are
// written here.
void MarkOtherParameters(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    const uint32_t params = Params(elements, record->element);
    for (uint32_t p = 0; p < params; ++p) {
        if (p != record->parameter)
            Mark(elements, record->element, record->channel, p, mask);
    }
}

namespace {

// CopyPairSettings copies each element in this list with all its parameters, except two in the
// dynamics. Sends into the mix buses are not listed, because they belong to the sending channels
// and are copied by CopySendsToOddBus.
constexpr uint32_t kMixPairList[] = { kMixPostToStereo, kMixStMonoLCR, kMixLCR, kMixFadeTime,
    kMixInsert, kMixOn, kMixBalance, kMixFader, kMixAttenuator, kMixDynamics, kMixEQLink, kMixEQ,
    kMixToStereo, kMixToMono, kMixGroup, kMixDCA, kMuteSafeMix, kSetupCueMix, kSceneFocusRecallMix,
    kSetupRecallSafeMix, kUK_Mix_Processing, kUK_Mix_On_Fad, kUK_With_Mix_Send };
// The same for matrix buses. It has no entries for LCR or for sends to stereo and mono.
constexpr uint32_t kMatrixPairList[] = { kMatrixFadeTime, kMatrixInsert, kMatrixOn, kMatrixBalance,
    kMatrixFader, kMatrixAttenuator, kMatrixDynamics, kMatrixEQLink, kMatrixEQ, kMatrixGroup,
    kMatrixDCA, kMuteSafeMatrix, kSetupCueMatrix, kSceneFocusRecallMatrix, kSetupRecallSafeMatrix,
    kUK_Matrix_Processing, kUK_Matrix_On_Fad, kUK_With_Matrix_Send };

} // namespace

// The given channel is the source and its partner is overwritten, so the channel on which pairing
// was switched on decides the settings of both. Works for mix and matrix pairs; for other pair
// elements it returns without a change.
void CopyPairSettings(CElement** elements, uint32_t pairElement, uint32_t channel, uint32_t mask)
{
    const bool mix = pairElement == kMixPair;
    if (!mix && pairElement != kMatrixPair)
        return;
    const uint32_t partner = channel ^ 1;
    auto copy = [&](uint32_t e) {
        const uint32_t params = Params(elements, e);
        for (uint32_t p = 0; p < params; ++p) {
            // Parameters 3 and 4 of the dynamics stay separate for each channel of a pair.
            // RelatedOutputDynamics leaves out the same two when a single parameter changes, so
            // both places have to agree.
            if ((e == kMixDynamics || e == kMatrixDynamics) && (p == 3 || p == 4))
                continue;
            Write(elements, e, partner, p, Stored(elements, e, channel, p), mask);
        }
    };
    if (mix) {
        for (uint32_t e : kMixPairList)
            copy(e);
    } else {
        for (uint32_t e : kMatrixPairList)
            copy(e);
    }
    // On, mute safe and DCA assignments of the partner have just been overwritten, so the active
    // states derived from them are worked out again.
    RefreshAllActiveOn(elements, mask);
}

// Passes a gain or phantom value of one rack unit on to the head-amp copies of the input channels
// patched to that slot. The unit is found through its port, which counts from 1; a port of 0 or
// below means there is no source number, and nothing is done.
void PropagateSlotHeadAmp(
    CElement** elements, uint32_t unit, uint32_t input, int32_t value, uint32_t mask, bool gain)
{
    const int32_t port = Value(elements, kSetupHX530, unit, kHX530Port);
    if (port <= 0)
        return;
    CElement* patch = Element(elements, kPatchInInput);
    MEM_ASSERT("mem_related_proc", kUInt8 == elements[kPatchInInput]->GetIndParamKind(kPatchIn));
    // One byte for each of the 56 input channels. The array is filled in one read, which is why
    // the patch parameter has to be of kind kUInt8, as asserted above.
    uint8_t sources[56];
    if (!patch || patch->GetParamArray(kPatchIn, sizeof sources, sources) != kMemOK)
        return;
    // Source numbers of the slots start at 57, eight to a port. Port 2 with input 3 gives 57 + 8 +
    // 3 = 68.
    const uint32_t source = 57 + 8 * uint32_t(port - 1) + input;
    for (uint32_t c = 0; c < 56; ++c) {
        // The loop does not stop at the first match, because several channels may be patched to
        // the same source.
        if (sources[c] == source)
            Write(elements, kBackupInputHA, c, gain ? kHAGain : kHAPhantom, value, mask);
    }
}

// Shortens the calls to the grouping object and fixes the kind to input channels, so it is not
// meant for output elements. Without a grouping object nothing is passed on and the caller
// continues as normal.
void Propagate(CElement** elements, uint32_t mask, const TProcRecord* record, uint32_t selector,
    uint32_t busFilter, int32_t faderElement, const TGroupCallback* callback, uint32_t indexRule)
{
    if (CGrouping* grouping = Memory(elements)->GetGrouping())
        grouping->Propagate(mask, *record, CGrouping::kKindInput, selector, busFilter, faderElement,
            callback, indexRule);
}

} // namespace ZRelated

using namespace ZRelated;

namespace {

// Head amps.

void RegridHX530Gains(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    // Only type 2 needs gains in steps of 6. A change to another type leaves the gains as they
    // are.
    if (record->value != 2)
        return;
    const uint32_t unit = record->channel;
    for (uint32_t i = 0; i < 8; ++i) {
        const int32_t g = Stored(elements, kHX530, unit, kHX530Gain1 + i);
        if (g % 6 == 0)
            continue;
        // Rounds to the nearest multiple of 6, with a tie going up: 20 leaves a remainder of 2 and
        // becomes 18, 21 leaves 3 and becomes 24. The range of the first gain is used for all
        // eight inputs.
        const int32_t regridded = int32_t(CutToRange(
            elements, kHX530, unit, kHX530Gain1, g % 6 < 3 ? 6 * (g / 6) : 6 * (g / 6) + 6));
        Write(elements, kHX530, unit, kHX530Gain1 + i, regridded, mask);
        // The input channels hold a copy of the gain, so they have to receive the rounded value
        // too.
        PropagateSlotHeadAmp(elements, unit, i, regridded, mask, true);
    }
}

// Sets one head-amp parameter of the head amp that feeds an input channel's patch source.
void SetHeadAmpOfChannel(
    CElement** elements, uint32_t first, uint32_t parameter, uint32_t channel, uint32_t mask)
{
    // The patch of the channel leads to two addresses, one for gain and one for phantom, and the
    // parameter picks between them. If the patched source has no head amp, nothing is set.
    THeadAmpAddress gain, phantom;
    const int32_t value = int32_t(first);
    if (!GetHeadAmpAddresses(
            elements, uint8_t(Value(elements, kPatchInInput, channel, kPatchIn)), &gain, &phantom))
        return;
    const THeadAmpAddress& a = parameter == kHAGain ? gain : phantom;
    Set(elements, a.element, a.channel, a.parameter, value, mask);
}

// For this callback, first carries the new value and second the head-amp parameter. The value
// travels unsigned and is cast back to signed in SetHeadAmpOfChannel, so negative gains come
// through.
void HeadAmpCallback(
    CElement** elements, uint32_t first, uint32_t second, uint32_t channel, uint32_t mask)
{
    SetHeadAmpOfChannel(elements, first, second, channel, mask);
}

// Active-on of the channel a propagation reached: first the on element, second the active one.
void ActiveOnCallback(
    CElement** elements, uint32_t first, uint32_t second, uint32_t channel, uint32_t mask)
{
    RefreshActiveOn(elements, first, second, channel, mask);
}

// The last parameter is included, and the loop also stops at the element's parameter count. A
// caller may therefore pass Params - 1 even for an element without parameters, where that number
// wraps round to a very large one.
void SetToDefaults(CElement** elements, uint32_t element, uint32_t channel, uint32_t first,
    uint32_t last, uint32_t mask)
{
    for (uint32_t p = first; p <= last && p < Params(elements, element); ++p)
        Write(elements, element, channel, p, ChannelDefault(elements, element, channel, p), mask);
}

// Used both for the changed channel and, through DynamicsTypeCallback, for the channels linked to
// it. The type is written before the defaults are looked up, so a default that depends on the type
// is taken for the new one.
void ApplyDynamicsType(
    CElement** elements, uint32_t element, uint32_t channel, int32_t type, uint32_t mask)
{
    Write(elements, element, channel, kDynaType, type, mask);
    SetToDefaults(elements, element, channel, 9, 16, mask);
    // The rest applies to the first input dynamics only, and only for types from 2 up: there the
    // key-in cue is switched off.
    if (element != kInputDynamics1 || type < 2)
        return;
    // The cue writes carry flag 32 in addition to the caller's mask.
    const uint32_t cueMask = mask | 32;
    Write(elements, kSetupCueKeyIn, channel, kCueOn, 0, cueMask);
    const int32_t group = Value(elements, kGroupID_Input, channel, kGroupID);
    // Group 0 means that the channel is in no group. Without this test all ungrouped channels
    // would count as members of one group and lose their key-in cue.
    if (group == 0)
        return;
    for (uint32_t c = 0; c < 56; ++c) {
        if (c != channel && Value(elements, kGroupID_Input, c, kGroupID) == group)
            Write(elements, kSetupCueKeyIn, c, kCueOn, 0, cueMask);
    }
}

// For this callback, first is the dynamics element and second the type. Each linked channel thus
// gets the same reset and cue release as the channel that was changed.
void DynamicsTypeCallback(
    CElement** elements, uint32_t first, uint32_t second, uint32_t channel, uint32_t mask)
{
    ApplyDynamicsType(elements, first, channel, int32_t(second), mask);
}

// The LCR indicator of a kind: on while any channel has its LCR on.
void RefreshLCRIndicator(
    CElement** elements, const TProcRecord* record, uint32_t indicator, uint32_t mask)
{
    if (record->parameter != kLCROn)
        return;
    // Switching on writes 1 at once, because the loop runs only while on is 0. Switching off looks
    // for another channel with LCR on, and writes 0 only if there is none. The record's own
    // channel is left out, since memory may still hold its old value.
    int32_t on = record->value != 0 ? 1 : 0;
    const uint32_t channels = Channels(elements, record->element);
    for (uint32_t c = 0; c < channels && !on; ++c) {
        if (c != record->channel && Value(elements, record->element, c, kLCROn) != 0)
            return; // another channel keeps it on
    }
    Write(elements, kBackupIndicator, indicator, 0, on, mask);
}

// Number of channels of an element assigned to a DCA group, leaving one channel out.
int32_t CountAssigned(CElement** elements, uint32_t element, uint32_t group, int32_t except)
{
    // The caller leaves out the channel being changed and adds its new state itself, because
    // memory may still hold the old one. Passing -1 leaves out no channel.
    int32_t n = 0;
    const uint32_t channels = Channels(elements, element);
    for (uint32_t c = 0; c < channels; ++c) {
        if (int32_t(c) != except && Value(elements, element, c, group) != 0)
            ++n;
    }
    return n;
}

// Elements not listed here are taken as stereo. A mix or matrix element that is to use one of the
// output procedures has to be added first, or it would be tested against the stereo pairs.
uint32_t PairOfKind(uint32_t element)
{
    switch (element) {
    case kMixDCA:
    case kMixDynamics:
    case kMixEQ:
    case kMixFader:
    case kMixGroup:
    case kMixOn:
    case kMuteSafeMix:
        return kMixPair;
    case kMatrixDCA:
    case kMatrixDynamics:
    case kMatrixEQ:
    case kMatrixFader:
    case kMatrixGroup:
    case kMatrixOn:
    case kMuteSafeMatrix:
        return kMatrixPair;
    default:
        return kStereoPair;
    }
}

// Mute and DCA elements have on elements of their own kind, so the output procedures go from
// record element to pair kind and from there to the on element.
uint32_t OnElementOfKind(uint32_t pair)
{
    return pair == kMixPair ? kMixOn : pair == kMatrixPair ? kMatrixOn : kStereoOn;
}

uint32_t ActiveElementOfKind(uint32_t pair)
{
    return pair == kMixPair   ? kBackupActiveMixOn
        : pair == kMatrixPair ? kBackupActiveMatrixOn
                              : kBackupActiveStereoOn;
}

// Focus recall and recall safe modes: bit 0 (everything) and the other bits exclude each other.
void RuleModeBits(CElement** elements, TProcRecord* record)
{
    // Only parameter 1 holds mode bits; the others pass unchanged.
    if (record->parameter != 1)
        return;
    const uint32_t current = uint32_t(Current(elements, record));
    uint32_t value = uint32_t(record->value);
    // What was switched on last wins. Setting bit 0 anew clears the others, so stored 6 and new 7
    // give 1; setting another bit anew clears bit 0, so stored 1 and new 5 give 4. Bit 10 (0x400)
    // takes no part and survives in both cases.
    if ((value & 1) && !(current & 1))
        value &= 0x401;
    else if ((value & ~0x401u & ~current) != 0)
        value &= ~1u;
    record->value = int32_t(value);
}

// Faders: cue release and the tracking offset.

void FaderCueRelease(CElement** elements, const TProcRecord* record, uint32_t mask, int32_t pair,
    uint32_t cue, uint32_t backup)
{
    // Keeps the backup copy of the fader in step, for the partner too if the channel is paired,
    // and then releases the cue if the setup asks for it. A pair of -1 is passed for faders that
    // have no partners.
    const uint32_t c = record->channel;
    WriteSame(elements, record, backup, c, mask);
    if (pair >= 0 && Paired(elements, uint32_t(pair), c)) {
        WriteSame(elements, record, record->element, c ^ 1, mask);
        WriteSame(elements, record, backup, c ^ 1, mask);
    }
    // Three conditions have to hold: cue release is switched on, the fader goes to a position
    // other than 0, and the channel's cue is on.
    if (Value(elements, kSetupCue, 0, kFaderCueRelease) != 0 && record->value != 0
        && Value(elements, cue, c, kCueOn) != 0) {
        // The related procedures of the cue run before its write, so they still find the old cue
        // state in memory.
        if (CElement* e = Element(elements, cue))
            e->RunRelated(cue, c, kCueOn, 0, mask);
        Write(elements, cue, c, kCueOn, 0, mask);
    }
}

// Stores how far the fader is from its tracking reference, as a difference of levels and not of
// positions. Nothing changes while the offset lock is on, without a level table, or if tracking is
// off for the channel.
void UpdateTrackingOffset(CElement** elements, const TProcRecord* record, uint32_t mask,
    int32_t pair, uint32_t tracking, uint32_t trackingFader)
{
    const uint32_t c = record->channel;
    const int16_t* levels = elements[0]->GetLevelTable();
    if (Value(elements, kSetupTrackingRecallMaster, 0, kTrackingOffsetLock) != 0 || !levels
        || Value(elements, tracking, c, kTrackingOn) == 0)
        return;
    const int32_t reference = Value(elements, trackingFader, c, kFader);
    int32_t offset;
    // Position 0 is not looked up in the table: the offset is the lower limit of -1500, or 0 if
    // the reference is at position 0 as well.
    if (record->value == 0) {
        offset = reference != 0 ? -1500 : 0;
    } else {
        // Positions are indexes into the level table, whose highest index used here is 1023, so
        // higher ones are cut to it.
        const int32_t position = record->value > 1023 ? 1023 : record->value;
        offset = levels[position] - levels[reference < 0 ? 0 : reference > 1023 ? 1023 : reference];
        // The offset is held within 1500 either way and stored in tenths of that, so stored values
        // run from -150 to 150. The division drops the rest towards zero: -1234 is stored as -123.
        offset = offset < -1500 ? -1500 : offset > 1500 ? 1500 : offset;
    }
    Write(elements, tracking, c, kTrackingOffset, offset / 10, mask);
    // The partner gets the offset of this channel, not one worked out from its own reference.
    if (pair >= 0 && Paired(elements, uint32_t(pair), c))
        Write(elements, tracking, c ^ 1, kTrackingOffset, offset / 10, mask);
}

// Send parameters begin at 3 and come in groups of three for each bus. Parameter 7 is the second
// of bus 1, and its counterpart on bus 0 is 4. Parameters below 3 belong to no bus and are left
// alone.
void CopySendToPartnerBus(
    CElement** elements, const TProcRecord* record, uint32_t mask, uint32_t pairElement)
{
    const uint32_t p = record->parameter;
    if (p < 3)
        return;
    const uint32_t bus = (p - 3) / 3;
    const bool channelPaired = Paired(elements, pairElement, record->channel);
    // With a paired matrix bus the value goes to the partner bus, and if the sending channel is
    // paired as well, to both buses of its partner. One change can thus fill four places, the
    // record's own included.
    if (Paired(elements, kMatrixPair, bus)) {
        const uint32_t partnerParameter = bus % 2 == 0 ? p + 3 : p - 3;
        Write(elements, record->element, record->channel, partnerParameter, record->value, mask);
        if (channelPaired) {
            Write(elements, record->element, record->channel ^ 1, p, record->value, mask);
            Write(elements, record->element, record->channel ^ 1, partnerParameter, record->value,
                mask);
        }
    } else if (channelPaired && Maximum(elements, record->element, record->channel, p) == 1) {
        // If only the sending channels are paired, just the parameters with a maximum of 1, the
        // switches, are shared. Others, such as the send level, stay separate for the two
        // channels.
        WriteSame(elements, record, record->element, record->channel ^ 1, mask);
    }
}

// Rack patching: rack outputs are sources 105 to 120, insert codes the channel plus a base.
constexpr uint32_t kInsertIns[5]
    = { kPatchInInsertInput, kPatchInInsertMix, kPatchInInsertMatrix, kPatchInInsertStereo, 0 };
// In the order of kInsertIns and rising, which InsertOfCode depends on. Mix channel 3 has the code
// 127 + 3 = 130.
constexpr int32_t kInsertBases[4] = { 79, 127, 143, 151 };

// Mount types 1 and 2 are the GEQ mounts. The patch procedures link rack inputs and insert points
// for these two only.
bool RackPatchable(CElement** elements, uint32_t rack)
{
    const int32_t m = Value(elements, kRackMount, rack, kRackMountType);
    return m == 1 || m == 2;
}

// Returns -1 for an element that is not an insert patch, which the caller uses to leave early.
int32_t InsertBase(uint32_t element)
{
    for (uint32_t i = 0; i < 4; ++i) {
        if (kInsertIns[i] == element)
            return kInsertBases[i];
    }
    return -1;
}

// The insert-in element and channel an insert code names.
bool InsertOfCode(int32_t code, uint32_t* element, uint32_t* channel)
{
    // Searches from the highest base down, so the first base that fits is the right one: 145 is
    // below 151 but not below 143, which gives matrix channel 2. Codes below 79 name no insert and
    // leave both outputs untouched.
    for (int i = 3; i >= 0; --i) {
        if (code >= kInsertBases[i]) {
            *element = kInsertIns[i];
            *channel = uint32_t(code - kInsertBases[i]);
            return true;
        }
    }
    return false;
}

void RemoveSource(CElement** elements, int32_t source, uint32_t mask, bool withInputPatch)
{
    // Sets every place patched from the source back to 0. With withInputPatch false the input
    // channels keep their patch and only the insert points are cleared.
    for (uint32_t e : { kPatchInInput, kPatchInInsertInput, kPatchInInsertMix, kPatchInInsertMatrix,
             kPatchInInsertStereo }) {
        if (e == kPatchInInput && !withInputPatch)
            continue;
        const uint32_t channels = Channels(elements, e);
        for (uint32_t c = 0; c < channels; ++c) {
            if (Stored(elements, e, c, kPatchIn) == source)
                Write(elements, e, c, kPatchIn, 0, mask);
        }
    }
}

// GEQ helpers.

// The state flag of collection 16: set while that collection recalls into the memory.
bool GEQCollectionRecalling(CElement** elements)
{
    // The count is tested before entry 16 is read, so a memory with fewer collections counts as
    // not recalling.
    CMixerMemory* memory = elements[0]->GetMixerMemory();
    CCollectionBase* collection
        = memory->GetCollectionCount() > 16 ? memory->GetCollections()[16] : nullptr;
    return collection && collection->IsRecalling();
}

// Linked racks hold the same link number, and 0 means no link. The record's value is copied to the
// other racks with that number; the record's own rack is left out.
void ShareWithLinkedGEQ(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    const int32_t link = Value(elements, kGEQ, record->channel, kGEQLink);
    if (link == 0)
        return;
    for (uint32_t r = 0; r < Channels(elements, kGEQ); ++r) {
        if (r != record->channel && Value(elements, kGEQ, r, kGEQLink) == link)
            WriteSame(elements, record, kGEQ, r, mask);
    }
}

// The link number is the source rack counted from 1, so it must not be 0 here. With 3, rack 2 is
// the source and rack 3 is overwritten.
void LinkGEQPair(CElement** elements, int32_t v, uint32_t mask)
{
    const uint32_t rack = uint32_t(v - 1);
    const uint32_t partner = rack ^ 1;
    // Written before the copy, so the loop below carries the link number to the partner together
    // with all other parameters.
    Write(elements, kGEQ, rack, kGEQLink, v, mask);
    for (uint32_t p = 0; p < Params(elements, kGEQ); ++p)
        Write(elements, kGEQ, partner, p, Stored(elements, kGEQ, rack, p), mask);
    // Fader assignment has two channels for each rack, left on the even one. Only the left one is
    // copied to the partner, with flag 2 added to the mask.
    Write(elements, kBackupKeySelectGEQ, 2 * partner, kKeySelectGEQFaderAssign,
        Value(elements, kBackupKeySelectGEQ, 2 * rack, kKeySelectGEQFaderAssign), mask | 2);
}

// Sets the 31 bands of one side to 0 and does the same in linked racks. With all bands at 0 none
// is in use, so the count of available bands goes back to its maximum.
void FlattenGEQSide(
    CElement** elements, uint32_t rack, uint32_t first, uint32_t bands, uint32_t mask)
{
    for (uint32_t p = first; p < first + 31; ++p) {
        TProcRecord band { kGEQ, rack, p, 0 };
        Write(elements, kGEQ, rack, p, 0, mask);
        ShareWithLinkedGEQ(elements, &band, mask);
    }
    Write(elements, kGEQ, rack, bands, Maximum(elements, kGEQ, rack, bands), mask);
}

constexpr uint32_t kGEQLeftFirst = kGEQGainL1; // bands 9 to 39, right 40 to 70

// The MIDI ports of the console: (terminal, port number) pairs that may not be shared.
struct TPortUse {
    // Parameter 0 of this element and channel holds the terminal and parameter 1 the port number.
    uint32_t element;
    uint32_t channel;
};

// Terminal 0 means not assigned and conflicts with nothing. Terminal 1 can have one user whatever
// the port, while other terminals conflict only on the same port: terminal 2 may be used on ports
// 1 and 2 at once.
bool PortsConflict(CElement** elements, int32_t terminal, int32_t port, const TPortUse& other)
{
    const int32_t t = Value(elements, other.element, other.channel, 0);
    if (terminal == 0 || t != terminal)
        return false;
    return terminal == 1 || Value(elements, other.element, other.channel, 1) == port;
}

void ClearConflicts(CElement** elements, const TProcRecord* record, uint32_t mask,
    std::initializer_list<TPortUse> others)
{
    // The record changes either the terminal or the port. The other half is read from memory, so
    // that the complete new assignment is compared.
    const int32_t terminal = record->parameter == 0
        ? record->value
        : Value(elements, record->element, record->channel, 0);
    const int32_t port = record->parameter == 1
        ? record->value
        : Value(elements, record->element, record->channel, 1);
    if (record->parameter > 1)
        return;
    for (const TPortUse& other : others) {
        // The new assignment wins: the other user loses both terminal and port.
        if (PortsConflict(elements, terminal, port, other)) {
            Write(elements, other.element, other.channel, 0, 0, mask);
            Write(elements, other.element, other.channel, 1, 0, mask);
        }
    }
}

// Focus recall master rows: element, mode bit, and whether parameter 1 is written too.
struct TFocusRow {
    uint32_t element;
    // The bit of the master mode that this row follows. Several rows may share one bit.
    uint32_t bit;
    // When the master mode is cleared to 0, rows with this flag also get 1 in parameter 1, which
    // selects everything.
    bool alsoMode;
};
// Mix and matrix appear twice, since bit 32 switches their parameter 0 and bit 64 their parameter
// 1. The other bits add up to 63, the value RelatedFocusMaster uses for "all on".
constexpr TFocusRow kFocusRows[13] = { { kSceneFocusRecallHA, 1, false },
    { kSceneFocusRecallIn, 16, true }, { kSceneFocusRecallMix, 32, true },
    { kSceneFocusRecallMix, 64, false }, { kSceneFocusRecallMatrix, 32, true },
    { kSceneFocusRecallMatrix, 64, false }, { kSceneFocusRecallStereo, 32, true },
    { kSceneFocusRecallRack, 8, false }, { kSceneFocusRecallDCAAll, 16, false },
    { kSceneFocusRecallInputName, 2, false }, { kSceneFocusRecallOutputName, 4, false },
    { kSceneFocusRecallInputPatch, 2, false }, { kSceneFocusRecallOutputPatch, 4, false } };

void WriteAllChannels(
    CElement** elements, uint32_t element, uint32_t parameter, int32_t value, uint32_t mask)
{
    for (uint32_t c = 0; c < Channels(elements, element); ++c)
        Write(elements, element, c, parameter, value, mask);
}

} // namespace

// ------------------------------------------------------------------------ the procedures

bool RelatedHX530(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // During a recall of library 10 the values pass without regridding, ganging or updates of the
    // input channels.
    if (LibraryRecallState(elements, 10).recalling)
        return true;
    const uint32_t unit = record->channel;
    const uint32_t p = record->parameter;
    if (p == kHX530Type) {
        RegridHX530Gains(elements, record, mask);
    } else if (p >= kHX530Gain1 && p <= kHX530Gain8) {
        const uint32_t input = p - kHX530Gain1;
        // Two neighbouring gains share one gang switch: parameters 5 and 6 look at parameter 1, 7
        // and 8 at parameter 2.
        if (Value(elements, kHX530, unit, (p - 5) / 2 + 1) != 0) {
            const uint32_t other = input % 2 == 0 ? p + 1 : p - 1;
            const int64_t delta = int64_t(record->value) - Current(elements, record);
            const int64_t old = Stored(elements, kHX530, unit, other);
            // The other gain moves by the same amount but is cut at its own limit, while the
            // record keeps its full step. With the other gain at 28, a limit of 30 and a step of
            // 5, it ends at 30 and the distance between the two changes.
            const int32_t moved = int32_t(CutToRange(elements, kHX530, unit, other, old + delta));
            Write(elements, kHX530, unit, other, moved, mask);
            PropagateSlotHeadAmp(elements, unit, other - kHX530Gain1, moved, mask, true);
        }
        PropagateSlotHeadAmp(elements, unit, input, record->value, mask, true);
    } else if (p >= kHX530Phantom1 && p <= kHX530Phantom8) {
        // Phantom is not ganged, so only its own slot is passed on.
        PropagateSlotHeadAmp(elements, unit, p - kHX530Phantom1, record->value, mask, false);
    }
    return true;
}

// A number other than 0 may be held by one unit only. The newest choice wins and any other unit
// with the same number goes back to 0, which may occur more than once.
bool RelatedHX530Setup(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != 0 || record->value == 0)
        return true;
    for (uint32_t u = 0; u < Channels(elements, kHX530Setup); ++u) {
        if (u != record->channel && Stored(elements, kHX530Setup, u, 0) == record->value)
            Write(elements, kHX530Setup, u, 0, 0, mask);
    }
    return true;
}

bool RelatedIndicator(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // While preview is 1, channels 2 to 9 are written directly here. Otherwise the procedure
    // changes nothing.
    if (Value(elements, kBackupKeySelect, 0, kKeySelectPreview) == 1 && record->channel >= 2
        && record->channel <= 9)
        WriteSame(elements, record, record->element, record->channel, mask);
    return true;
}

// Takes a change of the head-amp copy on an input channel to the head amp behind it, found through
// the channel's patch. RelatedInputHA works in the opposite direction. A source without a head amp
// gives false.
bool RelatedBackupInputHA(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter > kHAGain)
        return true;
    THeadAmpAddress gain, phantom;
    if (!GetHeadAmpAddresses(elements,
            uint8_t(Value(elements, kPatchInInput, record->channel, kPatchIn)), &gain, &phantom))
        return false;
    const THeadAmpAddress& a = record->parameter == kHAGain ? gain : phantom;
    Set(elements, a.element, a.channel, a.parameter, record->value, mask);
    // Channels in the same group are patched to head amps of their own, so the callback looks up
    // the address for each of them instead of copying to one place.
    const TGroupCallback callback { HeadAmpCallback, uint32_t(record->value), record->parameter };
    Propagate(elements, mask, record, 1, 0, -1, &callback);
    return true;
}

bool RelatedKeySelectGEQ(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Each rack has two channels here, left and right. With mount 1 a linked neighbour rack
    // follows, on its left channel: channel 6 is rack 3, so channel 4 of rack 2 is written. With
    // mount 2 the other side of the same rack follows, so 6 goes to 7.
    const uint32_t rack = record->channel / 2;
    const int32_t m = Value(elements, kRackMount, rack, kRackMountType);
    if (m == 1 && Value(elements, kGEQ, rack, kGEQLink) != 0)
        WriteSame(elements, record, record->element, 2 * (rack ^ 1), mask);
    else if (m == 2 && Value(elements, kGEQ, rack, kGEQLRLink) != 0)
        WriteSame(elements, record, record->element, record->channel ^ 1, mask);
    return true;
}

bool RelatedBackupLibrary(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (Value(elements, kBackupKeySelect, 0, kKeySelectPreview) == 0)
        return true;
    switch (record->parameter) {
    case kLibUndoStatus:
        // Status bits are collected and not replaced: with 1 stored and 2 arriving, 3 is written.
        Write(elements, record->element, record->channel, record->parameter,
            record->value | Current(elements, record), mask);
        break;
    case kLibStoreUndoNum:
    case kLibClearUndoNum:
    case kLibEditCopyStatus:
    case kLibEditUndoStatus:
    case kLibEditUndoNum:
        WriteSame(elements, record, record->element, record->channel, mask);
        break;
    default:
        break;
    }
    return true;
}

bool RelatedStereoInputPartner(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Input channels from 48 up are the halves of stereo inputs, so both halves take the value
    // without a test of the pair state.
    if (record->channel >= 48)
        WriteSame(elements, record, record->element, record->channel ^ 1, mask);
    return true;
}

bool RelatedStereoSelect(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Channels 0 and 1 go together. Higher channels have no counterpart here.
    if (record->channel <= 1)
        WriteSame(elements, record, record->element, record->channel ^ 1, mask);
    return true;
}

bool RelatedWriteAndRefreshActive(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Written first, because the active states are worked out from memory and would otherwise
    // still reflect the old value.
    WriteSame(elements, record, record->element, record->channel, mask);
    RefreshAllActiveOn(elements, mask);
    return true;
}

bool RelatedBackupUserDefine(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kUdefFunc || NotifySuppressed(elements))
        return true;
    // The function is stored before the limits are asked for, so the two parameters start at the
    // minimum that applies under the new function.
    WriteSame(elements, record, record->element, record->channel, mask);
    for (uint32_t p : { uint32_t(kUdefParam1), uint32_t(kUdefParam2) })
        Write(elements, record->element, record->channel, p,
            Minimum(elements, record->element, record->channel, p), mask);
    return true;
}

bool RelatedBalance(CElement** elements, TProcRecord* record, uint32_t mask)
{
    BalanceAgainstPartner(elements, record, mask);
    return true;
}

// Type 2 is a fixed bus. Both buses of a pair take the type, and the sends of all 56 inputs to
// them are reset when type 2 is entered or left. A change between other types leaves the sends
// alone.
bool RelatedBusType(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t bus = record->channel;
    const uint32_t sends = record->element == kMixBusType ? kInputToMix : kInputToMatrix;
    const int32_t current = Current(elements, record);
    WriteSame(elements, record, record->element, bus ^ 1, mask);
    for (uint32_t b : { bus, bus ^ 1 }) {
        for (uint32_t c = 0; c < 56; ++c) {
            // Entering the fixed type switches the sends off and puts their level at nominal.
            if (record->value == 2) {
                Write(elements, sends, c, SendParameter(b, 0), 0, mask);
                Write(elements, sends, c, SendParameter(b, 1), 0, mask);
                Write(elements, sends, c, SendParameter(b, 2), kNominalLevel, mask);
            } else if (current == 2) {
                Write(elements, sends, c, SendParameter(b, 0), 1, mask);
                Write(elements, sends, c, SendParameter(b, 1), 0, mask);
                Write(elements, sends, c, SendParameter(b, 2), 0, mask);
            }
        }
    }
    return true;
}

bool RelatedMarkOthers(CElement** elements, TProcRecord* record, uint32_t mask)
{
    MarkOtherParameters(elements, record, mask);
    return true;
}

bool RelatedCurrentFs(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kCurrentFs)
        return true;
    // Stored first, so the ranges asked for in the loop are those of the new rate. Both form
    // settings of each slot are then pulled back into their range if they no longer fit.
    WriteSame(elements, record, record->element, record->channel, mask);
    for (uint32_t s = 0; s < Channels(elements, kSetupSlotParam); ++s) {
        for (uint32_t p : { uint32_t(kSlotHighFsFormIn), uint32_t(kSlotHighFsFormOut) }) {
            const int32_t v = Stored(elements, kSetupSlotParam, s, p);
            Write(elements, kSetupSlotParam, s, p,
                int32_t(CutToRange(elements, kSetupSlotParam, s, p, v)), mask);
        }
    }
    return true;
}

// DCAs have no partners, hence the -1 in both calls.
bool RelatedDCAFader(CElement** elements, TProcRecord* record, uint32_t mask)
{
    FaderCueRelease(elements, record, mask, -1, kSetupCueDCA, kBackupDCAFader);
    UpdateTrackingOffset(
        elements, record, mask, -1, kSetupTrackingRecallDCA, kBackupTrackingDCAFader);
    return true;
}

// Channel 0 is the year, 1 the month and 2 the day. After a change of year or month a day past the
// end of the month is lowered to the last one, for example when a 31-day month gives way to a
// shorter one. The missing half of the date is read from memory.
bool RelatedDateTime(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->channel > 1)
        return true;
    const uint32_t e = record->element;
    const int32_t year = record->channel == 0 ? record->value : Stored(elements, e, 0, 0);
    const int32_t month = record->channel == 1 ? record->value : Stored(elements, e, 1, 0);
    const int32_t last = LastDayIndex(year, month);
    if (Stored(elements, e, 2, 0) > last)
        Write(elements, e, 2, 0, last, mask);
    return true;
}

bool RelatedLibraryTitle(CElement** elements, TProcRecord* record, uint32_t mask)
{
    Write(elements, kBackupLibrary, record->channel, kLibEditTitleFlag, 1, mask);
    MarkOtherParameters(elements, record, mask);
    return true;
}

bool RelatedEffect(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t c = record->channel;
    // A title is spread over kTitle1 to kTitle4, so a change of one part marks the other three as
    // well.
    if (record->parameter <= kTitle4) {
        for (uint32_t p = kTitle1; p <= kTitle4; ++p) {
            if (p != record->parameter)
                Mark(elements, kEffect, c, p, mask);
        }
    } else if (record->parameter == kEffectType && !NotifySuppressed(elements)) {
        // The type goes in before the defaults are looked up, so these are taken with the new type
        // in place. Parameters 4 to 8 and 10 are left out of the reset.
        WriteSame(elements, record, kEffect, c, mask);
        SetToDefaults(elements, kEffect, c, 0, 3, mask);
        SetToDefaults(elements, kEffect, c, 9, 9, mask);
        SetToDefaults(elements, kEffect, c, 11, 42, mask);
    }
    return true;
}

bool RelatedExcludeTrigger(CElement**, TProcRecord* record, uint32_t)
{
    // The value is turned back to 0, so the trigger is not kept as pressed.
    record->value = 0;
    return true;
}

// The switch deals with type, links, on, flat and band counts, and each of these returns on its
// own. Only the 62 band gains reach the code after it, where links and the counts of available
// bands are kept up.
bool RelatedGEQ(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t r = record->channel;
    const uint32_t p = record->parameter;
    const int32_t m = Value(elements, kRackMount, r, kRackMountType);
    const bool linked = Value(elements, kGEQ, r, kGEQLRLink) != 0;
    switch (p) {
    case kGEQType: {
        const TLibraryRecallState state = LibraryRecallState(elements, 8);
        // While entry 0 of library 8 or collection 16 is being recalled, a rack with mount 2 keeps
        // GEQ type 1, whatever the recalled data says. Otherwise the recall would remount the
        // rack.
        if (m == 2 && ((state.recalling && state.entry == 0) || GEQCollectionRecalling(elements))) {
            record->value = 1;
            return true;
        }
        // GEQ type and mount type go together, the mount being one higher: type 0 is mount 1 and
        // type 1 is mount 2. The mount's related procedures run before its write, since
        // RelatedRackMount compares the stored mount with the new one.
        if (m == 1 || m == 2) {
            if (CElement* mount = Element(elements, kRackMount))
                mount->RunRelated(kRackMount, r, kRackMountType, record->value + 1, mask);
            Write(elements, kRackMount, r, kRackMountType, record->value + 1, mask);
        }
        return true;
    }
    case kGEQLink:
        if (record->value != 0) {
            LinkGEQPair(elements, record->value, mask);
        } else {
            // Unlinking one rack releases all racks with the same link number. An old value of 0
            // is excluded because unlinked racks share it.
            const int32_t old = Current(elements, record);
            for (uint32_t o = 0; o < Channels(elements, kGEQ); ++o) {
                if (o != r && old != 0 && Stored(elements, kGEQ, o, kGEQLink) == old)
                    Write(elements, kGEQ, o, kGEQLink, 0, mask);
            }
        }
        return true;
    case kGEQLRLink:
        // Value 1 copies left to right, value 2 right to left. From then on a change on one side
        // is carried to the other.
        if (record->value == 1 || record->value == 2) {
            const bool leftToRight = record->value == 1;
            const uint32_t from = leftToRight ? kGEQLeftFirst : kGEQLeftFirst + 31;
            const uint32_t to = leftToRight ? kGEQLeftFirst + 31 : kGEQLeftFirst;
            for (uint32_t i = 0; i < 31; ++i)
                Write(elements, kGEQ, r, to + i, Stored(elements, kGEQ, r, from + i), mask);
            const uint32_t bandsFrom = leftToRight ? kAvailableBandsL : kAvailableBandsR;
            const uint32_t bandsTo = leftToRight ? kAvailableBandsR : kAvailableBandsL;
            Write(elements, kGEQ, r, bandsTo, Stored(elements, kGEQ, r, bandsFrom), mask);
            const uint32_t onFrom = leftToRight ? kGEQOnL : kGEQOnR;
            const uint32_t onTo = leftToRight ? kGEQOnR : kGEQOnL;
            Write(elements, kGEQ, r, onTo, Stored(elements, kGEQ, r, onFrom), mask);
            // Fader assignment uses channel 2r for left and 2r + 1 for right, so flipping the
            // lowest bit gives the side to be overwritten.
            const uint32_t keyFrom = leftToRight ? 2 * r : 2 * r + 1;
            Write(elements, kBackupKeySelectGEQ, keyFrom ^ 1, kKeySelectGEQFaderAssign,
                Stored(elements, kBackupKeySelectGEQ, keyFrom, kKeySelectGEQFaderAssign), mask);
        }
        return true;
    case kGEQOnL:
        // Racks linked with each other share the left switch only; the right one, below, stays
        // within its rack and follows only the L/R link of mount 2.
        ShareWithLinkedGEQ(elements, record, mask);
        if (m == 2 && linked)
            Write(elements, kGEQ, r, kGEQOnR, record->value, mask);
        return true;
    case kGEQOnR:
        if (m == 2 && linked)
            Write(elements, kGEQ, r, kGEQOnL, record->value, mask);
        return true;
    case kGEQFlatL:
    case kGEQFlatR: {
        // Flat is a trigger, so its value is not kept. The bands are cleared here, for the other
        // side too if left and right are linked, and the result is false.
        record->value = 0;
        if (!NotifySuppressed(elements)) {
            const bool left = p == kGEQFlatL;
            FlattenGEQSide(elements, r, left ? kGEQLeftFirst : kGEQLeftFirst + 31,
                left ? kAvailableBandsL : kAvailableBandsR, mask);
            if (m == 2 && linked)
                FlattenGEQSide(elements, r, left ? kGEQLeftFirst + 31 : kGEQLeftFirst,
                    left ? kAvailableBandsR : kAvailableBandsL, mask);
        }
        Mark(elements, kGEQ, r, p, 18);
        return false;
    }
    case kAvailableBandsL:
    case kAvailableBandsR:
        // The counts are derived from the band gains, so a direct change of one gives false.
        return false;
    default:
        break;
    }
    if (p < kGEQLeftFirst || p >= kGEQLeftFirst + 62)
        return true;
    ShareWithLinkedGEQ(elements, record, mask);
    // The count of available bands is kept for mount 2 only.
    if (m != 2)
        return true;
    const bool left = p < kGEQLeftFirst + 31;
    if (linked)
        Write(elements, kGEQ, r, left ? p + 31 : p - 31, record->value, mask);
    // A band counts as used while its gain is not 0. With 15 available, moving a band from 0 to 3
    // leaves 14, from 3 to 5 changes nothing, and back to 0 gives 15 again. This needs the old
    // gain still in memory.
    const int32_t current = Current(elements, record);
    int32_t step = 0;
    if (current == 0 && record->value != 0)
        step = -1;
    else if (current != 0 && record->value == 0)
        step = 1;
    if (step != 0) {
        const uint32_t bands = left ? kAvailableBandsL : kAvailableBandsR;
        const int32_t n = Stored(elements, kGEQ, r, bands) + step;
        Write(elements, kGEQ, r, bands, n, mask);
        // Both sides hold the same gains when linked, so the count is copied instead of worked out
        // again.
        if (linked)
            Write(elements, kGEQ, r, left ? kAvailableBandsR : kAvailableBandsL, n, mask);
    }
    return true;
}

bool RelatedGPIInput(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // The parameter belongs to the old function, so it starts again at 0.
    if (record->parameter == kGPIFunc)
        Write(elements, kSetupGPIInput, record->channel, kGPIParam, 0, mask);
    return true;
}

bool RelatedPropagateAll(CElement** elements, TProcRecord* record, uint32_t mask)
{
    Propagate(elements, mask, record, kAll);
    return true;
}

bool RelatedGlobalPasteOut(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Channels 0 to 15 are mixes, 16 to 23 matrices and 24 to 26 stereo. Each range starts at an
    // even number, so flipping the lowest bit stays within the kind: channel 18 is matrix 2 and
    // its partner is 19.
    const uint32_t c = record->channel;
    bool paired = false;
    if (c <= 15)
        paired = Paired(elements, kMixPair, c);
    else if (c <= 23)
        paired = Paired(elements, kMatrixPair, c - 16);
    else if (c <= 26)
        paired = Paired(elements, kStereoPair, c - 24);
    if (paired)
        WriteSame(elements, record, record->element, c ^ 1, mask);
    return true;
}

bool RelatedGroupId(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CGrouping* grouping = elements[0]->GetMixerMemory()->GetGrouping();
    // Without a grouping object the change is accepted; otherwise the result depends on whether
    // the grouping takes the new id.
    return !grouping || grouping->SetGroupId(mask, record, CGrouping::kKindInput) == kMemOK;
}

bool RelatedGroupIsRelative(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CGrouping* grouping = elements[0]->GetMixerMemory()->GetGrouping();
    // Groups are numbered from 1, as 0 means no group, while channels here start at 0. Switching
    // relative mode on takes new fader references; switching it off needs nothing.
    if (grouping && record->value != 0)
        grouping->RefreshFaderReference(mask, CGrouping::kKindInput, { kAll, kAll },
            record->channel + 1, CGrouping::kNoChannel);
    return true;
}

bool RelatedGroupSelectorMask(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CGrouping* grouping = elements[0]->GetMixerMemory()->GetGrouping();
    const uint32_t current = uint32_t(Current(elements, record));
    // Only bits that were off before matter. Removing a link changes no values, so the procedure
    // is done when no bit is new.
    uint32_t fresh = uint32_t(record->value) & ~current;
    if (fresh == 0 || !grouping)
        return true;
    TGroupSelection selection { 0, 0 };
    if (record->parameter == 0) {
        selection.s0 = fresh;
    } else {
        // A send is linked only if both its kind and its bus are selected. Bits 0 and 1 are the
        // kinds for mix, 4 to 19 the mixes, 2 and 3 the kinds for matrix, 20 to 27 the matrices. A
        // new bit is joined by the stored bits of the other half: stored 0x10 and new bit 2 give
        // 0x12.
        uint32_t extended = fresh;
        if (fresh & 3)
            extended |= current & 0xFFFF0u;
        if (fresh & 0xFFFF0u)
            extended |= current & 3u;
        if (fresh & 12)
            extended |= current & 0xFF00000u;
        if (fresh & 0xFF00000u)
            extended |= current & 12u;
        selection.s1 = extended;
    }
    // Selector 32 is the fader. Its references are taken again before the links are applied.
    if (selection.s0 & 32)
        grouping->RefreshFaderReference(
            mask, CGrouping::kKindInput, selection, 0, CGrouping::kNoChannel);
    // The new mask is stored before the links are applied, so the grouping finds it in memory.
    WriteSame(elements, record, record->element, record->channel, mask);
    grouping->ApplyGroupLinks(CGrouping::kKindInput, selection);
    return true;
}

bool RelatedAttenuator(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Input channels follow their group and have no gang. The rest of the procedure is for output
    // buses.
    if (record->element == kInputAttenuator) {
        Propagate(elements, mask, record, 8);
        return true;
    }
    if (record->parameter == kAttGang) {
        // Channel 2 of the stereo attenuator has no partner, so its gang setting is not copied.
        if (!(record->element == kStereoAttenuator && record->channel == 2))
            WriteSame(elements, record, record->element, record->channel ^ 1, mask);
        return true;
    }
    if (record->parameter == kAtt) {
        MoveWithPartner(elements, record, mask, kAttGang);
        return true;
    }
    return false;
}

bool RelatedInputDCA(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // The group comes first, because it may change the assignment of other channels, and these are
    // counted next.
    Propagate(elements, mask, record, kAll);
    const uint32_t g = record->parameter;
    // The count is made up of the new state of this channel and the stored state of the others:
    // switched on with three others assigned gives 4.
    Write(elements, kDCAAssignNum, g, kDCAAssignIn,
        (record->value != 0 ? 1 : 0)
            + CountAssigned(elements, kInputDCA, g, int32_t(record->channel)),
        mask);
    // Has to be in memory before the active states are worked out.
    WriteSame(elements, record, record->element, record->channel, mask);
    RefreshAllActiveOn(elements, mask);
    return true;
}

bool RelatedInputDynamics(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // The two input dynamics have separate selectors, so a group can link one without the other.
    const uint32_t selector = record->element == kInputDynamics1 ? 2 : 4;
    if (record->parameter == kDynaType) {
        // A type change also resets parameters and releases cues, so linked channels go through
        // the callback and not just a copy of the value.
        const TGroupCallback callback { DynamicsTypeCallback, record->element,
            uint32_t(record->value) };
        Propagate(elements, mask, record, selector, 0, -1, &callback);
        ApplyDynamicsType(elements, record->element, record->channel, record->value, mask);
    } else {
        Propagate(elements, mask, record, selector);
    }
    return true;
}

bool RelatedInputEQ(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kEQFlat) {
        Propagate(elements, mask, record, 8);
        return true;
    }
    const uint32_t c = record->channel;
    // Flat sets the four gains and the two filter switches of the EQ to 0, and after them the
    // separate high-pass filter. The zeros go to this channel only.
    for (uint32_t p : { kEQ1G, kEQ2G, kEQ3G, kEQ4G, kEQ1HPFOn, kEQ4LPFOn })
        Write(elements, kInputEQ, c, p, 0, mask);
    Write(elements, kInputHPF, c, kEQHPFOn, 0, mask);
    Mark(elements, kInputEQ, c, kEQFlat, 18);
    return false;
}

bool RelatedInputFader(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // The fader passes the element with its references to the grouping; other parameters pass -1
    // there.
    Propagate(elements, mask, record, 32, 0, int32_t(kRP_Input_Fader));
    WriteSame(elements, record, kBackupInputFader, record->channel, mask);
    return true;
}

bool RelatedInputHA(CElement** elements, TProcRecord* record, uint32_t mask)
{
    MEM_ASSERT("mem_related_proc", kUInt8 == elements[kPatchInInput]->GetIndParamKind(kPatchIn));
    for (uint32_t c = 0; c < 56; ++c) {
        // Sources of these head amps are numbered from 1, so head amp 0 is source 1. Each channel
        // patched to it receives the value in its own copy.
        if (Value(elements, kPatchInInput, c, kPatchIn) == int32_t(record->channel + 1))
            Write(elements, kBackupInputHA, c, record->parameter, record->value, mask);
    }
    return true;
}

bool RelatedPropagateEQ(CElement** elements, TProcRecord* record, uint32_t mask)
{
    Propagate(elements, mask, record, 8);
    return true;
}

bool RelatedInputLCR(CElement** elements, TProcRecord* record, uint32_t mask)
{
    Propagate(elements, mask, record, kAll);
    // Input channels use indicator channel 0; RelatedMixLCR uses 1.
    RefreshLCRIndicator(elements, record, 0, mask);
    return true;
}

bool RelatedInputMute(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Linked channels get their active state through the callback. The record's own channel
    // follows below, first written and then worked out, as the calculation reads memory.
    const TGroupCallback callback { ActiveOnCallback, kInputOn, kBackupActiveInputOn };
    Propagate(elements, mask, record, kAll, 0, -1, &callback);
    WriteSame(elements, record, record->element, record->channel, mask);
    RefreshActiveOn(elements, kInputOn, kBackupActiveInputOn, record->channel, mask);
    return true;
}

bool RelatedInputOn(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const TGroupCallback callback { ActiveOnCallback, kInputOn, kBackupActiveInputOn };
    // The same order as for mute, but with the group selector 16 for on.
    Propagate(elements, mask, record, 16, 0, -1, &callback);
    WriteSame(elements, record, record->element, record->channel, mask);
    RefreshActiveOn(elements, kInputOn, kBackupActiveInputOn, record->channel, mask);
    return true;
}

bool RelatedInputRouting(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Insert and direct out can be linked separately; other elements routed here are passed on
    // without a choice.
    const uint32_t selector = record->element == kInputInsert ? 64
        : record->element == kInputDirectOut                  ? 128
                                                              : kAll;
    Propagate(elements, mask, record, selector);
    return true;
}

namespace {

// A pan into the pan-linked, paired bus pairs of one kind.
bool PanIntoLinkedPairs(CElement** elements, uint32_t channel, int32_t value, uint32_t mask,
    uint32_t pairElement, uint32_t linkElement, uint32_t panElement, int32_t skip)
{
    // One pan serves two buses, so the parameter number is the number of the pair: pair 3 is buses
    // 6 and 7. A pair is taken only if it is paired and its pan link is on. Returns whether any
    // pan was written.
    bool wrote = false;
    const uint32_t pairs = Channels(elements, pairElement) / 2;
    for (uint32_t b = 0; b < pairs; ++b) {
        // Leaves out the pair on which the change was made, as it has the value already; -1 leaves
        // out none.
        if (int32_t(b) == skip || !Paired(elements, pairElement, 2 * b)
            || Value(elements, linkElement, 2 * b, 0) == 0)
            continue;
        if (Write(elements, panElement, channel, b, value, mask) == kMemOK) {
            TProcRecord pan { panElement, channel, b, value };
            // The pan written here is a change of its own, so a record is built for it and passed
            // to the group as well.
            Propagate(elements, mask, &pan, kAll);
            wrote = true;
        }
    }
    return wrote;
}

bool SendPan(CElement** elements, TProcRecord* record, uint32_t mask, bool matrix)
{
    Propagate(elements, mask, record, kAll);
    const uint32_t pair = matrix ? kMatrixPair : kMixPair;
    const uint32_t link = matrix ? kMatrixFromInPanLink : kMixFromInPanLink;
    const uint32_t bus = 2 * record->parameter;
    // If the changed pair is not paired or not pan-linked, its pan is independent and the group
    // has already been served.
    if (!Paired(elements, pair, bus) || Value(elements, link, bus, 0) == 0)
        return true;
    const bool any = PanIntoLinkedPairs(elements, record->channel, record->value, mask, pair, link,
        record->element, int32_t(record->parameter));
    // The channel pan and the linked pairs of the other kind follow only if another pair of the
    // same kind took the value.
    if (any) {
        Write(elements, kInputPan, record->channel, kChannelPan, record->value, mask);
        TProcRecord pan { kInputPan, record->channel, kChannelPan, record->value };
        Propagate(elements, mask, &pan, kAll);
        PanIntoLinkedPairs(elements, record->channel, record->value, mask,
            matrix ? kMixPair : kMatrixPair, matrix ? kMixFromInPanLink : kMatrixFromInPanLink,
            matrix ? kInputToMixPan : kInputToMatrixPan, -1);
    }
    return true;
}

} // namespace

bool RelatedInputPan(CElement** elements, TProcRecord* record, uint32_t mask)
{
    Propagate(elements, mask, record, kAll);
    // The channel pan is the source for all linked pairs of both kinds. Nothing is left out, since
    // the change did not come from a bus.
    if (record->parameter == kChannelPan) {
        PanIntoLinkedPairs(elements, record->channel, record->value, mask, kMixPair,
            kMixFromInPanLink, kInputToMixPan, -1);
        PanIntoLinkedPairs(elements, record->channel, record->value, mask, kMatrixPair,
            kMatrixFromInPanLink, kInputToMatrixPan, -1);
    }
    WriteSame(elements, record, kBackupInputPan, record->channel, mask);
    return true;
}

bool RelatedInputToMatrixPan(CElement** elements, TProcRecord* record, uint32_t mask)
{
    return SendPan(elements, record, mask, true);
}

bool RelatedInputToMixPan(CElement** elements, TProcRecord* record, uint32_t mask)
{
    return SendPan(elements, record, mask, false);
}

namespace {

// Writes, for a linked channel, the partner-bus send from that channel's own value.
void PartnerBusSendCallback(
    CElement** elements, uint32_t first, uint32_t second, uint32_t channel, uint32_t mask)
{
    // The low 16 bits of first hold the element and the high ones the parameter that was changed;
    // second is the parameter on the partner bus. The linked channel's own value is read, because
    // its level may differ from that of the changed channel.
    const uint32_t element = first & 0xFFFF;
    const uint32_t parameter = first >> 16;
    Write(elements, element, channel, second, Value(elements, element, channel, parameter), mask);
}

bool InputSend(CElement** elements, TProcRecord* record, uint32_t mask, bool matrix)
{
    const uint32_t p = record->parameter;
    // Eight matrices with three parameters each, starting at 3, end at 26; sixteen mixes end at
    // 50. Parameters outside belong to no bus and go to the group without a bus filter.
    const uint32_t last = matrix ? 26 : 50;
    if (p < 3 || p > last) {
        Propagate(elements, mask, record, kAll);
        return true;
    }
    const uint32_t bus = (p - 3) / 3;
    const uint32_t kind = (p - 3) % 3;
    // On a fixed bus the second parameter is held at 0 and the level at nominal, whatever was
    // asked for. Only the on switch can change.
    if (Value(elements, matrix ? kMatrixBusType : kMixBusType, bus, kBusType) == 2) {
        if (kind == 1)
            record->value = 0;
        else if (kind == 2)
            record->value = kNominalLevel;
    }
    const bool busPaired = Paired(elements, matrix ? kMatrixPair : kMixPair, bus);
    const uint32_t partnerParameter = bus % 2 == 0 ? p + 3 : p - 3;
    if (busPaired)
        Write(elements, record->element, record->channel, partnerParameter, record->value, mask);
    // The bits match the mask that RelatedGroupSelectorMask handles. The level of mix 3 gives 1
    // for the kind and 0x80 for the bus; if mixes 2 and 3 are paired, 0x40 is added and the filter
    // is 0xC1.
    const uint32_t kindBit = matrix ? (kind == 0 ? 8u : 4u) : (kind == 0 ? 2u : 1u);
    auto busBit = [matrix](uint32_t b) { return matrix ? 0x100000u << b : 16u << b; };
    uint32_t filter = kindBit | busBit(bus);
    if (busPaired)
        filter |= busBit(bus ^ 1);
    // The bus number with a flag for the kind of bus, 0x80000 for matrix and 0x100000 for mix.
    const uint32_t rule = matrix ? (bus | 0x80000u) : (bus | 0x100000u);
    // With paired buses the linked channels also need the send to the partner bus, which the
    // record alone does not cover.
    if (busPaired) {
        const TGroupCallback callback { PartnerBusSendCallback, record->element | (p << 16),
            partnerParameter };
        Propagate(elements, mask, record, kAll, filter, -1, &callback, rule);
    } else {
        Propagate(elements, mask, record, kAll, filter, -1, nullptr, rule);
    }
    return true;
}

} // namespace

bool RelatedInputToMatrix(CElement** elements, TProcRecord* record, uint32_t mask)
{
    return InputSend(elements, record, mask, true);
}

bool RelatedInputToMix(CElement** elements, TProcRecord* record, uint32_t mask)
{
    return InputSend(elements, record, mask, false);
}

bool RelatedMIDIPort(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Checks against the second thru port and one other user. The first thru port is not in the
    // list, so it keeps its assignment.
    ClearConflicts(elements, record, mask, { { kSetupMIDIThruPort, 1 }, { kSetupTarvikPort, 0 } });
    return true;
}

bool RelatedMIDIThruPort(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // A thru port gives way to no one: the other thru port, receive, transmit and the remaining
    // user are all cleared if they use the same place.
    ClearConflicts(elements, record, mask,
        { { kSetupMIDIThruPort, record->channel ^ 1 }, { kSetupMIDIRx, 0 }, { kSetupMIDITx, 0 },
            { kSetupTarvikPort, 0 } });
    return true;
}

bool RelatedTarvikPort(CElement** elements, TProcRecord* record, uint32_t mask)
{
    ClearConflicts(elements, record, mask,
        { { kSetupMIDIRx, 0 }, { kSetupMIDITx, 0 }, { kSetupMIDIThruPort, 1 } });
    return true;
}

bool RelatedOutputDCA(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t pair = PairOfKind(record->element);
    // The partner is written before the count, so it is included: assigning a paired mix with no
    // others in the group gives 2.
    if (Paired(elements, pair, record->channel))
        WriteSame(elements, record, record->element, record->channel ^ 1, mask);
    const uint32_t g = record->parameter;
    int32_t n = record->value != 0 ? 1 : 0;
    // Mixes, matrices and stereo share one output count. The record's channel is left out only in
    // its own element, where its new state has been added already.
    for (uint32_t e : { kMixDCA, kMatrixDCA, kStereoDCA })
        n += CountAssigned(elements, e, g, e == record->element ? int32_t(record->channel) : -1);
    Write(elements, kDCAAssignNum, g, kDCAAssignOut, n, mask);
    WriteSame(elements, record, record->element, record->channel, mask);
    RefreshAllActiveOn(elements, mask);
    return true;
}

bool RelatedOutputDynamics(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t pair = PairOfKind(record->element);
    const uint32_t c = record->channel;
    if (record->parameter == kDynaType) {
        const bool paired = Paired(elements, pair, c);
        // The partner gets the type and its own reset to defaults, but only while paired.
        for (uint32_t ch : { c, c ^ 1 }) {
            if (ch != c && !paired)
                continue;
            Write(elements, record->element, ch, kDynaType, record->value, mask);
            SetToDefaults(elements, record->element, ch, 9, 16, mask);
        }
        return true;
    }
    // These two stay separate in a pair, as in CopyPairSettings.
    if (record->parameter == 3 || record->parameter == 4)
        return true;
    CopyToPartnerIfPaired(elements, record, mask, pair);
    return true;
}

bool RelatedOutputEQ(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t pair = PairOfKind(record->element);
    if (record->parameter != kEQFlat) {
        CopyToPartnerIfPaired(elements, record, mask, pair);
        return true;
    }
    // With notification suppressed no bands are cleared; the trigger is still marked and the
    // result is still false.
    if (!NotifySuppressed(elements)) {
        for (uint32_t p : { 5u, 6u, 10u, 14u, 18u, 22u }) {
            // A record is built for each band, because the pair copy takes element, channel,
            // parameter and value from one.
            TProcRecord flat { record->element, record->channel, p, 0 };
            Write(elements, record->element, record->channel, p, 0, mask);
            CopyToPartnerIfPaired(elements, &flat, mask, pair);
        }
    }
    Mark(elements, record->element, record->channel, kEQFlat, 18);
    return false;
}

bool RelatedOutputFader(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t pair = PairOfKind(record->element);
    // Starts with the stereo elements and replaces them for mix or matrix, so one path serves all
    // three kinds.
    uint32_t cue = kSetupCueStereo, backup = kBackupStereoFader;
    uint32_t tracking = kSetupTrackingRecallStereo, trackingFader = kBackupTrackingStereoFader;
    if (pair == kMixPair) {
        cue = kSetupCueMix;
        backup = kBackupMixFader;
        tracking = kSetupTrackingRecallMix;
        trackingFader = kBackupTrackingMixFader;
    } else if (pair == kMatrixPair) {
        cue = kSetupCueMatrix;
        backup = kBackupMatrixFader;
        tracking = kSetupTrackingRecallMatrix;
        trackingFader = kBackupTrackingMatrixFader;
    }
    FaderCueRelease(elements, record, mask, int32_t(pair), cue, backup);
    UpdateTrackingOffset(elements, record, mask, int32_t(pair), tracking, trackingFader);
    WriteSame(elements, record, backup, record->channel, mask);
    return true;
}

bool RelatedOutputOn(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t pair = PairOfKind(record->element);
    // The changed element need not be the on switch: mute safe and group elements have a pair kind
    // too. The on element is therefore found through the pair.
    const uint32_t on = OnElementOfKind(pair);
    const uint32_t active = ActiveElementOfKind(pair);
    const uint32_t c = record->channel;
    if (Paired(elements, pair, c)) {
        // Each channel is written before its active state is worked out, first the partner and
        // then the channel itself.
        WriteSame(elements, record, record->element, c ^ 1, mask);
        RefreshActiveOn(elements, on, active, c ^ 1, mask);
    }
    WriteSame(elements, record, record->element, c, mask);
    RefreshActiveOn(elements, on, active, c, mask);
    return true;
}

bool RelatedMatrixPartner(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CopyToPartnerIfPaired(elements, record, mask, kMatrixPair);
    return true;
}

bool RelatedMixPartner(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CopyToPartnerIfPaired(elements, record, mask, kMixPair);
    return true;
}

bool RelatedStereoPartner(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CopyToPartnerIfPaired(elements, record, mask, kStereoPair);
    return true;
}

bool RelatedMixLCR(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CopyToPartnerIfPaired(elements, record, mask, kMixPair);
    RefreshLCRIndicator(elements, record, 1, mask);
    return true;
}

// A trigger that fills a mix with all inputs except one. The bus and the source to leave out are
// read from the same element, so they have to be set before the trigger is.
bool RelatedMixMinus(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kDoMixMinus || record->value != 1)
        return true;
    const uint32_t bus = uint32_t(Value(elements, kBackupMixMinus, 0, kMixChannel));
    const uint32_t source = uint32_t(Value(elements, kBackupMixMinus, 0, kInputChannel));
    const bool busPaired = Paired(elements, kMixPair, bus);
    Write(elements, kMixPostToStereo, bus, kPostToStereo, 1, mask);
    if (busPaired)
        Write(elements, kMixPostToStereo, bus ^ 1, kPostToStereo, 1, mask);
    // The source normally keeps its send on with level 0. On a fixed bus, with notification
    // suppressed, it is left out by the switch instead and its level is nominal.
    int32_t level = 0, on = 1;
    if (NotifySuppressed(elements) && Value(elements, kMixBusType, bus, kBusType) == 2) {
        level = kNominalLevel;
        on = 0;
    }
    const bool sourcePaired = Paired(elements, kInputPair, source);
    for (uint32_t c = 0; c < 56; ++c) {
        // Both channels of a paired source are left out of the mix.
        const bool isSource = c == source || (sourcePaired && c == (source ^ 1));
        for (uint32_t b : { bus, bus ^ 1 }) {
            if (b != bus && !busPaired)
                continue;
            Write(elements, kInputToMix, c, SendParameter(b, 2), isSource ? level : kNominalLevel,
                mask);
            Write(elements, kInputToMix, c, SendParameter(b, 0), isSource ? on : 1, mask);
        }
        if (isSource)
            continue;
        // Pans that follow the channel are not touched. In pan mode 3 it is enough if the
        // partner's send follows. The others go to 0 for this pair of buses.
        const bool follows = Value(elements, kInputToMix, c, kFollowPan) != 0
            || (Value(elements, kInputPan, c, kPanMode) == 3
                && Value(elements, kInputToMix, c ^ 1, kFollowPan) == 1);
        if (!follows)
            Write(elements, kInputToMixPan, c, bus / 2, 0, mask);
    }
    Mark(elements, kBackupMixMinus, 0, kDoMixMinus, 18);
    // Resets the trigger, as its work is done.
    record->value = 0;
    return false;
}

bool RelatedToMatrixPan(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const bool mix = record->element == kMixToMatrixPan;
    const uint32_t c = record->channel;
    // Channel 2 of stereo has no partner, so only 0 and 1 are looked up. The pan is shared if both
    // the sources and the two matrices it feeds are paired.
    const bool paired
        = mix ? Paired(elements, kMixPair, c) : (c <= 1 && Paired(elements, kStereoPair, c));
    if (paired && Paired(elements, kMatrixPair, 2 * record->parameter))
        WriteSame(elements, record, record->element, c ^ 1, mask);
    return true;
}

bool RelatedMixToMatrix(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CopySendToPartnerBus(elements, record, mask, kMixPair);
    return true;
}

bool RelatedStereoToMatrix(CElement** elements, TProcRecord* record, uint32_t mask)
{
    CopySendToPartnerBus(elements, record, mask, kStereoPair);
    return true;
}

bool RelatedDelayGang(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // All monitor and cue delay channels take the same value. The record's own place is left out.
    for (uint32_t e : { kSetupMonitorDelay, kSetupCueDelay }) {
        for (uint32_t c = 0; c < Channels(elements, e); ++c) {
            if (e != record->element || c != record->channel)
                Write(elements, e, c, record->parameter, record->value, mask);
        }
    }
    return true;
}

bool RelatedOperationLock(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Parameters 0 and 1 belong together, and so do 2 and 3; a change of one marks the other.
    if (record->parameter <= 3)
        Mark(elements, record->element, record->channel, record->parameter ^ 1, mask);
    return true;
}

bool RelatedOutTrim(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kOutPortTrimInit || record->value != 1)
        return true;
    // The levels are cleared only while notification is not suppressed, but the trigger goes back
    // to 0 either way.
    if (!NotifySuppressed(elements))
        WriteAllChannels(elements, kBackupOutTrimLevel, kOutPortLevel, 0, mask);
    Mark(elements, record->element, record->channel, kOutPortTrimInit, 18);
    record->value = 0;
    return false;
}

namespace {

// The odd bus's sends of every source of a kind take the even bus's (or, for an odd source of
// a paired source pair, the even source's) values.
void CopySendsToOddBus(
    CElement** elements, uint32_t sends, uint32_t sourcePair, uint32_t even, uint32_t mask)
{
    const uint32_t odd = even ^ 1;
    for (uint32_t c = 0; c < Channels(elements, sends); ++c) {
        // For an odd source of a pair the value comes from the even source: with 2 and 3 paired
        // and buses 4 and 5 joined, source 3 takes for bus 5 what source 2 sends to bus 4. A
        // sourcePair of 0 means that pairs of sources are not looked at.
        const bool oddOfPair = sourcePair != 0 && (c & 1) && Paired(elements, sourcePair, c);
        for (uint32_t k = 0; k < 3; ++k) {
            const int32_t v = oddOfPair ? Stored(elements, sends, c ^ 1, SendParameter(even, k))
                                        : Stored(elements, sends, c, SendParameter(even, k));
            Write(elements, sends, c, SendParameter(odd, k), v, mask);
        }
    }
}

// Joins or separates two buses. Even and odd are worked out from either channel of the pair, so it
// does not matter on which one the change was made.
void PairOutputBus(CElement** elements, TProcRecord* record, uint32_t mask, bool mix)
{
    const uint32_t e = record->channel & ~1u;
    const uint32_t o = e | 1;
    const uint32_t cue = mix ? kSetupCueMix : kSetupCueMatrix;
    const uint32_t pair = mix ? kMixPair : kMatrixPair;
    const uint32_t attenuator = mix ? kMixAttenuator : kMatrixAttenuator;
    const uint32_t link = mix ? kMixFromInPanLink : kMatrixFromInPanLink;
    if (record->value == 1) {
        // Has to be asked before the settings are copied, since the copy includes the cue and
        // makes both equal.
        const bool cueDiffers
            = Stored(elements, cue, o, kCueOn) != Stored(elements, cue, e, kCueOn);
        CopyPairSettings(elements, pair, record->channel, mask);
        if (mix) {
            // The even bus goes to the lowest pan and the odd one to the highest, so the pair
            // forms left and right on the stereo bus.
            Write(elements, kMixToStereo, e, kMixToStereoPan,
                Minimum(elements, kMixToStereo, e, kMixToStereoPan), mask);
            Write(elements, kMixToStereo, o, kMixToStereoPan,
                Maximum(elements, kMixToStereo, o, kMixToStereoPan), mask);
            CopySendsToOddBus(elements, kInputToMix, 0, e, mask);
        } else {
            CopySendsToOddBus(elements, kInputToMatrix, 0, e, mask);
            CopySendsToOddBus(elements, kMixToMatrix, kMixPair, e, mask);
            CopySendsToOddBus(elements, kStereoToMatrix, kStereoPair, e, mask);
        }
        if (cueDiffers) {
            // The pair flag is set on both buses before the cue procedures run, so they already
            // see the buses as paired.
            Write(elements, pair, e, kPair, 1, mask);
            Write(elements, pair, o, kPair, 1, mask);
            if (CElement* c = Element(elements, cue))
                c->RunRelated(cue, o, kCueOn, Stored(elements, cue, o, kCueOn), mask);
        }
        // The attenuator of the even bus counts here, even if the odd bus was the source of the
        // other settings. Ganging then moves both together.
        Write(elements, attenuator, o, kAtt, Stored(elements, attenuator, e, kAtt), mask);
        Write(elements, attenuator, e, kAttGang, 1, mask);
        Write(elements, attenuator, o, kAttGang, 1, mask);
    } else {
        // Separating sets the pans into this pair back to 0. A mix is fed by inputs only, so the
        // other two entries are 0 and skipped.
        const uint32_t pans[3] = { mix ? kInputToMixPan : kInputToMatrixPan,
            mix ? 0u : uint32_t(kMixToMatrixPan), mix ? 0u : uint32_t(kStereoToMatrixPan) };
        for (uint32_t pan : pans) {
            if (pan == 0)
                continue;
            for (uint32_t c = 0; c < Channels(elements, pan); ++c)
                Write(elements, pan, c, e / 2, 0, mask);
        }
        if (mix) {
            Write(elements, kMixToStereo, e, kMixToStereoPan, 0, mask);
            Write(elements, kMixToStereo, o, kMixToStereoPan, 0, mask);
        }
        for (uint32_t ch : { e, o }) {
            Write(elements, mix ? kMixBalance : kMatrixBalance, ch, kBalance, 0, mask);
            Write(elements, attenuator, ch, kAttGang, 0, mask);
        }
    }
    // The pan link starts switched off both after joining and after separating.
    Write(elements, link, e, 0, 0, mask);
    Write(elements, link, o, 0, 0, mask);
}

} // namespace

bool RelatedPair(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kPair)
        return true;
    if (record->element == kMixPair)
        PairOutputBus(elements, record, mask, true);
    else if (record->element == kMatrixPair)
        PairOutputBus(elements, record, mask, false);
    // Pairs of other kinds need no more than this: both channels hold the same flag.
    WriteSame(elements, record, record->element, record->channel ^ 1, mask);
    return true;
}

bool RelatedPanLink(CElement** elements, TProcRecord* record, uint32_t mask)
{
    WriteSame(elements, record, record->element, record->channel ^ 1, mask);
    // Switching the link on brings the pans to these buses in line with the channel pans at once.
    // Switching it off leaves them where they are.
    if (record->value != 1)
        return true;
    const uint32_t pan = record->element == kMixFromInPanLink ? kInputToMixPan : kInputToMatrixPan;
    for (uint32_t c = 0; c < 56; ++c)
        Write(elements, pan, c, record->channel / 2, Value(elements, kInputPan, c, kChannelPan),
            mask);
    return true;
}

bool RelatedPasteFilter(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t c = record->channel;
    const bool out
        = record->element == kSetupPasteFilterOut || record->element == kSetupGlobalPasteFilterOut;
    // Entry 0 stands for everything and excludes 1 to 13: choosing it clears those, and choosing
    // one of them clears entry 0.
    if (c == 0 && record->value == 1) {
        for (uint32_t k = 1; k <= 13; ++k)
            Write(elements, record->element, k, 0, 0, mask);
    } else if (c >= 1 && c <= 13 && record->value == 1) {
        Write(elements, record->element, 0, 0, 0, mask);
    } else if (c >= 24 && c <= (out ? 31u : 47u)) {
        // From entry 24 on the number is a bus plus 24, and paired buses keep the same filter: a
        // change of 26 is copied to 27.
        if (Paired(elements, out ? kMatrixPair : kMixPair, c - 24))
            WriteSame(elements, record, record->element, c ^ 1, mask);
    }
    return true;
}

bool RelatedInputPatch(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kPatchIn)
        return true;
    // The new source is handed over, because memory still holds the old patch.
    ShowBackupHeadAmp(elements, record->channel, uint32_t(record->value), mask);
    return true;
}

bool RelatedInsertPatch(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const int32_t s = record->value;
    const int32_t base = InsertBase(record->element);
    if (base < 0)
        return true;
    if (s >= 105 && s <= 120) {
        // Each rack has two outputs, the odd source number being the first: 108 is the second
        // output of rack 1.
        const uint32_t rack = uint32_t(s - 105) / 2;
        if (!RackPatchable(elements, rack))
            return true;
        // A rack output inserted here is first removed from every other place, then the rack input
        // is fed from the same insert point. Both directions of the insert thus always change
        // together.
        RemoveSource(elements, s, mask, true);
        Write(elements, kPatchOutRackSrc, rack, s % 2 == 1 ? kRackIn1 : kRackIn2,
            base + int32_t(record->channel), mask);
        return true;
    }
    // If a rack output was patched here before and the new source is no rack, the rack input that
    // belonged to it is released.
    const int32_t old = Current(elements, record);
    if (old >= 105 && old <= 120) {
        const uint32_t rack = uint32_t(old - 105) / 2;
        if (RackPatchable(elements, rack))
            Write(elements, kPatchOutRackSrc, rack, old % 2 == 1 ? kRackIn1 : kRackIn2, 0, mask);
    }
    return true;
}

bool RelatedRackSource(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t rack = record->channel;
    if (!RackPatchable(elements, rack))
        return true;
    // The rack output on the same side as the changed input: rack 2, parameter 1 gives 105 + 4 + 1
    // = 110.
    const int32_t code = int32_t(105 + 2 * rack + record->parameter);
    const int32_t v = record->value;
    uint32_t element = 0, channel = 0;
    if (v >= 79 && v <= 153) {
        // The output is taken out of other insert points but stays on input channels, and the
        // insert named by the new code then receives it.
        RemoveSource(elements, code, mask, false);
        if (InsertOfCode(v, &element, &channel))
            Write(elements, element, channel, kPatchIn, code, mask);
        return true;
    }
    const int32_t old = Current(elements, record);
    // The old insert point is cleared only if it is still fed by this rack output. If it has been
    // patched to something else since, that patch stays.
    if (InsertOfCode(old, &element, &channel)
        && Stored(elements, element, channel, kPatchIn) == code)
        Write(elements, element, channel, kPatchIn, 0, mask);
    return true;
}

bool RelatedRackMount(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t r = record->channel;
    const int32_t old = Current(elements, record);
    const int32_t fresh = record->value;
    // Mounts 1 and 2 are GEQs. The GEQ data goes back to defaults when such a mount is entered or
    // left, and the fader assignment of both sides is cleared.
    if (old == 1 || old == 2 || fresh == 1 || fresh == 2) {
        SetToDefaults(elements, kGEQ, r, 0, Params(elements, kGEQ) - 1, mask);
        // Set after the defaults, which would overwrite it. GEQ type 1 is the one that belongs to
        // mount 2.
        if (fresh == 2)
            Write(elements, kGEQ, r, kGEQType, 1, mask);
        Write(elements, kBackupKeySelectGEQ, 2 * r, kKeySelectGEQFaderAssign, 0, mask);
        Write(elements, kBackupKeySelectGEQ, 2 * r + 1, kKeySelectGEQFaderAssign, 0, mask);
    }
    // Mount 1 can be linked with its neighbour. The neighbour has to be released as well, or it
    // would point to a rack that is gone.
    if (old == 1) {
        Write(elements, kGEQ, r, kGEQLink, 0, mask);
        Write(elements, kGEQ, r ^ 1, kGEQLink, 0, mask);
    }
    // Mount 3 is an effect. Effects belong to racks from 4 up, so rack 4 is unit 0, and the test
    // keeps the subtraction from going below 0.
    if ((old == 3 || fresh == 3) && r >= 4) {
        const uint32_t unit = r - 4;
        // The type returns to its default first, and the other defaults are looked up after it.
        Write(elements, kEffect, unit, kEffectType,
            ChannelDefault(elements, kEffect, unit, kEffectType), mask);
        SetToDefaults(elements, kEffect, unit, 0, Params(elements, kEffect) - 1, mask);
        if (fresh == 3)
            Mark(elements, kEffect, unit, kEffectType, mask);
        // An effect that is removed must not stay on cue.
        if (old == 3 && Value(elements, kSetupCueEffect, unit, kCueOn) == 1)
            Write(elements, kSetupCueEffect, unit, kCueOn, 0, mask);
    }
    if (old == 4 && fresh != 4)
        SetToDefaults(elements, kPEQ, r, 0, Params(elements, kPEQ) - 1, mask);
    // A rack that held something loses its patching: both inputs, and each place fed by its two
    // outputs. For rack 3 these are sources 111 and 112.
    if (old != 0) {
        Write(elements, kPatchOutRackSrc, r, kRackIn1, 0, mask);
        Write(elements, kPatchOutRackSrc, r, kRackIn2, 0, mask);
        RemoveSource(elements, int32_t(105 + 2 * r), mask, true);
        RemoveSource(elements, int32_t(106 + 2 * r), mask, true);
    }
    return true;
}

bool RelatedInputModeBits(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // The bits are put right first, so the group receives the corrected value and not the
    // requested one.
    RuleModeBits(elements, record);
    Propagate(elements, mask, record, kAll);
    return true;
}

bool RelatedOutputModeBits(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // As for inputs, the rule comes before the copy, so the partner gets the corrected bits.
    RuleModeBits(elements, record);
    const uint32_t e = record->element;
    const uint32_t pair = (e == kSceneFocusRecallMix || e == kSetupRecallSafeMix) ? kMixPair
        : (e == kSceneFocusRecallMatrix || e == kSetupRecallSafeMatrix)           ? kMatrixPair
                                                                                  : kStereoPair;
    CopyToPartnerIfPaired(elements, record, mask, pair);
    return true;
}

bool RelatedRemoteFunction(CElement** elements, TProcRecord*, uint32_t mask)
{
    for (uint32_t c = 0; c < Channels(elements, kSetupLocTime422); ++c)
        SetToDefaults(
            elements, kSetupLocTime422, c, 0, Params(elements, kSetupLocTime422) - 1, mask);
    return true;
}

bool RelatedFadeTimeEnable(CElement** elements, TProcRecord* record, uint32_t)
{
    if (record->parameter != kFadeTimeMaster)
        return true;
    // The master value goes to parameter 2 of each channel of all five kinds. The writes use a
    // mask of 0.
    for (uint32_t e :
        { kInputFadeTime, kMixFadeTime, kMatrixFadeTime, kStereoFadeTime, kDCAFadeTime })
        WriteAllChannels(elements, e, 2, record->value, 0);
    return true;
}

// For DCAs the setting for all and the settings for single ones exclude each other. Switching one
// on clears parameter 0 of the other for the same channel; switching one off changes nothing else.
bool RelatedExclusiveFocus(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != 0 || record->value == 0)
        return true;
    uint32_t other = 0;
    switch (record->element) {
    case kSceneFocusRecallDCAAll:
        other = kSceneFocusRecallDCA;
        break;
    case kSceneFocusRecallDCA:
        other = kSceneFocusRecallDCAAll;
        break;
    case kSetupRecallSafeDCAAll:
        other = kSetupRecallSafeDCA;
        break;
    default:
        other = kSetupRecallSafeDCAAll;
        break;
    }
    Write(elements, other, record->channel, 0, 0, mask);
    return true;
}

bool RelatedFocusMaster(CElement** elements, TProcRecord* record, uint32_t)
{
    if (record->parameter != kFocusRecallMode)
        return true;
    uint32_t value = uint32_t(record->value);
    // Bit 64 refines bit 32 and is dropped without it. The corrected value is also put back into
    // the record.
    if ((value & 64) && !(value & 32))
        value &= ~64u;
    record->value = int32_t(value);
    const uint32_t stored = uint32_t(Current(elements, record));
    if (value == stored)
        return true;
    // Mode 0 means no restriction: all rows are switched on and the modes set to everything. The
    // single DCA setting goes off, since it excludes the setting for all.
    if (value == 0) {
        for (const TFocusRow& row : kFocusRows) {
            WriteAllChannels(elements, row.element, 0, 1, 0);
            if (row.alsoMode)
                WriteAllChannels(elements, row.element, 1, 1, 0);
        }
        WriteAllChannels(elements, kSceneFocusRecallDCA, 0, 0, 0);
        return true;
    }
    // A stored 0 stands for everything on, so it is compared as 63. Going from 0 to 47 then
    // differs only in bit 16, and just the rows with that bit are switched off.
    const uint32_t c = stored == 0 ? 63 : stored;
    for (const TFocusRow& row : kFocusRows) {
        if (!((c ^ value) & row.bit))
            continue;
        const bool on = !(c & row.bit);
        // Bit 64 does not switch a row on or off but adds bit 10 to its mode: 1025 is bits 0 and
        // 10, 1 is bit 0 alone.
        if (row.bit == 64)
            WriteAllChannels(elements, row.element, 1, on ? 1025 : 1, 0);
        else
            WriteAllChannels(elements, row.element, 0, on ? 1 : 0, 0);
        // Switching the setting for all DCAs on clears the single one, as in
        // RelatedExclusiveFocus.
        if (row.element == kSceneFocusRecallDCAAll && on)
            WriteAllChannels(elements, kSceneFocusRecallDCA, 0, 0, 0);
    }
    return true;
}

bool RelatedSetupHX530(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // The setting is held in two elements. Both are written before the head-amp copies are
    // refreshed, because the source numbers depend on the port.
    Write(elements, kHX530Setup, record->channel, record->parameter, record->value, mask);
    WriteSame(elements, record, record->element, record->channel, mask);
    RefreshBackupInputHA(elements, mask);
    return true;
}

bool RelatedSetupHX530Type(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // The unit's own type is stored too, and the gains are then brought to the steps of the new
    // type.
    Write(elements, kHX530, record->channel, kHX530Type, record->value, mask);
    RegridHX530Gains(elements, record, mask);
    return true;
}

bool RelatedDIOCascade(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t e = record->element;
    // Pulls a stored value back into its range after the setting its range may depend on has
    // changed. That setting is therefore written before each call.
    auto fit = [&](uint32_t p) {
        Write(elements, e, 0, p, int32_t(CutToRange(elements, e, 0, p, Stored(elements, e, 0, p))),
            mask);
    };
    switch (record->parameter) {
    case kDIOCascadeFrom:
        WriteSame(elements, record, e, 0, mask);
        fit(kDIOCascadeInPortSel);
        break;
    case kDIOCascadeInPortSel:
        WriteSame(elements, record, e, 0, mask);
        break;
    case kDIOCascadeOutSrcSel:
        WriteSame(elements, record, e, 0, mask);
        fit(kDIOCascadeTo);
        break;
    default:
        break;
    }
    // Any change to the cascade other than its switch turns it off, so it has to be switched on
    // again with the new settings.
    if (record->parameter != kDIOCascadeOn)
        Write(elements, e, 0, kDIOCascadeOn, 0, mask);
    return true;
}

bool RelatedMeterSetup(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Peak hold and fast fall are each kept in a second place, the latter as preference 22.
    if (record->parameter == kMeterSetupPeakHold)
        Write(elements, kBackupKeySelect, 0, kKeySelectPeakHold, record->value, mask);
    else if (record->parameter == kMeterSetupFastFall)
        Write(elements, kSetupPreference, 22, kPreference, record->value, mask);
    return true;
}

bool RelatedOscSetting(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter == kOscSettingForm)
        Write(elements, kSetupOscSetting, 0, kOscSettingLevel2,
            Value(elements, kSetupOscSetting, 0, kOscSettingLevel1), mask);
    return true;
}

bool RelatedRemote(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Parameters 3 to 6 exclude each other across all channels. Switching one on clears all of
    // them, its own place included, so the record has to be stored after this procedure.
    if (record->parameter < 3 || record->parameter > 6 || record->value != 1)
        return true;
    for (uint32_t c = 0; c < Channels(elements, kSetupRemote); ++c) {
        for (uint32_t p = 3; p <= 6; ++p)
            Write(elements, kSetupRemote, c, p, 0, mask);
    }
    return true;
}

bool RelatedTimeCodeRate(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kTCEventFrameRate)
        return true;
    // The number of frames in a second at the new rate; rates that give no limit leave the times
    // alone.
    const int32_t limit = FrameLimit(record->value);
    if (limit <= 0)
        return true;
    for (uint32_t p : { uint32_t(kTCEventOffsetTime), uint32_t(kTCEventStartTime) }) {
        const uint32_t v = uint32_t(Stored(elements, record->element, record->channel, p));
        // The lowest byte holds the frame, which must stay below the limit. At 25 frames a stored
        // 29 becomes 24, and the upper three bytes are kept.
        if ((v & 0xFF) >= uint32_t(limit))
            Write(elements, record->element, record->channel, p,
                int32_t((v & 0xFFFFFF00u) | uint32_t(limit - 1)), mask);
    }
    return true;
}

bool RelatedTimeCodeEvent(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Validity is marked for the first 1000 events only.
    if (record->channel < 1000)
        Mark(elements, kSetupTCEventValid, record->channel, kTCEventValid, mask);
    return true;
}
