// CElement: value storage, ranges, the checked write and its rules, change marks and the
// client flags of the console memory's elements.
#include "mem_element.h"

#include "mem_desc_names.h"
#include "mem_lib_base.h"
#include "mem_mixer.h"
#include "mem_user_level.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace {

constexpr const char* kSource = "mem_element";

// Rounds up, so 9 bits need 2 bytes and 0 bits need none.
inline uint32_t ByteCountOfBits(uint32_t bits)
{
    return (bits + 7) >> 3;
}
// Bits are numbered from the lowest bit of each byte: bit 10 is mask 0x04 of byte 1. SetBit,
// ClearBit and SetBitRange rely on the same order, and so does the packed storage of kBit values.
inline bool TestBit(const uint8_t* bitmap, uint32_t bit)
{
    return (bitmap[bit >> 3] >> (bit & 7)) & 1;
}
inline void SetBit(uint8_t* bitmap, uint32_t bit)
{
    bitmap[bit >> 3] |= uint8_t(1u << (bit & 7));
}
inline void ClearBit(uint8_t* bitmap, uint32_t bit)
{
    bitmap[bit >> 3] &= uint8_t(~(1u << (bit & 7)));
}
// Sets or clears the bits [begin, end): the partial bytes at both ends bit-wise, the whole
// bytes between them at once.
void SetBitRange(uint8_t* bitmap, uint32_t begin, uint32_t end, bool on)
{
    // Leaves on an empty range; with end 0 the expression end - 1 below would wrap around.
    if (begin >= end)
        return;
    const uint32_t first = begin >> 3;
    const uint32_t last = (end - 1) >> 3;
    // Keeps the bits from begin upwards: begin 3 gives 0xF8.
    uint8_t head = uint8_t(0xFFu << (begin & 7));
    // Keeps the bits up to end - 1: end 11 gives 0xFF >> 5, which is 0x07, for bits 8 to 10.
    const uint8_t tail = uint8_t(0xFFu >> (7 - ((end - 1) & 7)));
    // When the range starts and ends in one byte both masks apply to it: [2, 5) gives 0xFC & 0x1F
    // = 0x1C.
    if (first == last)
        head &= tail;
    bitmap[first] = on ? uint8_t(bitmap[first] | head) : uint8_t(bitmap[first] & ~head);
    if (first == last)
        return;
    // The length is 0 when the two end bytes are neighbours, so nothing between them is touched.
    std::memset(bitmap + first + 1, on ? 0xFF : 0, last - first - 1);
    bitmap[last] = on ? uint8_t(bitmap[last] | tail) : uint8_t(bitmap[last] & ~tail);
}

// The value unit of a kind for the allocator: bytes, 16-bit or 32-bit units.
uint32_t AllocationUnit(uint8_t kind)
{
    // The low seven bits of a kind are its width in bytes, and the signed and unsigned kinds of
    // one width share them. kBit has width 0 and falls to the byte unit, because its values are
    // packed into bytes.
    switch (kind & 0x7F) {
    case 2:
        return kUnit16;
    case 4:
        return kUnit32;
    default:
        return kUnitByte;
    }
}

// The constructor asserts this for each parameter, since Decode returns 0 for a kind it doesn't
// list and the buffer sizes are computed from the kind.
bool KnownKind(uint8_t kind)
{
    switch (kind) {
    case kBit:
    case kUInt8:
    case kUInt16:
    case kUInt32:
    case kInt8:
    case kInt16:
    case kInt32:
        return true;
    default:
        return false;
    }
}

// Scene-area values whose change does not mark the current scene edited.
bool ExemptFromEditMark(uint32_t element, uint32_t parameter)
{
    // Consulted by MarkAreaEdited after a store, so a value listed here is still stored and
    // signalled; only the edit flag of the library stays as it was.
    switch (element) {
    case kSceneReserved:
    case kSceneComment:
    case kSceneDateTime:
    case kSceneMuteMaster:
    case kHX530Setup:
        return true;
    case kGEQ:
        return parameter == kGEQFlatL || parameter == kGEQFlatR;
    case kInputEQ:
    case kMixEQ:
    case kMatrixEQ:
    case kStereoEQ:
        return parameter == kEQFlat;
    case kEffect:
        return parameter <= kTitle4;
    default:
        return false;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

CElement::CElement(const uint32_t* description, CMixerMemory* memory, uint32_t index)
    : m_buffers(nullptr)
    , m_clientTable(nullptr)
    , m_index(index)
    , m_description(description)
    , m_ranges(static_cast<const TParamRange*>(memory->GetDescSet().word[kDescRanges]))
    , m_channels(ElementChannels(description))
    , m_params(ElementParamCount(description))
    , m_valueBytes(0)
    , m_groupMarkBytes(0)
    , m_classMarkBytes(0)
    , m_rawMode(0)
    , m_hasPairGroups(0)
    , m_changedClasses(0)
    , m_mixer(memory)
    , m_marks {}
    , m_markCounts {}
    , m_recallMarks(nullptr)
{
    // 1. The shared client table, created by the first element.
    m_clientTable = memory->GetClientTable();
    // One table serves all elements of the memory. Whichever element finds none builds it and
    // registers it with the mixer, and the later ones pick it up from there.
    if (!m_clientTable) {
        const uint32_t clients = memory->GetClientCount();
        MEM_ASSERT(kSource, clients > 0);
        m_clientTable = new (std::nothrow) TClientTable {};
        MEM_ASSERT(kSource, m_clientTable != nullptr);
        // At least one record is kept even for a client count of 0, because CurrentClient indexes
        // the array without a test.
        m_clientTable->clientCount = uint8_t(clients ? clients : 1);
        m_clientTable->clients = new (std::nothrow) TClientRecord[m_clientTable->clientCount] {};
        MEM_ASSERT(kSource, m_clientTable->clients != nullptr);
        // Each client starts with edit marks suppressed, so stores made while the memory is being
        // set up do not flag the current scene as edited. SuppressEditMark(false) turns the
        // marking on.
        for (uint32_t c = 0; c < m_clientTable->clientCount; ++c)
            m_clientTable->clients[c].editMarksSuppressed = 1;
        // An empty span has its lowest index above its highest, so the first element that joins a
        // group sets both ends in the comparisons further down.
        for (auto& span : m_clientTable->pairSpans)
            span = { 0xFFFFFFFFu, 0 };
        // All bits set lets the mask of a write reach the related procedures unchanged until
        // SetRelatedMask narrows it.
        m_clientTable->relatedMask = 0xFFFFFFFFu;
        memory->SetClientTable(m_clientTable);
    }
    // Counted for the creator as well as for later elements; the destructor relies on this to know
    // when the last user is gone.
    ++m_clientTable->referenceCount;

    // 2. Value buffers in the area's category, pair-group spans and the start fill.
    if (!IsVoid() && m_params > 0) {
        // One buffer pointer per parameter. A void element or one without parameters keeps
        // m_buffers null, which is why the access methods test it before they form an address.
        m_buffers = reinterpret_cast<uint8_t**>(
            memory->AllocateAddresses(m_params, kCategoryBufferTables));
        uint32_t valueBytes = 0;
        for (uint32_t p = 0; p < m_params; ++p) {
            const TParamRange& range = *GetParamRange(p);
            MEM_ASSERT(kSource, KnownKind(range.kind));
            // Bit values are packed eight channels to a byte, so 20 channels take 3 bytes; the
            // other kinds take one unit per channel.
            const uint32_t count = range.kind == kBit ? ByteCountOfBits(m_channels) : m_channels;
            m_buffers[p] = static_cast<uint8_t*>(
                memory->Allocate(count, AllocationUnit(range.kind), GetArea()));
            valueBytes += GetParamBufferSize(p);
            // Has to follow the allocation of this parameter's buffer, which it writes straight
            // into.
            PreFill(p);
        }
        m_valueBytes = uint16_t(valueBytes);
    }
    for (uint32_t p = 0; p < m_params; ++p) {
        const uint8_t group = GetParamRange(p)->pairGroup;
        // Group 0 means that the parameter belongs to no pair group, and numbers beyond the table
        // are passed over. Span 0 therefore stays empty, which GetPairSpan uses as its answer for
        // a bad group.
        if (group == 0 || group >= kPairGroupCount)
            continue;
        TPairSpan& span = m_clientTable->pairSpans[group];
        if (index < span.lowest)
            span.lowest = index;
        if (index > span.highest)
            span.highest = index;
        m_hasPairGroups = 1;
    }

    // 3. Change bitmaps of the element's classes, and the recall marks of the scene area.
    if (m_channels > 0) {
        // Class 0 keeps one bit per parameter group and channel, the other classes one bit per
        // parameter and channel. With 3 groups and 20 channels the group bitmap has 60 bits and
        // takes 8 bytes.
        m_groupMarkBytes = uint16_t(ByteCountOfBits(GetGroupCount() * m_channels));
        m_classMarkBytes = uint16_t(ByteCountOfBits(m_params * m_channels));
        for (uint32_t k = 0; k < kChangeClassCount; ++k) {
            // A class outside the element's mask keeps a null bitmap. The mark methods test that
            // pointer, so a request for such a class is passed over.
            if (!(GetClassMask() & (1u << k)))
                continue;
            m_marks[k] = AllocateBitmap(MarkBytes(k));
            // The summary has one bit for each 64-bit word of the bitmap, so that NextMarkBit can
            // skip empty stretches. A bitmap of 100 bytes has 13 such words and needs a single
            // summary word.
            if (m_marks[k])
                m_markSummary[k].assign(((MarkBytes(k) + 7) / 8 + 63) / 64, 0);
        }
        // Same layout as a class bitmap, m_params * channel + parameter, hence the same size.
        if (IsSceneArea())
            m_recallMarks = AllocateBitmap(m_classMarkBytes);
    }

    // 4.
    m_changedClasses = 0;
    // The level table is shared, so constructing another element drops one that was set before.
    // SetLevelTable has to be called after the last element has been built.
    m_clientTable->levelTable = nullptr;
    CurrentClient().changeMarkOff = 0;
    m_rawMode = 0;
}

// The count is shared by all elements, so they can be destroyed in any order.
CElement::~CElement()
{
    // Buffers and bitmaps go back with the pools; the last element frees the client table.
    if (m_clientTable && --m_clientTable->referenceCount == 0) {
        // Clears the mixer's pointer only while it still names this table, so that a table
        // registered in its place is left alone.
        if (m_mixer->GetClientTable() == m_clientTable)
            m_mixer->SetClientTable(nullptr);
        // The record array is reached through the table and has to go first.
        delete[] m_clientTable->clients;
        delete m_clientTable;
    }
}

bool CElement::IsSpecialElement() const
{
    return false;
}

// Returns a zeroed bitmap or null. Marks have to start clear because the counters and summaries
// start at zero and are only adjusted from there. A null result makes the class behave as one the
// element does not keep.
uint8_t* CElement::AllocateBitmap(uint32_t bytes)
{
    auto* bitmap = static_cast<uint8_t*>(m_mixer->Allocate(bytes, kUnitByte, kCategoryChangeMarks));
    if (bitmap)
        std::memset(bitmap, 0, bytes);
    return bitmap;
}

// Writes the start value chosen by the description into each channel; a startFill outside the
// three cases leaves the buffer as it was allocated. No range procedure runs, and no event or mark
// results.
void CElement::PreFill(uint32_t parameter)
{
    const TParamRange& range = *GetParamRange(parameter);
    int32_t value;
    switch (range.startFill) {
    case kFillMinimum:
        value = range.minimum;
        break;
    case kFillMaximum:
        value = range.maximum;
        break;
    case kFillDefault:
        value = range.defaultValue;
        break;
    default:
        return;
    }
    for (uint32_t c = 0; c < m_channels; ++c) {
        // The address is formed from m_buffers and not by ValueAddress, so the client's scene base
        // cannot redirect the start fill.
        uint8_t* p = range.kind == kBit ? m_buffers[parameter] + (c >> 3)
                                        : m_buffers[parameter] + c * (range.kind & 0x7F);
        Encode(range.kind, p, c, value);
    }
}

// ---------------------------------------------------------------------------------------------
// Description and ranges

const TParamRange* CElement::GetParamRange(uint32_t parameter) const
{
    // Does not check the parameter: callers have to make sure that it is below m_params.
    return &m_ranges[ParamRangeIndex(m_description, parameter)];
}

uint8_t CElement::GetIndParamKind(uint32_t parameter) const
{
    return parameter < m_params ? GetParamRange(parameter)->kind : 0;
}

// Gives 0 both for a bit parameter and for a bad index; GetParamUnitSize tells the two apart.
uint32_t CElement::GetIndParamSize(uint32_t parameter) const
{
    return parameter < m_params ? GetParamRange(parameter)->kind & 0x7Fu : 0;
}

// Counts a bit parameter as one byte, the smallest piece that the channel byte copies can move.
// Only a parameter out of range gives 0.
uint32_t CElement::GetParamUnitSize(uint32_t parameter) const
{
    if (parameter >= m_params)
        return 0;
    const uint32_t size = GetParamRange(parameter)->kind & 0x7Fu;
    return size ? size : 1;
}

uint32_t CElement::GetParamGroup(uint32_t parameter) const
{
    return parameter < m_params ? ParamGroup(m_description, parameter) : 0;
}

uint8_t CElement::GetParamPairGroup(uint32_t parameter) const
{
    return parameter < m_params ? GetParamRange(parameter)->pairGroup : 0;
}

uint8_t CElement::GetParamPairRole(uint32_t parameter) const
{
    return parameter < m_params ? GetParamRange(parameter)->pairRole : 0;
}

// Size of a run of count values in stored form: 10 bits take 2 bytes, 10 values of a 16-bit kind
// take 20.
uint32_t CElement::GetParamBytes(uint32_t parameter, uint32_t count) const
{
    if (parameter >= m_params)
        return 0;
    const uint8_t kind = GetParamRange(parameter)->kind;
    return kind == kBit ? ByteCountOfBits(count) : (kind & 0x7Fu) * count;
}

uint32_t CElement::GetParamBufferSize(uint32_t parameter) const
{
    return GetParamBytes(parameter, m_channels);
}

// The bound as written in the description. GetIndParamMin and GetIndParamMax may differ from it,
// because they let a range procedure decide for the channel.
int32_t CElement::GetStaticParamMin(uint32_t parameter) const
{
    return parameter < m_params ? GetParamRange(parameter)->minimum : 0;
}

int32_t CElement::GetStaticParamMax(uint32_t parameter) const
{
    return parameter < m_params ? GetParamRange(parameter)->maximum : 0;
}

int32_t CElement::GetIndParamDefault(uint32_t parameter) const
{
    return parameter < m_params ? GetParamRange(parameter)->defaultValue : 0;
}

// Selector 0 asks for the minimum, any other value for the maximum.
int32_t CElement::CurrentBound(uint32_t parameter, uint32_t channel, int32_t selector) const
{
    if (parameter >= m_params)
        return 0;
    return CurrentBound(*GetParamRange(parameter), parameter, channel, selector);
}

int32_t CElement::CurrentBound(
    const TParamRange& range, uint32_t parameter, uint32_t channel, int32_t selector) const
{
    // The static bound goes into the record, so a range procedure can see what the description
    // says before it answers.
    const int32_t bound = selector == 0 ? range.minimum : range.maximum;
    // Procedure numbers start at 1 and index the table directly. 0 or a number above the limit
    // means that the static bound holds, and this test also keeps the lookup inside the table.
    if (range.rangeProc >= 1 && range.rangeProc <= kRangeProcLimit) {
        const auto* procs
            = static_cast<const TRangeProc*>(m_mixer->GetDescSet().word[kDescRangeProcs]);
        TProcRecord record { m_index, channel, parameter, bound };
        return procs[range.rangeProc](GetElements(), &record, selector);
    }
    return bound;
}

int32_t CElement::GetIndParamMin(uint32_t parameter, uint32_t channel) const
{
    return CurrentBound(parameter, channel, 0);
}

int32_t CElement::GetIndParamMax(uint32_t parameter, uint32_t channel) const
{
    return CurrentBound(parameter, channel, 1);
}

// Returns the maximum and hands the minimum out through the pointer, which may be null. Each bound
// may run a range procedure, so the result holds only as long as the values that procedure reads.
int32_t CElement::GetRange(int32_t* minimum, uint32_t parameter, uint32_t channel) const
{
    if (minimum)
        *minimum = GetIndParamMin(parameter, channel);
    return GetIndParamMax(parameter, channel);
}

// Values travel as int32_t, so kUInt32 has to be compared unsigned: 0x80000000 is negative as a
// signed number and would fail a minimum of 0 although it lies inside 0 to 0xFFFFFFFF.
bool CElement::InRange(uint8_t kind, int32_t value, int32_t minimum, int32_t maximum)
{
    if (kind == kUInt32)
        return uint32_t(value) >= uint32_t(minimum) && uint32_t(value) <= uint32_t(maximum);
    return value >= minimum && value <= maximum;
}

// Uses the same comparison rule as InRange. For limits 0 and 100 a signed kind turns -1 into 0,
// while kUInt32 reads the same bits as 0xFFFFFFFF and returns 100.
int32_t CElement::Clamp(uint8_t kind, int32_t value, int32_t minimum, int32_t maximum)
{
    if (kind == kUInt32) {
        if (uint32_t(value) > uint32_t(maximum))
            return maximum;
        if (uint32_t(value) < uint32_t(minimum))
            return minimum;
        return value;
    }
    if (value > maximum)
        return maximum;
    if (value < minimum)
        return minimum;
    return value;
}

// Starts from the static default, lets a default procedure replace it and then fits the result
// into the range in force for the channel. A default taken from elsewhere, such as the effect
// presets behind EffectDefaultProc, can therefore not leave the current limits.
int32_t CElement::GetDefaultValue(uint32_t channel, uint32_t parameter) const
{
    if (parameter >= m_params)
        return 0;
    const TParamRange& range = *GetParamRange(parameter);
    int32_t value = range.defaultValue;
    if (range.defaultProc >= 1 && range.defaultProc <= kDefaultProcLimit) {
        const auto* procs
            = static_cast<const TDefaultProc*>(m_mixer->GetDescSet().word[kDescDefaultProcs]);
        value
            = procs[range.defaultProc](GetElements(), GetLibraries(), m_index, parameter, channel);
    }
    int32_t minimum;
    const int32_t maximum = GetRange(&minimum, parameter, channel);
    return Clamp(range.kind, value, minimum, maximum);
}

// ---------------------------------------------------------------------------------------------
// Storage

uint8_t* CElement::ValueAddress(uint32_t channel, uint32_t parameter) const
{
    // Needs valid indexes and existing buffers; neither is checked on the way to the address.
    return ValueAddress(channel, parameter, GetParamRange(parameter)->kind);
}

uint8_t* CElement::ValueAddress(uint32_t channel, uint32_t parameter, uint8_t kind) const
{
    // For a bit this is the byte that holds the channel's bit, so Decode and Encode also need the
    // channel to pick the bit inside it.
    uint8_t* p = m_buffers[parameter] + (kind == kBit ? (channel >> 3) : channel * (kind & 0x7F));
    if (IsSceneArea()) {
        const TClientRecord& client = CurrentClient();
        // A client may work on another copy of the scene area. The distance from the main base is
        // kept and applied to the client's base: with main base 0x1000 and client base 0x8000, the
        // value at 0x1234 is found at 0x8234.
        if (client.sceneBase != m_clientTable->mainSceneBase)
            p = client.sceneBase + (p - m_clientTable->mainSceneBase);
    }
    return p;
}

// Stored values are big-endian whatever the processor is: the bytes 0x12 0x34 read as 0x1234. The
// casts extend the sign, so 0xFF is -1 as kInt8 and 255 as kUInt8.
int32_t CElement::Decode(uint8_t kind, const uint8_t* p, uint32_t channel)
{
    switch (kind) {
    case kBit:
        return (p[0] >> (channel & 7)) & 1;
    case kUInt8:
        return p[0];
    case kInt8:
        return int8_t(p[0]);
    case kUInt16:
        return uint16_t((p[0] << 8) | p[1]);
    case kInt16:
        return int16_t((p[0] << 8) | p[1]);
    case kUInt32:
    case kInt32:
        return int32_t(
            (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | p[3]);
    default:
        return 0;
    }
}

// Gives the value that would be read back after Encode and Decode: 300 becomes 44 as kUInt8, and
// 200 becomes -56 as kInt8. StoreValueIfChanged compares with this form.
int32_t CElement::Normalise(uint8_t kind, int32_t value)
{
    switch (kind) {
    case kBit:
        return value != 0;
    case kUInt8:
        return uint8_t(value);
    case kInt8:
        return int8_t(value);
    case kUInt16:
        return uint16_t(value);
    case kInt16:
        return int16_t(value);
    default:
        return value;
    }
}

// Stores the low bytes of the value, high byte first. Signed and unsigned kinds share a case
// because only their reading differs. Nothing is clamped here, so larger values are cut off.
void CElement::Encode(uint8_t kind, uint8_t* p, uint32_t channel, int32_t value)
{
    const uint32_t v = uint32_t(value);
    switch (kind & 0x7F) {
    // Changes one bit and keeps the other seven, which belong to neighbouring channels.
    case 0:
        if (value)
            p[0] |= uint8_t(1u << (channel & 7));
        else
            p[0] &= uint8_t(~(1u << (channel & 7)));
        break;
    case 1:
        p[0] = uint8_t(v);
        break;
    case 2:
        p[0] = uint8_t(v >> 8);
        p[1] = uint8_t(v);
        break;
    case 4:
        p[0] = uint8_t(v >> 24);
        p[1] = uint8_t(v >> 16);
        p[2] = uint8_t(v >> 8);
        p[3] = uint8_t(v);
        break;
    default:
        break;
    }
}

// Returns the stored value without a range check, and 0 for a void element or a bad index. A
// caller that must tell these from a stored 0 has to check the indexes itself.
int32_t CElement::GetValue(uint32_t channel, uint32_t parameter) const
{
    if (!m_buffers || !IndexesValid(channel, parameter))
        return 0;
    const uint8_t kind = GetParamRange(parameter)->kind;
    return Decode(kind, ValueAddress(channel, parameter, kind), channel);
}

// Reads a value and replaces one that is not acceptable by a usable one, without changing the
// store. A channel out of range yields the static default, a bad parameter 0.
int32_t CElement::GetValidValue(uint32_t channel, uint32_t parameter, bool raw) const
{
    if (IsVoid() || parameter >= m_params)
        return 0;
    if (channel >= m_channels)
        return GetIndParamDefault(parameter);
    const TParamRange& range = *GetParamRange(parameter);
    const int32_t value
        = m_buffers ? Decode(range.kind, ValueAddress(channel, parameter, range.kind), channel) : 0;
    if (raw)
        return value;
    // A validation procedure takes the place of the range check. It may put a corrected value into
    // the record, which counts only when it reports kMemOK; otherwise the stored value is returned
    // as it is.
    if (range.validate >= 1 && range.validate <= kValidateProcLimit) {
        const auto* procs
            = static_cast<const TValidateProc*>(m_mixer->GetDescSet().word[kDescValidateProcs]);
        TProcRecord record { m_index, channel, parameter, value };
        return procs[range.validate](GetElements(), &record) == kMemOK ? record.value : value;
    }
    // During a reset the stored value is returned without asking for bounds, so no range or
    // default procedure runs on elements that may be half reset.
    if (IsResetting())
        return value;
    const int32_t minimum = CurrentBound(range, parameter, channel, 0);
    const int32_t maximum = CurrentBound(range, parameter, channel, 1);
    return InRange(range.kind, value, minimum, maximum) ? value
                                                        : GetDefaultValue(channel, parameter);
}

// Like GetValidValue but without the validation procedure: only the current range decides whether
// the stored value or the default is returned.
int32_t CElement::GetRangedValue(uint32_t channel, uint32_t parameter, bool raw) const
{
    if (IsVoid() || parameter >= m_params)
        return 0;
    if (channel >= m_channels)
        return GetIndParamDefault(parameter);
    const int32_t value = GetValue(channel, parameter);
    if (raw || IsResetting())
        return value;
    const int32_t minimum = GetIndParamMin(parameter, channel);
    const int32_t maximum = GetIndParamMax(parameter, channel);
    return value >= minimum && value <= maximum ? value : GetDefaultValue(channel, parameter);
}

MemResult CElement::GetValueLocation(
    uint32_t channel, uint32_t parameter, uint32_t* offset, uint32_t* size, uint32_t* bit) const
{
    *offset = *size = *bit = 0;
    // Offsets exist only in the scene area, because they are counted from its main base. On
    // failure the three outputs are left at 0.
    if (!IsSceneArea() || !m_buffers || !IndexesValid(channel, parameter))
        return kMemOutOfRange;
    const uint8_t kind = GetParamRange(parameter)->kind;
    // Built from m_buffers and not from ValueAddress, so the offset is the same whichever scene
    // base the client uses. A bit value reports size 0 and its position within the byte.
    const uint8_t* p
        = m_buffers[parameter] + (kind == kBit ? (channel >> 3) : channel * (kind & 0x7F));
    *offset = uint32_t(p - m_clientTable->mainSceneBase);
    *size = kind & 0x7Fu;
    *bit = kind == kBit ? (channel & 7) : 0;
    return kMemOK;
}

// ---------------------------------------------------------------------------------------------
// Writing

MemResult CElement::SetValue(
    uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask, uint32_t mode)
{
    // Leaves before the client's flag is touched, so a bad index has no side effect.
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    TClientRecord& client = CurrentClient();
    // Check and related procedures may call SetValue again. Only the outermost call clears the
    // flag; if an inner one did, the outer write would be stored without its change mark.
    const uint8_t wasInSetValue = client.inSetValue;
    client.inSetValue = 1;
    const MemResult result = SetValueChecked(channel, parameter, value, mask, mode);
    if (!wasInSetValue)
        client.inSetValue = 0;
    return result;
}

MemResult CElement::SetValueChecked(
    uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask, uint32_t mode)
{
    // 1-2. Indexes (checked in raw mode too: a bad index never reaches the buffers) and the
    // range clamp, which raw mode skips.
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    // The old value is compared after the clamp. With a maximum of 100 already stored, a write of
    // 150 becomes 100 and ends as kMemSameParameter, before any rule runs.
    const int32_t old = GetValue(channel, parameter);
    if (!m_rawMode) {
        int32_t minimum;
        const int32_t maximum = GetRange(&minimum, parameter, channel);
        value = Clamp(GetParamRange(parameter)->kind, value, minimum, maximum);
    }
    // 3.
    if (value == old)
        return kMemSameParameter;
    // 4-5. The check procedure may refuse the write, change the value or redirect it.
    TProcRecord record { m_index, channel, parameter, value };
    // Read once, so the check and the related procedure follow the same setting even if one of
    // them switches rule processing.
    const bool rules = IsRuleProcessingOn();
    const TParamRange& range = *GetParamRange(parameter);
    if (rules && range.check >= 1 && range.check <= kCheckProcLimit) {
        const auto* procs
            = static_cast<const TCheckTableEntry*>(m_mixer->GetDescSet().word[kDescCheckProcs]);
        const MemResult checked = procs[range.check].check(GetElements(), &record, mask);
        // A refusal by the check procedure is announced with the write's mode before the result is
        // returned.
        if (checked == kMemParameterLocked) {
            const uint32_t data[1] = { mode };
            m_mixer->SendEvent(55, kMaskAllClasses, data, 1);
        }
        // The procedure has dealt with the write itself: the caller sees success, and nothing more
        // is stored or marked here.
        if (checked == kMemProcessedByException)
            return kMemOK;
        if (checked != kMemOK)
            return checked;
    }
    // 6.
    if (IsLockedByUserLevel(mode, channel, parameter, value))
        return kMemParameterLocked;
    // 7. The related procedure of the element the record now names.
    CElement* target = m_mixer->GetElement(record.element);
    // The check procedure may have changed element, channel and parameter in the record, so they
    // are validated again, this time against the element they now name.
    if (!target || !target->IndexesValid(record.channel, record.parameter))
        return kMemOutOfRange;
    const uint32_t ruleKind = target->GetRuleKind();
    if (rules && ruleKind >= 1 && ruleKind <= kRelatedProcLimit) {
        const auto* procs
            = static_cast<const TRelatedProc*>(m_mixer->GetDescSet().word[kDescRelatedProcs]);
        // A related procedure may write further values and so come back here. The shared depth
        // counter ends such chains: at the limit the write is dropped and reported as
        // kMemSameParameter.
        if (m_clientTable->relatedDepth >= kMaxRelatedDepth)
            return kMemSameParameter;
        ++m_clientTable->relatedDepth;
        // The procedure may still alter the record, and what it leaves there is stored below. If
        // it returns false, this write is not stored.
        const bool go = procs[ruleKind](GetElements(), &record, m_clientTable->relatedMask & mask);
        --m_clientTable->relatedDepth;
        if (!go)
            return kMemSameParameter;
    }
    // 8-9.
    const MemResult result
        = target->StoreValue(record.channel, record.parameter, record.value, mask);
    // Only a write that came through SetValue is marked as changed; a direct call of this method
    // without the client's flag stores the value and sends its event but leaves no mark.
    if (result == kMemOK && CurrentClient().inSetValue)
        target->MarkChanged(record.channel, record.parameter, mask);
    return result;
}

// Event 28 carries value, element, parameter and channel in that order.
void CElement::SendValueStored(uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask)
{
    if (CanNotify()) {
        const uint32_t data[4] = { uint32_t(value), m_index, parameter, channel };
        m_mixer->SendEvent(28, mask, data, 4);
    }
}

// Stores without clamping, rules, locks or a comparison with the old value, and does not set
// change marks. Callers add MarkChanged when they need one.
MemResult CElement::StoreValue(uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask)
{
    if (!m_buffers)
        return kMemNotAvailable;
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    Encode(GetParamRange(parameter)->kind, ValueAddress(channel, parameter), channel, value);
    // A reset rewrites the values without the scene counting as edited by it.
    if (!IsResetting())
        MarkAreaEdited(channel, parameter);
    SendValueStored(channel, parameter, value, mask);
    return kMemOK;
}

// Reports kMemSameParameter when the stored form would stay the same, so callers can skip the
// change mark.
MemResult CElement::StoreValueIfChanged(
    uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask)
{
    if (!m_buffers)
        return kMemNotAvailable;
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    // The new value is compared in its stored form: writing 300 to a kUInt8 that holds 44 changes
    // nothing and counts as equal.
    if (GetValue(channel, parameter) == Normalise(GetParamRange(parameter)->kind, value))
        return kMemSameParameter;
    // The qualified name calls this class's StoreValue directly, without virtual dispatch.
    return CElement::StoreValue(channel, parameter, value, mask);
}

void CElement::MarkAreaEdited(uint32_t channel, uint32_t parameter)
{
    // Writes by a client whose base is not the main one go to another copy of the scene area, so
    // they do not make the current scene edited.
    if (IsEditMarkSuppressed() || !IsSceneArea() || !IsMainClient())
        return;
    if (ExemptFromEditMark(m_index, parameter))
        return;
    (void)channel;
    CElement* library = m_mixer->GetElement(kBackupLibrary);
    // The flag is marked as changed only when it goes from clear to set. Further edits find it at
    // 1, get kMemSameParameter and add no new mark.
    if (library && library->StoreValueIfChanged(0, kLibEditFlag, 1, kMaskAllClasses) == kMemOK)
        library->MarkChanged(0, kLibEditFlag, kMaskAllClasses);
}

// Writes to an element given by its number, past clamp, check and related procedures and
// user-level lock. An unchanged value returns kMemSameParameter and is not marked; a changed one
// is stored, signalled and marked.
MemResult CElement::SetRawValue(
    uint32_t element, uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask)
{
    CElement* target = m_mixer->GetElement(element);
    if (!target || !target->IndexesValid(channel, parameter))
        return kMemOutOfRange;
    const MemResult result = target->StoreValueIfChanged(channel, parameter, value, mask);
    if (result != kMemOK)
        return result;
    return target->MarkChanged(channel, parameter, mask);
}

namespace {

// Native-order arrays of 16-bit and 32-bit values must be aligned to their unit.
bool ArrayAligned(uint8_t kind, const void* array)
{
    // Values are accessed through typed pointers, so a 32-bit array has to start at a multiple of
    // 4 and a 16-bit one at an even address.
    const uintptr_t address = reinterpret_cast<uintptr_t>(array);
    switch (kind & 0x7F) {
    case 2:
        return (address & 1) == 0;
    case 4:
        return (address & 3) == 0;
    default:
        return true;
    }
}

} // namespace

// Takes one value per channel, in native byte order for the wider kinds and packed for bits, and
// passes each through SetRawValue. No range limit or rule is applied.
MemResult CElement::SetParamArray(
    uint32_t parameter, uint32_t size, const void* source, uint32_t mask)
{
    if (parameter >= m_params)
        return kMemOutOfRange;
    const uint8_t kind = GetParamRange(parameter)->kind;
    // The size is in bytes: a 16-bit parameter with 20 channels needs at least 40, a bit parameter
    // with 20 channels 3.
    if (size < GetParamBufferSize(parameter))
        return kMemNotEnoughBuffer;
    if (!source || !ArrayAligned(kind, source) || !m_buffers)
        return kMemNotAvailable;
    const auto* bytes = static_cast<const uint8_t*>(source);
    for (uint32_t c = 0; c < m_channels; ++c) {
        int32_t value;
        switch (kind) {
        case kBit:
            value = TestBit(bytes, c);
            break;
        case kUInt8:
            value = bytes[c];
            break;
        case kInt8:
            value = int8_t(bytes[c]);
            break;
        case kUInt16:
            value = static_cast<const uint16_t*>(source)[c];
            break;
        case kInt16:
            value = static_cast<const int16_t*>(source)[c];
            break;
        default:
            value = static_cast<const int32_t*>(source)[c];
            break;
        }
        // The result is left unused on purpose of the loop: kMemSameParameter for one channel must
        // not stop the others, and the index and buffers were checked above.
        SetRawValue(m_index, c, parameter, value, mask);
    }
    return kMemOK;
}

// The counterpart of SetParamArray with the same layout. Values are taken as stored, without
// validation, and from the scene copy that the client currently uses.
MemResult CElement::GetParamArray(uint32_t parameter, uint32_t size, void* destination) const
{
    if (parameter >= m_params)
        return kMemOutOfRange;
    const uint8_t kind = GetParamRange(parameter)->kind;
    const uint32_t bytes = GetParamBufferSize(parameter);
    if (size < bytes)
        return kMemNotEnoughBuffer;
    if (!destination || !ArrayAligned(kind, destination))
        return kMemNotAvailable;
    // An element without buffers reads as all zeros and still succeeds, whereas SetParamArray
    // refuses it.
    if (!m_buffers) {
        std::memset(destination, 0, bytes);
        return kMemOK;
    }
    if (kind == kBit) {
        // Packed bits have no byte order, so the stored bytes can be copied as they are. Wider
        // kinds have to be decoded from big-endian one by one.
        std::memcpy(destination, ValueAddress(0, parameter), bytes);
        return kMemOK;
    }
    for (uint32_t c = 0; c < m_channels; ++c) {
        const int32_t value = GetValue(c, parameter);
        // The sign does not matter here: the cast keeps the bit pattern, so -1 of an 8-bit kind
        // goes out as 0xFF.
        switch (kind & 0x7F) {
        case 1:
            static_cast<uint8_t*>(destination)[c] = uint8_t(value);
            break;
        case 2:
            static_cast<uint16_t*>(destination)[c] = uint16_t(value);
            break;
        default:
            static_cast<int32_t*>(destination)[c] = value;
            break;
        }
    }
    return kMemOK;
}

// Packs the parameters first to last of one channel without gaps, in stored big-endian form. A
// zero byte follows the last value, so the destination needs one byte more than the sum of the
// unit sizes: for widths 1, 2 and 4 that is 8 bytes.
MemResult CElement::GetChannelBytes(
    uint32_t channel, uint32_t first, uint32_t last, uint8_t* destination) const
{
    if (!destination || channel >= m_channels || first > last || last >= m_params)
        return kMemOutOfRange;
    for (uint32_t p = first; p <= last; ++p) {
        const uint32_t n = GetParamUnitSize(p);
        if (m_buffers)
            std::memcpy(destination, ValueAddress(channel, p), n);
        else
            std::memset(destination, 0, n);
        destination += n;
    }
    *destination = 0;
    return kMemOK;
}

// Works in three passes over the span: locks, check procedures, then the bytes. The copy loop
// starts only when the first two have passed for each parameter, so a refusal does not leave the
// span half copied.
MemResult CElement::SetChannelBytes(uint32_t channel, uint32_t first, uint32_t last,
    const uint8_t* source, uint32_t mask, uint32_t mode)
{
    if (!source || channel >= m_channels || first > last || last >= m_params)
        return kMemOutOfRange;
    if (!m_buffers)
        return kMemNotAvailable;
    for (uint32_t p = first; p <= last; ++p) {
        if (IsLockedByUserLevel(mode, channel, p, int32_t(0xDEADBEEFu)))
            return kMemParameterLocked;
    }
    if (IsRuleProcessingOn()) {
        const auto* procs
            = static_cast<const TCheckTableEntry*>(m_mixer->GetDescSet().word[kDescCheckProcs]);
        for (uint32_t p = first; p <= last; ++p) {
            const uint8_t check = GetParamRange(p)->check;
            if (check < 1 || check > kCheckProcLimit)
                continue;
            // Only the procedure's result is used here; a value or target that it puts into the
            // record is dropped with it.
            TProcRecord record { m_index, channel, p, 0 };
            const MemResult result = procs[check].check(GetElements(), &record, mask);
            if (result != kMemOK)
                return result;
        }
    }
    for (uint32_t p = first; p <= last; ++p) {
        const uint32_t n = GetParamUnitSize(p);
        uint8_t* stored = ValueAddress(channel, p);
        // Stored and source bytes have the same order, so a plain comparison finds real changes,
        // and equal values cause no event or mark.
        if (std::memcmp(stored, source, n) != 0) {
            std::memcpy(stored, source, n);
            // Comes after the copy because GetValue has to read the new value for the event.
            SendValueStored(channel, p, GetValue(channel, p), mask);
            MarkChanged(channel, p, mask);
            MarkAreaEdited(channel, p);
        }
        source += n;
    }
    return kMemOK;
}

// Copies the stored big-endian bytes of the main buffer, even while the client's base points at
// another scene copy. GetParamArray follows the client's base and converts to native order.
MemResult CElement::CopyParamBuffer(uint32_t parameter, void* destination, uint32_t size) const
{
    if (parameter >= m_params)
        return kMemOutOfRange;
    if (!m_buffers)
        return kMemNotAvailable;
    const uint32_t bytes = GetParamBufferSize(parameter);
    if (size < bytes)
        return kMemNotEnoughBuffer;
    std::memcpy(destination, m_buffers[parameter], bytes);
    return kMemOK;
}

// Runs this element's related procedure on a given record without storing the result, and returns
// the value the procedure leaves there. Without a procedure or at the depth limit the value comes
// back unchanged. The mask is passed as given, not narrowed by the shared related mask.
int32_t CElement::RunRelated(
    uint32_t element, uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask)
{
    const uint32_t ruleKind = GetRuleKind();
    if (ruleKind < 1 || ruleKind > kRelatedProcLimit)
        return value;
    const auto* procs
        = static_cast<const TRelatedProc*>(m_mixer->GetDescSet().word[kDescRelatedProcs]);
    if (m_clientTable->relatedDepth >= kMaxRelatedDepth)
        return value;
    TProcRecord record { element, channel, parameter, value };
    ++m_clientTable->relatedDepth;
    procs[ruleKind](GetElements(), &record, mask);
    --m_clientTable->relatedDepth;
    return record.value;
}

// The quietest write: it encodes the value and leaves events, edit flag and change marks alone.
// Clamping is up to the caller as well.
MemResult CElement::WriteValueDirect(uint32_t channel, uint32_t parameter, int32_t value)
{
    if (!m_buffers)
        return kMemNotAvailable;
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    Encode(GetParamRange(parameter)->kind, ValueAddress(channel, parameter), channel, value);
    return kMemOK;
}

bool CElement::IsLockedByUserLevel(
    uint32_t mode, uint32_t channel, uint32_t parameter, int32_t value) const
{
    // 1-2. Only writes of modes 1 and 2 are checked, and only while a check applies.
    if (mode != 1 && mode != 2)
        return false;
    // With no map in force, or at a level that does not lock, nothing is refused.
    const CUserLevelKeyMap* map = m_mixer->GetUserLevelMapInForce();
    if (!map)
        return false;
    const uint32_t level = map->CurrentLevel();
    if (!CUserLevelKeyMap::IsLockingLevel(level))
        return false;
    // 3.
    const TUserLevelRecord record { uint16_t(m_index), uint16_t(parameter), {} };
    if (map->IsAllowed(level, kUserOpParameter, record, channel, value))
        return false;
    // A refusal is announced from here, so asking the question has a side effect and callers need
    // not send the event again.
    const uint32_t data[1] = { kUserOpParameter };
    m_mixer->SendEvent(55, kMaskAllClasses, data, 1);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Change marks

uint32_t CElement::MarkBit(uint32_t changeClass, uint32_t channel, uint32_t parameter) const
{
    // Each channel has a row of bits. In class 0 with 3 groups, group 1 of channel 2 is bit 1 + 3
    // * 2 = 7; in another class with 10 parameters, parameter 4 of channel 2 is bit 24.
    if (changeClass == 0)
        return ParamGroup(m_description, parameter) + GetGroupCount() * channel;
    return m_params * channel + parameter;
}

// The exact number of bits in use. MarkBytes is rounded up to whole bytes, and the spare bits in
// the last one have to stay 0.
uint32_t CElement::ValidMarkBits(uint32_t changeClass) const
{
    return (changeClass == 0 ? GetGroupCount() : m_params) * m_channels;
}

uint32_t CElement::MarkBytes(uint32_t changeClass) const
{
    return changeClass == 0 ? m_groupMarkBytes : m_classMarkBytes;
}

// Reads 64 bits of the bitmap so that bit n of the bitmap is bit n & 63 of word n >> 6 on any byte
// order.
uint64_t CElement::MarkWord(uint32_t changeClass, uint32_t word) const
{
    const uint8_t* bitmap = m_marks[changeClass];
    const uint32_t first = word * 8;
    const uint32_t bytes = MarkBytes(changeClass);
    uint64_t bits = 0;
    if constexpr (std::endian::native == std::endian::little) {
        // Byte i of the word holds its bits 8i to 8i + 7, as a little-endian load reads them.
        if (first + 8 <= bytes) {
            std::memcpy(&bits, bitmap + first, 8);
            return bits;
        }
    }
    // Serves big-endian processors and the short word at the end. Bytes past the bitmap count as
    // 0: with 10 bytes, word 1 is made of bytes 8 and 9 only.
    for (uint32_t i = 0; i < 8 && first + i < bytes; ++i)
        bits |= uint64_t(bitmap[first + i]) << (8 * i);
    return bits;
}

// Bitmap, count, summary and m_changedClasses have to agree, so single marks are set here and in
// ClearMarkBit, and bulk changes bring the other three up to date themselves.
void CElement::SetMarkBit(uint32_t changeClass, uint32_t bit)
{
    m_changedClasses |= 1u << changeClass;
    // A bit that is already set must not be counted twice, or the count would never get back to 0.
    if (TestBit(m_marks[changeClass], bit))
        return;
    SetBit(m_marks[changeClass], bit);
    ++m_markCounts[changeClass];
    // Bit 5000 lies in bitmap word 78, which is bit 14 of summary word 1.
    const uint32_t word = bit >> 6;
    m_markSummary[changeClass][word >> 6] |= uint64_t(1) << (word & 63);
}

void CElement::ClearMarkBit(uint32_t changeClass, uint32_t bit)
{
    if (TestBit(m_marks[changeClass], bit)) {
        ClearBit(m_marks[changeClass], bit);
        --m_markCounts[changeClass];
        const uint32_t word = bit >> 6;
        // The summary bit stands for 64 marks and may go only when the last of them is cleared.
        if (MarkWord(changeClass, word) == 0)
            m_markSummary[changeClass][word >> 6] &= ~(uint64_t(1) << (word & 63));
    }
    // The class counts as changed until its last mark is gone.
    if (m_markCounts[changeClass] == 0)
        m_changedClasses &= ~(1u << changeClass);
}

// Rebuilds count, summary and class bit from the bitmap after a bulk change that went past
// SetMarkBit.
void CElement::RecountMarks(uint32_t changeClass)
{
    std::vector<uint64_t>& summary = m_markSummary[changeClass];
    std::fill(summary.begin(), summary.end(), 0);
    uint32_t count = 0;
    const uint32_t words = (MarkBytes(changeClass) + 7) / 8;
    for (uint32_t w = 0; w < words; ++w) {
        if (const uint64_t bits = MarkWord(changeClass, w)) {
            count += uint32_t(std::popcount(bits));
            summary[w >> 6] |= uint64_t(1) << (w & 63);
        }
    }
    m_markCounts[changeClass] = count;
    if (count)
        m_changedClasses |= 1u << changeClass;
    else
        m_changedClasses &= ~(1u << changeClass);
}

// Returns the first marked bit at or after from, or UINT32_MAX if there is none. It looks at the
// rest of the current word first and then lets the summary lead it to the next word that is not
// empty.
uint32_t CElement::NextMarkBit(uint32_t changeClass, uint32_t from) const
{
    constexpr uint32_t kNone = UINT32_MAX;
    if (m_markCounts[changeClass] == 0 || from >= ValidMarkBits(changeClass))
        return kNone;
    const uint32_t word = from >> 6;
    // The shift drops the marks below from: for from 70 it is word 1 without its lowest 6 bits.
    if (const uint64_t bits = MarkWord(changeClass, word) & (~uint64_t(0) << (from & 63)))
        return (word << 6) + uint32_t(std::countr_zero(bits));
    const std::vector<uint64_t>& summary = m_markSummary[changeClass];
    const uint32_t next = word + 1;
    for (uint32_t s = next >> 6; s < summary.size(); ++s) {
        uint64_t marked = summary[s];
        // Only the first summary word can contain words before next; the later ones are taken
        // whole.
        if (s == next >> 6)
            marked &= ~uint64_t(0) << (next & 63);
        if (marked) {
            const uint32_t found = (s << 6) + uint32_t(std::countr_zero(marked));
            // Depends on the summary being exact: an empty word would give 64 here and so a bit of
            // the following word.
            return (found << 6) + uint32_t(std::countr_zero(MarkWord(changeClass, found)));
        }
    }
    return kNone;
}

// Looks for the next changed value from the given position on, including that position, and
// updates channel and parameter. To go on, the caller raises parameter by one; it may reach
// m_params, since with 10 parameters channel 2, parameter 10 is bit 30, the same as channel 3,
// parameter 0.
bool CElement::NextChanged(uint32_t mask, uint32_t& channel, uint32_t& parameter) const
{
    if (!KeepsChangeMarks() || m_params == 0 || channel >= m_channels)
        return false;
    const uint32_t from = m_params * channel + parameter;
    uint32_t first = UINT32_MAX;
    // Starts at class 1, because a mark of class 0 names a group and not a single parameter.
    for (uint32_t k = 1; k < kChangeClassCount; ++k) {
        // The lowest bit among the requested classes wins, so a value marked in several of them is
        // reported once per position.
        if ((mask & (1u << k)) && m_marks[k])
            first = std::min(first, NextMarkBit(k, from));
    }
    // Also catches UINT32_MAX, which remains when no class has a mark left.
    if (first >= m_params * m_channels)
        return false;
    channel = first / m_params;
    parameter = first % m_params;
    return true;
}

MemResult CElement::MarkChanged(uint32_t channel, uint32_t parameter, uint32_t mask)
{
    // A client on another scene base changes a copy and not the live memory, so its writes leave
    // no marks and send no event 27, yet count as successful.
    if (!KeepsChangeMarks() || !IsMainClient())
        return kMemOK;
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    for (uint32_t k = 0; k < kChangeClassCount; ++k) {
        // Sets the group bit as well when the mask includes class 0, so one change can appear in
        // both layouts.
        if ((mask & (1u << k)) && m_marks[k])
            SetMarkBit(k, MarkBit(k, channel, parameter));
    }
    if (CanNotify()) {
        const uint32_t data[4] = { GetClassMask() & mask, m_index, parameter, channel };
        m_mixer->SendEvent(27, mask, data, 4);
    }
    return kMemOK;
}

MemResult CElement::SetChanged(uint32_t channel, uint32_t parameter, uint32_t mask)
{
    if (!KeepsChangeMarks())
        return kMemOK;
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    // An empty class mask is an error, whereas classes that this element does not keep are
    // accepted and ignored. Raw mode skips both tests, and MarkChanged then passes over classes
    // without a bitmap.
    if (!m_rawMode) {
        if ((mask & kMaskAllClasses) == 0)
            return kMemOutOfRange;
        if ((mask & GetClassMask()) == 0)
            return kMemOK;
    }
    return MarkChanged(channel, parameter, mask);
}

// Tests a single class even if the mask names several: class 0 if it is requested and kept,
// otherwise the lowest requested one that is kept. With clear set only the mark of that class
// goes; ClearChanged clears the value in each requested class.
bool CElement::TestChanged(uint32_t channel, uint32_t parameter, uint32_t mask, bool clear)
{
    if (!KeepsChangeMarks() || (mask & kMaskAllClasses) == 0 || !IndexesValid(channel, parameter)
        || (mask & GetClassMask()) == 0)
        return false;
    int32_t tested = -1;
    if ((mask & 1) && m_marks[0]) {
        tested = 0;
    } else {
        for (uint32_t k = 1; k < kChangeClassCount; ++k) {
            if ((mask & (1u << k)) && m_marks[k]) {
                tested = int32_t(k);
                break;
            }
        }
    }
    if (tested < 0)
        return false;
    const uint32_t bit = MarkBit(uint32_t(tested), channel, parameter);
    if (!TestBit(m_marks[tested], bit))
        return false;
    if (clear)
        ClearMarkBit(uint32_t(tested), bit);
    return true;
}

MemResult CElement::ClearChanged(uint32_t channel, uint32_t parameter, uint32_t mask)
{
    if (!KeepsChangeMarks())
        return kMemOK;
    if (!IndexesValid(channel, parameter))
        return kMemOutOfRange;
    for (uint32_t k = 0; k < kChangeClassCount; ++k) {
        // In class 0 the bit is shared by the whole parameter group, so clearing it for one
        // parameter clears it for its group in this channel.
        if ((mask & (1u << k)) && m_marks[k])
            ClearMarkBit(k, MarkBit(k, channel, parameter));
    }
    return kMemOK;
}

MemResult CElement::SetAllChanged(uint32_t mask)
{
    if (!KeepsChangeMarks())
        return kMemOK;
    if ((mask & kMaskAllClasses) == 0)
        return kMemOutOfRange;
    for (uint32_t k = 0; k < kChangeClassCount; ++k) {
        if (!(mask & (1u << k)) || !m_marks[k])
            continue;
        const uint32_t bits = ValidMarkBits(k);
        // Fills the whole bytes and then only the used bits of the last one: 60 bits give seven
        // bytes of 0xFF and a final 0x0F. Marks in the spare bits would falsify the count and show
        // up as values that don't exist.
        std::memset(m_marks[k], 0xFF, bits >> 3);
        if (bits & 7)
            m_marks[k][bits >> 3] = uint8_t((1u << (bits & 7)) - 1);
        RecountMarks(k);
    }
    return kMemOK;
}

MemResult CElement::ClearAllChanged(uint32_t mask)
{
    if (!KeepsChangeMarks())
        return kMemOK;
    if ((mask & kMaskAllClasses) == 0)
        return kMemOutOfRange;
    for (uint32_t k = 0; k < kChangeClassCount; ++k) {
        if (!(mask & (1u << k)) || !m_marks[k])
            continue;
        // After zeroing the bitmap the other three records have known values, so they are reset
        // directly without a recount.
        std::memset(m_marks[k], 0, MarkBytes(k));
        std::fill(m_markSummary[k].begin(), m_markSummary[k].end(), 0);
        m_markCounts[k] = 0;
        m_changedClasses &= ~(1u << k);
    }
    return kMemOK;
}

// Answers from the class bit without scanning the bitmap, and does so for the lowest requested
// class that the element keeps.
bool CElement::HasChanged(uint32_t mask) const
{
    for (uint32_t k = 0; k < kChangeClassCount; ++k) {
        if ((mask & (1u << k)) && m_marks[k])
            return (m_changedClasses >> k) & 1;
    }
    return false;
}

// ---------------------------------------------------------------------------------------------
// Clients, modes and memory access

TClientRecord& CElement::CurrentClient() const
{
    // The mixer's client number is used unchecked and has to be below clientCount. All elements
    // share the record, so a flag set through one element holds for all of them.
    return m_clientTable->clients[m_mixer->GetCurrentClient()];
}

bool CElement::CanNotify() const
{
    // Notification needs both the mixer's general switch and a client that has not suppressed it.
    return m_mixer->IsNotifyOn() && !CurrentClient().notifySuppressed;
}

void CElement::SetRuleProcessing(bool on, bool allClients)
{
    SetClientFlag(&TClientRecord::ruleProcessing, on, allClients);
    // The event follows each call, even one that leaves the setting as it was, unless notification
    // is off.
    if (CanNotify()) {
        const uint32_t data[1] = { on ? 1u : 0u };
        m_mixer->SendEvent(32, kMaskAllClasses, data, 1);
    }
}

bool CElement::IsRuleProcessingOn() const
{
    return CurrentClient().ruleProcessing != 0;
}

void CElement::SuppressNotify(bool on)
{
    CurrentClient().notifySuppressed = on;
}

bool CElement::IsNotifySuppressed() const
{
    return CurrentClient().notifySuppressed != 0;
}

void CElement::SetRecallFlag(bool on)
{
    CurrentClient().recallFlag = on;
}

bool CElement::IsRecallFlag() const
{
    return CurrentClient().recallFlag != 0;
}

// The member pointer picks the flag, so one function serves all the setters that can address
// either the current client or every client.
void CElement::SetClientFlag(uint8_t TClientRecord::*flag, bool on, bool allClients)
{
    if (!allClients) {
        CurrentClient().*flag = on;
        return;
    }
    for (uint32_t c = 0; c < m_clientTable->clientCount; ++c)
        m_clientTable->clients[c].*flag = on;
}

void CElement::SuppressEditMark(bool on, bool allClients)
{
    SetClientFlag(&TClientRecord::editMarksSuppressed, on, allClients);
}

bool CElement::IsEditMarkSuppressed() const
{
    return CurrentClient().editMarksSuppressed != 0;
}

void CElement::SetChangeMarkOff(bool on, bool allClients)
{
    SetClientFlag(&TClientRecord::changeMarkOff, on, allClients);
}

bool CElement::IsChangeMarkOff() const
{
    return CurrentClient().changeMarkOff != 0;
}

void CElement::SetInSetValue(bool on)
{
    CurrentClient().inSetValue = on;
}

bool CElement::IsInSetValue() const
{
    return CurrentClient().inSetValue != 0;
}

void CElement::SetMainBase(uint8_t* address)
{
    // ValueAddress and IsMainClient compare against this address. After it changes, clients that
    // still hold the old base no longer count as main until SetClientBase gives them the new one.
    m_clientTable->mainSceneBase = address;
}

uint8_t* CElement::GetMainBase() const
{
    return m_clientTable->mainSceneBase;
}

void CElement::SetClientBase(uint8_t* address, bool allClients)
{
    if (!allClients) {
        CurrentClient().sceneBase = address;
        return;
    }
    for (uint32_t c = 0; c < m_clientTable->clientCount; ++c)
        m_clientTable->clients[c].sceneBase = address;
}

uint8_t* CElement::GetClientBase() const
{
    return CurrentClient().sceneBase;
}

bool CElement::IsMainClient() const
{
    // Being main is no stored state but follows from the address: a client becomes main again as
    // soon as its base is set back to the main one.
    return CurrentClient().sceneBase == m_clientTable->mainSceneBase;
}

MemResult CElement::SetClientBaseToSceneEntry(uint32_t entry)
{
    // The scene library's image of the entry holds the scene area right after its header.
    CLibraryBase* scenes = m_mixer->GetLibraryCount() ? m_mixer->GetLibraries()[0] : nullptr;
    // The scene library has to exist and be initialised; on this and on the next failure the
    // client keeps its former base.
    if (!scenes || !scenes->IsInitialised())
        return kMemNotAvailable;
    uint8_t* address = nullptr;
    const MemResult located = scenes->GetListEntryAddress(entry, &address);
    if (located != kMemOK)
        return located;
    // The header is skipped so that offsets from the main base fit the image. From here on this
    // client reads and writes scene values in the entry and leaves no change marks, until its base
    // is set back.
    CurrentClient().sceneBase = address + kImageHeaderBytes;
    return kMemOK;
}

bool CElement::TestRecallMark(uint32_t channel, uint32_t parameter) const
{
    if (!m_recallMarks || !IndexesValid(channel, parameter))
        return false;
    // Recall marks use the row layout of the classes from 1 up, but they have no count or summary
    // to keep in step.
    return TestBit(m_recallMarks, m_params * channel + parameter);
}

void CElement::SetRecallMark(uint32_t channel, uint32_t parameter, bool on)
{
    if (!m_recallMarks || !IndexesValid(channel, parameter))
        return;
    if (on)
        SetBit(m_recallMarks, m_params * channel + parameter);
    else
        ClearBit(m_recallMarks, m_params * channel + parameter);
}

void CElement::SetRecallMarks(uint32_t channel, uint32_t first, uint32_t last, bool on)
{
    // A first parameter out of range is refused, while a last one beyond the end is cut to the
    // final parameter.
    if (!m_recallMarks || channel >= m_channels || first >= m_params || first > last)
        return;
    const uint32_t row = m_params * channel;
    // The end is exclusive. With 10 parameters, channel 2, first 3 and last 50 give the bits [23,
    // 30). Cutting last before adding 1 also keeps a last of UINT32_MAX from wrapping.
    SetBitRange(m_recallMarks, row + first, row + std::min(last, m_params - 1) + 1, on);
}

void CElement::SetRecallMarksOfEveryChannel(uint32_t first, uint32_t last, bool on)
{
    if (!m_recallMarks || first >= m_params || first > last)
        return;
    last = std::min(last, m_params - 1);
    const uint32_t bits = m_params * m_channels;
    if (first == 0 && last == m_params - 1) {
        SetBitRange(m_recallMarks, 0, bits, on); // the rows follow each other without a gap
        return;
    }
    // A partial span is repeated in each channel's row, which starts m_params bits after the one
    // before.
    for (uint32_t row = 0; row < bits; row += m_params)
        SetBitRange(m_recallMarks, row + first, row + last + 1, on);
}

void CElement::SetAllRecallMarks(bool on)
{
    if (!m_recallMarks)
        return;
    const uint32_t bits = m_params * m_channels;
    std::memset(m_recallMarks, on ? 0xFF : 0, m_classMarkBytes);
    // Clears the spare bits of the last byte again, so that no mark exists outside the rows; with
    // 60 bits that byte becomes 0x0F.
    if (on && (bits & 7))
        m_recallMarks[bits >> 3] = uint8_t((1u << (bits & 7)) - 1);
}

void CElement::SetLevelTable(const int16_t* table)
{
    // Only the pointer is kept, so the table has to outlive its use. It applies to all elements.
    m_clientTable->levelTable = table;
}

const int16_t* CElement::GetLevelTable() const
{
    return m_clientTable->levelTable;
}

void CElement::SetRelatedMask(uint32_t mask)
{
    // SetValueChecked combines this with the mask of the write before it calls a related
    // procedure; the store and its change mark still use the full mask of the write.
    m_clientTable->relatedMask = mask;
}

uint32_t CElement::GetRelatedMask() const
{
    return m_clientTable->relatedMask;
}

const TPairSpan& CElement::GetPairSpan(uint32_t pairGroup) const
{
    // A group number out of range is answered with span 0, which the constructor never widens, so
    // the caller gets an empty span and loops from lowest to highest do nothing.
    return m_clientTable->pairSpans[pairGroup < kPairGroupCount ? pairGroup : 0];
}

bool CElement::IsNotifyOn() const
{
    return m_mixer->IsNotifyOn();
}

bool CElement::IsResetting() const
{
    // While this holds, StoreValue skips the edit mark and the validating reads return stored
    // values unchecked.
    return m_mixer->IsResetting();
}

CElement** CElement::GetElements() const
{
    // The procedures called from this class receive this array, which lets them reach other
    // elements by number.
    return m_mixer->GetElements();
}

CLibraryBase** CElement::GetLibraries() const
{
    return m_mixer->GetLibraries();
}

CCollectionBase** CElement::GetCollections() const
{
    return m_mixer->GetCollections();
}

bool CElement::RegisterCallback(uint32_t mask, MemAPICallback function)
{
    return m_mixer->RegisterCallback(mask, function);
}
