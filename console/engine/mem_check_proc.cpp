// The check procedures (run before a value is stored: accept, refuse, rewrite or redirect) and
// the value checks (run when a value is read for use).
#include "mem_proc_support.h"

using namespace ZProc;

namespace {

// Moves the value outward from the current value c on the grid of step s through c, and keeps
// it inside the parameter's range: the farthest grid point inside the range on the requested
// side. A request that cannot leave c on the grid changes nothing (-4).
MemResult StepRound(CElement** elements, TProcRecord* record, int32_t step)
{
    CElement* e = Element(elements, record->element);
    if (!e)
        return kMemOutOfRange;
    // The sums are done in 64 bits so that c - r + step - 1 and the grid products cannot overflow
    // for 32-bit inputs.
    const int64_t c = e->GetValidValue(record->channel, record->parameter, true);
    const int64_t r = record->value;
    const int64_t minimum = e->GetIndParamMin(record->parameter, record->channel);
    const int64_t maximum = e->GetIndParamMax(record->parameter, record->channel);
    int64_t v;
    // Adding step - 1 makes the integer division round up, so a request between two grid points
    // goes to the one farther from c. With c = 7, step = 5 and a minimum of 0, a request of 5
    // gives 7 - 1 * 5 = 2. A request of 1 first gives -3 and is then pulled back to 7 - (7 / 5) *
    // 5 = 2.
    if (r <= c) {
        v = c - ((c - r + step - 1) / step) * step;
        if (v < minimum)
            v = c - ((c - minimum) / step) * step;
    } else {
        v = c + ((r - c + step - 1) / step) * step;
        if (v > maximum)
            v = c + ((maximum - c) / step) * step;
    }
    // Reached when the request equals c, or when the range ends less than one step from c on the
    // requested side. The record keeps the requested value in that case.
    if (v == c)
        return kMemSameParameter;
    record->value = int32_t(v);
    return kMemOK;
}

uint32_t UnitOf(const TProcRecord* record)
{
    return record->channel;
}

// Rule 1: while the head-amp library recalls an entry other than 0, a unit whose port differs
// from the recalled setup is left alone.
MemResult CheckHeadAmpRecall(CElement** elements, const TProcRecord* record)
{
    const TLibraryRecallState state = LibraryRecallState(elements, 10);
    if (!state.recalling || state.entry == 0)
        return kMemOK;
    const uint32_t unit = UnitOf(record);
    // A differing unit gets kMemSameParameter, the code StepRound uses for no change, rather than
    // a refusal code such as kMemNotAvailable.
    if (Value(elements, kSetupHX530, unit, kHX530Port)
        != Value(elements, kHX530Setup, unit, kHX530Port))
        return kMemSameParameter;
    return kMemOK;
}

// A cue may not change while fader cue release holds and the channel's fader is up.
MemResult CheckCueFader(
    CElement** elements, const TProcRecord* record, uint32_t fader, uint32_t backupFader)
{
    if (Value(elements, kSetupCue, 0, kFaderCueRelease) == 0)
        return kMemOK;
    const uint32_t c = record->channel;
    // A cue channel beyond the channels of the fader element has no fader to test, so it passes
    // before the faders are read.
    if (c >= Channels(elements, fader))
        return kMemOK;
    // A fader counts as up at a value other than 0, and one of the two elements, live or backup,
    // is enough to refuse the cue.
    if (Value(elements, fader, c, kFader) != 0 || Value(elements, backupFader, c, kFader) != 0)
        return kMemNotAvailable;
    return kMemOK;
}

// Rule 16: the stereo-input channels beyond the input channels keep their defaults; thresholds
// move in steps of 10.
MemResult CheckInputDynamics(CElement** elements, TProcRecord* record)
{
    CElement* e = Element(elements, record->element);
    if (!e)
        return kMemOutOfRange;
    if (record->channel >= 56)
        return record->value == e->GetIndParamDefault(record->parameter) ? kMemOK : kMemOutOfRange;
    // Thresholds are recognised by their minimum of -540, not by a parameter number. With -200
    // stored, a request of -195 becomes -190. Parameters with another minimum pass unrounded.
    if (e->GetIndParamMin(record->parameter, 0) == -540)
        return StepRound(elements, record, 10);
    return kMemOK;
}

// Shared by the input, mix, matrix and stereo dynamics checks, which differ in the pair element
// they hand in. Just a write of 0 is tested; other values pass whether the channel is paired or
// not.
MemResult CheckUnpairWhilePaired(CElement** elements, const TProcRecord* record, uint32_t pair)
{
    if (record->value == 0 && Paired(elements, pair, record->channel))
        return kMemNotAvailable;
    return kMemOK;
}

int32_t CurrentUserLevel(CElement** elements)
{
    return Value(elements, kUK_UserLevel, 0, kUserLevel);
}

} // namespace

MemResult CheckHeadAmpUnit(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckHeadAmpRecall(elements, record);
}

// The recall rule runs first, so a unit that must be left alone is answered before its gain is
// rewritten. Units of a type other than 2 take the gain as it comes.
MemResult CheckHeadAmpGain(CElement** elements, TProcRecord* record, uint32_t)
{
    const MemResult first = CheckHeadAmpRecall(elements, record);
    if (first != kMemOK)
        return first;
    if (Value(elements, kSetupHX530Type, UnitOf(record), kHX530Type) != 2)
        return kMemOK;
    // Outside a recall the gain moves on the grid through the current gain. During a recall the
    // current gain plays no part: the division cuts toward zero to a multiple of 6, so 20 becomes
    // 18 and -20 becomes -18.
    if (!LibraryRecallState(elements, 10).recalling)
        return StepRound(elements, record, 6);
    record->value = 6 * (record->value / 6);
    return kMemOK;
}

// The requested value is dropped: whatever is written, the record goes on with 0.
MemResult CheckHostId(CElement**, TProcRecord* record, uint32_t)
{
    record->value = 0;
    return kMemOK;
}

// Redirects a write on a backup fader to the live fader by changing the element in the record;
// channel, parameter and value stay. ReadLive does the same for reads, so both directions must
// name the same live element.
MemResult CheckBackupFader(CElement**, TProcRecord* record, uint32_t)
{
    switch (record->element) {
    case kBackupInputFader:
        record->element = kInputFader;
        return kMemOK;
    case kBackupMixFader:
        record->element = kMixFader;
        return kMemOK;
    case kBackupMatrixFader:
        record->element = kMatrixFader;
        return kMemOK;
    case kBackupStereoFader:
        record->element = kStereoFader;
        return kMemOK;
    case kBackupDCAFader:
        record->element = kDCAFader;
        return kMemOK;
    default:
        return kMemOutOfRange;
    }
}

// The write side of ValidateBackupInputPan. The element the record came with is not tested.
MemResult CheckBackupPan(CElement**, TProcRecord* record, uint32_t)
{
    record->element = kInputPan;
    return kMemOK;
}

MemResult CheckBalance(CElement** elements, TProcRecord* record, uint32_t)
{
    // Zero passes before the pair test, so a balance can be reset on an unpaired channel too;
    // other values need the pair.
    if (record->value == 0)
        return kMemOK;
    uint32_t pair = kMixPair;
    if (record->element == kMatrixBalance)
        pair = kMatrixPair;
    else if (record->element == kStereoBalance)
        pair = kStereoPair;
    return Paired(elements, pair, record->channel) ? kMemOK : kMemOutOfRange;
}

MemResult CheckCueDCA(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckCueFader(elements, record, kDCAFader, kBackupDCAFader);
}

MemResult CheckCueInput(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckCueFader(elements, record, kInputFader, kBackupInputFader);
}

MemResult CheckCueKeyIn(CElement** elements, TProcRecord* record, uint32_t)
{
    // The last four channels skip the input dynamics rule, which would hold channels from 56 on to
    // their default: with 60 channels, 56 to 59 pass. Adding 4 to the channel avoids a subtraction
    // that would wrap for an element of fewer than four channels.
    if (record->channel + 4 >= Channels(elements, record->element))
        return kMemOK;
    return CheckInputDynamics(elements, record);
}

MemResult CheckCueMatrix(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckCueFader(elements, record, kMatrixFader, kBackupMatrixFader);
}

MemResult CheckCueMix(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckCueFader(elements, record, kMixFader, kBackupMixFader);
}

MemResult CheckCueStereo(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckCueFader(elements, record, kStereoFader, kBackupStereoFader);
}

// A step of 2 keeps the parity of the current value: with 7 stored, a request of 8 becomes 9 if
// the range allows it.
MemResult CheckDelayStep(CElement** elements, TProcRecord* record, uint32_t)
{
    return StepRound(elements, record, 2);
}

MemResult CheckEffectType(CElement**, TProcRecord* record, uint32_t)
{
    const int32_t t = record->value;
    // This test must precede the list below, which would accept 18 on channels 1 and 3 and refuse
    // 41 on the other channels.
    if (t == 18 || t == 41)
        return record->channel == 1 || record->channel == 3 ? kMemEffectNotAvailable : kMemOK;
    // The gaps are 43 to 48, 50, 51 and 62 to 64; negative values and those above 67 are refused
    // as well.
    const bool accepted
        = (t >= 0 && t <= 40) || t == 42 || t == 49 || (t >= 52 && t <= 61) || (t >= 65 && t <= 67);
    return accepted ? kMemOK : kMemEffectNotAvailable;
}

MemResult CheckInputChannelRule(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckInputDynamics(elements, record);
}

MemResult CheckRulesOff(CElement**, TProcRecord*, uint32_t)
{
    return kMemNotAvailable;
}

MemResult CheckGEQRightHalf(CElement** elements, TProcRecord* record, uint32_t)
{
    return Value(elements, kRackMount, record->channel, kRackMountType) == 2 ? kMemOK
                                                                             : kMemNotAvailable;
}

MemResult CheckGEQGain(CElement** elements, TProcRecord* record, uint32_t)
{
    // With a mount type other than 1 or 2 the gains can only be written as 0.
    const int32_t mount = Value(elements, kRackMount, record->channel, kRackMountType);
    if (mount != 1 && mount != 2)
        return record->value == 0 ? kMemOK : kMemNotAvailable;
    if (mount == 2) {
        // Parameters below 40 draw on the left count of available bands, the others on the right.
        // At a count of 0 a band stored as 0 cannot be raised, but one already in use can still
        // move or return to 0.
        const uint32_t bands = record->parameter < 40 ? kAvailableBandsL : kAvailableBandsR;
        if (Value(elements, kGEQ, record->channel, bands) == 0 && record->value != 0
            && Stored(elements, kGEQ, record->channel, record->parameter) == 0)
            return kMemNotAvailable;
    }
    return StepRound(elements, record, 5);
}

MemResult CheckGEQLink(CElement**, TProcRecord* record, uint32_t)
{
    const int32_t v = record->value;
    // Values from 1 on name a partner counted from 1, which must lie in the same pair of channels.
    // Channel 2 is in pair 1 and accepts 3 and 4, since (3 - 1) / 2 and (4 - 1) / 2 are both 1; 5
    // gives 2 and is refused.
    if (v >= 1 && int32_t(record->channel / 2) != (v - 1) / 2)
        return kMemOutOfRange;
    return kMemOK;
}

MemResult CheckGPICalibration(CElement** elements, TProcRecord* record, uint32_t)
{
    return Value(elements, kSetupGPICalibration, record->channel, kGPICalibOn) == 1
        ? kMemNotAvailable
        : kMemOK;
}

MemResult CheckEQGainStep(CElement** elements, TProcRecord* record, uint32_t)
{
    return StepRound(elements, record, 5);
}

MemResult CheckInputGroupId(CElement** elements, TProcRecord* record, uint32_t)
{
    const uint32_t c = record->channel;
    // Channels 48 to 55 belong in twos to groups 27 to 30: 48 and 49 to 27, 54 and 55 to 30. A
    // channel that holds its own group keeps it when 0 is written; one holding another group can
    // be cleared.
    if (record->value == 0 && c >= 48 && c <= 55
        && Stored(elements, kGroupID_Input, c, kGroupID) == int32_t(27 + (c - 48) / 2))
        return kMemSameParameter;
    return kMemOK;
}

MemResult CheckInputDynaPair(CElement** elements, TProcRecord* record, uint32_t)
{
    const MemResult first = CheckInputDynamics(elements, record);
    if (first != kMemOK)
        return first;
    // The pair test sees the value as the dynamics rule left it, after a possible rounding.
    return CheckUnpairWhilePaired(elements, record, kInputPair);
}

MemResult CheckInputPair(CElement**, TProcRecord* record, uint32_t)
{
    return record->value == 0 && record->channel >= 48 && record->channel <= 55 ? kMemOutOfRange
                                                                                : kMemOK;
}

MemResult CheckSceneMIDIMessage(CElement**, TProcRecord* record, uint32_t)
{
    return record->value == 256 || record->value == 257 ? kMemOutOfRange : kMemOK;
}

MemResult CheckMatrixDynaPair(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckUnpairWhilePaired(elements, record, kMatrixPair);
}

MemResult CheckMixDynaPair(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckUnpairWhilePaired(elements, record, kMixPair);
}

// A send to a bus of type 2 is fixed at position 0 and the nominal level.
MemResult CheckFixedBusSend(CElement** elements, TProcRecord* record, uint32_t)
{
    // From parameter 3 on, each bus takes three parameters: 7 gives bus 1 with remainder 1, the
    // position, and 8 gives bus 1 with remainder 2. The parameter must be at least 3, as the
    // unsigned subtraction wraps below that.
    const uint32_t bus = (record->parameter - 3) / 3;
    if (Value(elements, kMixBusType, bus, kBusType) != 2)
        return kMemOK;
    const bool position = (record->parameter - 3) % 3 == 1;
    const int32_t fixed = position ? 0 : 823;
    if (record->value != fixed)
        return kMemOutOfRange;
    // The fixed value is let through once if something else is still stored, so a send reaches its
    // fixed state after the bus becomes type 2.
    if (Stored(elements, record->element, record->channel, record->parameter) == fixed)
        return kMemSameParameter;
    return kMemOK;
}

MemResult CheckMixToStereoPan(CElement** elements, TProcRecord* record, uint32_t)
{
    return Paired(elements, kMixPair, record->channel) ? kMemNotAvailable : kMemOK;
}

MemResult CheckMonitorDefine(CElement** elements, TProcRecord* record, uint32_t)
{
    if (record->value != 1)
        return kMemOK;
    // At most eight channels may hold 1 for a parameter. The count is taken before the write, so
    // the eighth passes with seven on and a ninth is refused.
    uint32_t on = 0;
    const uint32_t channels = Channels(elements, record->element);
    for (uint32_t c = 0; c < channels; ++c)
        on += Stored(elements, record->element, c, record->parameter) == 1 ? 1 : 0;
    return on >= 8 ? kMemNotAvailable : kMemOK;
}

MemResult CheckTenStep(CElement** elements, TProcRecord* record, uint32_t)
{
    return StepRound(elements, record, 10);
}

MemResult CheckEQLink(CElement**, TProcRecord* record, uint32_t)
{
    const int32_t v = record->value;
    // The two kinds of link use separate ranges: a matrix link refuses 1 to 6, the others refuse
    // values above 6.
    if (record->element == kMatrixEQLink)
        return v >= 1 && v <= 6 ? kMemOutOfRange : kMemOK;
    return v > 6 ? kMemOutOfRange : kMemOK;
}

MemResult CheckRackInput(CElement**, TProcRecord* record, uint32_t)
{
    return record->value >= 28 && record->value <= 78 ? kMemOutOfRange : kMemOK;
}

MemResult CheckInputPanMode(CElement**, TProcRecord* record, uint32_t)
{
    // The mode is fixed by the channel: 0 below channel 48, 3 from there on.
    const int32_t allowed = record->channel < 48 ? 0 : 3;
    return record->value == allowed ? kMemOK : kMemOutOfRange;
}

MemResult CheckPasteFilterOut(CElement**, TProcRecord* record, uint32_t)
{
    const uint32_t c = record->channel;
    if ((c == 1 || c == 3 || (c >= 32 && c <= 47)) && record->value != 0)
        return kMemOutOfRange;
    return kMemOK;
}

MemResult CheckInsertPatch(CElement**, TProcRecord* record, uint32_t)
{
    return record->value >= 1 && record->value <= 56 ? kMemOutOfRange : kMemOK;
}

MemResult CheckRackMountType(CElement**, TProcRecord* record, uint32_t)
{
    return record->channel <= 3 && record->value == 3 ? kMemNotAvailable : kMemOK;
}

MemResult CheckRecallModeMask(CElement**, TProcRecord* record, uint32_t)
{
    // Bits 0, 1, 2, 4 and 5 survive and the rest are cleared without a refusal: 0xFF is stored as
    // 0x37.
    record->value &= 0x37;
    return kMemOK;
}

MemResult CheckMatrixRecallModeMask(CElement**, TProcRecord* record, uint32_t)
{
    // Keeps the bits of CheckRecallModeMask and also bits 10 to 15: 0xFFFF becomes 0xFC37.
    record->value &= 0xFC37;
    return kMemOK;
}

MemResult CheckHeadAmpPort(CElement** elements, TProcRecord* record, uint32_t)
{
    // Port 0 may be shared by several units, and while notifications are suppressed ports are not
    // compared at all.
    if (record->value == 0 || NotifySuppressed(elements))
        return kMemOK;
    const uint32_t units = Channels(elements, kSetupHX530);
    for (uint32_t u = 0; u < units; ++u) {
        if (Stored(elements, kSetupHX530, u, kHX530Port) == record->value)
            return kMemNotAvailable;
    }
    return kMemOK;
}

MemResult CheckMonoInputOnly(CElement**, TProcRecord* record, uint32_t)
{
    return record->channel >= 48 ? kMemNotAvailable : kMemOK;
}

MemResult CheckStereoDynaPair(CElement** elements, TProcRecord* record, uint32_t)
{
    return CheckUnpairWhilePaired(elements, record, kStereoPair);
}

MemResult CheckSurroundAssign(CElement**, TProcRecord* record, uint32_t)
{
    // Parameter 0 reaches channels 0 to 3, parameter 1 channels 0 to 5 and parameter 2 channels 0
    // to 6. The test p < 3 has to stay first because it guards the table index.
    static const uint32_t kLastChannel[3] = { 3, 5, 6 };
    const uint32_t p = record->parameter;
    return p < 3 && record->channel <= kLastChannel[p] ? kMemOK : kMemOutOfRange;
}

// The frame limit is a frame count: frames run from 0 to limit - 1, the last frame the range
// procedure of the time allows.
MemResult CheckTimeCodeFrames(CElement** elements, TProcRecord* record, uint32_t)
{
    const int32_t limit
        = FrameLimit(Value(elements, kSetupTCEventParams, record->channel, kTCEventFrameRate));
    // The frames are the low byte of the packed time; the upper three bytes are kept. With a limit
    // of 25, 0x01020A1E holds 30 frames and becomes 0x01020A18, which is 24. A limit of 0 or less
    // leaves the time alone.
    const uint32_t frames = uint32_t(record->value) & 0xFF;
    if (limit > 0 && frames >= uint32_t(limit))
        record->value = int32_t((uint32_t(record->value) & 0xFFFFFF00u) | uint32_t(limit - 1));
    return kMemOK;
}

MemResult CheckCurrentKey(CElement** elements, TProcRecord*, uint32_t)
{
    // Levels 0 and 3 may write freely, levels 1 and 2 just while notifications are suppressed. An
    // unknown level stays locked even then.
    switch (CurrentUserLevel(elements)) {
    case 0:
    case 3:
        return kMemOK;
    case 1:
    case 2:
        return NotifySuppressed(elements) ? kMemOK : kMemParameterLocked;
    default:
        return kMemParameterLocked;
    }
}

MemResult CheckGuestKey(CElement** elements, TProcRecord*, uint32_t)
{
    if (CurrentUserLevel(elements) == 0 || NotifySuppressed(elements))
        return kMemOK;
    return kMemParameterLocked;
}

MemResult CheckGuestName(CElement**, TProcRecord*, uint32_t)
{
    return kMemParameterLocked;
}

// Value checks.

namespace {

// The backup faders and pan are views of the live elements.
MemResult ReadLive(CElement** elements, TProcRecord* record, uint32_t live)
{
    // The value already in the record is overwritten by the live one at the same channel and
    // parameter, so what the backup element itself stores does not show.
    record->value = Value(elements, live, record->channel, record->parameter);
    return kMemOK;
}

} // namespace

MemResult ValidateBackupDCAFader(CElement** elements, TProcRecord* record)
{
    return ReadLive(elements, record, kDCAFader);
}

MemResult ValidateBackupInputFader(CElement** elements, TProcRecord* record)
{
    return ReadLive(elements, record, kInputFader);
}

MemResult ValidateBackupInputPan(CElement** elements, TProcRecord* record)
{
    return ReadLive(elements, record, kInputPan);
}

MemResult ValidateBackupMatrixFader(CElement** elements, TProcRecord* record)
{
    return ReadLive(elements, record, kMatrixFader);
}

MemResult ValidateBackupMixFader(CElement** elements, TProcRecord* record)
{
    return ReadLive(elements, record, kMixFader);
}

MemResult ValidateBackupStereoFader(CElement** elements, TProcRecord* record)
{
    return ReadLive(elements, record, kStereoFader);
}

MemResult ValidateSendPan(CElement**, TProcRecord*)
{
    return kMemOK;
}

// A one-shot trigger reads 1 while its change to the console is still to be sent.
MemResult ValidateOneShot(CElement** elements, TProcRecord* record)
{
    CElement* e = Element(elements, record->element);
    // With no change pending, or no such element, the record keeps the value it came with.
    if (e && e->TestChanged(record->channel, record->parameter, kMaskConsole, false))
        record->value = 1;
    return kMemOK;
}

MemResult ValidateLibraryUndoStatus(CElement** elements, TProcRecord* record)
{
    // On channel 0, bit 1 is hidden while the preview key select is nonzero: 3 reads as 1. Other
    // channels read unchanged.
    if (record->channel == 0 && Value(elements, kBackupKeySelect, 0, kKeySelectPreview) != 0)
        record->value &= ~2;
    return kMemOK;
}
