// Collections: the image layout of a content list, building images from the memory, checking,
// converting and validating images, recalling them into the memory with the console's rules,
// single values inside an image, factory content and the user-level check of operations.
#include "mem_col_base.h"

#include "mem_desc_names.h"
#include "mem_mixer.h"
#include "mem_user_level.h"

#include <cstring>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace {

constexpr const char* kSource = "mem_col_base";

// Assembles the value from single bytes, so it needs no alignment and does not depend on the byte
// order of the host: 0x01 0x02 reads as 258.
uint16_t ReadBigEndian16(const uint8_t* p)
{
    return uint16_t((p[0] << 8) | p[1]);
}

// The channels of one content item for a caller's channel: where they start in the element,
// how many values each parameter holds in the image, and whether the values go to every slice.
struct TItemChannels {
    uint32_t start;
    uint32_t count;
    // Set when one slice in the image stands for all slices of the element; RecallImage then
    // writes the same values once per slice.
    bool everySlice;
    // Set when the run covers the element from channel 0 to its last channel, which lets
    // BuildImage copy a parameter as one block. It stays false for slice items.
    bool wholeElement;
};

// Turns the caller's channel into element channels according to the item's selection flag.
// kAllChannels counts as 0 for items that start at the caller's channel. The result does not
// promise that start + count fits the element, so users test each channel against GetChannelCount.
TItemChannels ItemChannels(const TContentItem& item, const CElement& element, uint32_t channel,
    uint32_t dataType, uint32_t divisor)
{
    const bool all = channel == kAllChannels;
    const uint32_t caller = all ? 0 : channel;
    TItemChannels range { 0, item.channels, false, false };
    switch (item.flags & kItemChannelSelection) {
    case kItemFromCaller:
        range.start = caller;
        break;
    case kItemFromDataType:
        range.start = dataType;
        break;
    case kItemSlice:
        // With 48 channels and a divisor of 4 a slice has 12 channels, and caller 2 starts at 24.
        // For kAllChannels the start is 0 and everySlice is set. Walk computes the same count, and
        // the two must agree or values would land on wrong channels.
        range.count = element.GetChannelCount() / (divisor ? divisor : 1);
        range.start = all ? 0 : caller * range.count;
        range.everySlice = all && divisor > 1;
        return range;
    default:
        break;
    }
    range.wholeElement = range.start == 0 && range.count == element.GetChannelCount();
    return range;
}

// Walks the layout of a content list: every parameter run of every item with its byte offset
// in the image. Parameters start on a byte boundary, 16-bit and 32-bit values are aligned to
// their size, bit values are packed eight to a byte.
class CLayoutWalker {
public:
    // The elements are dereferenced without a test during the walk, so the list must have passed
    // ListFitsMemory for this memory.
    CLayoutWalker(const uint32_t* list, CElement** elements, uint32_t divisor)
        : m_items(ContentItems(list))
        , m_itemCount(ContentItemCount(list))
        , m_elements(elements)
        , m_divisor(divisor ? divisor : 1)
    {
    }

    // Calls visit(item index, item, element, parameter, offset, unit size or 0 for bits, count)
    // for every run; returns the image size.
    template <class Visit> uint32_t Walk(Visit&& visit) const
    {
        // offset is the next byte to use; pendingBits tells how many bits of the byte at offset
        // the last bit run has taken. Twelve bits at offset 0 leave offset 1 and four pending
        // bits, so the next run starts at 2, or at 4 if its values are 32 bits wide.
        uint32_t offset = 0, pendingBits = 0;
        for (uint32_t n = 0; n < m_itemCount; ++n) {
            const TContentItem& item = m_items[n];
            CElement* element = m_elements[item.element];
            const uint32_t count = (item.flags & kItemChannelSelection) == kItemSlice
                ? element->GetChannelCount() / m_divisor
                : item.channels;
            for (uint32_t p = item.firstParameter; p <= item.lastParameter; ++p) {
                const uint32_t size = element->GetIndParamSize(p);
                // A partly filled byte is closed before the next parameter, so two bit runs do not
                // share a byte.
                if (pendingBits) {
                    ++offset;
                    pendingBits = 0;
                }
                if (size)
                    offset = (offset + size - 1) / size * size;
                visit(n, item, *element, p, offset, size, count);
                if (size) {
                    offset += size * count;
                } else {
                    offset += count / 8;
                    pendingBits = count % 8;
                }
            }
        }
        if (pendingBits)
            ++offset;
        // The size is rounded up to an even number: 7 becomes 8 and 8 stays 8.
        return (offset + 1) & ~1u;
    }

private:
    const TContentItem* m_items;
    uint32_t m_itemCount;
    CElement** m_elements;
    uint32_t m_divisor;
};

// The address of image value i of a run.
inline uint8_t* ValueAt(uint8_t* image, uint32_t offset, uint32_t size, uint32_t i)
{
    // For bit values this gives just the byte, i / 8; the bit inside it follows from the index
    // that is handed to Encode or Decode along with the address. Value 10 lies in byte 1.
    return image + offset + (size ? i * size : i >> 3);
}
inline const uint8_t* ValueAt(const uint8_t* image, uint32_t offset, uint32_t size, uint32_t i)
{
    return image + offset + (size ? i * size : i >> 3);
}

// The elements whose neighbouring channels RecallImage exchanges when the balance swap is on. The
// mix balance is not among them.
bool IsBalanceElement(uint32_t element)
{
    return element == kMatrixBalance || element == kStereoBalance;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Construction

// The runs of each element parameter in a content list's layout, in layout order, so that a
// value is found without walking the whole list (a recall looks up thousands of values). The
// layout depends only on the list, the elements' fixed shapes and the channel divisor, so a
// list's runs stay valid until Init sets a new description.
struct CCollectionBase::TValuePlaces {
    struct Run {
        uint32_t offset;
        // Bytes per value, or 0 for a run of packed bits, as Walk reports it.
        uint32_t size;
        uint32_t values;
    };
    using Runs = std::unordered_map<uint64_t, std::vector<Run>>;
    // The element fills the upper 32 bits and the parameter the lower, so two different pairs
    // cannot share a key: element 3, parameter 5 gives 0x0000000300000005.
    static uint64_t Key(uint32_t element, uint32_t parameter)
    {
        return (uint64_t(element) << 32) | parameter;
    }
    // Guards lists, which LocateValue fills on demand and Init clears.
    std::mutex lock;
    // Keyed by the address of the content list, so a list must not change in place while its runs
    // are cached.
    std::unordered_map<const uint32_t*, Runs> lists;
};

// Collections of one memory share a single TCollectionSettings, which the memory points to. The
// first collection creates it and each one counts itself in, so the class filter and the balance
// swap apply to them all. The object is not usable until Init has succeeded.
CCollectionBase::CCollectionBase(CMixerMemory* memory)
    : m_extraBuffer(nullptr)
    , m_workImage(nullptr)
    , m_imageSizes(nullptr)
    , m_workImageSize(0)
    , m_memory(memory)
    , m_itemOffsets(nullptr)
    , m_converted(0)
    , m_initialised(0)
    , m_recalling(0)
    , mDeliveringFactoryData(0)
    , m_filter(nullptr)
    , m_description(nullptr)
    , m_index(0)
    , m_settings(memory->GetCollectionSettings())
    , m_imageSize(0)
    , m_places(std::make_unique<TValuePlaces>())
{
    if (!m_settings) {
        m_settings = new (std::nothrow) TCollectionSettings {};
        MEM_ASSERT(kSource, m_settings != nullptr);
        m_settings->clientCount = uint8_t(memory->GetClientCount());
        // All bits set means that no change class is excluded.
        m_settings->classFilter = 0xFFFFFFFFu;
        memory->SetCollectionSettings(m_settings);
    }
    ++m_settings->referenceCount;
}

// Only the item offsets and, with the last reference, the shared settings are deleted here. The
// work image and the extra buffer came from the memory's Allocate and must not be passed to
// delete.
CCollectionBase::~CCollectionBase()
{
    delete[] m_itemOffsets;
    if (m_settings && --m_settings->referenceCount == 0) {
        // The memory's pointer is cleared before the delete, but only if it still refers to these
        // settings, so that a later collection creates new ones instead of using freed memory.
        if (m_memory->GetCollectionSettings() == m_settings)
            m_memory->SetCollectionSettings(nullptr);
        delete m_settings;
    }
}

// The order matters. The description comes first because the accessors read it, the lists are
// checked before a walk dereferences their elements, and the largest size is known before the
// buffers are allocated. m_initialised is set last, so a first Init that fails leaves the storing
// and recalling methods refusing.
MemResult CCollectionBase::Init(CMixerMemory* memory, const uint32_t* description, uint32_t index)
{
    // 1.
    m_memory = memory;
    m_description = description;
    {
        // Runs cached for the previous description may belong to another divisor or list, so they
        // are dropped here.
        std::lock_guard<std::mutex> guard(m_places->lock);
        m_places->lists.clear();
    }
    m_index = uint16_t(index);
    SelectFilter();

    // 2.
    const MemResult lists = CheckContentLists();
    if (lists != kMemOK)
        return lists;
    const uint32_t* list = GetContentList();
    delete[] m_itemOffsets;
    // One entry is allocated even for an empty list. The previous array was released just before,
    // which allows Init to be called again.
    m_itemOffsets
        = new (std::nothrow) uint32_t[ContentItemCount(list) ? ContentItemCount(list) : 1] {};
    MEM_ASSERT(kSource, m_itemOffsets != nullptr);
    m_imageSize = ComputeLayout(list, m_itemOffsets);
    // GetImageSize reads the size through this pointer and returns 0 as long as it is null.
    m_imageSizes = &m_imageSize;

    // 3.
    m_workImageSize = GetMaxImageSize();
    // The work image is sized for the largest content version, not just for the one in use.
    const MemResult allocated = AllocateBuffers();
    if (allocated != kMemOK)
        return allocated;

    // 4.
    m_initialised = 1;
    return kMemOK;
}

// Returns the image size and, if offsets is given, the start of each item. Passing null for
// offsets asks for the size alone, as GetMaxImageSize does; a null list has size 0.
uint32_t CCollectionBase::ComputeLayout(const uint32_t* contentList, uint32_t* offsets) const
{
    if (!contentList)
        return 0;
    CLayoutWalker walker(contentList, m_memory->GetElements(), GetChannelDivisor());
    uint32_t last = 0xFFFFFFFFu;
    return walker.Walk([&](uint32_t n, const TContentItem&, const CElement&, uint32_t,
                           uint32_t offset, uint32_t, uint32_t) {
        // The visitor runs once per parameter, so only the first run of an item sets its offset.
        // The starting value of last makes item 0 count as new.
        if (offsets && n != last)
            offsets[n] = offset;
        last = n;
    });
}

uint32_t CCollectionBase::GetMaxImageSize() const
{
    uint32_t largest = 0;
    for (uint32_t version = 0; version <= HighestVersion(); ++version) {
        const uint32_t size = ComputeLayout(GetContentList(version), nullptr);
        if (size > largest)
            largest = size;
    }
    return largest;
}

MemResult CCollectionBase::AllocateBuffers()
{
    // Buffers are requested in 32-bit units, rounded up: 10 bytes need 3 units, and the memset
    // below clears all 12 bytes.
    m_workImage = static_cast<uint8_t*>(
        m_memory->Allocate((m_workImageSize + 3) / 4, kUnit32, kCategoryBufferTables));
    if (!m_workImage)
        return kMemNotEnoughMemory;
    std::memset(m_workImage, 0, (m_workImageSize + 3) & ~3u);
    if (const uint32_t extra = GetExtraBufferSize()) {
        m_extraBuffer = static_cast<uint8_t*>(
            m_memory->Allocate((extra + 3) / 4, kUnit32, kCategoryExtraBuffers));
        if (!m_extraBuffer)
            return kMemNotEnoughMemory;
        std::memset(m_extraBuffer, 0, extra);
    }
    return kMemOK;
}

// ---------------------------------------------------------------------------------------------
// Description

uint32_t CCollectionBase::HighestVersion() const
{
    // The description packs its fields into words. Word 0 holds the highest version in its low
    // half; word 1 the version in use above the contents entry; word 2 the initial data above the
    // filter; word 3 the store procedure in its high half; word 4 the procedure before a recall
    // above the one after it. Word 5 holds flags, divisor and data type from the top down, and
    // word 6 the extra buffer size.
    return m_description ? (m_description[0] & 0xFFFFu) : 0;
}

uint32_t CCollectionBase::VersionInUse() const
{
    return m_description ? (m_description[1] >> 16) : 0;
}

uint32_t CCollectionBase::CollectionFlags() const
{
    return m_description ? (m_description[5] >> 24) : 0;
}

// Null means that the version cannot be read here: no description, a version above the highest, an
// entry outside the table or an empty slot. Callers turn it into an error code or a size of 0, so
// the bounds must be tested before the table is indexed.
const uint32_t* CCollectionBase::GetContentList(uint32_t version) const
{
    if (!m_description || version > HighestVersion())
        return nullptr;
    const uint32_t entry = m_description[1] & 0xFFFFu;
    if (entry >= kContentEntryCount)
        return nullptr;
    const auto* table
        = static_cast<const TContentVersion* const*>(m_memory->GetDescSet().word[kDescContents]);
    return table[entry] ? table[entry][version].list : nullptr;
}

void CCollectionBase::SelectFilter()
{
    // Index 0 and indexes above kFilterLimit mean no filter, in which case RecallImage does not
    // ask for permission per value.
    const uint32_t filterIndex = m_description[2] & 0xFFFFu;
    m_filter = nullptr;
    if (filterIndex >= 1 && filterIndex <= kFilterLimit)
        m_filter = static_cast<const TFilterProc*>(
            m_memory->GetDescSet().word[kDescFilters])[filterIndex];
}

MemResult CCollectionBase::CheckContentLists() const
{
    // Every content version's list must name values of this memory.
    if (!GetContentList())
        return kMemVersion;
    // A gap in the versions is allowed, because ListFitsMemory accepts a null list; the version in
    // use has already been required to have one.
    for (uint32_t version = 0; version <= HighestVersion(); ++version) {
        if (!ListFitsMemory(GetContentList(version)))
            return kMemFormat;
    }
    return kMemOK;
}

// Rejects an unknown or void element, a reversed parameter range and a last parameter beyond the
// element. These are the conditions CLayoutWalker relies on.
bool CCollectionBase::ListFitsMemory(const uint32_t* list) const
{
    if (!list)
        return true;
    const TContentItem* items = ContentItems(list);
    for (uint32_t i = 0; i < ContentItemCount(list); ++i) {
        const CElement* element = m_memory->GetElement(items[i].element);
        if (!element || element->IsVoid() || items[i].firstParameter > items[i].lastParameter
            || items[i].lastParameter >= element->GetParamCount())
            return false;
    }
    return true;
}

const uint32_t* CCollectionBase::GetContentList() const
{
    return GetContentList(VersionInUse());
}

// A stored divisor of 0 counts as 1, so callers can divide by the result without a test.
uint32_t CCollectionBase::GetChannelDivisor() const
{
    const uint32_t divisor = m_description ? ((m_description[5] >> 16) & 0xFFu) : 1;
    return divisor ? divisor : 1;
}

uint32_t CCollectionBase::GetImageSize() const
{
    return m_imageSizes ? *m_imageSizes : 0;
}

uint32_t CCollectionBase::GetDataType() const
{
    return m_description ? (m_description[5] & 0xFFFFu) : 0;
}

uint32_t CCollectionBase::GetExtraBufferSize() const
{
    return m_description ? m_description[6] : 0;
}

uint8_t* CCollectionBase::GetExtraBuffer() const
{
    return m_extraBuffer;
}

void CCollectionBase::SetFilter(TFilterProc filter)
{
    m_filter = filter;
}

TFilterProc CCollectionBase::GetFilter() const
{
    return m_filter;
}

// The switch lives in the shared settings, so it affects the recalls of the other collections of
// this memory too.
void CCollectionBase::SetBalanceSwap(bool on)
{
    m_settings->balanceSwap = on ? 1 : 0;
}

bool CCollectionBase::IsRecalling() const
{
    return m_recalling != 0;
}

// There is a single variant here, so nothing has to be switched. StoreImage and ValidateImage
// still call this before they work on the values.
void CCollectionBase::SelectVariant(uint32_t) { }

uint32_t CCollectionBase::GetVariantCount() const
{
    return 1;
}

// ---------------------------------------------------------------------------------------------
// Callbacks, notifications and change classes

bool CCollectionBase::AddCallback(uint32_t event, uint32_t classMask, MemAPICallback function)
{
    // Callbacks are held by the memory, not by this collection. The destructor does not remove
    // them, so whoever adds one has to remove it.
    return m_memory->AddCallback(event, classMask, function);
}

bool CCollectionBase::RegisterCallback(uint32_t classMask, MemAPICallback function)
{
    return m_memory->RegisterCallback(classMask, function);
}

bool CCollectionBase::RemoveCallback(uint32_t event, uint32_t classMask, MemAPICallback function)
{
    return m_memory->RemoveCallback(event, classMask, function);
}

void CCollectionBase::SetNotifyOn(bool on)
{
    m_memory->SetNotifyOn(on);
}

bool CCollectionBase::IsNotifyOn() const
{
    return m_memory->IsNotifyOn();
}

void CCollectionBase::SetExcludedClasses(uint32_t classes)
{
    // Stored inverted so that Recall can apply it to its mask with a single AND: excluding 0x2
    // leaves the filter 0xFFFFFFFD.
    m_settings->classFilter = ~classes;
}

uint32_t CCollectionBase::GetExcludedClasses() const
{
    return ~m_settings->classFilter;
}

uint32_t CCollectionBase::GetClassFilter() const
{
    return m_settings->classFilter;
}

void CCollectionBase::NotifyContentChanged(uint32_t, uint32_t channel, uint32_t mask)
{
    // The first argument, the recall mode, is not passed on; listeners learn the collection index
    // and the channel.
    const uint32_t data[4] = { m_index, 0, 0xFFFF, channel };
    m_memory->SendEvent(37, mask, data, 4);
}

// ---------------------------------------------------------------------------------------------
// Checksums and procedures

void CCollectionBase::WriteChecksum(uint8_t* image, uint32_t size)
{
    if (size < 4)
        return;
    // The checksum takes the last whole 32-bit word: for 14 bytes it sits at offset 8. memcpy is
    // used because the image need not be aligned.
    const uint32_t checksum = ComputeImageChecksum(image, size);
    std::memcpy(image + (size & ~3u) - 4, &checksum, 4);
}

// The size must be at least 4, or the offset of the stored word would wrap; CheckAndConvert
// refuses shorter images before it calls this.
bool CCollectionBase::ChecksumMatches(const uint8_t* image, uint32_t size)
{
    uint32_t stored;
    std::memcpy(&stored, image + (size & ~3u) - 4, 4);
    return stored == ComputeImageChecksum(image, size);
}

// Index 0 or one beyond the table means that there is no procedure. StoreImage calls this before
// BuildImage, which clears the image, so a procedure has its effect through the elements and not
// through bytes it puts into the image.
void CCollectionBase::RunStoreProcedure(uint32_t variant, uint32_t channel, uint8_t* image)
{
    const uint32_t index = m_description[3] >> 16;
    if (index < 1 || index >= kPreStoreProcCount)
        return;
    const auto* procs
        = static_cast<const TPreRecallProc*>(m_memory->GetDescSet().word[kDescPreStoreProcs]);
    const TRecallRecord record { uint16_t(variant), uint16_t(channel), 0xFFFF, 0, image };
    procs[index](m_memory->GetElements(), &record, kMaskAllClasses, 0, 0);
}

// Serves the procedures before and after a recall; the caller names the table and its length. An
// index of 0 or beyond the length does nothing.
void CCollectionBase::RunRecallProcedure(uint32_t index, uint32_t table, uint32_t count,
    uint32_t channel, const uint8_t* image, uint32_t mask, uint32_t procedureMode)
{
    if (index < 1 || index >= count)
        return;
    const auto* procs = static_cast<const TPreRecallProc*>(m_memory->GetDescSet().word[table]);
    // The record type is shared with the store procedures and holds a writable pointer, hence the
    // cast.
    const TRecallRecord record { 0, uint16_t(channel), 0xFFFF, 0, const_cast<uint8_t*>(image) };
    procs[index](m_memory->GetElements(), &record, mask, 0, procedureMode);
}

// ---------------------------------------------------------------------------------------------
// Building images from the memory

MemResult CCollectionBase::BuildImage(uint32_t channel, uint8_t* image, bool forceValues)
{
    const uint32_t* list = GetContentList();
    if (!list)
        return MemResult(0xFFFF);
    // Clearing first gives alignment gaps and channels the element lacks a fixed content of 0, so
    // equal values produce equal images and checksums.
    std::memset(image, 0, GetImageSize());
    const uint32_t dataType = GetDataType();
    const uint32_t divisor = GetChannelDivisor();
    CLayoutWalker walker(list, m_memory->GetElements(), divisor);
    walker.Walk([&](uint32_t, const TContentItem& item, CElement& element, uint32_t p,
                    uint32_t offset, uint32_t size, uint32_t count) {
        // Without forceValues just the items flagged kItemValues take the current values; the
        // others are filled with defaults.
        const bool values = forceValues || (item.flags & kItemValues);
        const TItemChannels range = ItemChannels(item, element, channel, dataType, divisor);
        uint8_t* run = image + offset;
        if (range.wholeElement) {
            if (values) {
                element.CopyParamBuffer(p, run, element.GetParamBufferSize(p));
                return;
            }
            // Without a default procedure the default of channel 0 serves for the whole run. With
            // one, the code falls through to the loop below, which asks for the default of each
            // channel.
            if (element.GetParamRange(p)->defaultProc == 0) {
                const int32_t value = element.GetDefaultValue(0, p);
                if (size == 0) {
                    std::memset(run, value ? 0xFF : 0, element.GetParamBufferSize(p));
                    return;
                }
                for (uint32_t i = 0; i < count; ++i)
                    CElement::Encode(
                        element.GetIndParamKind(p), ValueAt(run, 0, size, i), i, value);
                return;
            }
        }
        // The earlier raw mode is remembered and put back, since a caller may have switched it on
        // already.
        const bool wasRaw = element.IsRawMode();
        element.SetRawMode(true);
        const uint8_t kind = element.GetIndParamKind(p);
        for (uint32_t i = 0; i < count; ++i) {
            const uint32_t c = range.start + i;
            if (c >= element.GetChannelCount())
                continue;
            const int32_t value = values ? element.GetValue(c, p) : element.GetDefaultValue(c, p);
            CElement::Encode(kind, ValueAt(run, 0, size, i), i, value);
        }
        element.SetRawMode(wasRaw);
    });
    // The image is laid out by the list in use, so its version field names that list, whatever
    // value the memory's version element holds; else the image would name another layout (or
    // none) and no collection would take it back.
    CElement::Encode(kUInt16, image + kImageVersionOffset, 0, int32_t(VersionInUse()));
    return kMemOK;
}

MemResult CCollectionBase::StoreImage(
    uint32_t variant, uint32_t channel, uint8_t* image, bool values)
{
    if (!m_initialised)
        return kMemNotAvailable;
    // The procedure has to run before the values are read, and the checksum comes last because it
    // must cover the finished bytes, including the version field. With values false, items without
    // kItemValues get their defaults.
    SelectVariant(variant);
    RunStoreProcedure(variant, channel, image);
    const MemResult result = BuildImage(channel, image, values);
    WriteChecksum(image, GetImageSize());
    return result;
}

// Returns the internal work image, which the next StoreSlice, ValidateImage or Recall overwrites.
// Before Init it is null.
uint8_t* CCollectionBase::StoreToWork(uint32_t channel)
{
    StoreImage(0, channel, m_workImage, true);
    return m_workImage;
}

MemResult CCollectionBase::StoreTo(
    uint32_t variant, uint32_t channel, uint8_t* image, uint32_t size)
{
    if (!m_initialised)
        return kMemNotAvailable;
    if (!image)
        return kMemNotAvailable;
    // A larger buffer is accepted; just the first GetImageSize bytes are written.
    if (size < GetImageSize())
        return kMemOutOfRange;
    return StoreImage(variant, channel, image, true);
}

MemResult CCollectionBase::StoreSlice(uint32_t channel)
{
    if (!m_initialised)
        return kMemNotAvailable;
    // Here the channel is a slice number, so it must lie below the divisor. The image stays in the
    // work buffer, and neither the store procedure nor a variant is involved.
    if (channel >= GetChannelDivisor())
        return kMemOutOfRange;
    const MemResult result = BuildImage(channel, m_workImage, false);
    WriteChecksum(m_workImage, GetImageSize());
    return result;
}

// ---------------------------------------------------------------------------------------------
// Checking images

MemResult CCollectionBase::CheckAndConvert(
    const uint8_t* image, uint32_t size, uint8_t* destination, uint32_t destinationSize)
{
    if (!image || !destination)
        return kMemNotAvailable;
    // An image shorter than its header and checksum cannot be read at all.
    if (size < kImageHeaderBytes + 4)
        return kMemDataSize;
    // 1.
    const uint32_t version = ReadBigEndian16(image + kImageVersionOffset);
    if (!GetContentList(version))
        return kMemVersion;
    // 2.
    if (!ChecksumMatches(image, size))
        return kMemChecksum;
    // 3.
    m_converted = 0;
    // An image of another version is accepted if its table entry has a conversion into the layout
    // in use. The indexing is within bounds because GetContentList has just found a list for this
    // entry and version.
    if (version != VersionInUse()) {
        const uint32_t entry = m_description[1] & 0xFFFFu;
        const auto* table = static_cast<const TContentVersion* const*>(
            m_memory->GetDescSet().word[kDescContents]);
        const TContentConversionProc conversion = table[entry][version].conversion;
        // The destination is cleared before the conversion reads the image, so for another version
        // the two must be separate buffers.
        std::memset(destination, 0, destinationSize);
        if (!conversion)
            return kMemVersion;
        const MemResult result = conversion(image, size, destination, destinationSize);
        if (result == kMemOK)
            m_converted = 1;
        return result;
    }
    // An image of the version in use must have exactly the size of its layout; a converted one is
    // left to the conversion, which gets both sizes.
    if (size != GetImageSize())
        return kMemDataSize;
    if (destinationSize < size)
        return kMemNotEnoughBuffer;
    // memmove allows the two buffers to overlap, and an image checked in place is not copied.
    if (destination != image)
        std::memmove(destination, image, size);
    return kMemOK;
}

MemResult CCollectionBase::ValidateImage(uint8_t* image, uint32_t size)
{
    if (!m_initialised)
        return kMemNotAvailable;
    if (!image)
        return kMemNotAvailable;
    if (size > GetImageSize())
        return kMemOutOfRange;
    // The variant byte is read only if the image is long enough to hold it.
    if (size > kImageVariantOffset && image[kImageVariantOffset] >= GetVariantCount())
        return kMemOutOfRange;
    const MemResult checked = CheckAndConvert(image, size, m_workImage, m_workImageSize);
    if (checked != kMemOK)
        return checked;
    // Taken from the work image, which is already in the layout in use even if the caller's image
    // was converted.
    SelectVariant(m_workImage[kImageVariantOffset]);

    bool repaired = false;
    MemResult result = kMemOK;
    CLayoutWalker walker(GetContentList(), m_memory->GetElements(), GetChannelDivisor());
    walker.Walk([&](uint32_t, const TContentItem& item, CElement& element, uint32_t p,
                    uint32_t offset, uint32_t unit, uint32_t count) {
        const uint8_t kind = element.GetIndParamKind(p);
        // A single bit cannot be out of range; 32-bit signed values and the kSetupUserDefine
        // element are left unchecked.
        if (kind == kBit || kind == kInt32 || item.element == kSetupUserDefine)
            return;
        const int32_t minimum = element.GetStaticParamMin(p);
        const int32_t maximum = element.GetStaticParamMax(p);
        for (uint32_t i = 0; i < count; ++i) {
            uint8_t* at = ValueAt(m_workImage, offset, unit, i);
            const int32_t value = CElement::Decode(kind, at, i);
            // Decode returns a signed number, so an unsigned value from 0x80000000 up would appear
            // negative. Such values and their limits are compared as unsigned.
            const bool inside = kind == kUInt32
                ? uint32_t(value) >= uint32_t(minimum) && uint32_t(value) <= uint32_t(maximum)
                : value >= minimum && value <= maximum;
            if (inside)
                continue;
            // A module count out of range is repaired, not refused.
            if (item.element == kNumModules && kind == kUInt16) {
                // The repair goes to the work image and, if no conversion took place, to the
                // caller's image as well. A converted image has another layout, so this offset
                // would not fit it.
                CElement::Encode(kind, at, i, maximum);
                if (!m_converted)
                    CElement::Encode(kind, ValueAt(image, offset, unit, i), i, maximum);
                repaired = true;
                continue;
            }
            // The walk goes on after a bad value, so later module counts are still repaired, but
            // the error is kept.
            result = kMemOutOfRange;
        }
    });
    // The repair changed bytes under the old checksum; without a new one the next check would
    // answer kMemChecksum.
    if (repaired && !m_converted)
        WriteChecksum(image, size);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Recalling images into the memory

MemResult CCollectionBase::Recall(uint32_t mode, uint32_t channel, uint32_t mask,
    const uint8_t* image, uint32_t size, uint32_t procedureMode, uint32_t writeMode)
{
    // 1-2.
    if (!m_initialised)
        return kMemNotAvailable;
    if (size > GetImageSize())
        return kMemOutOfRange;
    const MemResult checked = CheckAndConvert(image, size, m_workImage, m_workImageSize);
    if (checked != kMemOK)
        return checked;

    // 3.
    CElement* any = m_memory->GetElement(0);
    m_recalling = 1;
    // The earlier states are saved instead of assumed off, so a recall started inside another one
    // does not end the outer one's suppression.
    const bool wasSuppressed = any->IsNotifySuppressed();
    const bool wasRecall = any->IsRecallFlag();
    any->SuppressNotify(true);
    any->SetRecallFlag(true);

    // 4-6.
    RunRecallProcedure(m_description[4] >> 16, kDescPreRecallProcs, kPreRecallProcCount, channel,
        image, mask, procedureMode);
    // The excluded classes are removed from the mask for the values only; both procedures and the
    // closing event get the full mask. The procedures also see the caller's image, while the
    // values come from the checked or converted work image.
    const MemResult result
        = RecallImage(writeMode, channel, mask & m_settings->classFilter, true, m_workImage);
    RunRecallProcedure(m_description[4] & 0xFFFFu, kDescPostRecallProcs, kPostRecallProcCount,
        channel, image, mask, procedureMode);

    // 7.
    any->SuppressNotify(wasSuppressed);
    any->SetRecallFlag(wasRecall);
    // Sent after the flags are back but while m_recalling is still set, so a callback that asks
    // IsRecalling is told true. It goes out even if RecallImage failed.
    NotifyContentChanged(mode, channel, mask);
    m_recalling = 0;
    return result;
}

// Writes the caller's image as it stands: no checksum test, conversion, procedures, class filter
// or closing event. The image must therefore already be in a layout that its version field names.
MemResult CCollectionBase::RecallDirect(
    uint32_t mode, uint32_t, uint32_t channel, uint32_t mask, const uint8_t* image)
{
    if (!m_initialised)
        return kMemNotAvailable;
    CElement* any = m_memory->GetElement(0);
    const bool wasSuppressed = any->IsNotifySuppressed();
    any->SuppressNotify(true);
    const MemResult result = RecallImage(mode, channel, mask, true, image);
    any->SuppressNotify(wasSuppressed);
    return result;
}

// Recalls what the work image holds at the moment, for example after ValidateImage or StoreToWork,
// so no other use of that buffer may come in between.
MemResult CCollectionBase::RecallWork(uint32_t mode, uint32_t channel, uint32_t mask)
{
    return RecallWorkImage(mode, channel, mask, true);
}

MemResult CCollectionBase::RecallWorkImage(
    uint32_t mode, uint32_t channel, uint32_t mask, bool fromImage)
{
    return RecallImage(mode, channel, mask, fromImage, m_workImage);
}

// The common end of the recall paths. With fromImage false the image is not read and the content
// is just marked as changed. Otherwise the layout follows the version in the image's own header,
// and each value is compared, filtered and then written.
MemResult CCollectionBase::RecallImage(
    uint32_t mode, uint32_t channel, uint32_t mask, bool fromImage, const uint8_t* image)
{
    // 1-2.
    if (!fromImage)
        return MarkContentChanged(channel, mask);
    if (!image)
        return kMemNotAvailable;
    // 3.
    const uint32_t* list = GetContentList(ReadBigEndian16(image + kImageVersionOffset));
    if (!list)
        return kMemVersion;

    CElement** elements = m_memory->GetElements();
    const bool sceneImage = (CollectionFlags() & kCollectionSceneImage) != 0;
    // Scene images and resets write straight into the element; other recalls go through SetValue.
    const bool direct = sceneImage || m_memory->IsResetting();
    const bool swapBalance = m_settings->balanceSwap != 0;
    const uint32_t dataType = GetDataType();
    const uint32_t divisor = GetChannelDivisor();
    CElement* any = elements[0];
    const bool wasInSetValue = any->IsInSetValue();
    const TContentItem* items = ContentItems(list);
    const uint32_t itemCount = ContentItemCount(list);

    // 4. In the scene image the body mirrors the scene area: an item whose span of the image
    // equals the memory's scene bytes is skipped as a whole. Rules never run on its direct
    // copies, so the rule-processing flag stays as it is.
    uint32_t skipItem = 0xFFFFFFFFu;
    CLayoutWalker walker(list, elements, divisor);
    walker.Walk([&](uint32_t n, const TContentItem& item, CElement& element, uint32_t p,
                    uint32_t offset, uint32_t size, uint32_t count) {
        // An item without kItemRecalled is part of the image but does not come back from it.
        // skipItem suppresses the remaining parameters of an item whose span was found unchanged.
        if (!(item.flags & kItemRecalled) || n == skipItem)
            return;
        // Tested at the first parameter alone, because only there does offset point to the start
        // of the item's span.
        if (p == item.firstParameter && sceneImage && element.IsSceneArea()
            && SceneSpanUnchanged(n, items, itemCount, element, image + offset)) {
            skipItem = n;
            return;
        }
        // 5-8.
        // Only values that differ from the stored ones are written.
        const TItemChannels range = ItemChannels(item, element, channel, dataType, divisor);
        const bool wasRaw = element.IsRawMode();
        element.SetRawMode(true);
        any->SetInSetValue(true);
        const uint8_t kind = element.GetIndParamKind(p);
        const uint32_t slices = range.everySlice ? divisor : 1;
        // The image holds one slice, which is repeated: with 12 values per slice, value 3 goes to
        // channels 3, 15, 27 and so on.
        for (uint32_t slice = 0; slice < slices; ++slice) {
            for (uint32_t i = 0; i < count; ++i) {
                uint32_t c = range.start + slice * count + i;
                if (c >= element.GetChannelCount())
                    continue;
                const int32_t value = CElement::Decode(kind, ValueAt(image, offset, size, i), i);
                // Flipping the lowest bit exchanges the two channels of a pair: 4 becomes 5 and 5
                // becomes 4. With an odd channel count this can step past the end, so the bound is
                // tested again below.
                if (swapBalance && kind == kInt16 && IsBalanceElement(item.element))
                    c ^= 1u;
                if (c >= element.GetChannelCount() || element.GetValue(c, p) == value)
                    continue;
                // A filter that returns false keeps the stored value. It is asked with the channel
                // after the swap, the one that would be written.
                if (m_filter && !m_filter(elements, item.element, p, c, 0))
                    continue;
                // A direct write does not mark the change itself, so MarkChanged follows it;
                // SetValue is given the mask. Its result is not read, so a refused value does not
                // stop the recall.
                if (direct) {
                    element.WriteValueDirect(c, p, value);
                    element.MarkChanged(c, p, mask);
                } else {
                    element.SetValue(c, p, value, mask, mode);
                }
            }
        }
        any->SetInSetValue(wasInSetValue);
        element.SetRawMode(wasRaw);
    });
    return kMemOK;
}

MemResult CCollectionBase::MarkContentChanged(uint32_t channel, uint32_t mask)
{
    if (mask == 0)
        return kMemOK;
    const uint32_t* list = GetContentList();
    if (!list)
        return kMemOutOfRange;
    const uint32_t dataType = GetDataType();
    const uint32_t divisor = GetChannelDivisor();
    CLayoutWalker walker(list, m_memory->GetElements(), divisor);
    walker.Walk([&](uint32_t, const TContentItem& item, CElement& element, uint32_t p, uint32_t,
                    uint32_t, uint32_t count) {
        if (!(item.flags & kItemRecalled))
            return;
        const TItemChannels range = ItemChannels(item, element, channel, dataType, divisor);
        // Slices lie next to each other in the element, so marking them all is one longer run: 12
        // channels times a divisor of 4 covers 0 to 47.
        const uint32_t total = range.everySlice ? count * divisor : count;
        for (uint32_t i = 0; i < total; ++i) {
            const uint32_t c = range.start + i;
            if (c < element.GetChannelCount())
                element.MarkChanged(c, p, mask);
        }
    });
    return kMemOK;
}

MemResult CCollectionBase::RestoreFactoryData(uint32_t channel, uint32_t mask)
{
    // Index 0 means that the collection has no factory content.
    const uint32_t index = m_description ? (m_description[2] >> 16) : 0;
    if (!m_initialised || index == 0 || index >= kInitialDataCount)
        return kMemNotAvailable;
    const auto* table
        = static_cast<const uint8_t* const*>(m_memory->GetDescSet().word[kDescInitialData]);
    // The flag spans the recall below, so restoring again from inside it trips the assertion.
    MEM_ASSERT(kSource, !mDeliveringFactoryData);
    mDeliveringFactoryData = 1;
    const MemResult result = RecallImage(1, channel, mask, true, table[index]);
    mDeliveringFactoryData = 0;
    return result;
}

// ---------------------------------------------------------------------------------------------
// Single values inside an image

MemResult CCollectionBase::LocateValue(const uint32_t* contentList, uint32_t element,
    uint32_t parameter, uint32_t channel, uint32_t* offset, uint32_t* bit, uint32_t* count) const
{
    *offset = *bit = *count = 0;
    if (!contentList)
        return kMemOutOfRange;
    // Held through the lookup as well as the filling, because Init may clear the map that runs
    // refers to.
    std::lock_guard<std::mutex> guard(m_places->lock);
    auto [list, added] = m_places->lists.try_emplace(contentList);
    TValuePlaces::Runs& runs = list->second;
    // The first request for a list walks it once and notes its runs; later requests go straight to
    // the lookup. A parameter named by several items gets several runs, in layout order.
    if (added) {
        CLayoutWalker walker(contentList, m_memory->GetElements(), GetChannelDivisor());
        walker.Walk([&](uint32_t, const TContentItem& item, CElement&, uint32_t p, uint32_t at,
                        uint32_t size, uint32_t values) {
            runs[TValuePlaces::Key(item.element, p)].push_back({ at, size, values });
        });
    }
    const auto found = runs.find(TValuePlaces::Key(element, parameter));
    if (found == runs.end())
        return kMemOutOfRange;
    // The first run that holds the channel, as a walk in layout order finds it.
    for (const TValuePlaces::Run& run : found->second) {
        // The channel is an index into the run, not an element channel, so for a slice item it
        // counts within the slice. For bits, channel 10 of a run at offset 20 gives offset 21 and
        // bit 2.
        if (channel >= run.values)
            continue;
        *offset = run.offset + (run.size ? channel * run.size : channel >> 3);
        *bit = run.size ? 0 : (channel & 7);
        *count = run.values;
        return kMemOK;
    }
    return kMemOutOfRange;
}

// Finds the value by the layout the image's version field names, so it also works on images of
// other versions. No size is passed in, so the image must have the full length of that layout.
MemResult CCollectionBase::LocateImageValue(const uint8_t* image, uint32_t element,
    uint32_t parameter, uint32_t channel, uint32_t* offset, uint32_t* bit, uint8_t* kind) const
{
    if (!image)
        return kMemNotAvailable;
    const uint32_t* list = GetContentList(ReadBigEndian16(image + kImageVersionOffset));
    if (!list)
        return kMemVersion;
    uint32_t count;
    const MemResult located = LocateValue(list, element, parameter, channel, offset, bit, &count);
    // The kind is set on success alone; the callers return before they use it otherwise.
    if (located == kMemOK)
        *kind = m_memory->GetElement(element)->GetIndParamKind(parameter);
    return located;
}

MemResult CCollectionBase::GetImageValue(
    uint32_t element, uint32_t parameter, uint32_t channel, int32_t* value, const uint8_t* image)
{
    if (!value)
        return kMemNotAvailable;
    uint32_t offset, bit;
    uint8_t kind;
    const MemResult located
        = LocateImageValue(image, element, parameter, channel, &offset, &bit, &kind);
    if (located != kMemOK)
        return located;
    *value = CElement::Decode(kind, image + offset, bit);
    return kMemOK;
}

// Changes the image without renewing its checksum. After the last change the caller has to use
// WriteChecksum, or CheckAndConvert will refuse the image.
MemResult CCollectionBase::SetImageValue(
    uint32_t element, uint32_t parameter, uint32_t channel, int32_t value, uint8_t* image)
{
    uint32_t offset, bit;
    uint8_t kind;
    const MemResult located
        = LocateImageValue(image, element, parameter, channel, &offset, &bit, &kind);
    if (located != kMemOK)
        return located;
    // The request is normalised first, so that it is compared in the form in which Decode returns
    // a value of this kind.
    if (CElement::Decode(kind, image + offset, bit) == CElement::Normalise(kind, value))
        return kMemSameParameter;
    CElement::Encode(kind, image + offset, bit, value);
    return kMemOK;
}

// ---------------------------------------------------------------------------------------------
// The scene image

bool CCollectionBase::SceneSpanUnchanged(uint32_t n, const TContentItem* items, uint32_t itemCount,
    const CElement& element, const uint8_t* span) const
{
    uint32_t start, size, bit;
    // An element without a location in the area cannot be compared as a block, so its values are
    // recalled one by one.
    if (element.GetValueLocation(0, 0, &start, &size, &bit) != kMemOK)
        return false;
    // The span runs to the first value of the next item's element with values in the area.
    uint32_t end = start + element.GetValueBytes();
    // Elements without channels or without a location are passed over. With this element at 100
    // and the next one found at 140, 40 bytes are compared; with none found, the element's own
    // value bytes set the end.
    for (uint32_t k = n + 1; k < itemCount; ++k) {
        const CElement* next = m_memory->GetElement(items[k].element);
        uint32_t at;
        if (next && next->GetChannelCount()
            && next->GetValueLocation(0, 0, &at, &size, &bit) == kMemOK) {
            end = at;
            break;
        }
    }
    // A next element that lies at or before this one gives no span to compare.
    if (end <= start)
        return false;
    return std::memcmp(span, element.GetClientBase() + start, end - start) == 0;
}

// Here the image is laid out like the scene area itself, not by a content list: the location of a
// value in the memory is also its offset in the image. Values that differ and pass the filter are
// written directly and marked.
uint32_t CCollectionBase::ApplySceneSpan(uint32_t element, uint32_t parameter,
    uint32_t channelCount, uint32_t mask, const uint8_t* image)
{
    CElement* target = m_memory->GetElement(element);
    if (!target || !target->IsSceneArea() || !image)
        return channelCount;
    const uint8_t kind = target->GetIndParamKind(parameter);
    for (uint32_t c = 0; c < channelCount && c < target->GetChannelCount(); ++c) {
        uint32_t offset, size, bit;
        if (target->GetValueLocation(c, parameter, &offset, &size, &bit) != kMemOK)
            continue;
        const int32_t value = CElement::Decode(kind, image + offset, c);
        if (value == target->GetValue(c, parameter))
            continue;
        if (m_filter && !m_filter(m_memory->GetElements(), element, parameter, c, 0))
            continue;
        target->WriteValueDirect(c, parameter, value);
        target->MarkChanged(c, parameter, mask);
    }
    // The given count comes back whatever was changed, so it does not tell how many values were
    // written.
    return channelCount;
}

// ---------------------------------------------------------------------------------------------
// User-level checks

CUserLevelKeyMap* CCollectionBase::GetUserLevelMap() const
{
    return m_memory->GetUserLevelMapInForce();
}

bool CCollectionBase::IsOperationLocked(
    uint32_t mode, uint32_t sceneOperation, uint32_t libraryOperation) const
{
    // 1.
    uint32_t operation = mode;
    // Mode 1 leaves the choice to the collection: index 0 uses the scene operation, the others the
    // library operation.
    if (mode == 1)
        operation = m_index == 0 ? sceneOperation : libraryOperation;
    // Another mode than 0 or the two given operations is judged as kUserOpFallback: with
    // operations 3 and 5, mode 7 ends up there. Operation 0 is not locked.
    if (operation != 0 && operation != sceneOperation && operation != libraryOperation)
        operation = kUserOpFallback;
    // 2.
    if (operation == 0)
        return false;
    const CUserLevelKeyMap* map = GetUserLevelMap();
    if (!map)
        return false;
    const uint32_t level = map->CurrentLevel();
    // Without a map, or at a level that does not lock, nothing is refused and no event is sent.
    if (!CUserLevelKeyMap::IsLockingLevel(level))
        return false;
    // 3.
    const TUserLevelRecord record {};
    if (map->IsAllowed(level, operation, record, 0, 0))
        return false;
    // Asking has a side effect: a refusal is announced to the listeners with the operation that
    // was judged, which may differ from the mode passed in.
    const uint32_t data[1] = { operation };
    m_memory->SendEvent(55, kMaskAllClasses, data, 1);
    return true;
}
