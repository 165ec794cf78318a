// Fuzzes the effect display with raw effect data: a random type, block and value are stored raw
// in a unit, then queried, applied, stepped and re-tempoed; texts stay within 8 characters and
// the values the rules store stay within their counts.
#include "CEffectDisp.h"
#include "IMemAPI.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPI.h"
#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {
PluvoIMemAPI* g_model = nullptr;

uint32_t Word(const uint8_t*& p, const uint8_t* end)
{
    uint32_t w = 0;
    for (int i = 0; i < 4 && p < end; ++i)
        w = w << 8 | *p++;
    return w;
}
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zt4r.console.warning=false"));
    IMemAPI* api = nullptr;
    MemAPI_Factory()->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&api));
    g_model = static_cast<PluvoIMemAPI*>(api);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 8 || size > 512)
        return 0;
    const uint8_t* p = data;
    const uint8_t* end = data + size;
    CElement** e = g_model->mixerMemory()->GetElements();
    CEffectDisp* display = g_model->mixerMemory()->effectDisplay();
    const int unit = *p++ & 3;
    const int type = *p++ % 72; // a few beyond the table
    const unsigned position = *p++ % 140;
    e[kBackupCurrentFs]->WriteValueDirect(0, kCurrentFs, *p++ % 9);
    e[kEffect]->WriteValueDirect(uint32_t(unit), kEffectType, type);
    e[kEffect]->WriteValueDirect(uint32_t(unit), kEffectBPM, int32_t(Word(p, end) & 0xFFFF));
    e[kBackupEffect]->WriteValueDirect(
        uint32_t(unit), kEffectTempoBaseBPM, int32_t(Word(p, end) & 0xFFFF));
    for (int k = 0; k < 32 && p < end; ++k) {
        e[kEffect]->WriteValueDirect(
            uint32_t(unit), uint32_t(kEffectParam1 + k), int32_t(Word(p, end)));
        e[kBackupEffect]->WriteValueDirect(
            uint32_t(unit), uint32_t(kEffectTempoBasePrm1 + k), int32_t(Word(p, end)));
    }
    const int32_t value = int32_t(Word(p, end));

    EffectControlInfo info;
    display->Query(unit, position, &info, 0xFFFF);
    if (std::strlen(info.text) > 8 || std::strlen(info.name) > 8)
        __builtin_trap();
    display->SetControl(unit, position, value, 2047, 2);
    display->StepControl(unit, position, value % 7 - 3, 2047, 2);
    display->SetControl(unit, 66, value % 400, 2047, 2);
    if (type < EffectTables::kTypeCount && position < 32) {
        const uint8_t k = EffectTables::kParamMap[type][position];
        uint32_t maximum = 0;
        // [SAMPLE] controls show the value seven places before their own.
        const bool shown = k != EffectTables::kNone
            && EffectTables::kLayout[EffectTables::kTypes[type].group][k] != 142;
        if (shown && display->MaximumOf(type, k, &maximum) == CEffectDisp::kOk
            && uint32_t(e[kEffect]->GetValue(uint32_t(unit), uint32_t(kEffectParam1 + k))) > maximum
            && display->SetControl(unit, position, value, 2047, 2) == CEffectDisp::kOk)
            __builtin_trap(); // a value the display wrote lies beyond its count
    }
    for (unsigned pos = 0; pos < 132; pos += 13) {
        EffectControlInfo again;
        display->Query(unit, pos, &again, CEffectDisp::kQueryText | CEffectDisp::kQueryName);
        if (std::strlen(again.text) > 8)
            __builtin_trap();
    }
    return 0;
}
