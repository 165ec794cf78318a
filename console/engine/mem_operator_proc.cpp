// The related procedures of the console's operator state: channel selection and navigation
// keys, page resets, monitor, talkback, surround and the user-level preference sets.
#include "mem_operator_proc.h"

#include "mem_proc_support.h"
#include "mem_range_proc.h"
#include "mem_related_proc.h"

#include <initializer_list>

using namespace ZProc;
using namespace ZRelated;

namespace {

// The first channel code of each navigation group: 8 inputs each, then mixes, matrices and
// the stereo outputs.
constexpr int32_t kGroupFirstCode[12] = { 0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 80, 83 };

// Fills the eight navigation channels with consecutive codes starting at base. For the stereo
// group, base 80, channels 0 to 2 get 80 to 82 and the other five get -1, so that they name no
// channel.
void ShowCodes(CElement** elements, uint32_t parameter, int32_t base, uint32_t mask)
{
    for (uint32_t k = 0; k < 8; ++k) {
        const bool none = base == 80 && k >= 3;
        Write(elements, kBackupNavigation, k, parameter, none ? -1 : base + int32_t(k), mask);
    }
}

} // namespace

namespace ZProc {

// Fills the lock row just as ApplyNavigationKey fills the key row. The base is a group's first
// code, not its number, so callers look it up in kGroupFirstCode.
void ApplyNavigationLock(CElement** elements, int32_t base, uint32_t mask)
{
    ShowCodes(elements, kNavigationLock, base, mask);
}

// Shows a group's codes on the navigation keys: group 7 gives base 56 and codes 56 to 63. Numbers
// outside 0 to 11 are dropped before they index kGroupFirstCode. Group 11 leaves the key row as it
// is and can change just the lock row.
void ApplyNavigationKey(CElement** elements, int32_t group, uint32_t mask)
{
    if (group < 0 || group > 11)
        return;
    const int32_t base = kGroupFirstCode[group];
    if (group < 11)
        ShowCodes(elements, kNavigationKey, base, mask);
    // A negative lock means that no group is held, so the lock row follows the keys. A lock on
    // another group leaves its row untouched.
    const int32_t lock = Value(elements, kBackupKeySelect, 0, kKeySelectNavigationLock);
    if (lock < 0 || lock == group)
        ApplyNavigationLock(elements, base, mask);
}

} // namespace ZProc

namespace {

// ------------------------------------------------------------------------ the cue state

// The cue rows: cue element, pair element (0 none), cue-stack element (0 none) and cue kind.
struct TCueRow {
    // The element whose kCueOn parameter holds the live cues. CueRowOf finds the row by this
    // number.
    uint32_t cue;
    uint32_t pair;
    // Where SaveCueKind parks the live cues while a lower kind number is active. The channel
    // numbers match those of the cue element, since the copies run over its channel count.
    uint32_t stack;
    // The rank used by ActivateCue. A lower number lies on top of a higher one for a while, and a
    // higher number replaces a lower one. Rows that share a kind, such as mix, matrix and stereo
    // with 6, can be on together.
    int32_t kind;
};
constexpr TCueRow kCueRows[8] = { { kSetupCueInput, kInputPair, kSetupCueStackInput, 4 },
    { kSetupCueDCA, 0, kSetupCueStackDCA, 5 }, { kSetupCueMix, kMixPair, kSetupCueStackMix, 6 },
    { kSetupCueMatrix, kMatrixPair, kSetupCueStackMatrix, 6 },
    { kSetupCueStereo, kStereoPair, kSetupCueStackStereo, 6 }, { kSetupCueKeyIn, 0, 0, 3 },
    { kSetupCueEffect, 0, 0, 2 }, { kSetupCueExternal, 0, 0, 1 } };

// ActivateCue pushes a kind just when it moves to a lower one, so at most 6, 5, 4, 3 and 2 can
// pile up. That is five entries, which leaves the sixth slot at 0 to be shifted in by a pop.
constexpr uint32_t kCueStackDepth = 6;
constexpr uint32_t kNoCueClass = ~32u; // cue writes leave change class 5 alone

// Returns a pointer into kCueRows, or null for an element that is no cue element.
// LastCueExclusivity compares this address with its loop row, so the result has to be the table
// entry itself and not a copy.
const TCueRow* CueRowOf(uint32_t element)
{
    for (const TCueRow& row : kCueRows) {
        if (row.cue == element)
            return &row;
    }
    return nullptr;
}

// The channels of a cue row that are channel cues: the channel cue elements have four channels
// more than their channel kind, which take no part in pairs and selection.
uint32_t ChannelCues(CElement** elements, const TCueRow& row)
{
    const uint32_t channels = Channels(elements, row.cue);
    return row.pair != 0 || row.cue == kSetupCueDCA ? channels - 4 : channels;
}

// Returns a reference to one shared byte, so a value set by ProcessCue is seen by any FaderFlipCue
// that runs before it is put back. It is reached through elements[0], which therefore has to
// exist.
uint8_t& CueBusy(CElement** elements)
{
    return elements[0]->GetMixerMemory()->GetClientTable()->cueBusy;
}

// The kind whose cues are live now, or 0 for none. No row has kind 0, so ForKind over an idle
// state visits nothing.
int32_t ActiveKind(CElement** elements)
{
    return Value(elements, kSetupCue, 0, kCueActive);
}

void SetActiveKind(CElement** elements, int32_t kind, uint32_t mask)
{
    Write(elements, kSetupCue, 0, kCueActive, kind, mask);
}

bool CueOn(CElement** elements, uint32_t cue, uint32_t channel)
{
    return Value(elements, cue, channel, kCueOn) != 0;
}

template <class F> void ForKind(int32_t kind, F f)
{
    for (const TCueRow& row : kCueRows) {
        if (row.kind == kind)
            f(row);
    }
}

// Parks the live cues of a kind and switches them off. Each channel is copied before it is
// cleared, as the other order would save zeros. A kind without a cue-stack element (1 to 3) is
// switched off with nothing kept.
void SaveCueKind(CElement** elements, int32_t kind, uint32_t mask)
{
    ForKind(kind, [&](const TCueRow& row) {
        for (uint32_t c = 0; c < Channels(elements, row.cue); ++c) {
            if (row.stack)
                Write(elements, row.stack, c, kCueOn, Stored(elements, row.cue, c, kCueOn),
                    mask & kNoCueClass);
            Write(elements, row.cue, c, kCueOn, 0, mask & kNoCueClass);
        }
    });
}

// The reverse of SaveCueKind: the saved cues become live and the saved copy is emptied. For a row
// without a cue-stack element there is nothing to bring back, so its live cues stay as they are.
void RestoreCueKind(CElement** elements, int32_t kind, uint32_t mask)
{
    ForKind(kind, [&](const TCueRow& row) {
        if (!row.stack)
            return;
        for (uint32_t c = 0; c < Channels(elements, row.cue); ++c) {
            Write(elements, row.cue, c, kCueOn, Stored(elements, row.stack, c, kCueOn),
                mask & kNoCueClass);
            Write(elements, row.stack, c, kCueOn, 0, mask & kNoCueClass);
        }
    });
}

// Drops a kind for good, both its live cues and its saved copy, so that a later restore cannot
// bring them back.
void ClearCueKind(CElement** elements, int32_t kind, uint32_t mask)
{
    ForKind(kind, [&](const TCueRow& row) {
        for (uint32_t c = 0; c < Channels(elements, row.cue); ++c) {
            Write(elements, row.cue, c, kCueOn, 0, mask & kNoCueClass);
            if (row.stack)
                Write(elements, row.stack, c, kCueOn, 0, mask & kNoCueClass);
        }
    });
}

// Puts the active kind on top of the stack, which is channel 0. The shift runs from the deepest
// slot upwards, because going the other way would copy channel 0 into every slot. It has to run
// before SetActiveKind changes the kind to be saved.
void PushCueStack(CElement** elements)
{
    for (uint32_t c = kCueStackDepth - 1; c >= 1; --c)
        Write(
            elements, kSetupCueStack, c, kCueStack, Stored(elements, kSetupCueStack, c - 1, 0), 0);
    Write(elements, kSetupCueStack, 0, kCueStack, ActiveKind(elements), 0);
}

// Takes the top kind off and moves the rest up by one. A top of 1 or 2 is reported as 0, so effect
// and external cues are not returned to once something has covered them.
int32_t PopCueStack(CElement** elements)
{
    const int32_t top = Stored(elements, kSetupCueStack, 0, kCueStack);
    for (uint32_t c = 0; c + 1 < kCueStackDepth; ++c)
        Write(
            elements, kSetupCueStack, c, kCueStack, Stored(elements, kSetupCueStack, c + 1, 0), 0);
    return top >= 3 ? top : 0;
}

void ClearCueStack(CElement** elements)
{
    for (uint32_t c = 0; c < kCueStackDepth; ++c)
        Write(elements, kSetupCueStack, c, kCueStack, 0, 0);
}

// The number of cues on in the rows of a kind, a paired pair counted once.
uint32_t CountCues(CElement** elements, int32_t kind)
{
    // Example: inputs 4 and 5 are paired and both on, and input 9 is on. Channel 5 is skipped
    // because its even partner 4 was already counted, so the result is 2.
    uint32_t n = 0;
    ForKind(kind, [&](const TCueRow& row) {
        for (uint32_t c = 0; c < Channels(elements, row.cue); ++c) {
            if (!CueOn(elements, row.cue, c))
                continue;
            if (row.pair && (c & 1) && c < ChannelCues(elements, row)
                && Paired(elements, row.pair, c) && CueOn(elements, row.cue, c ^ 1))
                continue;
            ++n;
        }
    });
    return n;
}

// 1 when a lower kind was saved, -1 when a lower kind came back, 0 otherwise.
int32_t ActivateCue(CElement** elements, const TProcRecord* record, int32_t kind, uint32_t mask)
{
    // Decides on the state from before the change, since ProcessCue stores the record's own cue
    // later. The active kind c is read once here, and the stack steps below still use it after the
    // stack has moved.
    const int32_t c = ActiveKind(elements);
    const bool last = Value(elements, kSetupCue, 0, kCueLast) != 0;
    if (record->value != 0) {
        int32_t result = 0;
        // In last-cue mode LastCueExclusivity has already switched the other cues off, so nothing
        // is saved, stacked or cleared here.
        if (!last) {
            // Example: input cues (4) are active and an effect cue (2) comes on. The input cues go
            // to their cue-stack element, 4 goes on the stack and 2 becomes active. When the
            // effect cue goes off, 4 is popped and the input cues return.
            if (kind < c) {
                SaveCueKind(elements, c, mask);
                PushCueStack(elements);
                result = 1;
            } else if (kind > c) {
                // Example: effect (2) is active over a stacked 4, and a mix cue (6) comes on. Kind
                // 2 is cleared, 4 is popped because it is below 6, and the empty stack then ends
                // the loop.
                ClearCueKind(elements, c, mask);
                // Lower kinds saved on the stack give way to the new one; their saved cues stay
                // in their cue-stack elements.
                for (uint32_t i = 0; i + 1 < kCueStackDepth; ++i) {
                    const int32_t top = Stored(elements, kSetupCueStack, 0, kCueStack);
                    // The smallest kind is on top, so the first entry above the new kind ends the
                    // search. Such an entry stays and can come back when the new kind is released.
                    if (top == 0 || top > kind)
                        break;
                    PopCueStack(elements);
                    ClearCueKind(elements, c, mask);
                    // The new kind was itself waiting on the stack. Its entry is now removed, so
                    // it cannot be both active and stacked, and the entries below it are higher
                    // kinds that stay.
                    if (top == kind)
                        break;
                }
            }
        }
        SetActiveKind(elements, kind, mask);
        return result;
    }
    // The cue being switched off is still stored as on and counts as one. A count above 1
    // therefore means that another cue of this kind remains and the kind stays active. A pair
    // switched off together counts as one and does not block the release.
    if (CountCues(elements, kind) > 1)
        return 0;
    if (last) {
        SetActiveKind(elements, 0, mask);
        return 0;
    }
    // With an empty stack k is 0, nothing is restored and no kind is active. The result is -1 in
    // this case too, which does no harm because the caller then walks the rows of kind 0, and
    // there are none.
    const int32_t k = PopCueStack(elements);
    if (c < k)
        RestoreCueKind(elements, k, mask);
    SetActiveKind(elements, k, mask);
    return -1;
}

// The fader element that belongs to a cue element. The result 0 means that the cue has no fader,
// and ApplyCueChange then skips the row.
uint32_t FaderOfCue(uint32_t cue)
{
    switch (cue) {
    case kSetupCueInput:
        return kInputFader;
    case kSetupCueDCA:
        return kDCAFader;
    case kSetupCueMix:
        return kMixFader;
    case kSetupCueMatrix:
        return kMatrixFader;
    case kSetupCueStereo:
        return kStereoFader;
    default:
        return 0;
    }
}

// Runs the related procedures of another cue channel without storing its value. Callers write or
// mark the cue themselves. An element that is not present is skipped.
void RunCueRelated(
    CElement** elements, uint32_t cue, uint32_t channel, int32_t value, uint32_t mask)
{
    if (CElement* e = Element(elements, cue))
        e->RunRelated(cue, channel, kCueOn, value, mask);
}

// Updates the active kind for the changed cue and then repairs what follows from it: restored cues
// whose faders are up, and pairs with just one side on. Elements outside kCueRows are left alone.
void ApplyCueChange(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    const TCueRow* row = CueRowOf(record->element);
    if (!row)
        return;
    const int32_t r = ActivateCue(elements, record, row->kind, mask);
    const bool last = Value(elements, kSetupCue, 0, kCueLast) != 0;
    // Applies after a release when kFaderCueRelease is set. Cues that came back from the stack are
    // released again on channels whose fader is not at 0. The last-cue flag is tested because that
    // mode restores nothing.
    if (r == -1 && Value(elements, kSetupCue, 0, kFaderCueRelease) != 0 && !last) {
        ForKind(ActiveKind(elements), [&](const TCueRow& restored) {
            const uint32_t fader = FaderOfCue(restored.cue);
            if (!fader)
                return;
            for (uint32_t c = 0; c < ChannelCues(elements, restored); ++c) {
                if (Value(elements, fader, c, kFader) != 0 && CueOn(elements, restored.cue, c)) {
                    RunCueRelated(elements, restored.cue, c, 0, mask);
                    // Marks with 32, the bit that kNoCueClass took out when RestoreCueKind wrote
                    // these cues.
                    Mark(elements, restored.cue, c, kCueOn, 32);
                }
            }
        });
    }
    if (last)
        return;
    // Kinds 4 and 6 are the ones whose rows have a pair element, so the others need no pair
    // repair.
    const int32_t active = ActiveKind(elements);
    if (active != 4 && active != 6)
        return;
    // Completes half-lit pairs in the whole active kind, not just at the changed channel, since a
    // restore can bring back cues saved before the channels were paired. With channels 4 and 5
    // paired and just 4 on, c ^ 1 gives 5 and that cue is switched on.
    ForKind(active, [&](const TCueRow& paired) {
        for (uint32_t c = 0; c < ChannelCues(elements, paired); ++c) {
            if (paired.pair && Paired(elements, paired.pair, c) && CueOn(elements, paired.cue, c)
                && !CueOn(elements, paired.cue, c ^ 1)) {
                RunCueRelated(elements, paired.cue, c ^ 1, 1, mask);
                Write(elements, paired.cue, c ^ 1, kCueOn, 1, mask);
            }
        }
    });
}

// With last-cue mode every other cue goes off; the partner of a paired channel follows.
void LastCueExclusivity(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    if (Value(elements, kSetupCue, 0, kCueLast) == 0)
        return;
    const TCueRow* own = CueRowOf(record->element);
    for (const TCueRow& row : kCueRows) {
        for (uint32_t c = 0; c < Channels(elements, row.cue); ++c) {
            // The changed cue itself is left for ProcessCue to write, because ActivateCue still
            // has to see its old state.
            if (row.cue == record->element && c == record->channel)
                continue;
            // The partner takes the new value instead of 0, so a pair goes on or off together. The
            // four extra channels of a cue element have no partner, hence the ChannelCues test.
            const bool partner = own && own->pair && &row == own && c == (record->channel ^ 1)
                && record->channel < ChannelCues(elements, row)
                && Paired(elements, row.pair, record->channel);
            Write(elements, row.cue, c, kCueOn, partner ? record->value : 0, mask);
        }
    }
}

// Lets a cue that was switched on select its channel when preference 46 is 1, and then passes the
// cue on to the paired channel. Cue kinds without pairs, and the extra cue channels, do neither.
void CueSelectsChannel(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    const TCueRow* row = CueRowOf(record->element);
    if (!row || !row->pair || record->channel >= ChannelCues(elements, *row))
        return;
    if (record->value != 0 && Value(elements, kSetupPreference, 46, kPreference) == 1) {
        // Turns a channel into a selection code. Inputs keep their number, mix 3 becomes 59,
        // matrix 2 becomes 74 and stereo 1 becomes 81.
        int32_t code = int32_t(record->channel);
        if (row->cue == kSetupCueMix)
            code += 56;
        else if (row->cue == kSetupCueMatrix)
            code += 72;
        else if (row->cue == kSetupCueStereo)
            code += 80;
        Set(elements, kBackupKeySelect, 0, kKeySelectSelCh, code, mask);
        if (row->cue == kSetupCueInput)
            Write(elements, kSetupCueKeyIn, record->channel, kCueOn, 0, mask);
    }
    CopyValidToPartner(elements, record, mask, row->pair);
}

// Rebuilds indicators 2 to 9 from the active kind: 2 input, 3 to 5 mix, matrix and stereo, 6 DCA,
// 7 key-in, 8 effect and 9 external. They are cleared first, so at most the lamps of one kind are
// lit and an idle state leaves them dark.
void UpdateCueIndicators(CElement** elements, const TProcRecord* record, uint32_t mask)
{
    for (uint32_t c = 2; c <= 9; ++c)
        Write(elements, kBackupIndicator, c, 0, 0, mask);
    auto any = [&](uint32_t cue) {
        for (uint32_t c = 0; c < Channels(elements, cue); ++c) {
            if (CueOn(elements, cue, c))
                return true;
        }
        return false;
    };
    const bool on = record->value != 0;
    switch (ActiveKind(elements)) {
    case 1:
        Write(elements, kBackupIndicator, 9, 0, on || any(kSetupCueExternal) ? 1 : 0, mask);
        break;
    case 2:
        Write(elements, kBackupIndicator, 8, 0, on || any(kSetupCueEffect) ? 1 : 0, mask);
        break;
    case 3:
        Write(elements, kBackupIndicator, 7, 0, on || any(kSetupCueKeyIn) ? 1 : 0, mask);
        break;
    case 4:
        Write(elements, kBackupIndicator, 2, 0, 1, mask);
        break;
    case 5:
        Write(elements, kBackupIndicator, 6, 0, 1, mask);
        break;
    case 6: {
        const uint32_t outputs[3] = { kSetupCueMix, kSetupCueMatrix, kSetupCueStereo };
        for (uint32_t i = 0; i < 3; ++i) {
            // The three output cues share kind 6. Switching a cue on lights just the lamp of that
            // cue's element. After a release the lamps show which outputs still have a cue on.
            const bool lit = on ? record->element == outputs[i] : any(outputs[i]);
            if (lit)
                Write(elements, kBackupIndicator, 3 + i, 0, 1, mask);
        }
        break;
    }
    default:
        break;
    }
}

// The common path for a cue change. The first three steps rely on the old stored state: with two
// input cues on and one going off, ActivateCue must count 2 to keep the kind. The record is stored
// after them, and the active-on states and indicators come last because they reflect the result.
void ProcessCue(CElement** elements, TProcRecord* record, uint32_t mask)
{
    uint8_t& busy = CueBusy(elements);
    // The earlier flag is kept and put back, so a nested run does not clear it while an outer one
    // is still working. While it is set, FaderFlipCue does not clear all cues in the middle of
    // this change.
    const uint8_t wasBusy = busy;
    busy = 1;
    LastCueExclusivity(elements, record, mask);
    ApplyCueChange(elements, record, mask);
    CueSelectsChannel(elements, record, mask);
    Write(elements, record->element, record->channel, kCueOn, record->value, mask);
    RefreshAllActiveOn(elements, mask);
    UpdateCueIndicators(elements, record, mask);
    busy = wasBusy;
}

// Returns the cue state to idle: live cues, stacked kinds, active kind and indicators. The saved
// copies in the cue-stack elements can stay, because a kind is restored just after a push, and
// SaveCueKind overwrites its whole copy before that push.
void ClearAllCues(CElement** elements, uint32_t mask)
{
    for (const TCueRow& row : kCueRows) {
        for (uint32_t c = 0; c < Channels(elements, row.cue); ++c)
            Write(elements, row.cue, c, kCueOn, 0, mask);
    }
    ClearCueStack(elements);
    SetActiveKind(elements, 0, mask);
    RefreshAllActiveOn(elements, mask);
    for (uint32_t c = 2; c <= 9; ++c)
        Write(elements, kBackupIndicator, c, 0, 0, mask);
}

bool AnyCueOn(CElement** elements)
{
    for (const TCueRow& row : kCueRows) {
        for (uint32_t c = 0; c < Channels(elements, row.cue); ++c) {
            if (CueOn(elements, row.cue, c))
                return true;
        }
    }
    return false;
}

// Switches off the cues from first to last, both included, cut to the element's channel count. The
// channel in except is kept, and -1 keeps none. Channels already off are not written.
void ClearCuesOf(
    CElement** elements, uint32_t cue, uint32_t first, uint32_t last, int32_t except, uint32_t mask)
{
    for (uint32_t c = first; c <= last && c < Channels(elements, cue); ++c) {
        if (int32_t(c) != except && Stored(elements, cue, c, kCueOn) != 0)
            Write(elements, cue, c, kCueOn, 0, mask);
    }
}

// The fader-flip cue rule: the mix cue follows the selected mix.
void FaderFlipCue(CElement** elements, int32_t oldCode, int32_t newCode, uint32_t mask)
{
    if (!AnyCueOn(elements))
        return;
    // Mix codes run from 56 to 71, so code 59 asks for the cue of mix 3. Any other code counts as
    // not cued, which also keeps the subtraction from going below 0.
    auto mixCue = [&](int32_t code) {
        return code >= 56 && code <= 71 && CueOn(elements, kSetupCueMix, uint32_t(code - 56));
    };
    // Has to be worked out before ClearAllCues, which would make both answers false. If mix 2 is
    // cued and mix 5 gets selected, the cues are cleared and mix 5 is cued instead.
    const bool counted = mixCue(oldCode) || mixCue(newCode);
    const bool busy = CueBusy(elements) != 0;
    if (!busy)
        ClearAllCues(elements, mask);
    if (!counted || newCode < 56 || newCode > 71)
        return;
    // Outside a cue change the new cue goes through Set. Inside one, the steps of ProcessCue are
    // done here by hand without CueSelectsChannel, so that selecting a mix does not lead to
    // selecting a channel again.
    if (!busy) {
        Set(elements, kSetupCueMix, uint32_t(newCode - 56), kCueOn, 1, mask);
        return;
    }
    TProcRecord record { kSetupCueMix, uint32_t(newCode - 56), kCueOn, 1 };
    LastCueExclusivity(elements, &record, mask);
    ApplyCueChange(elements, &record, mask);
    Write(elements, kSetupCueMix, record.channel, kCueOn, 1, mask);
    RefreshAllActiveOn(elements, mask);
    UpdateCueIndicators(elements, &record, mask);
}

} // namespace

// At most one of the four effect cues stays on. The others are cleared before ProcessCue, so they
// do not count as further cues of the kind. Key-in and external cues go off as well, and switching
// one effect cue off clears the rest.
bool RelatedEffectCue(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const bool on = record->value != 0;
    if (on)
        ClearCuesOf(elements, kSetupCueEffect, 0, 3, int32_t(record->channel), mask);
    ProcessCue(elements, record, mask);
    if (on) {
        ClearCuesOf(elements, kSetupCueKeyIn, 0, 59, -1, mask);
        ClearCuesOf(elements, kSetupCueExternal, 0, 4, -1, mask);
    } else {
        ClearCuesOf(elements, kSetupCueEffect, 0, 3, -1, mask);
    }
    return true;
}

bool RelatedExternalCue(CElement** elements, TProcRecord* record, uint32_t mask)
{
    ProcessCue(elements, record, mask);
    if (record->value != 0) {
        // The range starts at 1, so external channel 0 may stay on beside another external cue.
        // Switching an external cue off clears channel 0 too.
        ClearCuesOf(elements, kSetupCueExternal, 1, 4, int32_t(record->channel), mask);
        ClearCuesOf(elements, kSetupCueKeyIn, 0, 59, -1, mask);
        ClearCuesOf(elements, kSetupCueEffect, 0, 3, -1, mask);
    } else {
        ClearCuesOf(elements, kSetupCueExternal, 0, 4, -1, mask);
    }
    return true;
}

// Keeps a single key-in cue among channels 0 to 55 and puts out the effect cues. Unlike the effect
// and external procedures, it does not touch channels 56 to 59 here.
bool RelatedKeyInCue(CElement** elements, TProcRecord* record, uint32_t mask)
{
    ProcessCue(elements, record, mask);
    if (record->value == 0) {
        ClearCuesOf(elements, kSetupCueKeyIn, 0, 55, -1, mask);
    } else {
        ClearCuesOf(elements, kSetupCueKeyIn, 0, 55, int32_t(record->channel), mask);
        ClearCuesOf(elements, kSetupCueEffect, 0, 3, -1, mask);
    }
    return true;
}

bool RelatedChannelCue(CElement** elements, TProcRecord* record, uint32_t mask)
{
    ProcessCue(elements, record, mask);
    return true;
}

// A change of the cue mode settings starts again from no cues, since the stack and the active kind
// were built up under the old setting.
bool RelatedCueSetup(CElement** elements, TProcRecord* record, uint32_t mask)
{
    switch (record->parameter) {
    case kSoloOn:
    case kCueLast:
    case kFaderCueRelease:
        ClearAllCues(elements, mask);
        break;
    case kClearCue:
        ClearAllCues(elements, mask);
        Mark(elements, kSetupCue, 0, kClearCue, 18);
        // Clearing is a momentary command. The record's value is set back to 0 so that the key
        // does not stay pressed.
        record->value = 0;
        break;
    default:
        break;
    }
    return true;
}

// ------------------------------------------------------------------------ selection

namespace {

// The navigation group of a code. Codes below 80 come in eights, so 59 / 8 gives 7 and 74 / 8
// gives 9. The stereo outputs 80 to 82 form group 10, and higher codes are group 11.
int32_t GroupOfCode(int32_t code)
{
    if (code < 80)
        return code / 8;
    return code <= 82 ? 10 : 11;
}

// Codes 48 to 55 are four pairs, each with its own key parameter that holds the chosen side. Code
// 51 writes 1 to the second of them. The four parameters must therefore have consecutive numbers.
void StereoInputKey(CElement** elements, int32_t code, uint32_t mask)
{
    if (code >= 48 && code < 56)
        Write(elements, kBackupKeySelect, 0, kKeySelectStereoIn1 + uint32_t(code - 48) / 2,
            (code - 48) & 1, mask);
}

// Codes 80 and 81 are the two sides of kKeySelectStereoA and store 0 or 1 there. Code 82 has no
// such key.
void StereoOutputKey(CElement** elements, int32_t code, uint32_t mask)
{
    if (code == 80 || code == 81)
        Write(elements, kBackupKeySelect, 0, kKeySelectStereoA + uint32_t(code - 80) / 2,
            (code - 80) & 1, mask);
}

void WriteKey(CElement** elements, uint32_t parameter, int32_t value, uint32_t mask)
{
    Write(elements, kBackupKeySelect, 0, parameter, value, mask);
}

bool FaderFlipOn(CElement** elements)
{
    return Value(elements, kBackupKeySelect, 0, kKeySelectFaderFlip) != 0;
}

// The navigation memory of a group and the navigation keys when selection follows them.
void GroupTail(CElement** elements, int32_t group, int32_t code, uint32_t mask)
{
    // Remembers the code for its group, so that pressing the group's navigation key later can
    // select the same channel again. This happens whether or not preference 43 makes the keys
    // follow.
    Write(elements, kBackupNavigationSel, uint32_t(group), kNavigationSel, code, mask);
    if (Value(elements, kSetupPreference, 43, kPreference) == 1) {
        ApplyNavigationKey(elements, group, mask);
        WriteKey(elements, kKeySelectNavigationKey, group, mask);
    }
}

// Selects a mix and, with fader flip on, moves the mix cue and the encoder mix along with it. The
// old code is read before any write here, since FaderFlipCue needs it to tell whether the mix
// being left was cued.
void SelectMix(CElement** elements, int32_t mix, uint32_t mask)
{
    const int32_t old = Value(elements, kBackupKeySelect, 0, kKeySelectSelCh);
    WriteKey(elements, kKeySelectMix, mix, mask);
    if (FaderFlipOn(elements)) {
        FaderFlipCue(elements, old, 56 + mix, mask);
        WriteKey(elements, kKeySelectEncMix, mix, mask);
    }
}

// Spreads one selection code over the keys that show it. Code 74 gives output 18, matrix 2 and
// group 9. Code 51 gives input 51, side 1 of the second stereo input key and group 6. Codes above
// 82 set just the output key and group 11.
void SelectChannelCode(CElement** elements, int32_t v, uint32_t mask)
{
    int32_t group;
    if (v < 56) {
        WriteKey(elements, kKeySelectIn, v, mask);
        StereoInputKey(elements, v, mask);
        group = v / 8;
    } else {
        WriteKey(elements, kKeySelectOut, v - 56, mask);
        if (v < 72)
            SelectMix(elements, v - 56, mask);
        else if (v < 80)
            WriteKey(elements, kKeySelectMatrix, v - 72, mask);
        else if (v <= 82) {
            WriteKey(elements, kKeySelectStereo, v - 80, mask);
            StereoOutputKey(elements, v, mask);
        }
        group = GroupOfCode(v);
    }
    GroupTail(elements, group, v, mask);
}

} // namespace

bool RelatedKeySelect(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const int32_t v = record->value;
    switch (record->parameter) {
    case kKeySelectSelCh:
        SelectChannelCode(elements, v, mask);
        break;
    case kKeySelectEncMix: {
        const int32_t code = 56 + v;
        // This has to come before the selected channel is written below, because the old code is
        // read from there.
        if (FaderFlipOn(elements))
            FaderFlipCue(
                elements, Value(elements, kBackupKeySelect, 0, kKeySelectSelCh), code, mask);
        WriteKey(elements, kKeySelectSelCh, code, mask);
        WriteKey(elements, kKeySelectOut, v, mask);
        WriteKey(elements, kKeySelectMix, v, mask);
        // The sixteen mixes fill two navigation groups: codes 56 to 63 are group 7 and codes 64 to
        // 71 are group 8.
        GroupTail(elements, code < 64 ? 7 : 8, code, mask);
        break;
    }
    case kKeySelectFaderFlip:
        // Switching the flip on selects the mix that the encoders already point to, so the
        // selection and the flipped faders agree. Switching it off changes nothing else.
        if (v != 0) {
            const int32_t mix = Value(elements, kBackupKeySelect, 0, kKeySelectEncMix);
            const int32_t code = 56 + mix;
            WriteKey(elements, kKeySelectSelCh, code, mask);
            WriteKey(elements, kKeySelectOut, mix, mask);
            WriteKey(elements, kKeySelectMix, mix, mask);
            GroupTail(elements, code < 64 ? 7 : 8, code, mask);
        }
        break;
    case kKeySelectLeftMeterLayer:
    case kKeySelectRightMeterLayer: {
        const int32_t layout = Value(elements, kSetupPreferenceByte, 0, kPreference);
        // Layouts 1 and 2 let the two meter sides show different layers. In any other layout the
        // opposite side is given the same layer.
        if (layout != 1 && layout != 2)
            WriteKey(elements,
                record->parameter == kKeySelectLeftMeterLayer ? kKeySelectRightMeterLayer
                                                              : kKeySelectLeftMeterLayer,
                v, mask);
        break;
    }
    case kKeySelectPeakHold:
        Write(elements, kSetupMeterSetup, 0, kMeterSetupPeakHold, v, mask);
        break;
    case kKeySelectSelRmt1:
    case kKeySelectSelRmt2:
    case kKeySelectSelRmt3:
    case kKeySelectSelRmt4: {
        // The remote number is the distance from the first of these parameters, so the four must
        // be numbered in sequence. Parameters 3 to 6 are the same ones that RelatedLCDPage resets
        // on leaving the MDRM page.
        const uint32_t remote = record->parameter - kKeySelectSelRmt1;
        for (uint32_t p = 3; p <= 6; ++p)
            Write(elements, kSetupRemote, remote, p, 0, mask);
        break;
    }
    case kKeySelectMuteDCAGroup:
        Write(elements, kBackupMuteDCAAssignNum, 0, kAssignNum, 0, mask);
        for (uint32_t p = 0; p < Params(elements, kBackupUseCue); ++p)
            Write(elements, kBackupUseCue, 0, p, 0, mask);
        break;
    case kKeySelectPreview:
        WriteKey(elements, kKeySelectPreview, v, mask);
        break;
    case kKeySelectNavigationKey: {
        ApplyNavigationKey(elements, v, mask);
        if (v < 0 || v >= 11)
            break;
        // Groups 7 to 10 are outputs and depend on preference 42, the input groups 0 to 6 on
        // preference 41. When it is 1, the key also selects the code last remembered for the
        // group: group 9 with code 74 gives output 18 and matrix 2.
        if (v >= 7) {
            if (Value(elements, kSetupPreference, 42, kPreference) != 1)
                break;
            const int32_t code = Value(elements, kBackupNavigationSel, uint32_t(v), kNavigationSel);
            WriteKey(elements, kKeySelectSelCh, code, mask);
            WriteKey(elements, kKeySelectOut, code - 56, mask);
            if (v <= 8)
                SelectMix(elements, code - 56, mask);
            else if (v == 9)
                WriteKey(elements, kKeySelectMatrix, code - 72, mask);
            else {
                WriteKey(elements, kKeySelectStereo, code - 80, mask);
                StereoOutputKey(elements, code, mask);
            }
        } else if (Value(elements, kSetupPreference, 41, kPreference) == 1) {
            const int32_t code = Value(elements, kBackupNavigationSel, uint32_t(v), kNavigationSel);
            WriteKey(elements, kKeySelectSelCh, code, mask);
            WriteKey(elements, kKeySelectIn, code, mask);
            StereoInputKey(elements, code, mask);
        }
        break;
    }
    case kKeySelectNavigationLock: {
        // A negative value releases the lock, and the lock row goes back to the group of the
        // current navigation key. The range test protects the table index.
        const int32_t group
            = v < 0 ? Value(elements, kBackupKeySelect, 0, kKeySelectNavigationKey) : v;
        if (group >= 0 && group <= 11)
            ApplyNavigationLock(elements, kGroupFirstCode[group], mask);
        break;
    }
    default:
        break;
    }
    return true;
}

// ------------------------------------------------------------------------ pages and layers

namespace {

// Packs four letters into one number with the first letter on top, so "GEQP" becomes 0x47455150.
// The array size of 5 counts the closing zero, so a literal of any other length does not compile.
// The casts to uint8_t keep a negative char from filling the upper bits.
constexpr uint32_t Page(const char (&code)[5])
{
    return uint32_t(uint8_t(code[0])) << 24 | uint32_t(uint8_t(code[1])) << 16
        | uint32_t(uint8_t(code[2])) << 8 | uint8_t(code[3]);
}

void ResetCuesWithEvent(CElement** elements, uint32_t cue, uint32_t mask)
{
    for (uint32_t c = 0; c < Channels(elements, cue); ++c) {
        if (Stored(elements, cue, c, kCueOn) != 1)
            continue;
        // Raises the event with a value of 0 while the cue is still stored as on, and then writes
        // the 0. Channels whose stored value is not 1 are passed over.
        TProcRecord reset { cue, c, kCueOn, 0 };
        RaiseResetEvent(elements, &reset, mask);
        Write(elements, cue, c, kCueOn, 0, mask);
    }
}

bool IsEffectPage(uint32_t page)
{
    return page == Page("EFFA") || page == Page("EFFL") || page == Page("EFFP");
}

// Runs the related procedures of a layer change while the old layer is still stored, and then
// stores the new one.
void RunLayer(CElement** elements, int32_t value, uint32_t mask)
{
    if (CElement* e = Element(elements, kBackupKeySelect))
        e->RunRelated(kBackupKeySelect, 0, kKeySelectMixLayer, value, mask);
    WriteKey(elements, kKeySelectMixLayer, value, mask);
}

} // namespace

bool RelatedLCDPage(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kLCDCurrentPage)
        return true;
    // The stored value is still the page being left, and the record carries the page being opened.
    // The chain below undoes what belongs to the old page. It does not compare the two, so a
    // record that repeats the same page runs these steps as well.
    const uint32_t old = uint32_t(Current(elements, record));
    const uint32_t fresh = uint32_t(record->value);
    if (old == Page("MDGP")) {
        for (uint32_t c = 0; c < Channels(elements, kSetupGPICalibration); ++c)
            Write(elements, kSetupGPICalibration, c, kGPICalibOn, 0, mask);
    } else if (old == Page("MDME")) {
        ResetCuesWithEvent(elements, kSetupCueExternal, mask);
    } else if (old == Page("MDRM")) {
        for (uint32_t c = 0; c < Channels(elements, kSetupRemote); ++c) {
            for (uint32_t p = 3; p <= 6; ++p)
                Write(elements, kSetupRemote, c, p, 0, mask);
        }
    } else if (old == Page("OGRC")) {
        Write(elements, kBackupUseCue, 0, kUseCueOutComp, 0, mask);
    } else if (old == Page("OGRE")) {
        Write(elements, kBackupUseCue, 0, kUseCueOutEQ, 0, mask);
    } else if (old == Page("IGTP")) {
        ResetCuesWithEvent(elements, kSetupCueKeyIn, mask);
    } else if (old == Page("GEQP")) {
        // Without auto restore the encoder mode falls back to 0 on leaving. It is marked in both
        // cases, and again on entering the page.
        if (Value(elements, kBackupKeySelect, 0, kKeySelectGEQAutoRestore) == 0)
            WriteKey(elements, kKeySelectEncMode, 0, mask);
        Mark(elements, kBackupKeySelect, 0, kKeySelectEncMode, mask);
    } else if (old == Page("IGRC")) {
        Write(elements, kBackupUseCue, 0, kUseCueInComp, 0, mask);
    } else if (old == Page("IGRE")) {
        Write(elements, kBackupUseCue, 0, kUseCueInEQ, 0, mask);
    }
    if (fresh == Page("GEQP"))
        Mark(elements, kBackupKeySelect, 0, kKeySelectEncMode, mask);
    // Moving between the three effect pages keeps the effect cues. They are reset when the new
    // page is none of the three.
    if (IsEffectPage(old) && !IsEffectPage(fresh))
        ResetCuesWithEvent(elements, kSetupCueEffect, mask);
    return true;
}

namespace {

// A layer shortcut: switched on, it shows the layer `target` and remembers that it changed the
// layer; switched off, it changes the layer back if it changed it.
void LayerShortCut(CElement** elements, const TProcRecord* record, uint32_t mask,
    uint32_t changedParameter, int32_t target)
{
    const uint32_t e = record->element;
    if (record->value == 1) {
        // When the target layer is already showing, the flag is not set, so releasing the shortcut
        // leaves the layer alone.
        if (Value(elements, kBackupKeySelect, 0, kKeySelectMixLayer) != target) {
            RunLayer(elements, target, mask);
            Write(elements, e, 0, changedParameter, 1, mask);
        }
    } else if (Value(elements, e, 0, changedParameter) == 1) {
        // There are two layers, so going back means the one that is not the target: 1 returns to 0
        // and 0 returns to 1.
        RunLayer(elements, target ? 0 : 1, mask);
        Write(elements, e, 0, changedParameter, 0, mask);
    }
}

} // namespace

bool RelatedToMatrixShortCut(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter == kToMatrixShortCut)
        LayerShortCut(elements, record, mask, kToMatrixLayerChanged, 1);
    return true;
}

bool RelatedToMixShortCut(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter == kToMixShortCut)
        LayerShortCut(elements, record, mask, kToMixLayerChanged, 0);
    return true;
}

// ------------------------------------------------------------------------ monitor

bool RelatedMonitor(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t p = record->parameter;
    const int32_t v = record->value;
    // The three stereo sources exclude each other, so switching one on switches the other two off.
    // Switching one off may leave none on.
    if ((p == kMonitorStereoA || p == kMonitorStereoB || p == kMonitorStereoLCR) && v == 1) {
        for (uint32_t other :
            { uint32_t(kMonitorStereoA), uint32_t(kMonitorStereoB), uint32_t(kMonitorStereoLCR) }) {
            if (other != p)
                Write(elements, kSetupMonitor, 0, other, 0, mask);
        }
    } else if ((p == kMonitorDefineAssignL || p == kMonitorDefineAssignR) && v != 0) {
        const uint32_t other
            = p == kMonitorDefineAssignL ? kMonitorDefineAssignR : kMonitorDefineAssignL;
        const int32_t o = Value(elements, kSetupMonitor, 0, other);
        // Sources 1 to 12 and sources from 13 up cannot be mixed on the two sides. Setting left to
        // 14 while right is 5 puts right to 0, whereas right at 15 stays. A side at 0 is
        // unassigned and does not conflict.
        if ((v >= 13 && o >= 1 && o <= 12) || (o >= 13 && v >= 1 && v <= 12))
            Write(elements, kSetupMonitor, 0, other, 0, mask);
    } else if (p == kMonitorLevel) {
        // The level is stored right here with bits 4 and 16 taken out of the mask. The false
        // result marks the value as already dealt with, unlike the other parameters.
        Write(elements, kSetupMonitor, 0, p, v, mask & ~20u);
        return false;
    }
    return true;
}

bool RelatedTalkback(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Any change of this setting, in either direction, switches talkback off.
    if (record->parameter == kTalkbackNeverLatch)
        Write(elements, kSetupTalkback, 0, kTalkbackOn, 0, mask);
    return true;
}

// Channel 0 is the sum of channels 1 to 4: it is on while at least one of them is. Other channel
// numbers change nothing here.
bool RelatedTalkbackDimmer(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t c = record->channel;
    if (c < 1 || c > 4)
        return true;
    if (record->value != 0) {
        Write(elements, kSetupTalkbackDimmer, 0, 0, 1, mask);
        return true;
    }
    for (uint32_t k = 1; k <= 4; ++k) {
        // The changed channel is left out because its stored value is still the old one. With 2
        // and 3 on and 2 going off, channel 3 keeps channel 0 on.
        if (k != c && Value(elements, kSetupTalkbackDimmer, k, 0) != 0)
            return true;
    }
    Write(elements, kSetupTalkbackDimmer, 0, 0, 0, mask);
    return true;
}

// At most one use-cue flag is on at a time. The mute and DCA flags also set the group key to 1 or
// 2, and back to 0 when they go off. Any other flag sets the key to 0 when it goes on and leaves
// it alone when it goes off.
bool RelatedUseCue(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t p = record->parameter;
    const int32_t v = record->value;
    if (p == kUseCueDCA)
        WriteKey(elements, kKeySelectMuteDCAGroup, v ? 2 : 0, mask);
    else if (p == kUseCueMute)
        WriteKey(elements, kKeySelectMuteDCAGroup, v ? 1 : 0, mask);
    else if (v != 0)
        WriteKey(elements, kKeySelectMuteDCAGroup, 0, mask);
    if (v != 0) {
        for (uint32_t q = 0; q < Params(elements, kBackupUseCue); ++q) {
            if (q != p)
                Write(elements, kBackupUseCue, 0, q, 0, mask);
        }
    }
    return true;
}

// ------------------------------------------------------------------------ surround

namespace {

// The number of monitor buses in the current surround mode. An unknown mode gives 0, which
// RelatedSurroundMonitorBus answers with false.
uint32_t SurroundChannels(CElement** elements)
{
    switch (Value(elements, kSceneSurroundMode, 0, kSurroundMode)) {
    case 0:
        return 2;
    case 1:
        return 4;
    case 2:
        return 6;
    case 3:
        return 7;
    default:
        return 0;
    }
}

// Bass management presets: HPF (three), LPF1, LPF2 and ATT, ATT2, AMP.
constexpr int8_t kBassPresets[5][5] = { { 1, 1, 1, 0, 10 }, { 1, 3, 1, 0, 10 }, { 1, 1, 1, -3, 10 },
    { 1, 3, 1, -3, 10 }, { 0, 0, 3, 0, 0 } };

} // namespace

// Keeps each assignment in one place by swapping. If channel 0 holds 3, channel 2 holds 5 and
// channel 0 is set to 5, then channel 2 receives 3. With no other holder there is nothing to swap.
bool RelatedSurroundAssign(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t e = record->element;
    const uint32_t p = record->parameter;
    const uint32_t c = record->channel;
    const int32_t old = Current(elements, record);
    int32_t holder = -1;
    for (uint32_t k = 0; k < Channels(elements, e); ++k) {
        if (k != c && Stored(elements, e, k, p) == record->value) {
            holder = int32_t(k);
            break;
        }
    }
    if (holder < 0)
        return true;
    Write(elements, e, uint32_t(holder), p, old, mask);
    // The sends follow the swap, so each of the 56 inputs keeps its level towards the same
    // assignment. Each surround bus group covers eight buses, so the group number times 8 gives
    // the first one.
    const uint32_t base = 8 * uint32_t(Value(elements, kSetupSurrBusGroup, 0, kSurrBusGroup));
    const uint32_t a = SendParameter(base + c, 0);
    const uint32_t b = SendParameter(base + uint32_t(holder), 0);
    for (uint32_t i = 0; i < 56; ++i) {
        // Both values are read before either is written, as the first write would otherwise
        // destroy one of them.
        const int32_t first = Stored(elements, kInputToMix, i, a);
        const int32_t second = Stored(elements, kInputToMix, i, b);
        Write(elements, kInputToMix, i, a, second, mask);
        Write(elements, kInputToMix, i, b, first, mask);
    }
    return true;
}

bool RelatedSurroundMonitorBus(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (NotifySuppressed(elements))
        return true;
    const uint32_t e = record->element;
    const uint32_t c = record->channel;
    if (record->parameter == kMonitorBusOnBK) {
        const uint32_t n = SurroundChannels(elements);
        if (n == 0)
            return false;
        // Buses outside the current mode, and a monitor without solo, switch freely and have no
        // effect on the others.
        if (c >= n || Value(elements, kSetupSurrMonitor, 0, kMonitorBusSolo) != 1)
            return true;
        uint32_t k = 0;
        for (uint32_t i = 0; i < n; ++i)
            k += Stored(elements, e, i, kMonitorBusOnBK) != 0 ? 1 : 0;
        // With several buses on, pressing any one solos it, even if the press would have switched
        // it off. With buses 0 to 5 on, pressing 2 leaves just 2 on, which is why the record's
        // value is forced to 1.
        if (k >= 2) {
            for (uint32_t i = 0; i < Channels(elements, e); ++i)
                Write(elements, e, i, kMonitorBusOnBK, i == c ? 1 : 0, mask);
            record->value = 1;
        } else if (k == 1) {
            // Pressing the soloed bus again ends the solo and switches the other buses back on,
            // and the record is forced to 1 so that this one stays on too. Pressing a different
            // bus moves the solo to it.
            const bool switchingTheOneOff
                = record->value == 0 && Stored(elements, e, c, kMonitorBusOnBK) != 0;
            for (uint32_t i = 0; i < Channels(elements, e); ++i) {
                if (i != c)
                    Write(elements, e, i, kMonitorBusOnBK, switchingTheOneOff ? 1 : 0, mask);
            }
            if (switchingTheOneOff)
                record->value = 1;
        }
    } else if (record->parameter == kSpeakerOscBus
        && Value(elements, kSetupSurrMonitor, 0, kSpeakerOscRotOn) == 1) {
        // Choosing a bus by hand while the oscillator rotates stops the rotation and the
        // oscillator. The record gets its stored value back, so this press does not change the
        // bus.
        Write(elements, kSetupSurrMonitor, 0, kSpeakerOscRotOn, 0, mask);
        Write(elements, kSetupSurrMonitor, 0, kSpeakerOscOn, 0, mask);
        record->value = Current(elements, record);
    }
    return true;
}

bool RelatedSurroundMonitor(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t p = record->parameter;
    const int32_t v = record->value;
    const bool suppressed = NotifySuppressed(elements);
    auto put = [&](uint32_t parameter, int32_t value) {
        Write(elements, kSetupSurrMonitor, 0, parameter, value, mask);
    };
    auto get = [&](uint32_t parameter) { return Value(elements, kSetupSurrMonitor, 0, parameter); };
    // A false result turns down a value that would contradict the others. Settings that would
    // overwrite further settings are skipped while notification is suppressed.
    switch (p) {
    case kMonitorMatrix:
        // Limits the matrix to what the surround mode allows. Mode 0 accepts just 2, mode 1
        // accepts 1 and 2, mode 2 accepts 0 to 2 and other modes accept 0 to 3. A value outside
        // gives 1, 0 and 3 in the last three cases.
        switch (Value(elements, kSceneSurroundMode, 0, kSurroundMode)) {
        case 0:
            record->value = 2;
            break;
        case 1:
            record->value = v == 1 || v == 2 ? v : 1;
            break;
        case 2:
            record->value = v >= 0 && v <= 2 ? v : 0;
            break;
        default:
            record->value = v >= 0 && v <= 3 ? v : 3;
            break;
        }
        break;
    case kBassManagePattern:
        // Pattern 2 writes 1 to the three HPF settings, LPF1, LPF2 and ATT, then -3 to ATT2 and 10
        // to AMP. A pattern outside 0 to 4 has no row and leaves the settings as they are.
        if (!suppressed && v >= 0 && v < 5) {
            const int8_t* row = kBassPresets[v];
            put(kBassManageHPF, row[0]);
            put(kBassManageHPF2, row[0]);
            put(kBassManageHPF3, row[0]);
            put(kBassManageLPF1, row[1]);
            put(kBassManageLPF2, row[2]);
            put(kBassManageATT, row[2]);
            put(kBassManageATT2, row[3]);
            put(kBassManageAMP, row[4]);
        }
        break;
    case kMonitorBusSolo:
        if (v == 1 && !suppressed) {
            const uint32_t n = SurroundChannels(elements);
            // Solo starts with every bus of the mode on: with six channels, buses 0 to 5 go on and
            // the rest off. The next press then finds at least two on and picks out one.
            for (uint32_t c = 0; c < Channels(elements, kSetupSurrMoniBus); ++c)
                Write(elements, kSetupSurrMoniBus, c, kMonitorBusOnBK, c < n ? 1 : 0, mask);
        }
        break;
    case kSurrMonitorSPL85:
        if (v == 0) {
            put(kSnapToSPL85, 0);
        } else if (!suppressed) {
            // Takes the present monitor level as the reference, so the two match and the snap flag
            // is set. A level of 0 is refused as a reference.
            const int32_t level = Value(elements, kSetupMonitor, 0, kMonitorSurrLevel);
            if (level == 0)
                return false;
            put(kMonitorSurrSPL85Level, level);
            put(kSnapToSPL85, 1);
        }
        break;
    case kMonitorSurrSPL85Level:
        if (v == 0 && get(kSurrMonitorSPL85) == 1)
            return false;
        // The snap flag tells whether the monitor level equals the reference, so it is worked out
        // again for the new reference.
        if (get(kSurrMonitorSPL85) == 1)
            put(kSnapToSPL85, v == Value(elements, kSetupMonitor, 0, kMonitorSurrLevel) ? 1 : 0);
        break;
    case kSnapToSPL85:
        // The flag cannot be set while the reference is off, nor cleared while the monitor level
        // still equals the reference.
        if (v == 1 && get(kSurrMonitorSPL85) == 0)
            return false;
        if (v == 0
            && Value(elements, kSetupMonitor, 0, kMonitorSurrLevel) == get(kMonitorSurrSPL85Level))
            return false;
        break;
    case kSpeakerOscOn:
        // Rotation needs the oscillator, so stopping the oscillator stops the rotation too.
        // Starting the rotation below switches the oscillator on.
        if (v == 0 && get(kSpeakerOscRotOn) == 1)
            put(kSpeakerOscRotOn, 0);
        break;
    case kSpeakerOscRotOn:
        if (!suppressed) {
            if (v != 0)
                put(kSpeakerOscOn, 1);
            else if (get(kSpeakerOscOn) == 1)
                put(kSpeakerOscOn, 0);
        }
        break;
    default:
        break;
    }
    return true;
}

// ------------------------------------------------------------------------ user levels

namespace {

int32_t UserLevel(CElement** elements)
{
    return Value(elements, kUK_UserLevel, 0, kUserLevel);
}

bool GuestLoads(CElement** elements)
{
    return Value(elements, kUK_UserSetup_Load, 0, kGuestKey) == 1;
}

// The backup of the current user level's set, or 0 when the level keeps none.
uint32_t LevelBackup(CElement** elements, uint32_t admin, uint32_t guest)
{
    const int32_t level = UserLevel(elements);
    if (level == 0)
        return admin;
    if (level == 1 && GuestLoads(elements))
        return guest;
    return 0;
}

// The target's channel and parameter counts set the size of the copy, so the source has to have at
// least as many of each.
void CopyElement(CElement** elements, uint32_t from, uint32_t to, uint32_t mask)
{
    for (uint32_t c = 0; c < Channels(elements, to); ++c) {
        for (uint32_t p = 0; p < Params(elements, to); ++p)
            Write(elements, to, c, p, Stored(elements, from, c, p), mask);
    }
}

} // namespace

bool RelatedPreferenceByte(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->channel == 0) {
        const int32_t in = Value(elements, kBackupKeySelect, 0, kKeySelectInLayer);
        const int32_t st = Value(elements, kBackupKeySelect, 0, kKeySelectStLayer);
        // Layout 1 shows the current input layer on the left and the stereo layer on the right,
        // and layout 2 shows the opposite ones. With input layer 1 and stereo layer 0, layout 2
        // gives left 0 and right 1. Other layouts copy left to right.
        if (record->value == 1) {
            WriteKey(elements, kKeySelectLeftMeterLayer, in, mask);
            WriteKey(elements, kKeySelectRightMeterLayer, st, mask);
        } else if (record->value == 2) {
            WriteKey(elements, kKeySelectLeftMeterLayer, in ? 0 : 1, mask);
            WriteKey(elements, kKeySelectRightMeterLayer, st ? 0 : 1, mask);
        } else {
            WriteKey(elements, kKeySelectRightMeterLayer,
                Value(elements, kBackupKeySelect, 0, kKeySelectLeftMeterLayer), mask);
        }
    }
    if (const uint32_t backup
        = LevelBackup(elements, kBackupPreferenceByteAdmin, kBackupPreferenceByteGuest))
        WriteSame(elements, record, backup, record->channel, mask);
    return true;
}

bool RelatedPreference(CElement** elements, TProcRecord* record, uint32_t mask)
{
    // Switching preference 21 on brings the meter layer to the current mix layer at once.
    // Preference 22 is passed on to the meter setup whatever its value.
    if (record->channel == 21 && record->value == 1)
        WriteKey(elements, kKeySelectMeterLayer,
            Value(elements, kBackupKeySelect, 0, kKeySelectMixLayer), mask);
    else if (record->channel == 22)
        Write(elements, kSetupMeterSetup, 0, kMeterSetupFastFall, record->value, mask);
    if (const uint32_t backup
        = LevelBackup(elements, kBackupPreferenceAdmin, kBackupPreferenceGuest))
        WriteSame(elements, record, backup, record->channel, mask);
    return true;
}

bool RelatedUserDefine(CElement** elements, TProcRecord* record, uint32_t mask)
{
    const uint32_t backup = LevelBackup(elements, kBackupUserDefineAdmin, kBackupUserDefineGuest);
    if (backup)
        WriteSame(elements, record, backup, record->channel, mask);
    if (record->parameter != kUdefFunc || NotifySuppressed(elements))
        return true;
    // The new function is stored before the parameters are reset, so a minimum that depends on the
    // function is the one for the new function and not for the old.
    WriteSame(elements, record, record->element, record->channel, mask);
    for (uint32_t p : { uint32_t(kUdefParam1), uint32_t(kUdefParam2) }) {
        // The live set and the backup are reset alike, so loading the backup later gives the same
        // parameters. A backup of 0 is skipped by the test below.
        for (uint32_t e : { record->element, backup }) {
            if (e)
                Write(elements, e, record->channel, p, Minimum(elements, e, record->channel, p),
                    mask);
        }
    }
    return true;
}

bool RelatedUserLevel(CElement** elements, TProcRecord* record, uint32_t mask)
{
    if (record->parameter != kUserLevel)
        return true;
    // Uses the record's value because the stored level is still the old one, which is also why
    // LevelBackup would name the wrong set here. Level 0 loads the admin sets and level 1 the
    // guest sets if these are enabled. In other cases the live sets stay as they are.
    if (record->value == 0) {
        CopyElement(elements, kBackupPreferenceAdmin, kSetupPreference, mask);
        CopyElement(elements, kBackupPreferenceByteAdmin, kSetupPreferenceByte, mask);
        CopyElement(elements, kBackupUserDefineAdmin, kSetupUserDefine, mask);
    } else if (record->value == 1 && GuestLoads(elements)) {
        CopyElement(elements, kBackupPreferenceGuest, kSetupPreference, mask);
        CopyElement(elements, kBackupPreferenceByteGuest, kSetupPreferenceByte, mask);
        CopyElement(elements, kBackupUserDefineGuest, kSetupUserDefine, mask);
    }
    return true;
}
