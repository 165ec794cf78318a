// CEffectDisp: queries, writes with their dependent changes, and change marks of the effect
// editor's controls.
#include "CEffectDisp.h"

#include "effect_tables.h"
#include "mem_desc_names.h"
#include "mem_element.h"
#include "mem_lib_base.h"
#include "mem_mixer.h"
#include "mem_range_proc.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <iterator>

using namespace EffectTables;

namespace {

// Reads and writes the controls of an effect editor, turning control positions into stored
// parameters of an effect unit. Positions below 32 go through per-type maps; positions 64 to 131
// are special controls, present for the types marked in their table rows. A parameter write reads
// the unit into a block and a cache, lets ApplyValue change the value and whatever depends on it,
// and stores the entries that differ from the cache. Queries read the unit afresh and leave that
// cache alone. Attach must supply the element array first; until then units count as having no
// type.
constexpr int kSyncKind = 39;
constexpr int kSampleKind = 142;

// Results -4 and -10 pass as success, so after either of them Write reports kOk and WriteValues
// takes the value into its cache.
bool WriteFailed(MemResult r)
{
    return r != 0 && r != -4 && r != -10;
}

// Null covers a bad type, an index past the type's parameter count and a slot without a control,
// so callers need a single test. Types of one group share a layout row.
const TKind* KindAt(int type, int index)
{
    if (type < 0 || type >= kTypeCount || index < 0 || index >= kTypes[type].params)
        return nullptr;
    const uint16_t kind = kLayout[kTypes[type].group][index];
    return kind == kNoKind ? nullptr : &kKinds[kind];
}

// The kind number is the row's offset in kKinds. The -1 for no control matches none of the kind
// numbers tested in this class, so callers may compare it directly.
int KindNumber(int type, int index)
{
    const TKind* kind = KindAt(type, index);
    return kind ? int(kind - kKinds) : -1;
}

bool HasSpecial(int type, unsigned position)
{
    if (position < 64 || position > 131 || type < 0 || type >= kTypeCount)
        return false;
    // The type set is a bit mask in 64-bit words: type 62 is bit 62 of word 0, type 64 is bit 0 of
    // word 1.
    return (kSpecials[position - 64].types[type / 64] >> (type % 64)) & 1;
}

void CopyText(char* out, const char* text, size_t size)
{
    std::snprintf(out, size, "%s", text);
}

// FREEZE: the [SAMPLE] control of the START, END or LOOP point holds the parameter seven after
// the point's and shows the point's value in samples.
constexpr int kFreezeType = 41;
constexpr int kSampleOffset = 7;

} // namespace

// ---- Addresses -----------------------------------------------------------------------------

int EffectPositionToAddress(int type, unsigned position, EffectAddress* out)
{
    EffectAddress address;
    // Result 0 means that the position is not mapped here, 1 that an address was found, 2 that the
    // type is outside the table, and 256 that a special control has no address.
    int result = 0;
    if (type < 0 || type >= kTypeCount)
        result = 2;
    else if (position < 32) {
        const uint8_t k = kParamMap[type][position];
        if (k != kNone) {
            address.parameter = uint16_t(kEffectParam1 + k);
            result = 1;
        }
    } else if (position >= 64 && position <= 91 && HasSpecial(type, position)) {
        const TSpecial& s = kSpecials[position - 64];
        // Positions 69 to 71 show backup values but have no address of their own here.
        if (s.element == 0xFFFF || (position >= 69 && position <= 71))
            result = 256;
        else {
            address = { s.element, s.parameter };
            result = 1;
        }
    }
    if (out)
        *out = result == 1 ? address : EffectAddress {};
    return result;
}

// Goes from a [SAMPLE] control back to its point: a FREEZE position that maps to parameter 12
// leads to parameter 5, whose position is returned if it lies in 5 to 7. Otherwise the result is
// -1.
int EffectPairFirstPosition(int type, unsigned position)
{
    if (type != kFreezeType || position >= 32)
        return -1;
    const uint8_t k = kParamMap[type][position];
    if (k == kNone || k < kSampleOffset)
        return -1;
    const uint8_t first = kParamPosition[type][k - kSampleOffset];
    return first >= 5 && first <= 7 ? first : -1;
}

// The reverse look-up. A FREEZE point gives two positions, its own and that of the [SAMPLE]
// control seven parameters later; otherwise the second is kNone. The tempo addresses match just
// for types with a tempo group.
int EffectAddressToPosition(int type, EffectAddress address, uint8_t* first, uint8_t* second)
{
    uint8_t a = kNone, b = kNone;
    if (type >= 0 && type < kTypeCount) {
        const bool tempo = kTypes[type].tempoGroup != kNone;
        if (address.element == kEffect && address.parameter >= kEffectParam1
            && address.parameter <= kEffectParam32) {
            const int k = address.parameter - kEffectParam1;
            a = kParamPosition[type][k];
            if (type == kFreezeType && a >= 5 && a <= 7 && k + kSampleOffset < 32)
                b = kParamPosition[type][k + kSampleOffset];
        } else if (address.element == kEffect && address.parameter == kEffectMix)
            a = 64;
        else if (address.element == kEffect && address.parameter == kEffectBypass)
            a = 65;
        else if (tempo && address.element == kEffect && address.parameter == kEffectBPM)
            a = 66;
        else if (tempo && address.element == kBackupEffect
            && address.parameter == kEffectMidiClkFlag)
            a = 67;
        else if (type == 43 && address.element == kBackupKeySelect
            && address.parameter == kKeySelectEffLink)
            a = 72;
        else if (type == 45 && address.element == kBackupEffect
            && address.parameter == kEffectPanTrig)
            a = 79;
        else if ((type == 50 || type == 51) && address.element == kBackupEffect
            && address.parameter == kEffectGRSelect)
            a = 85;
    }
    if (first)
        *first = a;
    if (second)
        *second = b;
    return a != kNone ? 1 : 0;
}

// ---- Reading and writing the console memory --------------------------------------------------

void CEffectDisp::Attach(CElement** elements)
{
    m_elements = elements;
    // The cache describes the memory attached before, so it is invalidated; otherwise WriteValues
    // could skip values that the new memory does not hold.
    m_cacheUnit = -1;
}

int32_t CEffectDisp::UnitValue(int unit, int parameter) const
{
    if (!m_elements || unit < 0 || unit >= kUnits)
        return 0;
    return m_elements[kEffect]->GetValue(uint32_t(unit), uint32_t(parameter));
}

int CEffectDisp::TypeOf(int unit) const
{
    // Without elements UnitValue would give 0, a valid type number, so kTypeCount is used to mark
    // that there is no type.
    return m_elements ? UnitValue(unit, kEffectType) : kTypeCount;
}

// Gives -1 unless the elements, the unit and the stored type are valid. The methods that start
// with this test can then use m_elements and index the type tables directly.
int CEffectDisp::UnitType(int unit) const
{
    const int type = TypeOf(unit);
    return unit >= 0 && unit < kUnits && type >= 0 && type < kTypeCount ? type : -1;
}

int CEffectDisp::SampleRateIndex() const
{
    const int32_t fs = m_elements ? m_elements[kBackupCurrentFs]->GetValue(0, kCurrentFs) : 1;
    // An unknown frequency counts as index 1. The result stays in 0 to 3, which the four-entry
    // label arrays rely on.
    return fs >= 0 && fs <= 3 ? fs : 1;
}

int32_t CEffectDisp::Write(CElement* element, uint32_t channel, uint32_t parameter, int32_t value,
    uint32_t classMask, uint32_t mode) const
{
    return WriteFailed(element->SetValue(channel, parameter, value, classMask, mode)) ? kRefused
                                                                                      : kOk;
}

// Reads the full set of 32 parameters but, unlike ReadBlock, does not touch the cache, so calling
// it from a query has no effect on later writes.
int32_t CEffectDisp::ReadState(int unit, EffectBlock* block)
{
    if (!m_elements || unit < 0 || unit >= kUnits || !block)
        return kNoType;
    for (int k = 0; k < 32; ++k)
        block->values[k] = uint32_t(UnitValue(unit, kEffectParam1 + k));
    block->type = uint8_t(UnitValue(unit, kEffectType));
    block->bypass = uint8_t(UnitValue(unit, kEffectBypass));
    block->mix = uint8_t(UnitValue(unit, kEffectMix));
    block->utility = uint8_t(UnitValue(unit, kEffectUtility));
    block->tempo = uint16_t(UnitValue(unit, kEffectBPM));
    return kOk;
}

// Reads the first count parameters plus a further set for certain types, then remembers the block
// as the content of the memory. Parameters not read stay 0 in the block and in the cache alike, so
// WriteValues sees no difference there and does not store the zeros.
int32_t CEffectDisp::ReadBlock(int unit, EffectBlock* block, int count)
{
    if (!m_elements || unit < 0 || unit >= kUnits || !block)
        return kNoType;
    *block = EffectBlock {};
    block->type = uint8_t(UnitValue(unit, kEffectType));
    block->tempo = uint16_t(UnitValue(unit, kEffectBPM));
    count = std::clamp(count, 0, 32);
    auto read = [&](int k) { block->values[k] = uint32_t(UnitValue(unit, kEffectParam1 + k)); };
    for (int k = 0; k < count; ++k)
        read(k);
    const int type = block->type;
    if (type == 49 || type == 50 || type == 51 || type == 61)
        for (int k = 29; k < 32; ++k)
            read(k);
    if (type == 57)
        read(11), read(12);
    if (type == 62)
        for (int k = 27; k < 32; ++k)
            read(k);
    if (type == 63)
        for (int k = 16; k < 30; ++k)
            read(k);
    if (type == 64)
        read(29);
    m_cache = *block;
    m_cacheUnit = unit;
    return kOk;
}

// The parameter at index is stored with the full class mask, the others that changed without
// kMaskConsole. This separates the control being set from the values that merely follow it.
int32_t CEffectDisp::WriteBlockFrom(
    int unit, int index, const EffectBlock& block, uint32_t classMask, uint32_t mode)
{
    return WriteValues(unit, index, block, classMask, mode, false);
}

// Index -1 matches no parameter; sendAll gives the changed values the full mask instead.
int32_t CEffectDisp::WriteBlock(
    int unit, const EffectBlock& block, uint32_t classMask, uint32_t mode)
{
    return WriteValues(unit, -1, block, classMask, mode, true);
}

int32_t CEffectDisp::WriteValues(
    int unit, int index, const EffectBlock& block, uint32_t classMask, uint32_t mode, bool sendAll)
{
    if (!m_elements || unit < 0 || unit >= kUnits)
        return kNoType;
    const int type = block.type;
    if (type >= kTypeCount)
        return kNoType;
    // The cache only stands for the unit it was read from.
    const bool cached = m_cacheUnit == unit;
    // A refusal does not end the loop: the remaining values are still tried and the refusal is
    // reported at the end. The refused value stays out of the cache, so it still counts as
    // different there.
    int32_t result = kOk;
    auto write = [&](int k, bool send) {
        if (cached && m_cache.values[k] == block.values[k])
            return;
        const uint32_t mask = send || sendAll ? classMask : (classMask & ~uint32_t(kMaskConsole));
        if (Write(m_elements[kEffect], uint32_t(unit), uint32_t(kEffectParam1 + k),
                int32_t(block.values[k]), mask, mode)
            == kRefused)
            result = kRefused;
        else if (cached)
            m_cache.values[k] = block.values[k];
    };
    const int n = kTypes[type].params;
    for (int k = 0; k < n; ++k) {
        write(k, k == index && index != 66);
        const int kind = KindNumber(type, k);
        // A FREEZE point at k takes along its [SAMPLE] parameter at k + 7: 5 brings 12. The bound
        // keeps k + 7 inside the 32 values.
        if (kind >= 139 && kind <= 141 && k + 7 < 32)
            write(k + 7, false);
    }
    auto extra = [&](int from, int to) {
        for (int k = from; k <= to; ++k)
            if (k >= n)
                write(k, k == index);
    };
    if (type == 49 || type == 50 || type == 51 || type == 61)
        extra(29, 31);
    if (type == 57)
        extra(11, 12);
    if (type == 63)
        extra(16, 29);
    return result;
}

// ---- Display pieces -------------------------------------------------------------------------

int32_t CEffectDisp::KindName(int type, int index, char out[9]) const
{
    const TKind* kind = KindAt(type, index);
    if (!kind)
        return kNoControl;
    CopyText(out, kind->name, 9);
    return kOk;
}

// Starts from the kind's table count and replaces it where the limit depends on the sampling
// frequency. Frequency indexes 2 and 3 take the larger limits: 262000 instead of 131000 for FREEZE
// points, 136 instead of 124 for the listed kinds of type 56.
int32_t CEffectDisp::MaximumOf(int type, int index, uint32_t* out) const
{
    const int kind = KindNumber(type, index);
    if (kind < 0)
        return kNoControl;
    uint32_t count = kKinds[kind].count;
    const bool high = SampleRateIndex() >= 2;
    if (type == 41 && kind >= 139 && kind <= 141)
        count = high ? 262000 : 131000;
    if (type == 56
        && (kind == 246 || kind == 250 || kind == 254 || kind == 258 || kind == 262 || kind == 266))
        count = high ? 136 : 124;
    *out = count;
    return kOk;
}

int32_t CEffectDisp::ValueOf(int index, const EffectBlock& block, uint32_t* out) const
{
    const int kind = KindNumber(block.type, index);
    if (kind < 0)
        return kNoControl;
    // A [SAMPLE] control shows the value of its point: index 12 reads the value at index 5.
    uint32_t value = block.values[kind == kSampleKind && index >= 7 ? index - 7 : index];
    // At the lower frequencies a stored 200000 is shown as 131000; the block keeps the stored
    // value.
    if (block.type == 41 && kind >= 139 && kind <= 141 && SampleRateIndex() < 2)
        value = std::min<uint32_t>(value, 131000);
    *out = value;
    return kOk;
}

int CEffectDisp::PresetEntryOf(int type)
{
    return EffectPresetEntry(type);
}

int32_t CEffectDisp::DefaultOf(int type, int index, uint32_t* out) const
{
    if (!KindAt(type, index) || !m_elements)
        return kNoControl;
    // One rule with the memory's default procedure: the preset of the type, else the type's
    // static default.
    CElement* effect = m_elements[kEffect];
    CLibraryBase** libraries = effect->GetLibraries();
    *out = uint32_t(EffectDefault(
        libraries ? libraries[9] : nullptr, effect, type, uint32_t(kEffectParam1 + index)));
    return kOk;
}

// ---- Queries ---------------------------------------------------------------------------------

int32_t CEffectDisp::Query(int unit, unsigned position, EffectControlInfo* info, uint32_t mask)
{
    if (!info)
        return kNoControl;
    const int32_t result = position < 64 ? QueryParameter(unit, position, info, mask)
                                         : QuerySpecial(unit, position, info, mask);
    if (mask & kQueryResult)
        info->result = result;
    return result;
}

int32_t CEffectDisp::QueryParameter(
    int unit, unsigned position, EffectControlInfo* info, uint32_t mask)
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    if (position >= 32)
        return kNoControl;
    const uint8_t k = kParamMap[type][position];
    // Asking for the in-use flag makes an unmapped position a successful query with inUse 0, so a
    // caller can probe positions. The other requested fields are left untouched in that case.
    if (k == kNone && (mask & kQueryInUse)) {
        info->inUse = 0;
        return kOk;
    }
    if (k == kNone || k >= kTypes[type].params || !KindAt(type, k))
        return kNoControl;
    EffectBlock block;
    ReadState(unit, &block);
    const int kind = KindNumber(type, k);
    int32_t result = kOk;
    if (mask & kQueryValue) {
        uint32_t v = 0;
        ValueOf(k, block, &v);
        info->value = int32_t(v);
    }
    if (mask & kQueryMaximum) {
        uint32_t v = 0;
        MaximumOf(type, k, &v);
        info->maximum = int32_t(v);
    }
    if (mask & kQueryMinimum)
        info->minimum = 0;
    if (mask & kQueryName)
        KindName(type, k, info->name);
    if (mask & kQueryText) {
        const int32_t r = ValueTextOf(k, block, info->text);
        // An image flag in the text result is joined with kOk, so the caller learns both; other
        // results are returned as they came.
        result = (r & (kImage | kImage100 | kImage200)) ? (kOk | r) : r;
    }
    if (mask & kQueryElement)
        info->element = kEffect;
    if (mask & kQueryChannel)
        info->channel = unit;
    if (mask & kQueryParameter)
        info->parameter = kEffectParam1 + k;
    if (mask & kQueryInUse)
        info->inUse = 1;
    if (mask & kQueryStyle)
        info->style = 0;
    if (mask & kQueryType)
        info->type = uint8_t(type);
    if (mask & kQueryAttribute)
        info->attribute = kAttributes[type][position];
    if (mask & kQueryTop) {
        const char* label = ComputedLabel(type, kind, true, block);
        info->topLabel = label;
    }
    if (mask & kQueryBottom)
        info->bottomLabel = ComputedLabel(type, kind, false, block);
    if (mask & kQueryDefault) {
        uint32_t v = 0;
        DefaultOf(type, k, &v);
        // The default is placed in a copy of the block, at the point's index for a [SAMPLE]
        // control, and read back through ValueOf. It thus gets the same limits as a shown value.
        EffectBlock defaults = block;
        defaults.values[kind == kSampleKind && k >= 7 ? k - 7 : k] = v;
        ValueOf(k, defaults, &v);
        info->defaultValue = int32_t(v);
    }
    return result;
}

// Callers must have checked the unit and type through UnitType, since the elements are used here
// without a test. The result is kNoControl for a position that has no readable value.
int32_t CEffectDisp::SpecialValue(int unit, int type, unsigned position, int32_t* value) const
{
    // The plain numbers passed here, such as 37 or 40, are parameter numbers of the element, not
    // indexes counted from kEffectParam1.
    auto param = [&](int p) { return UnitValue(unit, p); };
    const int32_t i = int32_t(position);
    switch (position) {
    case 64:
        *value = param(kEffectMix);
        return kOk;
    case 65:
        *value = param(kEffectBypass);
        return kOk;
    case 66:
        *value = param(kEffectBPM);
        return kOk;
    case 67:
    case 69:
    case 70:
    case 71:
    case 79:
    case 85: {
        const int p = position == 67 ? kEffectMidiClkFlag
            : position == 69         ? kEffectPlayFlag
            : position == 70         ? kEffectRecFlag
            : position == 71         ? kEffectRecTimer
            : position == 79         ? kEffectPanTrig
                                     : kEffectGRSelect;
        *value = m_elements[kBackupEffect]->GetValue(uint32_t(unit), uint32_t(p));
        return kOk;
    }
    // The key-select link is read from channel 0 whatever the unit, so the units share it.
    case 72:
    case 93:
        *value = m_elements[kBackupKeySelect]->GetValue(0, kKeySelectEffLink);
        return kOk;
    case 81:
    case 82:
    case 83:
        *value = param(40 + i - 81);
        return kOk;
    case 87:
    case 88:
        *value = param(37);
        return kOk;
    // Three buttons show one stored number: 94 is on at 2, 95 at 0 and 96 at 1. SetSpecial must
    // keep the same pairing.
    case 94:
    case 95:
    case 96: {
        const int stored = param(type == 62 ? 27 : 19);
        static const int kWant[] = { 2, 0, 1 };
        *value = stored == kWant[i - 94] ? 1 : 0;
        return kOk;
    }
    case 97:
        *value = (param(type == 62 ? 38 : 27) >> 13) & 1;
        return kOk;
    case 98:
        *value = param(type == 62 ? 30 : 21);
        return kOk;
    case 102:
        *value = param(20);
        return kOk;
    // A 27-bit number is split over two parameters, 13 high bits and 14 low bits. With 1 in
    // parameter 38 and 5 in 39, the value is 16384 + 5 = 16389. The mask drops bit 13 of parameter
    // 38, which position 97 shows as a switch.
    case 103:
        if (type != 62)
            return kNoControl;
        *value = (param(38) & 0x1FFF) << 14 | (param(39) & 0x3FFF);
        return kOk;
    case 104:
    // Three pairs follow each other: 104 uses parameters 27 and 28, 105 uses 29 and 30, 106 uses
    // 31 and 32.
    case 105:
    case 106:
        if (type != 63)
            return kNoControl;
        *value = (param(27 + 2 * (i - 104)) & 0x1FFF) << 14 | (param(28 + 2 * (i - 104)) & 0x3FFF);
        return kOk;
    case 107:
        *value = param(40) == 0 ? 1 : 0;
        return kOk;
    case 108:
        *value = param(40) == 1 ? 1 : 0;
        return kOk;
    default:
        break;
    }
    if (position >= 112 && position <= 116) {
        *value = param(38 + i - 112);
        return kOk;
    }
    if (position >= 117 && position <= 130) {
        *value = param(27 + i - 117);
        return kOk;
    }
    if (position == 131) {
        *value = param(40);
        return kOk;
    }
    return kNoControl;
}

int32_t CEffectDisp::QuerySpecial(
    int unit, unsigned position, EffectControlInfo* info, uint32_t mask)
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    if (position < 64 || position > 131)
        return kNoControl;
    if (!HasSpecial(type, position)) {
        // As in QueryParameter, asking for the in-use flag turns a missing control into a success;
        // without it the answer is kNoType, because the unit's type lacks the control.
        if (mask & kQueryInUse) {
            info->inUse = 0;
            return kOk;
        }
        return kNoType;
    }
    const TSpecial& s = kSpecials[position - 64];
    if (mask & kQueryInUse)
        info->inUse = 1;
    if (mask & kQueryStyle)
        info->style = s.style;
    if (mask & kQueryType)
        info->type = uint8_t(type);
    if (mask & kQueryName)
        CopyText(info->name, s.name, 9);
    if (mask & kQueryAttribute)
        info->attribute = kNone;
    int32_t value = 0;
    const bool hasValue = SpecialValue(unit, type, position, &value) == kOk;
    // Below position 92 a control without a value reports 0. From 92 on the query ends here, and
    // the fields filled above keep what was written.
    if ((mask & kQueryValue) && !hasValue && position >= 92)
        return kNoControl;
    if (mask & kQueryValue)
        info->value = value;
    if (mask & (kQueryElement | kQueryChannel | kQueryParameter)) {
        const bool backupUnit = s.changeElement == kBackupEffect;
        // The control's own address has priority, then its change address, then the effect
        // element. A change parameter of 0xFFFE or 0xFFFF is a marker and not a parameter number,
        // so 0 is reported in its place.
        info->element = s.element != 0xFFFF ? int32_t(s.element)
            : s.changeElement != 0xFFFF     ? int32_t(s.changeElement)
                                            : int32_t(kEffect);
        info->channel = info->element == kBackupKeySelect ? 0 : unit;
        info->parameter = s.parameter != 0xFFFF ? s.parameter
            : (s.changeParameter < 0xFFFE && (backupUnit || s.changeElement == kEffect))
            ? s.changeParameter
            : 0;
    }
    int32_t maximum = 1, minimum = 0;
    switch (position) {
    case 64:
        maximum = m_elements[kEffect]->GetIndParamMax(kEffectMix, uint32_t(unit));
        minimum = m_elements[kEffect]->GetIndParamMin(kEffectMix, uint32_t(unit));
        break;
    case 66:
        maximum = 300;
        minimum = 25;
        break;
    case 71:
        maximum = SampleRateIndex() >= 2 ? 0x3FFFF : 0x1FFFF;
        break;
    case 85:
        maximum = 3;
        break;
    case 98:
        maximum
            = m_elements[kEffect]->GetIndParamMax(uint32_t(type == 62 ? 30 : 21), uint32_t(unit));
        break;
    default:
        break;
    }
    if (mask & kQueryMaximum)
        info->maximum = maximum;
    if (mask & kQueryMinimum)
        info->minimum = minimum;
    if (mask & kQueryDefault) {
        uint32_t v = 0;
        if (position == 87 || position == 88)
            DefaultOf(56, 26, &v);
        else if (position == 64)
            v = uint32_t(m_elements[kEffect]->GetIndParamDefault(kEffectMix));
        info->defaultValue = int32_t(v);
    }
    if (mask & kQueryText) {
        char text[16] = {};
        switch (position) {
        case 64:
            std::snprintf(text, sizeof text, "%3d%%", value);
            break;
        case 66:
            std::snprintf(text, sizeof text, "%3d", value);
            break;
        case 65:
        case 67:
        case 69:
        case 70:
        case 72:
        case 79:
        case 81:
        case 82:
        case 83:
        case 93:
            std::snprintf(text, sizeof text, "%s", value == 1 ? "ON" : "OFF");
            break;
        case 85: {
            static const char* const kGroups[] = { "L + R", "LS+RS", "  C  ", " LFE " };
            std::snprintf(text, sizeof text, "%s", kGroups[std::clamp(value, 0, 3)]);
            break;
        }
        default:
            if (hasValue)
                std::snprintf(text, sizeof text, "%d", value);
            break;
        }
        CopyText(info->text, text, 9);
    }
    return kOk;
}

// ---- Writes ----------------------------------------------------------------------------------

int32_t CEffectDisp::SetControl(
    int unit, unsigned position, int32_t value, uint32_t classMask, uint32_t mode)
{
    return position < 64 ? SetParameter(unit, position, value, classMask, mode)
                         : SetSpecial(unit, position, value, classMask, mode);
}

// The order matters: ReadBlock loads the block and the cache from memory, ApplyValue changes the
// block, and WriteBlockFrom stores the differences between the two. An unchanged value thus passes
// with nothing stored.
int32_t CEffectDisp::SetParameter(
    int unit, unsigned position, int32_t value, uint32_t classMask, uint32_t mode)
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    if (position >= 32)
        return kNoControl;
    const uint8_t k = kParamMap[type][position];
    if (k == kNone || k >= kTypes[type].params)
        return kNoControl;
    EffectBlock block;
    ReadBlock(unit, &block, kTypes[type].params);
    // Negative input becomes 0 before the unsigned conversion; otherwise -1 would turn into a huge
    // number and be clamped to the maximum.
    const int32_t applied = ApplyValue(unit, k, uint32_t(std::max(value, 0)), &block, mode);
    if (applied != kOk)
        return applied;
    return WriteBlockFrom(unit, k, block, classMask, mode);
}

int32_t CEffectDisp::SetSpecial(
    int unit, unsigned position, int32_t value, uint32_t classMask, uint32_t mode)
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    if (!HasSpecial(type, position))
        return kNoControl;
    const uint32_t ch = uint32_t(unit);
    CElement* fx = m_elements[kEffect];
    switch (position) {
    case 64:
    case 65:
        return Write(fx, ch, position == 64 ? kEffectMix : kEffectBypass, value, classMask, mode);
    case 67:
    case 79:
    case 85:
        return Write(m_elements[kBackupEffect], ch,
            position == 67       ? kEffectMidiClkFlag
                : position == 79 ? kEffectPanTrig
                                 : kEffectGRSelect,
            value, classMask, mode);
    case 72:
        return Write(m_elements[kBackupKeySelect], 0, kKeySelectEffLink, value, classMask, mode);
    // ChangeTempo works on the block. Index 66 matches no parameter, so changed parameters go out
    // without kMaskConsole, while the tempo itself is written after them with the full mask. A
    // refusal of either write is reported.
    case 66: {
        EffectBlock block;
        ReadBlock(unit, &block, kTypes[type].params);
        ChangeTempo(unit, value, &block);
        const int32_t r = WriteBlockFrom(unit, 66, block, classMask, mode);
        return Write(fx, ch, kEffectBPM, block.tempo, classMask, mode) == kRefused ? kRefused : r;
    }
    case 81:
    case 82:
    case 83:
        return Write(fx, ch, 40 + position - 81, std::min(value, 1), classMask, mode);
    case 87:
    case 88:
        return Write(fx, ch, 37, std::min(value, 1), classMask, mode);
    case 93:
        return Write(m_elements[kBackupKeySelect], 0, kKeySelectEffLink, std::min(value, 1),
            classMask, mode);
    case 94:
    case 95:
    case 96:
        // These buttons can be switched on but not off, since one number holds the choice; turning
        // on another button replaces it.
        if (value != 1)
            return kNoControl;
        return Write(fx, ch, type == 62 ? 27 : 19,
            position == 94       ? 2
                : position == 95 ? 0
                                 : 1,
            classMask, mode);
    case 97: {
        const int p = type == 62 ? 38 : 27;
        // Bit 13 alone may change, so the low 13 bits are read back first. With 5 stored,
        // switching on writes 8192 + 5 = 8197.
        const int32_t stored = UnitValue(unit, p);
        return Write(fx, ch, p, (stored & 0x1FFF) | ((value & 1) << 13), classMask, mode);
    }
    case 98:
        return Write(fx, ch, type == 62 ? 30 : 21, value, classMask, mode);
    case 102:
        return Write(fx, ch, 20, value, classMask, mode);
    case 107:
        // The switch shows parameter 40 at 0: a value of 1 or more sets 0, any other sets 1.
        return Write(fx, ch, 40, 1 - std::clamp(value, 0, 1), classMask, mode);
    case 108:
        return Write(fx, ch, 40, std::min(value, 1), classMask, mode);
    case 103:
    case 104:
    case 105:
    case 106: {
        // Negative input counts as 0. The number is then split in the way SpecialValue joins it:
        // 16389 gives high 1 and low 5. Bits above the 27th are dropped.
        const uint32_t v = uint32_t(std::max(value, 0));
        uint32_t high = (v >> 14) & 0x1FFF;
        const uint32_t low = v & 0x3FFF;
        if (position == 103) {
            if (type != 62)
                return kNoControl;
            // Bit 13 belongs to the switch at position 97 and is carried over; without this line,
            // setting the number would turn the switch off.
            high |= uint32_t(UnitValue(unit, 38)) & 0x2000;
            const int32_t r = Write(fx, ch, 38, int32_t(high), classMask, mode);
            return Write(fx, ch, 39, int32_t(low), classMask, mode) == kRefused ? kRefused : r;
        }
        if (type != 63)
            return kNoControl;
        EffectBlock block;
        ReadState(unit, &block);
        const int k = 16 + 2 * int(position - 104);
        if (position == 104)
            high |= block.values[k] & 0x2000;
        block.values[k] = high;
        block.values[k + 1] = low;
        if (DopplerRule(k, &block) != kOk)
            return kOk;
        return WriteBlock(unit, block, classMask, mode);
    }
    default:
        break;
    }
    if (position >= 112 && position <= 131 && position != 127) {
        const int p = position <= 116 ? 38 + int(position) - 112
            : position <= 130         ? 27 + int(position) - 117
                                      : 40;
        return Write(fx, ch, uint32_t(p), value, classMask, mode);
    }
    if (position == 127)
        return Write(fx, ch, 37, value, classMask, mode);
    return kNoControl;
}

int32_t CEffectDisp::CurrentValue(
    int unit, unsigned position, std::initializer_list<unsigned> specials, int32_t* current) const
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    if (position < 64) {
        if (position >= 32 || kParamMap[type][position] == kNone)
            return kNoControl;
        EffectBlock block;
        const_cast<CEffectDisp*>(this)->ReadState(unit, &block);
        uint32_t v = 0;
        if (ValueOf(kParamMap[type][position], block, &v) != kOk)
            return kNoControl;
        *current = int32_t(v);
        return kOk;
    }
    if (std::find(specials.begin(), specials.end(), position) == specials.end())
        return kNoControl;
    if (!HasSpecial(type, position))
        return kNoType;
    SpecialValue(unit, type, position, current);
    return kOk;
}

// The sum passes through SetControl, so a parameter gets its usual limits and dependent changes: 3
// stepped by -5 gives -2, which SetParameter raises to 0.
int32_t CEffectDisp::StepControl(
    int unit, unsigned position, int32_t delta, uint32_t classMask, uint32_t mode)
{
    int32_t current = 0;
    const int32_t r
        = CurrentValue(unit, position, { 64, 65, 66, 67, 72, 79, 81, 82, 83, 85 }, &current);
    return r == kOk ? SetControl(unit, position, current + delta, classMask, mode) : r;
}

int32_t CEffectDisp::SwitchControl(
    int unit, unsigned position, int on, uint32_t classMask, uint32_t mode)
{
    int32_t current = 0;
    const int32_t r = CurrentValue(unit, position, { 65, 67, 72, 79, 81, 82, 83, 85 }, &current);
    if (r != kOk)
        return r;
    // Just a 0 or a 1 is flipped. A control holding 5 is written back as 5, so switching does not
    // overwrite a multi-valued setting; a request other than 0 or 1 also keeps the current value.
    int32_t next = current;
    if (on == 1 && current == 0)
        next = 1;
    else if (on == 0 && current == 1)
        next = 0;
    return SetControl(unit, position, next, classMask, mode);
}

// ---- Change marks ----------------------------------------------------------------------------

bool CEffectDisp::ChangeAddress(int unit, int type, unsigned position, CElement** element,
    uint32_t* channel, uint32_t* parameter) const
{
    if (position < 32) {
        const uint8_t k = kParamMap[type][position];
        if (k == kNone)
            return false;
        *element = m_elements[kEffect];
        *channel = uint32_t(unit);
        *parameter = uint32_t(kEffectParam1 + k);
        return true;
    }
    if (position < 64 || position > 131 || !HasSpecial(type, position))
        return false;
    const TSpecial& s = kSpecials[position - 64];
    if (s.changeElement == 0xFFFF)
        return false;
    uint32_t p = s.changeParameter;
    // 0xFFFE stands for a parameter that depends on the type. The choices must agree with those of
    // SpecialValue, or the mark would belong to another value: position 97 is parameter 38 for
    // type 62 and 27 otherwise.
    if (p == 0xFFFE) {
        if (position <= 96)
            p = type == 62 ? 27 : 19;
        else if (position == 97)
            p = type == 62 ? 38 : 27;
        else
            p = type == 62 ? 30 : 21;
    }
    *element = m_elements[s.changeElement];
    *channel = s.changeElement == kBackupKeySelect ? 0 : uint32_t(unit);
    *parameter = p;
    return true;
}

int32_t CEffectDisp::TestControlChanged(int unit, unsigned position, uint32_t classMask, bool clear)
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    if (position == 89) {
        if (type != 56)
            return kNoType;
        bool any = false;
        // Position 89 covers parameters 11 to 34 together. The test stands to the left of the ||
        // so that it runs for each of them; in the other order testing would stop at the first hit
        // and leave later marks uncleared.
        for (uint32_t p = 11; p <= 34; ++p)
            any = m_elements[kEffect]->TestChanged(uint32_t(unit), p, classMask, clear) || any;
        return any ? 1 : 0;
    }
    CElement* element = nullptr;
    uint32_t ch = 0, p = 0;
    if (!ChangeAddress(unit, type, position, &element, &ch, &p))
        return position >= 64 && position <= 131 && !HasSpecial(type, position) ? kNoType
                                                                                : kNoControl;
    return element->TestChanged(ch, p, classMask, clear) ? 1 : 0;
}

int32_t CEffectDisp::MarkControlChanged(int unit, unsigned position, uint32_t classMask)
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    if (position >= 69 && position <= 71)
        return HasSpecial(type, position) ? kNoControl : kNoType; // PLAY, REC and PROGRESS
    CElement* element = nullptr;
    uint32_t ch = 0, p = 0;
    if (!ChangeAddress(unit, type, position, &element, &ch, &p))
        return position >= 64 && position <= 131 && !HasSpecial(type, position) ? kNoType
                                                                                : kNoControl;
    if (position < 64 && element->IsChangeMarkOff())
        return kOk;
    return WriteFailed(element->SetChanged(ch, p, classMask)) ? kRefused : kOk;
}

int32_t CEffectDisp::ClearControlChanged(int unit, unsigned position, uint32_t classMask)
{
    const int type = UnitType(unit);
    if (type < 0)
        return kNoType;
    CElement* element = nullptr;
    uint32_t ch = 0, p = 0;
    if (!ChangeAddress(unit, type, position, &element, &ch, &p))
        return position >= 64 && position <= 131 && !HasSpecial(type, position) ? kNoType
                                                                                : kNoControl;
    return WriteFailed(element->ClearChanged(ch, p, classMask)) ? kRefused : kOk;
}

void CEffectDisp::CopyTempoBase(int unit)
{
    if (m_elements)
        EffectRack::CopyTempoBase(m_elements, unit);
}

// ---- Applying a value ------------------------------------------------------------------------

int32_t CEffectDisp::ApplyValue(
    int unit, int index, uint32_t value, EffectBlock* block, uint32_t mode)
{
    const int type = block->type;
    if (type >= kTypeCount)
        return kNoType;
    if (index < 0 || index >= kTypes[type].params || !KindAt(type, index))
        return kNoControl;
    const int kind = KindNumber(type, index);
    int k = index;
    // From here k is the index that receives the value, while index remains the control's own: a
    // [SAMPLE] control at 12 changes the point at 5.
    if (kind == kSampleKind && k >= 7)
        k -= 7;
    uint32_t maximum = 0;
    MaximumOf(type, index, &maximum);
    value = std::min(value, maximum);
    if (value == block->values[k])
        return kOk;
    // Raw values from files or the console are taken into their ranges before the rules use
    // them, so no rule carries an impossible value on to another parameter.
    for (int i = 0; i < kTypes[type].params; ++i) {
        uint32_t limit = 0;
        if (i != k && MaximumOf(type, i, &limit) == kOk && KindNumber(type, i) != kSampleKind)
            block->values[i] = std::min(block->values[i], limit);
    }
    if (kTypes[type].tempoGroup != kNone) {
        // The switch is put in the block before SyncSwitched gets it. For other controls
        // ApplyTempoLink may hand back a changed value, which the rules below then use.
        if (kind == kSyncKind) {
            block->values[k] = value;
            SyncSwitched(unit, block, mode);
        } else
            value = ApplyTempoLink(unit, k, value, block, mode);
    }
    uint32_t* b = block->values;
    const bool high = SampleRateIndex() >= 2;
    if (type == 41 && kind >= 139 && kind <= 141) {
        // Raw start, end and loop values beyond the frequency's limit are taken into it, so
        // the loop point is never clamped to a value the memory cannot hold.
        for (int i = 5; i <= 7; ++i)
            b[i] = std::min<uint32_t>(b[i], high ? 262000 : 131000);
        // The new value is placed first so that the loop point can be held between start and end,
        // whichever is larger. With start 100, end 500 and loop 300, moving the end to 200 pulls
        // the loop to 200.
        b[k] = value;
        const uint32_t lo = std::min(b[5], b[6]), hi = std::max(b[5], b[6]);
        b[7] = std::clamp(b[7], lo, hi);
        // When the loop point itself is set it may have been clamped; rereading it keeps the later
        // store of value from undoing that.
        value = b[k];
    }
    if (type == 49 || type == 50 || type == 51 || type == 61) {
        // The index of the lower limit depends on the type, and the upper limit follows it. Moving
        // one past the other pushes the other along: from 40 and 60, setting the lower to 70 gives
        // 70 and 70.
        const int low = type == 49 ? 20 : type == 51 ? 12 : 11;
        if (kind == 185 && k == low) {
            b[low] = value;
            b[low + 1] = std::max(b[low + 1], value);
        } else if (kind == 186 && k == low + 1) {
            b[low + 1] = value;
            b[low] = std::min(b[low], value);
        }
    }
    if (type == 49) {
        // The first of these values may exceed the second by at most 120. With parameter 14 at 50,
        // setting kind 169 to 200 raises parameter 14 to 80; with parameter 8 at 200, setting kind
        // 170 to 30 lowers parameter 8 to 150.
        const int32_t v = int32_t(value);
        if (kind == 169 && v >= int32_t(b[14]) + 120)
            b[14] = uint32_t(v - 120);
        if (kind == 170 && !(v + 120 > int32_t(b[8])))
            b[8] = uint32_t(v + 120);
    }
    b[k] = value;
    // ComputedLabel derives the range labels of kind 206 from parameter 5, so a change mark is set
    // on kEffectParam1 although no new value is given to it here.
    if (type >= 58 && type <= 60 && k == 5 && m_elements)
        m_elements[kEffect]->SetChanged(uint32_t(unit), kEffectParam1, 2);
    // While parameter 12 is 1, parameters 0 to 4 and 6 to 10 are linked in pairs. Switching the
    // link on copies the first group over the second; later a change at 2 also sets 8, and one at
    // 8 sets 2.
    if (type == 54 && b[12] == 1) {
        if (k == 12)
            for (int i = 0; i <= 4; ++i)
                b[i + 6] = b[i];
        else if (k <= 4)
            b[k + 6] = b[k];
        else if (k >= 6 && k <= 10)
            b[k - 6] = b[k];
    }
    // Parameter 12 keeps the sum of 1 and 5, and 11 the last value of 1. While parameter 10 is 1,
    // changing 1 adjusts 5 to hold the sum: with 200 + 300 = 500, setting 1 to 250 makes 5 also
    // 250. Changing 5 itself clears parameter 10 and records the new sum.
    if (type == 57 && (k == 1 || k == 5 || k == 10)) {
        uint32_t a = b[1], bb = b[5], s = b[10], t = b[12];
        if (s == 1) {
            // The signed 16-bit cast turns a sum below parameter 1 into a negative number, which
            // is clamped to 0: 100 - 150 gives -50, then 0.
            const int32_t d = std::clamp<int32_t>(int16_t(t - a), 0, 1140);
            if (uint32_t(d) != bb || a != b[11]) {
                if (a == b[11]) {
                    s = 0;
                    t = bb + a;
                } else
                    bb = uint32_t(d);
            }
        } else
            t = bb + a;
        b[12] = t, b[10] = s, b[11] = a, b[5] = bb;
    }
    if (type == 56) {
        // Values 2 and 3 of parameter 20 require at least 72 in parameter 21, whichever of the two
        // was changed.
        if ((k == 20 || k == 21) && (b[20] == 2 || b[20] == 3))
            b[21] = std::max<uint32_t>(b[21], 72);
        if (k == 1 || k == 5 || k == 9 || k == 13 || k == 17 || k == 21)
            b[k] = std::min<uint32_t>(b[k], high ? 136 : 124);
    }
    if (type == 62)
        RoomRule(k, block);
    if (type == 63)
        DopplerRule(k, block);
    if (type == 64)
        RotationRule(k, block);
    return kOk;
}

// ---- Range labels --------------------------------------------------------------------------

const char* CEffectDisp::ComputedLabel(int type, int kind, bool top, const EffectBlock& block) const
{
    const int fs = SampleRateIndex();
    static const char* const kHoldTop[] = { "2.13", "1.96", "1.06", "981m" };
    static const char* const kHoldBottom[] = { "0.02m", "0.02m", "0.01m", "0.01m" };
    static const char* const kDecayTop[] = { "46.0", "42.3", "23.0", "21.1" };
    static const char* const kDecayBottom[] = { "6m", "5m", "3m", "3m" };
    static const char* const kFreezeTop[] = { "5941m", "5458m", "2970m", "2729m" };
    if (kind == 12)
        return top ? kHoldTop[fs] : kHoldBottom[fs];
    if (kind == 13 || (kind >= 173 && kind <= 175) || kind == 296)
        return top ? kDecayTop[fs] : kDecayBottom[fs];
    if (top && kind >= 139 && kind <= 141)
        return kFreezeTop[fs];
    if (kind == 206 && type >= 58 && type <= 60) {
        static const int kBase[] = { 30, 19, 15 };
        // The parameter is read as a signed byte. For type 59 a value of 19 gives d = 0, a factor
        // of 1 and the labels 30.00 and 0.30; a value of 18 gives d = 1 and a top of 30 * 0.965 =
        // 28.95.
        const int d = kBase[type - 58] - int8_t(block.values[5]);
        const double f = d < 1 ? std::pow(1.035, -d) : std::pow(0.965, d);
        const double shown = (top ? 30.0 : 0.3) * f;
        // Top and bottom have separate buffers so that one query can return both. The next call
        // for the same end overwrites the text, so a caller that keeps it must copy it.
        char* out = m_label[top ? 0 : 1];
        std::snprintf(out, 8, "%.2f", std::floor(shown * 100 + 0.5) / 100);
        return out;
    }
    return nullptr;
}
