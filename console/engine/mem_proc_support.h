// Accessors the rule procedures share: reading and writing other elements through the
// elements array by element number, pair flags and the library state the rules ask for.
#pragma once

#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_mixer.h"

namespace ZProc {

inline CElement* Element(CElement** elements, uint32_t element)
{
    CMixerMemory* memory = elements[0]->GetMixerMemory();
    return element < memory->GetElementCount() ? elements[element] : nullptr;
}

// The valid value (value checks applied) of a parameter; 0 for an element the memory lacks.
inline int32_t Value(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter)
{
    CElement* e = Element(elements, element);
    return e ? e->GetValidValue(channel, parameter) : 0;
}

// The stored value as it stands.
inline int32_t Stored(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter)
{
    CElement* e = Element(elements, element);
    return e ? e->GetValidValue(channel, parameter, true) : 0;
}

// An unchecked write: stored when it differs, change marks of the mask, no procedures.
inline MemResult Write(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter,
    int32_t value, uint32_t mask)
{
    CElement* e = Element(elements, element);
    return e ? e->SetRawValue(element, channel, parameter, value, mask) : MemResult(kMemOutOfRange);
}

// A checked write of mode 2: the target's check and related procedures run.
inline MemResult Set(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter,
    int32_t value, uint32_t mask)
{
    CElement* e = Element(elements, element);
    return e ? e->SetValue(channel, parameter, value, mask, 2) : MemResult(kMemOutOfRange);
}

// Marks a parameter changed without changing its value (the console is sent the value).
inline void Mark(
    CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter, uint32_t mask)
{
    if (CElement* e = Element(elements, element))
        e->SetChanged(channel, parameter, mask);
}

inline int32_t Minimum(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter)
{
    CElement* e = Element(elements, element);
    return e ? e->GetIndParamMin(parameter, channel) : 0;
}

inline int32_t Maximum(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter)
{
    CElement* e = Element(elements, element);
    return e ? e->GetIndParamMax(parameter, channel) : 0;
}

inline int32_t Default(CElement** elements, uint32_t element, uint32_t parameter)
{
    CElement* e = Element(elements, element);
    return e ? e->GetIndParamDefault(parameter) : 0;
}

// The default of a parameter for a channel, default procedures and current range applied.
inline int32_t ChannelDefault(
    CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter)
{
    CElement* e = Element(elements, element);
    return e ? e->GetDefaultValue(channel, parameter) : 0;
}

inline uint32_t Channels(CElement** elements, uint32_t element)
{
    CElement* e = Element(elements, element);
    return e ? e->GetChannelCount() : 0;
}

inline uint32_t Params(CElement** elements, uint32_t element)
{
    CElement* e = Element(elements, element);
    return e ? e->GetParamCount() : 0;
}

// A channel is paired when parameter 0 of its pair element is 1.
inline bool Paired(CElement** elements, uint32_t pairElement, uint32_t channel)
{
    return Value(elements, pairElement, channel, 0) == 1;
}

inline bool NotifySuppressed(CElement** elements)
{
    return elements[0]->IsNotifySuppressed();
}

// The recall state of a library: set while the library recalls an entry, with the entry.
struct TLibraryRecallState {
    bool recalling;
    uint32_t entry;
};
TLibraryRecallState LibraryRecallState(CElement** elements, uint32_t library);
// The first and last entry numbers a library shows, and its undo support (1 store, 2 recall,
// 4 clear, 8 list edit).
int32_t LibraryFirstEntry(CElement** elements, uint32_t library);
int32_t LibraryLastEntry(CElement** elements, uint32_t library);
uint32_t LibraryUndoSupport(CElement** elements, uint32_t library);

// Frame limit of a time-code frame rate 0 to 5 (0 for another rate).
int32_t FrameLimit(int32_t rate);
// The last day index (days minus one) of a month 0 to 11 of a year since 2000.
int32_t LastDayIndex(int32_t yearSince2000, int32_t month);

// Shows the eight channel codes of a navigation group (0 to 11) on the navigation keys, and
// on the lock row too when the lock follows the keys.
void ApplyNavigationKey(CElement** elements, int32_t group, uint32_t mask);
// Shows eight channel codes from `base` on the navigation lock row.
void ApplyNavigationLock(CElement** elements, int32_t base, uint32_t mask);

} // namespace ZProc
