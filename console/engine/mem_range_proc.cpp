// The range procedures (limits that depend on other parameters), the active-on state of a
// channel, the head amp behind an input patch source and the scrambled password fields.
#include "mem_range_proc.h"

#include "mem_proc_support.h"
#include "mem_lib_base.h"

#include <cstring>
#include <initializer_list>

using namespace ZProc;

namespace ZProc {

// The result is a count of frames, not the last frame number: rate 4 gives 25, and RangeTimeCode
// takes one off to get frame 24.
int32_t FrameLimit(int32_t rate)
{
    static const int32_t kLimits[6] = { 30, 30, 29, 29, 25, 24 };
    return rate >= 0 && rate < 6 ? kLimits[rate] : 0;
}

// Months and days both count from 0. Year 24 with month 1 is February 2024, a leap year, so the
// result is 28, the index of the 29th day.
int32_t LastDayIndex(int32_t yearSince2000, int32_t month)
{
    static const int32_t kDays[2][12] = { { 30, 27, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30 },
        { 30, 28, 30, 29, 30, 29, 30, 30, 29, 30, 29, 30 } };
    if (month < 0 || month >= 12)
        return 0;
    const int32_t year = yearSince2000 + 2000;
    // Century years are leap years only when 400 divides them: 2000 is one, while 2100
    // (yearSince2000 100) is not and gives 27 for February.
    const bool leap = year % 400 == 0 || (year % 4 == 0 && year % 100 != 0);
    return kDays[leap ? 1 : 0][month];
}

// The libraries keep their recall state and undo buffers in the library objects; until those
// answer, a library reports no recall in progress, no undo, and the entry numbers of its
// kLibNow range.
namespace {
// The library object of a library number; null for a number the memory does not have.
CLibraryBase* Library(CElement** elements, uint32_t library)
{
    CMixerMemory* memory = elements[0]->GetMixerMemory();
    CLibraryBase** libraries = memory->GetLibraries();
    return libraries && library < memory->GetLibraryCount() ? libraries[library] : nullptr;
}
} // namespace

// The entry starts at 0 in case the library leaves it alone, and the marker bits are cleared so
// that callers get a plain entry number.
TLibraryRecallState LibraryRecallState(CElement** elements, uint32_t library)
{
    CLibraryBase* lib = Library(elements, library);
    if (!lib)
        return { false, 0 };
    uint16_t entry = 0;
    const bool recalling = lib->GetRecallState(&entry) != 0;
    return { recalling, uint32_t(entry & ~kLibEntryMarker) };
}

// Without a library object the limit of kLibNow is used instead; the channels of kBackupLibrary
// are numbered by library.
int32_t LibraryFirstEntry(CElement** elements, uint32_t library)
{
    CLibraryBase* lib = Library(elements, library);
    return lib ? lib->GetFirstEntry() : Minimum(elements, kBackupLibrary, library, kLibNow);
}

int32_t LibraryLastEntry(CElement** elements, uint32_t library)
{
    CLibraryBase* lib = Library(elements, library);
    return lib ? lib->GetLastEntry() : Maximum(elements, kBackupLibrary, library, kLibNow);
}

uint32_t LibraryUndoSupport(CElement** elements, uint32_t library)
{
    CLibraryBase* lib = Library(elements, library);
    return lib ? lib->GetUndoSupport() : 0;
}

} // namespace ZProc

// Shared by the four undo number ranges, each passing its own bit: 1 store, 2 recall, 4 clear, 8
// list edit. When the library lacks that kind of undo, the maximum equals the minimum, so the
// range shrinks to the first entry. Library numbers above 10 get 0 for both limits.
int32_t GetLibraryUndoRange(
    CElement** elements, uint32_t undoMask, uint32_t library, int32_t selector)
{
    if (library > 10)
        return 0;
    const int32_t first = LibraryFirstEntry(elements, library);
    if (selector == 0 || (LibraryUndoSupport(elements, library) & undoMask) == 0)
        return first;
    return LibraryLastEntry(elements, library);
}

namespace {

// Another parameter of the same element and channel, as stored: limits never read through
// limits, so that two parameters whose ranges name each other cannot recurse.
int32_t Own(CElement** elements, const TProcRecord* record, uint32_t parameter)
{
    return Stored(elements, record->element, record->channel, parameter);
}

bool HasRecallUndo(CElement** elements, uint32_t library)
{
    return (LibraryUndoSupport(elements, library) & 2) != 0;
}

// The slot whose card gives the word clock, when the clock comes from a slot.
bool IsClockSlot(CElement** elements, uint32_t slot)
{
    // From 9 on, the low byte counts the clock sources of the slots, eight to a slot: 9 to 16
    // belong to slot 0, and 20 gives (20 - 9) / 8 = slot 1. The test for 9 must come first, as a
    // smaller value would wrap in the unsigned subtraction.
    const int32_t w = Value(elements, kSetupDIOParam, 0, kDIOWcMaster) & 0xFF;
    return w >= 9 && uint32_t(w - 9) / 8 == slot;
}

struct TLimits {
    int32_t minimum;
    int32_t maximum;
};

// The high-rate formats a slot card can take, as the clock slot and otherwise, by card id;
// cards beyond the table take every format.
struct TSlotFormats {
    TLimits normal;
    TLimits clock;
};
constexpr TLimits kAny { 0, 2 };
// Indexed by card id, the normal limits before the clock ones. The two differ for cards 16 and 17,
// which take every format as the clock slot, and for card 19, which then gains format 0.
constexpr TSlotFormats kInputFormats[20] = { { { 1, 2 }, { 1, 2 } }, { { 1, 2 }, { 1, 2 } },
    { { 1, 2 }, { 1, 2 } }, { kAny, kAny }, { { 2, 2 }, { 2, 2 } }, { { 1, 2 }, { 1, 2 } },
    { { 2, 2 }, { 2, 2 } }, { kAny, kAny }, { kAny, kAny }, { kAny, kAny }, { { 0, 0 }, { 0, 0 } },
    { kAny, kAny }, { { 0, 1 }, { 0, 1 } }, { { 0, 1 }, { 0, 1 } }, { { 1, 2 }, { 1, 2 } },
    { { 1, 2 }, { 1, 2 } }, { { 1, 2 }, kAny }, { { 1, 2 }, kAny }, { { 0, 1 }, { 0, 1 } },
    { { 1, 1 }, { 0, 1 } } };
// Same layout as the input table, but here card 19 alone has different limits as the clock slot.
constexpr TSlotFormats kOutputFormats[20] = { { { 1, 2 }, { 1, 2 } }, { { 1, 2 }, { 1, 2 } },
    { { 1, 2 }, { 1, 2 } }, { { 2, 2 }, { 2, 2 } }, { kAny, kAny }, { { 1, 2 }, { 1, 2 } },
    { kAny, kAny }, { kAny, kAny }, { kAny, kAny }, { kAny, kAny }, { kAny, kAny },
    { { 0, 0 }, { 0, 0 } }, { { 0, 1 }, { 0, 1 } }, { { 0, 1 }, { 0, 1 } }, { { 1, 2 }, { 1, 2 } },
    { { 1, 2 }, { 1, 2 } }, { { 1, 2 }, { 1, 2 } }, { { 1, 2 }, { 1, 2 } }, { { 0, 1 }, { 0, 1 } },
    { { 1, 1 }, { 0, 1 } } };

// The array reference fixes the size at 20, so a table of another length does not compile and the
// bound below stays right for both tables.
TLimits SlotFormat(const TSlotFormats (&table)[20], int32_t card, bool clock)
{
    if (card < 0 || card >= 20)
        return kAny;
    return clock ? table[card].clock : table[card].normal;
}

// Selector 0 asks for the minimum and any other value for the maximum, the convention of the range
// procedures here.
int32_t Pick(const TLimits& limits, int32_t selector)
{
    return selector == 0 ? limits.minimum : limits.maximum;
}

// The user-define functions: the maximum of kUdefParam1 and the default maximum of kUdefParam2.
struct TUserDefineLimits {
    int32_t param1;
    uint32_t param2;
};
// Indexed by function number. param2 is unsigned so that it can hold a limit with all 32 bits set;
// RangeUserDefine returns it as int32_t, where it reads as -1.
constexpr TUserDefineLimits kUserDefineLimits[20]
    = { { 0, 0 }, { 4, 300 }, { 1, 0xFFFFFFFFu }, { 1, 0xFFFFFFFFu }, { 0, 0 }, { 4, 0xFFFFFFFFu },
          { 3, 0 }, { 4, 0 }, { 7, 0 }, { 0, 0 }, { 0, 0 }, { 1, 0xFFFFFFFFu }, { 1, 0 }, { 0, 0 },
          { 7, 0 }, { 0, 0 }, { 0, 0 }, { 15, 0 }, { 8, 8 }, { 0, 0 } };
constexpr int8_t kUserDefineFunction18[8] = { 0, 6, 0, 4, 5, 8, 1, 2 };

} // namespace

// The stored kDIOCascadeFrom picks the ports: 0 allows 0 to 4, 3 allows 2 to 4, 4 allows port 1
// alone, and other values allow 0 alone. Both selectors have to be kept in step, or the minimum
// could pass the maximum.
int32_t RangeCascadeInPort(CElement** elements, TProcRecord* record, int32_t selector)
{
    const int32_t from = Own(elements, record, kDIOCascadeFrom);
    if (selector == 0)
        return from == 3 ? 2 : from == 4 ? 1 : 0;
    return from == 0 || from == 3 ? 4 : from == 4 ? 1 : 0;
}

// The choice of 0 or 1 exists while kDIOCascadeOutSrcSel is 0; otherwise both limits are 0 and the
// value is pinned.
int32_t RangeCascadeTo(CElement** elements, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return 0;
    return Own(elements, record, kDIOCascadeOutSrcSel) == 0 ? 1 : 0;
}

int32_t RangeClearUndoNumber(CElement** elements, TProcRecord* record, int32_t selector)
{
    return GetLibraryUndoRange(elements, 4, record->channel, selector);
}

// The selector is ignored, so minimum and maximum are equal and the parameter has one permitted
// value for a channel: 523 on channel 0, the parameter's default elsewhere.
int32_t RangeCompressStart(CElement** elements, TProcRecord* record, int32_t)
{
    return record->channel == 0 ? 523 : Default(elements, record->element, record->parameter);
}

// The channels are the parts of a date and time: year since 2000, month from 0, day from 0, hour,
// minute and second.
int32_t RangeDateTime(CElement** elements, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return 0;
    switch (record->channel) {
    case 0:
        return 255;
    case 1:
        return 11;
    case 2: {
        // The day limit follows the stored year and month, so it moves when either changes: year
        // 23 and month 1 give 27, year 24 and month 1 give 28. Reading them as stored keeps this
        // procedure from calling itself for the other channels.
        const int32_t year = Stored(elements, record->element, 0, record->parameter);
        const int32_t month = Stored(elements, record->element, 1, record->parameter);
        return LastDayIndex(year, month);
    }
    case 3:
        return 23;
    case 4:
    case 5:
        return 59;
    default:
        return 0;
    }
}

// The meaning of parameters 12, 13 and 15 changes with the dynamics type, and so do their limits.
// With type 6, parameter 12 runs from 72 to 116. All combinations not listed keep the static limit
// from the record.
int32_t RangeDynamics(CElement** elements, TProcRecord* record, int32_t selector)
{
    const int32_t type = Own(elements, record, kDynaType);
    const uint32_t p = record->parameter;
    if (selector == 0)
        return p == 12 && type == 6 ? 72 : record->value;
    if (p == 12 && type == 6)
        return 116;
    if (p == 13 && (type == 4 || type == 5))
        return 14;
    if (p == 15 && (type == 2 || type == 3 || type == 6))
        return 5;
    return record->value;
}

int32_t RangeInputDynamicsType(CElement**, TProcRecord*, int32_t selector)
{
    return selector == 0 ? 0 : 3;
}

int32_t RangeEditUndoNumber(CElement** elements, TProcRecord* record, int32_t selector)
{
    return GetLibraryUndoRange(elements, 8, record->channel, selector);
}

// The maximum comes from the row of the stored effect type, with one column for each effect
// parameter.
int32_t RangeEffectParameter(CElement** elements, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return 0;
    const int32_t type = Own(elements, record, kEffectType);
    // The subtraction is unsigned: a parameter below kEffectParam1 wraps to a huge number and is
    // caught by the test against 32, which also guards the row.
    const uint32_t n = record->parameter - kEffectParam1;
    const uint32_t* row = EffectParameterMaxima(type);
    // An effect type without a row falls back to the static limit.
    if (!row || n >= 32)
        return record->value;
    return int32_t(row[n]);
}

// The maximum is the channel count itself, not the last channel index: for a target with 8
// channels the range is 0 to 8. The record's channel selects which element is counted.
int32_t RangeTriggerChannel(CElement** elements, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return 0;
    switch (record->channel) {
    case 0:
    case 1:
        return int32_t(Channels(elements, kSetupGPIOutput));
    case 2:
        return int32_t(Channels(elements, kSetupFaderStart));
    case 3:
        return int32_t(Channels(elements, kSetupUserDefine));
    default:
        return 0;
    }
}

// The stored type sets the maximum. For kFaderStartParam1, type 1 gives 12, type 2 the static
// limit, type 3 gives 1 and the rest 0; for the other parameter type 1 gives 12 and the rest 0.
int32_t RangeFaderStart(CElement** elements, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return record->value;
    const int32_t type = Own(elements, record, kFaderStartType);
    if (record->parameter == kFaderStartParam1)
        return type == 1 ? 12 : type == 2 ? record->value : type == 3 ? 1 : 0;
    return type == 1 ? 12 : 0;
}

// The record's channel is the slot number. The card's limits depend on whether that slot also
// supplies the word clock, so changing the clock master can change this range.
int32_t RangeSlotInputFormat(CElement** elements, TProcRecord* record, int32_t selector)
{
    const int32_t card = Value(elements, kBackupDIOSlot, record->channel, kSlotCardID);
    return Pick(SlotFormat(kInputFormats, card, IsClockSlot(elements, record->channel)), selector);
}

int32_t RangeSlotOutputFormat(CElement** elements, TProcRecord* record, int32_t selector)
{
    const int32_t card = Value(elements, kBackupDIOSlot, record->channel, kSlotCardID);
    return Pick(SlotFormat(kOutputFormats, card, IsClockSlot(elements, record->channel)), selector);
}

// The maximum follows the stored GPI function, while the minimum stays static. Function 3 allows
// up to 97, for example, and a function outside the table gives 0.
int32_t RangeGPIParameter(CElement** elements, TProcRecord* record, int32_t selector)
{
    static const int32_t kMaxima[12] = { 0, 10, 1, 97, 97, 97, 5, 99, 99, 0, 0, 0 };
    if (selector == 0)
        return record->value;
    const int32_t function = Own(elements, record, kGPIFunc);
    return function >= 0 && function < 12 ? kMaxima[function] : 0;
}

// Library 0 runs to 300, libraries 1, 2 and 10 to 1, and libraries 3 to 9 to 199. Of these, 5, 6,
// 7 and 9 start at 1 instead of 0. A number above 10 has both limits 0.
int32_t RangeLibraryEntry(CElement**, TProcRecord* record, int32_t selector)
{
    const uint32_t library = record->channel;
    if (selector == 0)
        return library == 5 || library == 6 || library == 7 || library == 9 ? 1 : 0;
    switch (library) {
    case 0:
        return 300;
    case 1:
    case 2:
    case 10:
        return 1;
    default:
        return library <= 9 ? 199 : 0;
    }
}

// Libraries 4 and 6 have variants 0 to 2, library 7 has 0 to 4, and the others have variant 0
// alone.
int32_t RangeLibraryVariant(CElement**, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return 0;
    const uint32_t c = record->channel;
    return c == 4 || c == 6 ? 2 : c == 7 ? 4 : 0;
}

// While the remote function is 0 the static limits hold. Otherwise the fields run from 0 to 99,
// apart from the frame field, which stops at 74.
int32_t RangeLocateTime(CElement** elements, TProcRecord* record, int32_t selector)
{
    if (Value(elements, kSetupRemoteFunc, 0, kRemoteFunction) == 0)
        return record->value;
    if (selector == 0)
        return 0;
    return record->parameter == kMachineLocTimeFrame ? 74 : 99;
}

int32_t RangePreferenceByte(CElement**, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return record->value;
    static const int32_t kMaxima[8] = { 2, 2, 7, 2, 2, 2, 3, 1 };
    return record->channel < 8 ? kMaxima[record->channel] : record->value;
}

// Channel 22 is pinned to 0; the other switches take 0 or 1.
int32_t RangePreferenceSwitch(CElement**, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return 0;
    return record->channel == 22 ? 0 : 1;
}

// The library and the stored variant decide which element the recall acted on, and its channel
// count becomes the maximum. Without recall undo, both limits are 0.
int32_t RangeRecallUndoChannel(CElement** elements, TProcRecord* record, int32_t selector)
{
    const uint32_t library = record->channel;
    if (selector == 0 || !HasRecallUndo(elements, library))
        return 0;
    const int32_t variant = Own(elements, record, kLibRecallUndoVariant);
    uint32_t element = 0;
    switch (library) {
    case 3:
    case 5:
        element = kInputFader;
        break;
    case 4:
    case 6: {
        // The order has to match the variant numbers: 0 mix, 1 matrix, 2 stereo.
        // RangeRecallUndoVariant allows 0 to 2 for these two libraries.
        static const uint32_t kByVariant[3] = { kMixFader, kMatrixFader, kStereoFader };
        if (variant >= 0 && variant < 3)
            element = kByVariant[variant];
        break;
    }
    case 7: {
        // Variants 0 and 1 both count the input channels; 2, 3 and 4 are mix, matrix and stereo. A
        // new variant needs an entry here and a higher limit in RangeRecallUndoVariant.
        static const uint32_t kByVariant[5]
            = { kInputFader, kInputFader, kMixFader, kMatrixFader, kStereoFader };
        if (variant >= 0 && variant < 5)
            element = kByVariant[variant];
        break;
    }
    case 8:
        element = kGEQ;
        break;
    case 9:
        element = kEffect;
        break;
    default:
        break;
    }
    // Element number 0 means that nothing was chosen, as for an unlisted library or a variant
    // outside its table, and gives the limit 0.
    return element ? int32_t(Channels(elements, element)) : 0;
}

int32_t RangeRecallUndoNumber(CElement** elements, TProcRecord* record, int32_t selector)
{
    return GetLibraryUndoRange(elements, 2, record->channel, selector);
}

// The limits are those of RangeLibraryVariant, but they apply only when the library can undo a
// recall; otherwise the variant is held at 0.
int32_t RangeRecallUndoVariant(CElement** elements, TProcRecord* record, int32_t selector)
{
    const uint32_t library = record->channel;
    if (selector == 0 || !HasRecallUndo(elements, library))
        return 0;
    return library == 4 || library == 6 ? 2 : library == 7 ? 4 : 0;
}

int32_t RangeStoreUndoNumber(CElement** elements, TProcRecord* record, int32_t selector)
{
    return GetLibraryUndoRange(elements, 1, record->channel, selector);
}

int32_t RangeTimeCode(CElement** elements, TProcRecord* record, int32_t selector)
{
    if (selector == 0)
        return 0;
    const int32_t limit = FrameLimit(Own(elements, record, kTCEventFrameRate));
    // The last frame number goes into the low byte, which is zero in the constant, so the addition
    // cannot carry. Rate 4 has 25 frames and gives 0x173B3A18; an unknown rate adds nothing.
    return int32_t(0x173B3A00u + uint32_t(limit > 0 ? limit - 1 : 0));
}

// Serves two parameters: the range of kUdefParam1 depends on the function, and that of the second
// parameter on the function and on kUdefParam1.
int32_t RangeUserDefine(CElement** elements, TProcRecord* record, int32_t selector)
{
    const int32_t function = Own(elements, record, kUdefFunc);
    if (function < 0 || function >= 20)
        return 0;
    const int32_t param1 = Own(elements, record, kUdefParam1);
    if (record->parameter == kUdefParam1)
        return selector == 0 ? 0 : kUserDefineLimits[function].param1;
    // The second parameter starts at 0 except for function 5 with param1 2, where the cases below
    // make the range 1 to 8.
    if (selector == 0)
        return function == 5 && param1 == 2 ? 1 : 0;
    // A function whose second limit depends on param1 has its own case; the others take it from
    // the table. Function 1, for instance, allows up to 300 when param1 is 2 and 0 otherwise.
    switch (function) {
    case 1:
        return param1 == 2 ? 300 : 0;
    case 2:
        return param1 == 0 ? 1 : param1 == 1 ? int32_t(0xFFFFFFFFu) : 0;
    case 3:
        return param1 == 1 ? int32_t(0xFFFFFFFFu) : 0;
    case 5:
        return param1 == 1 ? int32_t(0xFFFFFFFFu) : param1 == 2 ? 8 : 0;
    case 11:
        return param1 == 0 ? int32_t(0xFFFFFFFFu) : 0;
    case 18:
        if (param1 == 1)
            return 7;
        return param1 >= 0 && param1 < 8 ? kUserDefineFunction18[param1] : 0;
    default:
        return int32_t(kUserDefineLimits[function].param2);
    }
}

// The active-on state.

namespace {

// The elements that hold one kind of channel's state, so that a single routine can judge input,
// mix, matrix and stereo channels. The `on` element is the key by which a row is found.
struct TActiveRow {
    uint32_t on;
    uint32_t muteSafe;
    uint32_t muteAssign;
    uint32_t soloSafe;
    uint32_t cue;
    uint32_t dcaAssign;
    bool input;
};

constexpr TActiveRow kActiveRows[4] = {
    { kInputOn, kMuteSafeInput, kInputMute, kSetupSoloSafeInput, kSetupCueInput, kInputDCA, true },
    { kMixOn, kMuteSafeMix, kMixGroup, kSetupSoloSafeMix, kSetupCueMix, kMixDCA, false },
    { kMatrixOn, kMuteSafeMatrix, kMatrixGroup, kSetupSoloSafeMatrix, kSetupCueMatrix, kMatrixDCA,
        false },
    { kStereoOn, kMuteSafeStereo, kStereoGroup, kSetupSoloSafeStereo, kSetupCueStereo, kStereoDCA,
        false },
};

bool DCACueOn(CElement** elements, uint32_t group)
{
    return Value(elements, kSetupCueDCA, group, kCueOn) != 0;
}

} // namespace

// Tells whether a channel is to sound, after its on switch, mute groups, solo and DCA cues. The
// tests run in order of precedence and the first that decides returns, so moving one changes the
// result. An element that is not the `on` element of a row gives false.
bool IsChannelActiveOn(CElement** elements, uint32_t onElement, uint32_t channel)
{
    const TActiveRow* row = nullptr;
    for (const TActiveRow& r : kActiveRows) {
        if (r.on == onElement)
            row = &r;
    }
    if (!row)
        return false;
    // 1-2. Switched off, or muted by the master of a mute group.
    if (Value(elements, row->on, channel, 0) == 0)
        return false;
    // A mute-safe channel skips the mute groups altogether. For the others, one group that is both
    // assigned and has its master set is enough to silence the channel.
    if (Value(elements, row->muteSafe, channel, 0) == 0) {
        for (uint32_t g = 0; g < 8; ++g) {
            if (Value(elements, row->muteAssign, channel, g) == 1
                && Value(elements, kSceneMuteMaster, g, kMuteMaster) == 1)
                return false;
        }
    }
    // 3-6. Solo.
    if (Value(elements, kSetupCue, 0, kSoloOn) == 0)
        return true;
    const bool soloSafe = Value(elements, row->soloSafe, channel, 0) != 0;
    const int32_t global = Value(elements, kBackupSolo, 0, kSoloGlobal);
    bool toDCA = false;
    // With a global solo setting, a cue on any of DCA groups 8 to 11 sends the decision straight
    // to the DCA part, past the channel's own cue. Solo-safe channels leave first, so those groups
    // do not silence them.
    if (global != 0) {
        if (soloSafe)
            return true;
        for (uint32_t g = 8; g < 12 && !toDCA; ++g)
            toDCA = DCACueOn(elements, g);
    }
    if (!toDCA) {
        if (soloSafe)
            return true;
        const bool cueOn = Value(elements, row->cue, channel, kCueOn) != 0;
        // Value 4 silences uncued inputs and leaves the outputs on, and 6 does the reverse. Value
        // 5 goes on to the DCA cues, and with any other value the channel stays on.
        switch (Value(elements, kSetupCue, 0, kCueActive)) {
        case 4:
            return row->input ? cueOn : true;
        case 6:
            return row->input ? true : cueOn;
        case 5:
            break;
        default:
            return true;
        }
    }
    // 7. DCA cue.
    bool inputFlag = false;
    bool outputFlag = false;
    // Being assigned to one cued group of 0 to 7 keeps the channel on, so this must run before the
    // flags below can silence it.
    for (uint32_t g = 0; g < 8; ++g) {
        if (Value(elements, row->dcaAssign, channel, g) == 1 && DCACueOn(elements, g))
            return true;
    }
    // Gathers whether the cued groups hold inputs, outputs or both. A cued group without
    // assignments counts as an input group while neither flag is set, so after this loop both
    // flags are clear only if none of the eight groups is cued.
    for (uint32_t g = 0; g < 8; ++g) {
        if (!DCACueOn(elements, g))
            continue;
        if (Value(elements, kDCAAssignNum, g, kDCAAssignIn) != 0)
            inputFlag = true;
        if (Value(elements, kDCAAssignNum, g, kDCAAssignOut) != 0)
            outputFlag = true;
        if (!inputFlag && !outputFlag)
            inputFlag = true;
    }
    // 8-9.
    if (!inputFlag && !outputFlag && Value(elements, kBackupSolo, 0, kSoloLocal) != 0)
        return true;
    // The channel is in no cued group. Global 1 keeps outputs on, 2 keeps inputs on and 3 silences
    // both. For other values the side without cued assignments stays on: if the cued groups hold
    // inputs alone, an output gives true and an input false. With neither flag set, inputs stay
    // on.
    switch (global) {
    case 1:
        return !row->input;
    case 2:
        return row->input;
    case 3:
        return false;
    default:
        if (!inputFlag)
            return row->input;
        if (!outputFlag)
            return !row->input;
        return false;
    }
}

// Head amps.

namespace {

// The slot sources 57 to 104 are 48 inputs, which makes six slots of eight.
constexpr uint16_t kFirstSlotSource = 57;
constexpr uint16_t kLastSlotSource = 104;
constexpr uint16_t kLocalUnit = 6;

// The unit on the slot port of a slot source; with `valid`, only a unit whose port is marked
// valid counts.
int32_t FindSlotUnit(CElement** elements, uint32_t source, bool valid)
{
    // Ports count from 1: source 57 gives port 1, 65 gives 2 and 104 gives 6. The source must
    // already be within the slot range, or the subtraction wraps.
    const int32_t group = int32_t((source - kFirstSlotSource) / 8 + 1);
    const uint32_t units = Channels(elements, kSetupHX530);
    // The first matching unit wins if several name the same port; -1 means that there is none.
    for (uint32_t u = 0; u < units; ++u) {
        if (Value(elements, kSetupHX530, u, kHX530Port) != group)
            continue;
        if (valid && Value(elements, kSetupHX530, u, kHX530PortValidity) == 0)
            continue;
        return int32_t(u);
    }
    return -1;
}

} // namespace

// Turns a patch source into the element, channel and parameters that hold its gain and phantom
// power. Sources 1 to 56 are local inputs; slot sources need a valid unit on their port. The
// result is cleared first, so after false it holds no earlier source.
bool ResolveHeadAmp(CElement** elements, uint32_t source, THeadAmpSource* out)
{
    *out = {};
    if (source >= 1 && source <= 56) {
        out->element = kInputHA;
        out->channel = source - 1;
        out->gainParameter = kHAGain;
        out->phantomParameter = kHAPhantom;
        out->unit = kLocalUnit;
        out->input = uint16_t(source - 1);
        return true;
    }
    if (source < kFirstSlotSource || source > kLastSlotSource)
        return false;
    // A slot input with a nonzero cascade value has no head amp to offer, even when a unit sits on
    // that port.
    if (Value(elements, kBackupSlotCascade, source - kFirstSlotSource, kSlotCascade) != 0)
        return false;
    const int32_t unit = FindSlotUnit(elements, source, true);
    if (unit < 0)
        return false;
    // The place within the slot selects the parameter, as a unit keeps its inputs as consecutive
    // parameters of one channel: source 70 gives (70 - 57) % 8 = 5, thus kHX530Gain1 + 5.
    const uint32_t input = (source - kFirstSlotSource) % 8;
    out->element = kHX530;
    out->channel = uint32_t(unit);
    out->gainParameter = kHX530Gain1 + input;
    out->phantomParameter = kHX530Phantom1 + input;
    out->unit = uint16_t(unit);
    out->input = uint16_t(input);
    return true;
}

// Fills the whole record even when no head amp is found: then it is zero apart from the default
// filter frequency. A local head amp gets frequency 0 and leaves early, because the type and
// filter are read from kHX530 alone.
void GetHeadAmpFromInpatch(
    CElement** elements, uint16_t source, THeadAmpRecord* record, bool* found)
{
    *record = {};
    record->hpfFrequency = uint8_t(Default(elements, kHX530, kHX530HPFFreq1));
    THeadAmpSource ha;
    *found = ResolveHeadAmp(elements, source, &ha);
    if (!*found)
        return;
    record->unit = ha.unit;
    record->input = ha.input;
    record->gain = uint16_t(Value(elements, ha.element, ha.channel, ha.gainParameter));
    record->phantom = Value(elements, ha.element, ha.channel, ha.phantomParameter) ? 1 : 0;
    if (ha.element == kInputHA) {
        record->hpfFrequency = 0;
        return;
    }
    record->unitType = uint8_t(Value(elements, kHX530, ha.channel, kHX530Type));
    record->hpfFrequency = uint8_t(Value(elements, kHX530, ha.channel, kHX530HPFFreq1 + ha.input));
    record->hpfOn = Value(elements, kHX530, ha.channel, kHX530HPF1 + ha.input) ? 1 : 0;
}

// Gives the addresses instead of the values, so that a caller can read or watch the parameters.
// Both outputs are left untouched when the result is false.
bool GetHeadAmpAddresses(
    CElement** elements, uint8_t source, THeadAmpAddress* gain, THeadAmpAddress* phantom)
{
    THeadAmpSource ha;
    if (!ResolveHeadAmp(elements, source, &ha))
        return false;
    *gain = { uint16_t(ha.element), uint16_t(ha.gainParameter), uint16_t(ha.channel) };
    *phantom = { uint16_t(ha.element), uint16_t(ha.phantomParameter), uint16_t(ha.channel) };
    return true;
}

// Brings the head amp display of all 56 input channels up to date from the input patch. The patch
// is read in one go before anything is written, so a failed read leaves the display as it was.
MemResult RefreshBackupInputHA(CElement** elements, uint32_t mask)
{
    CElement* patch = Element(elements, kPatchInInput);
    if (!patch)
        return kMemNotAvailable;
    uint8_t sources[56];
    const MemResult read = patch->GetParamArray(kPatchIn, sizeof sources, sources);
    if (read != kMemOK)
        return read;
    for (uint32_t c = 0; c < 56; ++c)
        ShowBackupHeadAmp(elements, c, sources[c], mask);
    return kMemOK;
}

// Copies the head amp behind a source to the display element. Write runs no procedures, so the
// copy does not act back on the head amp. The source is narrowed to a byte and has to fit in one.
void ShowBackupHeadAmp(CElement** elements, uint32_t channel, uint32_t source, uint32_t mask)
{
    THeadAmpAddress gain, phantom;
    if (GetHeadAmpAddresses(elements, uint8_t(source), &gain, &phantom)) {
        Write(elements, kBackupInputHA, channel, kHAPhantom,
            Value(elements, phantom.element, phantom.channel, phantom.parameter), mask);
        Write(elements, kBackupInputHA, channel, kHAGain,
            Value(elements, gain.element, gain.channel, gain.parameter), mask);
        // The connected mark is set after phantom and gain are in place. Without a head amp it is
        // cleared first, phantom goes to 0 and the gain shown last is kept.
        Write(elements, kBackupInputHA, channel, kHAConnected, 1, mask);
    } else {
        Write(elements, kBackupInputHA, channel, kHAConnected, 0, mask);
        Write(elements, kBackupInputHA, channel, kHAPhantom, 0, mask);
    }
}

// Passwords.

namespace {

bool IsPasswordElement(uint32_t element)
{
    return element == kUK_Password_Admin || element == kUK_Password_Current
        || element == kUK_Password_Create;
}

// A reversible mix of the eight bytes: each byte is added to a running key and rotated, so
// that equal characters give different bytes and no character shows in the stored words.
constexpr uint8_t kScrambleKey[8] = { 0x5A, 0xC3, 0x1E, 0x97, 0x6D, 0xB4, 0x29, 0xF0 };

// n has to be 1 to 7. The shift is done in int, and the cast drops the bits that have moved above
// the byte.
uint8_t RotateLeft(uint8_t v, int n)
{
    return uint8_t((v << n) | (v >> (8 - n)));
}

} // namespace

namespace {

// Takes exactly eight characters and needs no terminator. As each result is the key for the next
// byte, a changed character also alters the bytes after it. The rotation i % 7 + 1 runs from 1 to
// 7 and starts again at 1 for the last byte.
void MixBytes(const char* text, uint8_t b[8])
{
    uint8_t previous = 0xA5;
    for (int i = 0; i < 8; ++i) {
        b[i] = uint8_t(
            RotateLeft(uint8_t(uint8_t(text[i]) ^ kScrambleKey[i]), i % 7 + 1) + previous);
        previous = b[i];
    }
}

// Undoes MixBytes step by step in reverse: subtract the key, rotate right, then XOR. The start key
// and the rotation counts must equal those in MixBytes, and the running key is the mixed byte, not
// the recovered character.
void UnmixBytes(const uint8_t b[8], char* text)
{
    uint8_t previous = 0xA5;
    for (int i = 0; i < 8; ++i) {
        const int n = i % 7 + 1;
        const uint8_t rotated = uint8_t(b[i] - previous);
        text[i] = char(uint8_t((rotated >> n) | (rotated << (8 - n))) ^ kScrambleKey[i]);
        previous = b[i];
    }
}

// The mix of eight spaces, XORed onto every result: an unset field (both words 0) reads as an
// empty password.
void BlankMix(uint8_t b[8])
{
    MixBytes("        ", b);
}

} // namespace

// The text must supply eight characters, padded with spaces. Eight spaces cancel against the blank
// mix and give two zero words. The first character's byte goes to the top of words[0], an order
// UnscramblePassword relies on.
void ScramblePassword(const char* text, uint32_t words[2])
{
    uint8_t b[8], blank[8];
    MixBytes(text, b);
    BlankMix(blank);
    for (int i = 0; i < 8; ++i)
        b[i] ^= blank[i];
    words[0] = uint32_t(b[0]) << 24 | uint32_t(b[1]) << 16 | uint32_t(b[2]) << 8 | b[3];
    words[1] = uint32_t(b[4]) << 24 | uint32_t(b[5]) << 16 | uint32_t(b[6]) << 8 | b[7];
}

// Writes eight characters, padding included, and no terminator; the caller adds that.
void UnscramblePassword(const uint32_t words[2], char* text)
{
    uint8_t b[8], blank[8];
    BlankMix(blank);
    // The XOR with the blank mix comes first, as it was the last step of scrambling. The cast
    // keeps the low byte after a shift of 24, 16, 8 or 0.
    for (int i = 0; i < 4; ++i) {
        b[i] = uint8_t(words[0] >> (24 - 8 * i)) ^ blank[i];
        b[4 + i] = uint8_t(words[1] >> (24 - 8 * i)) ^ blank[4 + i];
    }
    UnmixBytes(b, text);
}

// Accepts the three password elements alone; another element or a null text gives kMemNotAvailable
// and changes nothing.
MemResult SetPasswordField(CElement** elements, uint32_t element, const char* text, uint32_t mask)
{
    CElement* e = IsPasswordElement(element) ? Element(elements, element) : nullptr;
    if (!e || !text)
        return kMemNotAvailable;
    char padded[8];
    // At most eight characters are looked at, so a longer text is cut and need not be terminated.
    // A shorter one is filled with spaces: "abc" is stored as abc and five spaces.
    const size_t n = strnlen(text, 8);
    std::memset(padded, ' ', sizeof padded);
    std::memcpy(padded, text, n);
    uint32_t words[2];
    ScramblePassword(padded, words);
    // Both words are written before either result is looked at, so a refused first word does not
    // hold back the second. A word that already had this value reports kMemSameParameter, which
    // counts as success here.
    const MemResult first = e->SetValue(0, kPassword1, int32_t(words[0]), mask, 2);
    const MemResult second = e->SetValue(0, kPassword2, int32_t(words[1]), mask, 2);
    if (first != kMemOK && first != kMemSameParameter)
        return first;
    if (second != kMemOK && second != kMemSameParameter)
        return second;
    return kMemOK;
}

// The buffer needs nine bytes, eight characters and the terminator. An element that is not a
// password field, or that the memory lacks, gives eight spaces along with the error. Padding
// spaces are not removed, so callers comparing texts must allow for them.
MemResult GetPasswordField(CElement** elements, uint32_t element, char* text)
{
    CElement* e = IsPasswordElement(element) ? Element(elements, element) : nullptr;
    if (!e) {
        std::memcpy(text, "        ", 9);
        return kMemNotAvailable;
    }
    const uint32_t words[2]
        = { uint32_t(e->GetValidValue(0, kPassword1)), uint32_t(e->GetValidValue(0, kPassword2)) };
    UnscramblePassword(words, text);
    text[8] = 0;
    return kMemOK;
}
