// Channel pairs: pairing two adjacent input channels, mix buses, matrices or stereo channels
// (the second follows the first, or both take their paired defaults) and breaking the pair.
#include "mem_element.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"

namespace {

// The constants of one pair element: its pair group (range byte 17), the two group flag kinds
// that follow it, and the first of its six pair roles (minimum, maximum, default, alternating,
// one, flag).
struct TPairKind {
    // Roles in a group are numbered without gaps, so a role belongs to a pair element when it lies
    // between firstRole and firstRole + 5. For mixes that is 7 to 12.
    uint32_t element;
    uint8_t group;
    uint8_t firstFlagKind;
    uint8_t secondFlagKind;
    uint8_t firstRole;
};

// The role ranges must not overlap: 1 to 6, 7 to 12, 13 to 18 and 19 to 24. A parameter whose role
// is 0 lies below them all, so resetting a pair leaves it alone.
constexpr TPairKind kPairKinds[] = {
    { kInputPair, 1, 5, 6, 1 },
    { kMixPair, 2, 7, 8, 7 },
    { kMatrixPair, 3, 9, 10, 13 },
    { kStereoPair, 4, 11, 12, 19 },
};

// These are offsets from a kind's firstRole, not roles as the parameters store them. A stored role
// 10 on a mix parameter is 10 - 7 = 3, the alternating role.
enum : uint8_t {
    kRoleMinimum = 0,
    kRoleMaximum = 1,
    kRoleDefault = 2,
    kRoleAlternating = 3,
    kRoleOne = 4,
    kRoleFlag = 5,
};

// The result points into the constant table, so nobody frees it and it stays valid. Null means
// that the element is not one of the four pair elements.
const TPairKind* FindPairKind(uint32_t element)
{
    for (const auto& kind : kPairKinds) {
        if (kind.element == element)
            return &kind;
    }
    return nullptr;
}

bool IsTrackingRecall(uint32_t element)
{
    // A plain range test, which holds only while the tracking recall elements keep consecutive
    // numbers from In to Stereo.
    return element >= kSetupTrackingRecallIn && element <= kSetupTrackingRecallStereo;
}

bool IsCueElement(uint32_t element)
{
    return element >= kSetupCueInput && element <= kSetupCueStereo;
}

// The channel of a matrix in the channel selection of the global paste: mixes take 0 to 15,
// matrices 16 to 23, stereo 24 to 26.
constexpr uint32_t kPasteSelectionMatrixBase = 16;
// The channel of a bus in the paste filters.
constexpr uint32_t kPasteFilterBusBase = 24;

// Writes of one pairing: through the rules (mode 2) or raw, with the caller's mask.
class CPairWriter {
public:
    // The memory is borrowed, not owned. The mask is fixed for the life of the writer, so the
    // steps of one pairing mark the same classes unless a call passes its own mask.
    CPairWriter(CMixerMemory* memory, uint32_t mask)
        : m_memory(memory)
        , m_mask(mask)
    {
    }
    CElement* Element(uint32_t index) const { return m_memory->GetElement(index); }
    // A missing element reads as 0, which a caller cannot tell from a stored 0.
    int32_t Get(uint32_t element, uint32_t channel, uint32_t parameter) const
    {
        const CElement* e = Element(element);
        return e ? e->GetValidValue(channel, parameter) : 0;
    }
    // The closing argument 2 of SetValue is what separates this path from Raw: the write goes
    // through the rules and may be adjusted or have further effects.
    void Rule(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value) const
    {
        if (CElement* e = Element(element))
            e->SetValue(channel, parameter, value, m_mask, 2);
    }
    // This overload takes its own mask so that a step can write without marks, as MakePair does
    // with mask 0 when it first clears the pair flag.
    void Raw(
        uint32_t element, uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask) const
    {
        if (CElement* e = Element(element))
            e->SetRawValue(element, channel, parameter, value, mask);
    }
    void Raw(uint32_t element, uint32_t channel, uint32_t parameter, int32_t value) const
    {
        Raw(element, channel, parameter, value, m_mask);
    }
    uint32_t Mask() const { return m_mask; }

private:
    CMixerMemory* m_memory;
    uint32_t m_mask;
};

// Mix pair a, b: the input sends to both mixes and the pans of the mix pair.
void PairMixSends(const CPairWriter& w, uint32_t a, uint32_t b, bool reset)
{
    // Each mix owns three consecutive parameters of an input's sends, beginning at 3 * mix + 3.
    // Mix 2 has 9, 10 and 11, and its partner mix 3 has 12, 13 and 14.
    CElement* sends = w.Element(kInputToMix);
    const uint32_t inputs = sends->GetChannelCount();
    for (uint32_t n = 0; n < inputs; ++n) {
        for (uint32_t k = 0; k < 3; ++k) {
            if (reset) {
                // The defaults are read from the first mix's three parameters, 3 to 5, and serve
                // both mixes of the pair whatever their numbers.
                const int32_t value = sends->GetIndParamDefault(3 + k);
                w.Raw(kInputToMix, n, 3 * a + 3 + k, value);
                w.Raw(kInputToMix, n, 3 * b + 3 + k, value);
            } else {
                w.Raw(kInputToMix, n, 3 * b + 3 + k, w.Get(kInputToMix, n, 3 * a + 3 + k));
            }
        }
    }
    CElement* pans = w.Element(kInputToMixPan);
    // One pan parameter serves two mixes. For mixes 4 and 5 this gives 9 / 4 = 2, and the sum
    // makes the result the same when a and b are swapped.
    const uint32_t pan = (a + b) / 4;
    for (uint32_t n = 0; n < inputs; ++n) {
        const bool follows = w.Get(kInputToMix, n, kFollowPan) == 1;
        const bool panMode3 = w.Get(kInputPan, n, kPanMode) == 3;
        int32_t value = 0;
        // The order of the cases matters. A followed channel pan wins, also when only the partner
        // n ^ 1 follows it in pan mode 3. Otherwise mode 3 centres the pan at 0, and only then
        // does an input pair spread out, even channels to the minimum and odd ones to the maximum.
        // An unpaired input that follows nothing stays at 0.
        if (follows || (panMode3 && w.Get(kInputToMix, n ^ 1u, kFollowPan) == 1))
            value = w.Get(kInputPan, n, kChannelPan);
        else if (panMode3)
            value = 0;
        else if (w.Get(kInputPair, n, kPair) == 1)
            value = (n & 1) ? pans->GetStaticParamMax(0) : pans->GetStaticParamMin(0);
        w.Raw(kInputToMixPan, n, pan, value);
    }
    if (reset)
        return;
    // Mix a's levels to paired matrices follow to mix b.
    for (uint32_t k = 0; k < 4; ++k) {
        // Matrix pairs are looked up by their even channel, so k = 1 asks about matrices 2 and 3.
        // Their levels are then parameters 11 and 14, the same places that PairMatrixSends
        // computes as 3 * matrix + 5.
        if (w.Get(kMatrixPair, 2 * k, kPair) != 1)
            continue;
        w.Raw(kMixToMatrix, b, 6 * k + 5, w.Get(kMixToMatrix, a, 6 * k + 5));
        w.Raw(kMixToMatrix, b, 6 * k + 8, w.Get(kMixToMatrix, a, 6 * k + 8));
    }
}

// Matrix pair a, b: the sends of mixes and stereo channels to both matrices and their pans.
void PairMatrixSends(const CPairWriter& w, uint32_t a, uint32_t b, bool reset)
{
    struct TSource {
        uint32_t sends;
        uint32_t pans;
        uint32_t pair;
    };
    // Mixes and stereo channels lay out their matrix sends alike, so one loop serves both. The
    // pair element in each row tells whether two neighbouring sources are themselves paired.
    static const TSource kSources[] = {
        { kMixToMatrix, kMixToMatrixPan, kMixPair },
        { kStereoToMatrix, kStereoToMatrixPan, kStereoPair },
    };
    // For matrices 2 and 3 the levels are parameters 11 and 14, and the shared pan is 3 / 2 = 1.
    const uint32_t levelA = 3 * a + 5, levelB = 3 * b + 5, pan = b / 2;
    for (const auto& source : kSources) {
        CElement* sends = w.Element(source.sends);
        CElement* pans = w.Element(source.pans);
        const uint32_t channels = sends->GetChannelCount();
        for (uint32_t n = 0; n < channels; ++n) {
            if (reset) {
                // Parameter 5 is the level of matrix 0, and its default stands for the level of
                // either matrix. The pan below takes the default of its own index instead.
                w.Raw(source.sends, n, levelA, sends->GetIndParamDefault(5));
                w.Raw(source.sends, n, levelB, sends->GetIndParamDefault(5));
                w.Raw(source.pans, n, pan, pans->GetIndParamDefault(pan));
            } else {
                w.Raw(source.sends, n, levelB, w.Get(source.sends, n, levelA));
                w.Raw(source.pans, n, pan, 0);
            }
        }
        if (reset)
            continue;
        // The two channels of a paired source must send equally to the new matrix pair, so the
        // larger level wins. Levels 20 and 50 leave 50 in all four places. The bound n + 1 <
        // channels skips a last channel that has no neighbour, so three stereo channels give one
        // pass.
        for (uint32_t n = 0; n + 1 < channels; n += 2) {
            if (w.Get(source.pair, n, kPair) != 1)
                continue;
            const int32_t left = w.Get(source.sends, n, levelA);
            const int32_t right = w.Get(source.sends, n + 1, levelA);
            const int32_t larger = left > right ? left : right;
            for (uint32_t c = n; c <= n + 1; ++c) {
                w.Raw(source.sends, c, levelA, larger);
                w.Raw(source.sends, c, levelB, larger);
            }
        }
    }
    // Matrices follow the 16 mixes in the output selection, so matrices 2 and 3 are at places 18
    // and 19.
    const uint32_t selA = kPasteSelectionMatrixBase + a, selB = kPasteSelectionMatrixBase + b;
    if (reset) {
        w.Raw(kSetupGlobalPasteChSelOut, selA, kGlobalPasteChOn, 0);
        w.Raw(kSetupGlobalPasteChSelOut, selB, kGlobalPasteChOn, 0);
    } else {
        w.Raw(kSetupGlobalPasteChSelOut, selB, kGlobalPasteChOn,
            w.Get(kSetupGlobalPasteChSelOut, selA, kGlobalPasteChOn));
    }
}

// Sets every parameter of the span's elements whose pair byte is `flagKind` on both channels.
void SetFlagKind(const CPairWriter& w, const TPairSpan& span, uint8_t flagKind, uint32_t a,
    uint32_t b, int32_t value, uint32_t mask)
{
    // A lowest of 0xFFFFFFFF marks an empty span. It is tested in the loop condition, so the body
    // does not run even if highest holds the same value.
    for (uint32_t i = span.lowest; i <= span.highest && span.lowest != 0xFFFFFFFFu; ++i) {
        CElement* e = w.Element(i);
        if (!e || !e->HasPairGroups())
            continue;
        for (uint32_t p = 0; p < e->GetParamCount(); ++p) {
            if (e->GetParamPairGroup(p) != flagKind)
                continue;
            e->SetValue(a, p, value, mask, 2);
            e->SetValue(b, p, value, mask, 2);
        }
    }
}

// Without reset the second channel takes the first one's values of the pair group.
void CopyPairGroup(
    const CPairWriter& w, const TPairKind& kind, const TPairSpan& span, uint32_t a, uint32_t b)
{
    // The second kind of flag is off on both channels while the values are copied and goes back on
    // at the end. This first step uses mask 0, so only the final state is written with the
    // caller's mask.
    SetFlagKind(w, span, kind.secondFlagKind, a, b, 0, 0);
    // Read once before the loop, so that cue writes made while copying cannot change which branch
    // the later cue parameters take.
    const bool cueLast = w.Get(kSetupCue, 0, kCueLast) == 1;
    for (uint32_t i = span.lowest; i <= span.highest && span.lowest != 0xFFFFFFFFu; ++i) {
        CElement* e = w.Element(i);
        if (!e || !e->HasPairGroups())
            continue;
        for (uint32_t p = 0; p < e->GetParamCount(); ++p) {
            const uint8_t group = e->GetParamPairGroup(p);
            if (group == kind.firstFlagKind) {
                e->SetValue(a, p, 1, w.Mask(), 2);
                e->SetValue(b, p, 1, w.Mask(), 2);
                continue;
            }
            if (group != kind.group)
                continue;
            const int32_t value = w.Get(i, a, p);
            // With last-cue mode on, a cue that is on is copied raw, without the processing that a
            // rule write would start. Any value other than 1 becomes 0 through the rules.
            if (IsCueElement(i) && cueLast) {
                if (value == 1)
                    w.Raw(i, b, p, 1);
                else
                    e->SetValue(b, p, 0, w.Mask(), 2);
            } else if (IsTrackingRecall(i)) {
                w.Raw(i, b, p, value);
            } else {
                e->SetValue(b, p, value, w.Mask(), 2);
            }
        }
    }
    SetFlagKind(w, span, kind.secondFlagKind, a, b, 1, w.Mask());
}

// With reset both channels take their paired defaults, by the pair role of each parameter.
void ResetPairRoles(
    const CPairWriter& w, CMixerMemory* memory, const TPairKind& kind, uint32_t a, uint32_t b)
{
    // The flag role closes the kind's range, for matrices 13 + 5 = 18. It is therefore both the
    // upper limit of the role test and the mark of the parameters that passes 0 and 2 handle.
    const uint32_t flagRole = kind.firstRole + kRoleFlag;
    const uint32_t pairChannels[2] = { a, b };
    // Each pass walks all elements before the next begins: pass 0 puts the flags off, pass 1
    // writes the values, pass 2 puts the flags on. Merging the passes would write some values
    // while flags of other elements are still on.
    for (uint32_t pass = 0; pass < 3; ++pass) {
        for (uint32_t i = 0; i < memory->GetElementCount(); ++i) {
            CElement* e = memory->GetElement(i);
            for (uint32_t p = 0; p < e->GetParamCount(); ++p) {
                const uint8_t role = e->GetParamPairRole(p);
                if (role < kind.firstRole || role > flagRole)
                    continue;
                if (role == flagRole) {
                    // First the flags go off without marks, last they go on.
                    if (pass != 1) {
                        const int32_t value = pass == 0 ? 0 : 1;
                        const uint32_t mask = pass == 0 ? 0 : w.Mask();
                        e->SetValue(a, p, value, mask, 2);
                        e->SetValue(b, p, value, mask, 2);
                    }
                    continue;
                }
                if (pass != 1)
                    continue;
                // Left and right by parity: a pair may begin on an odd channel.
                const uint32_t even = (a & 1u) ? b : a, odd = (a & 1u) ? a : b;
                // Subtracting firstRole lets one switch serve the four kinds: role 9 of a mix and
                // role 15 of a matrix both give 2, the default.
                switch (role - kind.firstRole) {
                case kRoleDefault:
                    for (const uint32_t c : pairChannels) {
                        if (IsTrackingRecall(i))
                            w.Raw(i, c, p, e->GetIndParamDefault(p));
                        else
                            e->SetValue(c, p, e->GetIndParamDefault(p), w.Mask(), 2);
                    }
                    break;
                case kRoleMinimum:
                    e->SetValue(a, p, e->GetIndParamMin(p, 0), w.Mask(), 2);
                    e->SetValue(b, p, e->GetIndParamMin(p, 0), w.Mask(), 2);
                    break;
                case kRoleMaximum:
                    e->SetValue(a, p, e->GetIndParamMax(p, 0), w.Mask(), 2);
                    e->SetValue(b, p, e->GetIndParamMax(p, 0), w.Mask(), 2);
                    break;
                case kRoleAlternating:
                    // The even channel takes the minimum and the odd one the maximum, whichever
                    // was named first. For a = 3 and b = 4, channel 4 gets the minimum and channel
                    // 3 the maximum.
                    e->SetValue(even, p, e->GetIndParamMin(p, 0), w.Mask(), 2);
                    e->SetValue(odd, p, e->GetIndParamMax(p, 0), w.Mask(), 2);
                    break;
                case kRoleOne:
                    e->SetValue(a, p, 1, w.Mask(), 2);
                    e->SetValue(b, p, 1, w.Mask(), 2);
                    break;
                default:
                    break;
                }
            }
        }
    }
    // Sends to mixes of bus type 2 go off.
    CElement* sends = w.Element(kInputToMix);
    // This has to follow the passes, because pass 1 may just have written a default into the same
    // send parameters. For mix 5 the parameter is 3 * 5 + 3 = 18.
    if (kind.element == kInputPair) {
        for (uint32_t m = 0; m < w.Element(kMixBusType)->GetChannelCount(); ++m) {
            if (w.Get(kMixBusType, m, kBusType) != 2)
                continue;
            sends->SetValue(a, 3 * m + 3, 0, w.Mask(), 2);
            sends->SetValue(b, 3 * m + 3, 0, w.Mask(), 2);
        }
    } else if (kind.element == kMixPair && w.Get(kMixBusType, a, kBusType) == 2) {
        // Only the bus type of the first mix is asked, and its answer decides for the sends to
        // both mixes.
        for (uint32_t n = 0; n < sends->GetChannelCount(); ++n) {
            sends->SetValue(n, 3 * a + 3, 0, w.Mask(), 2);
            sends->SetValue(n, 3 * b + 3, 0, w.Mask(), 2);
        }
    }
}

// The paste filters of a bus pair follow the first bus.
void PairPasteFilters(
    const CPairWriter& w, uint32_t local, uint32_t global, uint32_t a, uint32_t b, bool reset)
{
    // The filter elements keep the buses from channel 24 on, so buses 6 and 7 are at channels 30
    // and 31.
    const uint32_t chA = kPasteFilterBusBase + a, chB = kPasteFilterBusBase + b;
    const uint32_t elements[2] = { local, global };
    for (const uint32_t element : elements) {
        if (reset) {
            w.Raw(element, chA, kPasteFilter, 0);
            w.Raw(element, chB, kPasteFilter, 0);
        } else {
            w.Raw(element, chB, kPasteFilter, w.Get(element, chA, kPasteFilter));
        }
    }
}

// A known pair element of the console's memory and two adjacent channels of it (or the same
// channel twice, which pairs nothing).
MemResult CheckPairArguments(
    CMixerMemory* memory, uint32_t pairElement, uint32_t a, uint32_t b, const TPairKind** kind)
{
    *kind = FindPairKind(pairElement);
    const CElement* pair = memory->GetElement(pairElement);
    if (!*kind || !pair || memory->GetElementCount() < kMemElementCount)
        return kMemOutOfRange;
    // Equal channels pass before the range test, and both callers return at once in that case, so
    // the numbers are never used as channels.
    if (a == b)
        return kMemOK;
    // The larger minus the smaller keeps the unsigned difference from wrapping, so 5 and 4 are as
    // good as 4 and 5. Neither the order nor the parity of the first channel is restricted.
    if ((a > b ? a - b : b - a) != 1 || a >= pair->GetChannelCount()
        || b >= pair->GetChannelCount())
        return kMemOutOfRange;
    return kMemOK;
}

} // namespace

// The arguments are checked before anything is written, so a refused call leaves the memory as it
// was. With reset false, channel a is the source and b the receiver, so swapping them changes
// which settings survive. Equal channels return kMemOK without writes or an event.
MemResult CElement::MakePair(
    uint32_t pairElement, uint32_t a, uint32_t b, bool reset, uint32_t mask)
{
    // 1.
    const TPairKind* kind = nullptr;
    const MemResult checked = CheckPairArguments(m_mixer, pairElement, a, b, &kind);
    if (checked != kMemOK || a == b)
        return checked;
    const CPairWriter w(m_mixer, mask);
    if (m_mixer->GetElement(pairElement)->GetValue(a, kPair))
        w.Raw(pairElement, a, kPair, 0, 0);

    // 2.
    if (pairElement == kMixPair)
        PairMixSends(w, a, b, reset);
    else if (pairElement == kMatrixPair)
        PairMatrixSends(w, a, b, reset);

    // 3-4.
    if (!reset)
        CopyPairGroup(w, *kind, GetPairSpan(kind->group), a, b);
    else
        ResetPairRoles(w, m_mixer, *kind, a, b);

    // 5-6.
    w.Raw(pairElement, a, kPair, 1);
    // Mix filters belong to the input side of the paste and matrix filters to the output side.
    // Input and stereo pairs have no such filters to align.
    if (pairElement == kMixPair)
        PairPasteFilters(w, kSetupPasteFilterIn, kSetupGlobalPasteFilterIn, a, b, reset);
    else if (pairElement == kMatrixPair)
        PairPasteFilters(w, kSetupPasteFilterOut, kSetupGlobalPasteFilterOut, a, b, reset);

    // 7.
    if (!IsNotifySuppressed()) {
        // Listeners get the pair element, both channels and the reset flag, after the writes are
        // done.
        const uint32_t data[4] = { pairElement, a, b, reset ? 1u : 0u };
        m_mixer->SendEvent(26, mask, data, 4);
    }
    return kMemOK;
}

// Breaking clears flags and copies nothing back: what the channels took on when they were paired
// is not restored from anywhere. The argument checks are those of MakePair.
MemResult CElement::BreakPair(uint32_t pairElement, uint32_t a, uint32_t b, uint32_t mask)
{
    // 1.
    const TPairKind* kind = nullptr;
    const MemResult checked = CheckPairArguments(m_mixer, pairElement, a, b, &kind);
    if (checked != kMemOK || a == b)
        return checked;

    // 2-3.
    const CPairWriter w(m_mixer, mask);
    // The pair flags go off before the group flags, so the rule writes in SetFlagKind already find
    // the two channels unpaired.
    w.Raw(pairElement, a, kPair, 0);
    w.Raw(pairElement, b, kPair, 0);
    const TPairSpan& span = GetPairSpan(kind->group);
    SetFlagKind(w, span, kind->firstFlagKind, a, b, 0, mask);
    SetFlagKind(w, span, kind->secondFlagKind, a, b, 0, mask);

    // 4.
    if (!IsNotifySuppressed()) {
        // The event has the same four words as the one for pairing. The last is fixed at 0, since
        // there is no reset choice here.
        const uint32_t data[4] = { pairElement, a, b, 0 };
        m_mixer->SendEvent(36, mask, data, 4);
    }
    return kMemOK;
}
