// CEffectDisp's tempo synchronisation: delay times and modulation rates kept in step with the
// unit's tempo and with note values.
#include "CEffectDisp.h"

#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"

#include <algorithm>

using namespace EffectTables;

namespace {

constexpr int kSyncKind = 39;

// Tempo and base tempo come raw from files and the console: every division takes them in
// 25..300 first.
int64_t Tempo(int64_t t)
{
    return std::clamp<int64_t>(t, 25, 300);
}

// 600000 / tempo units of t make 48 ticks, and the thresholds sort the ticks into notes 1 to 14; 0
// is kept for a time of zero. At tempo 120, t = 5000 is 48 ticks, which is first below 71 and
// gives note 9.
int NoteFromTime(int64_t t, int64_t tempo)
{
    if (t == 0)
        return 0;
    const int64_t ticks = t * Tempo(tempo) * 48 / 600000;
    static const int kBelow[] = { 7, 11, 15, 17, 23, 31, 35, 47, 71, 95, 143, 191, 383 };
    for (int i = 0; i < 13; ++i)
        if (ticks < kBelow[i])
            return i + 1;
    return 14;
}

// The same ticks seen from a rate: a higher rate means fewer. Rate numbers lie two below time
// numbers, so 48 ticks (tempo 120, r = 40) is 7 here and 9 in NoteFromTime. A rate of 0 takes the
// longest note and so never reaches the division.
int NoteFromRate(int64_t r, int64_t tempo)
{
    if (r == 0)
        return 12;
    const int64_t x = Tempo(tempo) * 960 / (r * 60);
    static const int kBelow[] = { 11, 15, 17, 23, 31, 35, 47, 71, 95, 143, 191, 383 };
    for (int i = 0; i < 12; ++i)
        if (x < kBelow[i])
            return i;
    return 12;
}

// The reverse of NoteFromTime, although a time that was rounded to a note does not come back
// exactly. The note is limited to the table's 0 to 14 before it is used as an index.
int64_t TimeFromNote(int64_t n, int64_t tempo)
{
    return kNoteLengths[std::clamp<int64_t>(n, 0, 14)] * 600000 / (Tempo(tempo) * 48);
}

int64_t RateFromNote(int64_t n, int64_t tempo)
{
    // Notes beyond 12 have no length two places further: they take the longest.
    const int64_t r = Tempo(tempo) * 960 / (kNoteLengths[std::clamp<int64_t>(n + 2, 2, 14)] * 60);
    return r ? r - 1 : 0;
}

// Times shrink as the tempo rises. The extra factor of 10 keeps one decimal for rounding: 100
// taken from tempo 100 to 150 is 666 tenths, and 67 after rounding.
int64_t ScaleTime(int64_t tempo, int64_t base, int64_t t)
{
    return (Tempo(base) * t * 10 / Tempo(tempo) + 5) / 10;
}

// Rates grow with the tempo and are stored one below the quantity that scales. 19 taken from tempo
// 100 to 150 is 20 * 1.5 = 30, stored as 29.
int64_t ScaleRate(int64_t tempo, int64_t base, int64_t r)
{
    const int64_t s = ((r + 1) * Tempo(tempo) * 10 / Tempo(base) + 5) / 10;
    return s >= 1 ? s - 1 : s;
}

// A table entry holds the class in its high byte and the index of the linked parameter in its low
// byte. Class 0 means that the tempo does not touch the parameter, and LinkedOf has no meaning for
// it.
int ClassOf(int group, int index)
{
    const uint16_t entry = kTempo[group][index];
    return entry == 0x00FF ? 0 : entry >> 8;
}

int LinkedOf(int group, int index)
{
    return kTempo[group][index] & 0xFF;
}

} // namespace

void CEffectDisp::WriteBase(int unit, int index, uint32_t value, uint32_t mode)
{
    if (m_elements)
        m_elements[kBackupEffect]->SetValue(uint32_t(unit), uint32_t(kEffectTempoBasePrm1 + index),
            int32_t(value), kMaskNotConsole, mode);
}

// Derives the notes from the present times and rates, then records those times, rates and the
// tempo as the base. ChangeTempo scales from that base, so the values and their tempo must be
// written together.
void CEffectDisp::SyncSwitched(int unit, EffectBlock* block, uint32_t mode)
{
    const int type = block->type;
    if (type >= kTypeCount || kTypes[type].tempoGroup == kNone)
        return;
    const int g = kTypes[type].tempoGroup;
    for (int i = 0; i < kTypes[type].params; ++i) {
        const int c = ClassOf(g, i);
        if (c == 1 || c == 2)
            block->values[LinkedOf(g, i)] = uint32_t(NoteFromTime(block->values[i], block->tempo));
        else if (c == 6)
            block->values[LinkedOf(g, i)] = uint32_t(NoteFromRate(block->values[i], block->tempo));
        else
            continue;
        WriteBase(unit, i, block->values[i], mode);
    }
    if (m_elements)
        m_elements[kBackupEffect]->SetValue(
            uint32_t(unit), kEffectTempoBaseBPM, block->tempo, kMaskNotConsole, mode);
}

// Stores a changed value and brings its linked partner into line. The block's type must be a known
// one with a tempo group, as nothing here checks it. For the note classes 4, 5 and 9 under sync,
// the note, possibly lowered, goes back only as the result and is not put into values[k].
uint32_t CEffectDisp::ApplyTempoLink(int unit, int k, uint32_t v, EffectBlock* block, uint32_t mode)
{
    const int type = block->type;
    const int g = kTypes[type].tempoGroup;
    int sync = -1;
    for (int i = 0; i < kTypes[type].params; ++i)
        if (kLayout[kTypes[type].group][i] == kSyncKind)
            sync = i;
    const bool synced = sync >= 0 && block->values[sync] != 0;
    const int c = ClassOf(g, k);
    if (synced) {
        const int linked = LinkedOf(g, k);
        switch (c) {
        case 1:
        case 2:
            block->values[linked] = uint32_t(NoteFromTime(v, block->tempo));
            block->values[k] = v;
            break;
        case 4:
        case 5: {
            int last = -1;
            // The maximum comes from the last time parameter of the type. A note whose length
            // would pass it is replaced by the note that fits the maximum, and the time is then
            // worked out from that note.
            for (int i = 0; i < kTypes[type].params; ++i)
                if (ClassOf(g, i) == 1 || ClassOf(g, i) == 2)
                    last = i;
            uint32_t count = 0;
            if (last >= 0)
                MaximumOf(type, last, &count);
            if (TimeFromNote(v, block->tempo) > int64_t(count))
                v = uint32_t(NoteFromTime(count, block->tempo));
            block->values[linked] = uint32_t(TimeFromNote(v, block->tempo));
            break;
        }
        case 6:
            block->values[linked] = uint32_t(NoteFromRate(v, block->tempo));
            block->values[k] = v;
            break;
        case 9:
            block->values[linked] = uint32_t(RateFromNote(v, block->tempo));
            break;
        default:
            return v;
        }
    } else
        block->values[k] = v;
    // The base follows each accepted change. Otherwise the next tempo change would scale from
    // values that are no longer set.
    for (int i = 0; i < kTypes[type].params; ++i)
        if (ClassOf(g, i) != 0)
            WriteBase(unit, i, block->values[i], mode);
    if (m_elements)
        m_elements[kBackupEffect]->SetValue(
            uint32_t(unit), kEffectTempoBaseBPM, block->tempo, kMaskNotConsole, mode);
    return v;
}

// Scales the times and rates from their recorded base, not from the present values, so that
// rounding does not add up over a run of tempo changes. Without the memory elements the block's
// own values and tempo serve as the base.
int32_t CEffectDisp::ChangeTempo(int unit, int tempo, EffectBlock* block)
{
    const int type = block->type;
    if (type >= kTypeCount || kTypes[type].tempoGroup == kNone)
        return kNoType;
    const int g = kTypes[type].tempoGroup;
    int64_t t = std::clamp(tempo, 25, 300);
    auto base = [&](int i) {
        return m_elements ? int64_t(uint32_t(m_elements[kBackupEffect]->GetValue(
                   uint32_t(unit), uint32_t(kEffectTempoBasePrm1 + i))))
                          : int64_t(block->values[i]);
    };
    const int64_t b = m_elements
        ? Tempo(m_elements[kBackupEffect]->GetValue(uint32_t(unit), kEffectTempoBaseBPM))
        : Tempo(block->tempo);
    int64_t longest = -1, timeCount = 0, rate = -1, rateCount = 0;
    int sync = -1;
    for (int i = 0; i < kTypes[type].params; ++i) {
        uint32_t count = 0;
        if (MaximumOf(type, i, &count) != kOk)
            continue;
        if (kLayout[kTypes[type].group][i] == kSyncKind)
            sync = i;
        const int c = ClassOf(g, i);
        if (c == 1 || c == 2) {
            longest = std::max(longest, base(i));
            timeCount = count;
        } else if (c == 6) {
            rate = base(i);
            rateCount = count;
        }
    }
    // A count of 0 (raw data) never divides.
    if (longest >= 0 && timeCount > 0 && ScaleTime(t, b, longest) > timeCount)
        t = b * longest / timeCount;
    else if (rate >= 0 && ScaleRate(t, b, rate) > rateCount)
        t = (rateCount + 1) * b / (rate + 1);
    // With the sync parameter at any value but 1, only the tempo is stored, already limited. Types
    // without such a parameter always go on to the scaling.
    if (sync >= 0 && block->values[sync] != 1) {
        block->tempo = uint16_t(t);
        return kOk;
    }
    for (int i = 0; i < kTypes[type].params; ++i) {
        uint32_t count = 0;
        if (MaximumOf(type, i, &count) != kOk)
            continue;
        const int c = ClassOf(g, i);
        // The limited tempo was rounded down by its division, so a scaled time can still land just
        // above the maximum; the minimum catches that.
        if (c == 1 || c == 2)
            block->values[i] = uint32_t(std::min<int64_t>(ScaleTime(t, b, base(i)), count));
        else if (c == 6)
            block->values[i] = uint32_t(std::min<int64_t>(ScaleRate(t, b, base(i)), count));
    }
    block->tempo = uint16_t(t);
    return kOk;
}
