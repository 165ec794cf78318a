// The effect rack rules: tempo base copies, freeze limits, unit availability, the tape deck
// and the vintage EQ limits, and the recall events that run them.
#include "CEffectDisp.h"

#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_mixer.h"

#include <algorithm>

using namespace EffectTables;

namespace {

// Gives the stored number unchecked, so code that indexes kTypes with it must test it against 0
// and kTypeCount first.
int TypeOf(CElement** e, int unit)
{
    return e[kEffect]->GetValue(uint32_t(unit), kEffectType);
}

// An index from 0 to 3; a stored value outside that range reads as 1. Callers only ask whether it
// is 2 or more, so such a value selects the lower limits.
int SampleRate(CElement** e)
{
    const int32_t fs = e[kBackupCurrentFs]->GetValue(0, kCurrentFs);
    return fs >= 0 && fs <= 3 ? fs : 1;
}

// Runs f with the element's notifications (quiet) and edit marks (unmarked) suppressed.
template <typename F> void Quietly(CElement* element, bool quiet, F f)
{
    // The earlier states are saved and put back rather than cleared, so a call made while
    // suppression is already on leaves it on.
    const bool notify = element->IsNotifySuppressed();
    const bool marks = element->IsEditMarkSuppressed();
    if (quiet)
        element->SuppressNotify(true);
    element->SuppressEditMark(true, false);
    f();
    element->SuppressEditMark(marks, false);
    if (quiet)
        element->SuppressNotify(notify);
}

// The base copy comes first, so it holds the recalled parameters before they are limited. The
// three rules each test for a different effect type, so at most one of them acts on a unit.
void RunAfterRecall(CElement** e, int unit, bool withBase)
{
    if (withBase)
        EffectRack::CopyTempoBase(e, unit);
    EffectRack::FreezeLimits(e, unit);
    EffectRack::TapeDeck(e, unit);
    EffectRack::VintageEqLimits(e, unit);
}

void OnRecall(TMemEventRecord* record)
{
    if (!record->memory)
        return;
    // Words: library, entry, part, channel.
    if (record->event != 1 && record->event != 39)
        return;
    CElement** e = record->memory->GetElements();
    const uint32_t library = record->data[0];
    // Library 0 touches every unit, library 9 only the one in the channel word. Availability is
    // worked out once, since it depends on units 0 and 1 together.
    if (library == 0) {
        for (int u = 0; u < CEffectDisp::kUnits; ++u)
            EffectRack::CopyTempoBase(e, u);
        EffectRack::UnitAvailability(e);
        for (int u = 0; u < CEffectDisp::kUnits; ++u)
            RunAfterRecall(e, u, false);
    } else if (library == 9 && record->data[3] < uint32_t(CEffectDisp::kUnits)) {
        const int u = int(record->data[3]);
        EffectRack::CopyTempoBase(e, u);
        EffectRack::UnitAvailability(e);
        RunAfterRecall(e, u, false);
    }
}

void OnCollection(TMemEventRecord* record)
{
    // Words: collection, 0, 0xFFFF, channel.
    if (!record->memory || record->data[0] != 19
        || record->data[3] >= uint32_t(CEffectDisp::kUnits))
        return;
    RunAfterRecall(record->memory->GetElements(), int(record->data[3]), true);
}

} // namespace

namespace EffectRack {

void CopyTempoBase(CElement** e, int unit)
{
    // Types outside the table and types without a tempo group keep their old base values.
    const int type = TypeOf(e, unit);
    if (type < 0 || type >= kTypeCount || kTypes[type].tempoGroup == kNone)
        return;
    CElement* base = e[kBackupEffect];
    Quietly(base, true, [&] {
        // Copies parameter by parameter, relying on both number ranges being consecutive. The cast
        // keeps the low 16 bits: -1 is stored as 65535.
        for (int k = 0; k < kTypes[type].params; ++k)
            base->SetValue(uint32_t(unit), uint32_t(kEffectTempoBasePrm1 + k),
                uint16_t(e[kEffect]->GetValue(uint32_t(unit), uint32_t(kEffectParam1 + k))),
                kMaskNotConsole, 2);
        base->SetValue(uint32_t(unit), kEffectTempoBaseBPM,
            e[kEffect]->GetValue(uint32_t(unit), kEffectBPM), kMaskNotConsole, 2);
    });
}

void FreezeLimits(CElement** e, int unit)
{
    if (TypeOf(e, unit) != 41)
        return;
    CElement* fx = e[kEffect];
    const uint32_t ch = uint32_t(unit);
    const int32_t limit = SampleRate(e) >= 2 ? 262000 : 131000;
    const int32_t x = std::min(fx->GetValue(ch, kEffectParam6), limit);
    const int32_t y = std::min(fx->GetValue(ch, kEffectParam7), limit);
    int32_t z = std::min(fx->GetValue(ch, kEffectParam8), limit);
    // The third value must lie between the other two, whichever is larger. At rate index 1,
    // 140000, 50000 and 20000 become x = 131000, y = 50000 and z = 50000.
    z = std::clamp(z, std::min(x, y), std::max(x, y));
    Quietly(fx, false, [&] {
        // Each value is written to two parameters seven apart (16 and 23, 17 and 24, 18 and 25);
        // keep the pairs equal.
        fx->SetValue(ch, 16, x, kMaskAllClasses, 2), fx->SetValue(ch, 23, x, kMaskAllClasses, 2);
        fx->SetValue(ch, 18, z, kMaskAllClasses, 2), fx->SetValue(ch, 25, z, kMaskAllClasses, 2);
        fx->SetValue(ch, 17, y, kMaskAllClasses, 2), fx->SetValue(ch, 24, y, kMaskAllClasses, 2);
    });
}

// Finds the row of kConfigurations that matches the sizes of units 0 and 1. A unit whose mount
// value is not 3, or whose type is out of range, counts as size 1; a pair with no row gives 0.
int Configuration(CElement** e)
{
    int size[2];
    for (int u = 0; u < 2; ++u) {
        const int type = TypeOf(e, u);
        const bool effect = e[kRackMount]->GetValue(uint32_t(4 + u), 0) == 3;
        size[u] = effect && type >= 0 && type < kTypeCount ? kTypes[type].units : 1;
    }
    for (int c = 0; c < 5; ++c)
        if (kConfigurations[c][0] == size[0] && kConfigurations[c][1] == size[1])
            return c;
    return 0;
}

void UnitAvailability(CElement** e)
{
    const int flag = SampleRate(e) >= 2 ? 1 : 0;
    const int config = Configuration(e);
    CElement* fx = e[kEffect];
    Quietly(fx, false, [&] {
        for (int u = 0; u < CEffectDisp::kUnits; ++u)
            fx->SetValue(uint32_t(u), kEffectUtility,
                kUnitAvailability[flag][config][u] < 255 ? 1 : 0, kMaskAllClasses, 2);
    });
}

void TapeDeck(CElement** e, int unit)
{
    if (TypeOf(e, unit) != 57)
        return;
    CElement* fx = e[kEffect];
    const uint32_t ch = uint32_t(unit);
    Quietly(fx, true, [&] {
        const int32_t a = fx->GetValue(ch, kEffectParam2);
        // The sum wraps to 16 bits: 100 and 20 give 120, 10 and -30 give 65516.
        fx->SetValue(ch, kEffectParam13, uint16_t(a + fx->GetValue(ch, kEffectParam6)), kMaskAllClasses, 2);
        fx->SetValue(ch, kEffectParam12, a, kMaskAllClasses, 2);
    });
}

void VintageEqLimits(CElement** e, int unit)
{
    if (TypeOf(e, unit) != 56)
        return;
    CElement* fx = e[kEffect];
    const uint32_t ch = uint32_t(unit);
    const int32_t limit = SampleRate(e) >= 2 ? 136 : 124;
    Quietly(fx, true, [&] {
        // Only values above the limit are written: 130 becomes 124 at rate index 1 and stays at
        // index 2.
        for (uint32_t p : { 12u, 16u, 20u, 24u, 28u, 32u })
            if (fx->GetValue(ch, p) > limit)
                fx->SetValue(ch, p, limit, kMaskAllClasses, 2);
    });
}

// Brings availability, tempo bases and tape deck values up to date before registering the
// callbacks. False can therefore come back after these writes, when there is no mixer memory or a
// registration fails; the second is not tried if the first fails.
bool Install(CElement** e)
{
    if (!e || !e[0])
        return false;
    UnitAvailability(e);
    for (int u = 0; u < CEffectDisp::kUnits; ++u)
        CopyTempoBase(e, u);
    for (int u = 0; u < CEffectDisp::kUnits; ++u)
        TapeDeck(e, u);
    CMixerMemory* memory = e[kEffect]->GetMixerMemory();
    return memory && memory->AddCallback(1, 2, OnRecall)
        && memory->AddCallback(37, 2, OnCollection);
}

} // namespace EffectRack
