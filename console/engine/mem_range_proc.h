// Engine rules other parts of the engine and the console service call: the library undo range,
// the active-on state of a channel, the head amp behind an input patch source and the
// scrambled password fields of the user keys.
#pragma once

#include "mem_types.h"

// The range of an undo entry number of a library (0 to 10): minimum the first entry shown;
// maximum the last entry when the library's undo support shares a bit with the mask, else the
// first entry again.
int32_t GetLibraryUndoRange(
    CElement** elements, uint32_t undoMask, uint32_t library, int32_t selector);

// The maxima of kEffectParam1 to kEffectParam32 for an effect type, or null where the effect
// model gives no row (the static range then holds).
const uint32_t* EffectParameterMaxima(int32_t type);

// Whether a channel is effectively on: its on switch, the mute groups, mute safe, solo, solo
// safe and the cue state. `onElement` names the channel kind (kInputOn, kMixOn, kMatrixOn,
// kStereoOn); any other element gives false.
bool IsChannelActiveOn(CElement** elements, uint32_t onElement, uint32_t channel);

// The head amp that feeds an input patch source, in the form the service shows it.
struct THeadAmpRecord {
    uint16_t unit; // 6 a local input, 0 to 5 an external unit
    uint16_t input; // 0 to 55 local, 0 to 7 on a unit
    uint16_t gain;
    uint8_t unitType;
    uint8_t hpfFrequency;
    uint8_t hpfOn;
    uint8_t phantom;
};

// Where a head amp's gain or phantom power lives.
struct THeadAmpAddress {
    uint16_t element;
    uint16_t parameter;
    uint16_t channel;
};

// The one resolution of a patch source to its head amp: local inputs 1 to 56 are the console's
// own; slot inputs 57 to 104 are found on the first unit whose port is the slot group and is
// marked valid, unless the slot input is cascaded.
struct THeadAmpSource {
    uint32_t element;
    uint32_t channel;
    uint32_t gainParameter;
    uint32_t phantomParameter;
    uint16_t unit;
    uint16_t input;
};
bool ResolveHeadAmp(CElement** elements, uint32_t source, THeadAmpSource* out);

void GetHeadAmpFromInpatch(
    CElement** elements, uint16_t source, THeadAmpRecord* record, bool* found);
bool GetHeadAmpAddresses(
    CElement** elements, uint8_t source, THeadAmpAddress* gain, THeadAmpAddress* phantom);
// Brings kBackupInputHA up to date with the head amps of the input patch (unchecked writes).
MemResult RefreshBackupInputHA(CElement** elements, uint32_t mask);
// Shows the head amp of a patch source in kBackupInputHA of an input channel (unchecked).
void ShowBackupHeadAmp(CElement** elements, uint32_t channel, uint32_t source, uint32_t mask);

// The password fields of kUK_Password_Admin, kUK_Password_Current and kUK_Password_Create: an
// 8-character password kept as two scrambled words. The scramble is a reversible obfuscation,
// not encryption; the words are secrets all the same and are never logged.
void ScramblePassword(const char* text, uint32_t words[2]);
void UnscramblePassword(const uint32_t words[2], char* text);
// Writes up to 8 characters (blank-padded); -3 for another element.
MemResult SetPasswordField(CElement** elements, uint32_t element, const char* text, uint32_t mask);
// Reads the password into 9 bytes (zero-terminated); 8 spaces and -3 for another element.
MemResult GetPasswordField(CElement** elements, uint32_t element, char* text);

class CLibraryBase;
class CElement;
// The effect library entry that holds a type's preset (-1 for none).
int32_t EffectPresetEntry(int32_t type);
// The static default of an effect parameter: the type's default of the effect tables (the range
// default for a parameter outside kEffectParam1..32 or a type outside the tables).
int32_t EffectStaticDefault(const CElement* effect, int32_t type, uint32_t parameter);
// The default of an effect parameter: its value in the preset of the type, else the static
// default (no preset, or the entry cannot be read).
int32_t EffectDefault(
    CLibraryBase* effectLibrary, const CElement* effect, int32_t type, uint32_t parameter);
// Default procedure of the effect parameters: EffectDefault of the rack's type.
int32_t EffectDefaultProc(CElement** elements, CLibraryBase** libraries, uint32_t element,
    uint32_t parameter, uint32_t channel);
