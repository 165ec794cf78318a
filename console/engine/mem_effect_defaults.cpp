// The default of an effect parameter: its value in the effect library's preset of the rack's
// type, else the type's static default.
#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_lib_base.h"
#include "mem_range_proc.h"

int32_t EffectPresetEntry(int32_t type)
{
    for (int p = 0; p < EffectTables::kListPositions; ++p)
        if (EffectTables::kEffectList[p] == type)
            return p + 1;
    if (type >= 65 && type <= 67)
        return 55 + (type - 65);
    return -1;
}

int32_t EffectStaticDefault(const CElement* effect, int32_t type, uint32_t parameter)
{
    if (type >= 0 && type < EffectTables::kTypeCount && parameter >= kEffectParam1
        && parameter <= kEffectParam32)
        return int32_t(EffectTables::kDefaults[type][parameter - kEffectParam1]);
    return effect ? effect->GetIndParamDefault(parameter) : 0;
}

int32_t EffectDefault(
    CLibraryBase* effectLibrary, const CElement* effect, int32_t type, uint32_t parameter)
{
    const int32_t fallback = EffectStaticDefault(effect, type, parameter);
    // Reading an entry value starts from the parameter's default, which asks for the preset
    // again: inside that read the static default stands.
    static thread_local bool reading = false;
    const int32_t entry = EffectPresetEntry(type);
    if (entry < 0 || !effectLibrary || reading)
        return fallback;
    reading = true;
    int32_t value = 0;
    const MemResult result
        = effectLibrary->GetEntryValue(uint32_t(entry), kEffect, 0, parameter, &value);
    reading = false;
    return result == 0 ? value : fallback;
}

int32_t EffectDefaultProc(CElement** elements, CLibraryBase** libraries, uint32_t element,
    uint32_t parameter, uint32_t channel)
{
    CElement* effect = elements ? elements[element] : nullptr;
    if (!effect || !libraries)
        return 0;
    return EffectDefault(libraries[9], effect, effect->GetValue(channel, kEffectType), parameter);
}
