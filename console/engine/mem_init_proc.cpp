// The initialise procedures: the start values a reset writes that the ranges alone cannot
// express (port names, preference defaults, mirrored values, assignment tables).
#include "mem_proc_support.h"

#include <cstring>
#include <initializer_list>

using namespace ZProc;

namespace {

// Writes one value through the element's own checked setter, and does nothing when the element
// table has no such element, so a procedure carries on with its remaining writes. The setter's
// result is dropped: a caller that needs the value really held must read it back, as CopyChannels
// does.
void Put(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter, int32_t value,
    uint32_t mask = kMaskAllClasses)
{
    if (CElement* e = Element(elements, element))
        e->SetValueChecked(channel, parameter, value, mask, 2);
}

// Four characters as a text word, the first in the most significant byte.
int32_t TextWord(const char* text)
{
    // The cast to uint8_t stops a character above 127 from sign-extending over the bytes already
    // packed. "AD 1" becomes 0x41442031. Exactly four characters are read, with no check for a
    // terminator.
    uint32_t word = 0;
    for (int i = 0; i < 4; ++i)
        word = (word << 8) | uint8_t(text[i]);
    return int32_t(word);
}

// The name must have at least four characters. They fill the first word, and the second becomes
// four spaces, so nothing of a longer earlier name remains.
void PutName(CElement** elements, uint32_t element, uint32_t channel, const char* name)
{
    Put(elements, element, channel, kNameShort1, TextWord(name));
    Put(elements, element, channel, kNameShort2, 0x20202020);
}

// "P 1" ... "P 9", "P10" ...: a prefix and a two-place number, a space in front of one digit.
void NumberedName(char* out, const char* prefix, uint32_t number)
{
    // The prefix may have at most two characters, since the digits go to places n and n + 1 of a
    // four-place text. No terminator is written; the caller's buffer supplies it.
    const size_t n = std::strlen(prefix);
    for (size_t i = 0; i < 4; ++i)
        out[i] = i < n ? prefix[i] : ' ';
    // "AD" with 1 gives "AD 1" and with 48 gives "AD48". Only the last two digits are kept, so
    // numbers stay below 100.
    out[n] = number < 10 ? ' ' : char('0' + number / 10 % 10);
    out[n + 1] = char('0' + number % 10);
}

// The source element sets the channel count and its present values are what gets copied, so the
// source must be filled first.
void CopyChannels(CElement** elements, uint32_t from, uint32_t to, uint32_t parameter)
{
    const uint32_t channels = Channels(elements, from);
    for (uint32_t c = 0; c < channels; ++c)
        Put(elements, to, c, parameter, Value(elements, from, c, parameter));
}

} // namespace

void InitialiseNothing(CElement**) { }

// Mirrors what the input pan element holds at the moment of the call, so later changes to the
// input pan are not picked up here.
void InitialiseBackupPan(CElement** elements)
{
    const uint32_t channels = Channels(elements, kInputPan);
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t p : { uint32_t(kPanMode), uint32_t(kChannelPan) })
            Put(elements, kBackupInputPan, c, p, Stored(elements, kInputPan, c, p), 10);
    }
}

// Writes no value of its own: it reads the key selection already held and has ApplyNavigationKey
// act on it.
void InitialiseNavigationKeys(CElement** elements)
{
    ApplyNavigationKey(elements, Value(elements, kBackupKeySelect, 0, kKeySelectNavigationKey), 10);
}

void InitialiseLibraryState(CElement** elements)
{
    const uint32_t channels = Channels(elements, kBackupLibrary);
    static const uint32_t kNumbers[] = { kLibNow, kLibLast, kLibStoreUndoNum, kLibRecallUndoNum,
        kLibClearUndoNum, kLibEditUndoNum };
    for (uint32_t c = 0; c < channels; ++c) {
        // The minimum is asked for per channel and parameter, so the start number follows each
        // range instead of a fixed constant.
        for (uint32_t p : kNumbers)
            Put(elements, kBackupLibrary, c, p, Minimum(elements, kBackupLibrary, c, p));
        Put(elements, kBackupLibrary, c, kLibEditFlag, 0);
        Put(elements, kBackupLibrary, c, kLibEditTitleFlag, 0);
    }
}

void InitialiseNavigationSelection(CElement** elements)
{
    // The bound is inclusive: eleven channels receive 0, 8, 16 and so on up to 80.
    for (uint32_t i = 0; i <= 10; ++i)
        Put(elements, kBackupNavigationSel, i, kNavigationSel, int32_t(8 * i));
}

void InitialisePasteFilters(CElement** elements)
{
    for (uint32_t e : { kSetupPasteFilterIn, kSetupPasteFilterOut, kSetupGlobalPasteFilterIn,
             kSetupGlobalPasteFilterOut })
        Put(elements, e, 0, kPasteFilter, 1);
}

void InitialisePortNames(CElement** elements)
{
    char name[5] = {};
    for (uint32_t c = 0; c < 48; ++c) {
        NumberedName(name, "AD", c + 1);
        PutName(elements, kSetupPortNameAD, c, name);
    }
    static const char* const kStereo[8]
        = { "ST1L", "ST1R", "ST2L", "ST2R", "ST3L", "ST3R", "ST4L", "ST4R" };
    // The eight stereo names follow the 48 numbered ones directly, in channels 48 to 55.
    for (uint32_t i = 0; i < 8; ++i)
        PutName(elements, kSetupPortNameAD, 48 + i, kStereo[i]);
    for (uint32_t c = 0; c < 48; ++c) {
        // Sixteen names per slot: channel 17 gives prefix "S2" and number 2, hence "S2 2", and
        // channel 47 gives "S316".
        const char prefix[3] = { 'S', char('1' + c / 16), 0 };
        NumberedName(name, prefix, c % 16 + 1);
        PutName(elements, kSetupPortNameSlotIn, c, name);
        PutName(elements, kSetupPortNameSlotOut, c, name);
    }
    PutName(elements, kSetupPortNameD2TrOut, 0, "2D1L");
    PutName(elements, kSetupPortNameD2TrOut, 1, "2D1R");
}

void InitialisePreferenceBytes(CElement** elements)
{
    static const int32_t kBytes[8] = { 1, 1, 5, 2, 2, 0, 0, 0 };
    for (uint32_t c = 0; c < 8; ++c)
        Put(elements, kSetupPreferenceByte, c, kPreference, kBytes[c]);
    // Both copies read the setup element back, so they must come after the loop that fills it.
    CopyChannels(elements, kSetupPreferenceByte, kBackupPreferenceByteAdmin, kPreference);
    CopyChannels(elements, kSetupPreferenceByte, kBackupPreferenceByteGuest, kPreference);
}

void InitialisePreferenceSwitches(CElement** elements)
{
    static const char kSwitches[] = "111110000100100111100001101010111001010001100011";
    // The character's position is the channel number, so the string needs 48 digits; channels 0 to
    // 4 start at 1 and channel 5 at 0.
    for (uint32_t c = 0; c < 48; ++c)
        Put(elements, kSetupPreference, c, kPreference, kSwitches[c] - '0');
    CopyChannels(elements, kSetupPreference, kBackupPreferenceAdmin, kPreference);
    CopyChannels(elements, kSetupPreference, kBackupPreferenceGuest, kPreference);
}

void InitialiseBrightness(CElement** elements)
{
    for (uint32_t p :
        { uint32_t(kLCDBrightness), uint32_t(kPanelBrightness), uint32_t(kLampBrightness) })
        Put(elements, kSetupBrightness, 0, p, Maximum(elements, kSetupBrightness, 0, p), 11);
    for (uint32_t p : { uint32_t(kLCDBrightness), uint32_t(kPanelBrightness) })
        Put(elements, kSetupBrightness, 1, p, Minimum(elements, kSetupBrightness, 1, p), 11);
    // The lamp starts seven steps above its minimum, unlike the other two brightnesses of channel
    // 1, which start at theirs.
    Put(elements, kSetupBrightness, 1, kLampBrightness,
        Minimum(elements, kSetupBrightness, 1, kLampBrightness) + 7, 11);
}

// Each row assigns eight consecutive channel codes: 25-32, 33-40, 41-48, 65-72, 73-80, 81-88.
void InitialiseDCAAssignTable(CElement** elements)
{
    static const int32_t kRowStarts[6] = { 25, 33, 41, 65, 73, 81 };
    for (uint32_t c = 0; c < 6; ++c) {
        // Row 3, place 2 receives 65 + 2 = 67. Codes 49 to 64 appear in no row.
        for (uint32_t p = 0; p < 8; ++p)
            Put(elements, kSetupDCAAssign, c, p, kRowStarts[c] + int32_t(p));
    }
}

void InitialiseCascadeSources(CElement** elements)
{
    // Only the listed channels are written; the others keep the value they already have.
    for (uint32_t c : { 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u, 9u, 10u, 11u, 24u, 25u, 28u })
        Put(elements, kSetupDIOCascadeIO, c, kDIOCascadeInSource, 1);
}

void InitialiseTouchPanel(CElement** elements)
{
    static const int32_t kCalibration[2][3] = { { 75, 955, 0 }, { 108, 905, 0 } };
    for (uint32_t c = 0; c < 2; ++c) {
        for (uint32_t p = 0; p < 3; ++p)
            Put(elements, kBackupTouchPanelCalib, c, p, kCalibration[c][p]);
    }
}

void InitialiseUserDefines(CElement** elements)
{
    static const int32_t kKeys[12][3]
        = { { 17, 0, 0 }, { 17, 1, 0 }, { 17, 2, 0 }, { 17, 3, 0 }, { 17, 4, 0 }, { 17, 5, 0 },
              { 17, 6, 0 }, { 17, 7, 0 }, { 8, 0, 0 }, { 8, 1, 0 }, { 4, 0, 0 }, { 2, 0, 0 } };
    // Each of the three elements is filled from the table itself, so their order does not matter.
    for (uint32_t e : { kSetupUserDefine, kBackupUserDefineAdmin, kBackupUserDefineGuest }) {
        for (uint32_t c = 0; c < 12; ++c) {
            for (uint32_t p = 0; p < 3; ++p)
                Put(elements, e, c, p, kKeys[c][p], 10);
        }
    }
}

void InitialiseSurroundAssign(CElement** elements)
{
    static const int32_t kAssign[3][8]
        = { { 0, 1, 2, 3, 0, 0, 0, 0 }, { 0, 1, 2, 3, 4, 5, 0, 0 }, { 0, 1, 2, 3, 4, 5, 6, 0 } };
    // The table is indexed by parameter first and channel second, the reverse of the key table
    // above. Channel 4 therefore gets 0, 4 and 4 for parameters 0, 1 and 2.
    for (uint32_t p = 0; p < 3; ++p) {
        for (uint32_t c = 0; c < 8; ++c)
            Put(elements, kSetupSurrBusAssign, c, p, kAssign[p][c]);
    }
}
