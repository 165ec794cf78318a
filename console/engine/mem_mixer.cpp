// CMixerMemory: building and resetting the console memory, the three pools and their
// sub-pools, and the memory-event callback lists.
#include "mem_mixer.h"

#include "mem_desc_names.h"
#include "mem_global_paste.h"
#include "mem_grouping.h"
#include "mem_lib_base.h"
#include "mem_patch_helper.h"
#include "mem_procedures.h"
#include "mem_user_level.h"

#include <cstring>

namespace {

// Builds, resets and tears down the console memory on top of three pools that the owner hands in.
// A compile-time layout table fixes where each sub-pool lies. Allocation only moves a sub-pool's
// used count forward and turns to zeroed heap blocks once the sub-pool is full. Init carves out
// the tables, creates elements, then libraries, then collections, and only at the end lets events
// through. Reset keeps all these objects and their storage and rewrites just the values. The flags
// m_notifyOn and m_resetting tell the event and user-level code which of these phases is running.
constexpr const char* kSource = "mem_mixer";

// Categories that hold addresses get room for the platform's address size on top of the
// capacity that 4-byte addresses need: {category, pool, capacity, address slots}.
struct TSubPoolLayout {
    uint32_t category;
    uint8_t pool;
    uint32_t capacity;
    // Each slot is already counted in capacity as 4 bytes, so only the bytes beyond 4 are added
    // for it.
    uint32_t addressSlots;
};

constexpr uint32_t kAddressExtra = sizeof(void*) > 4 ? sizeof(void*) - 4 : 0;

// The row order matters twice: a row's index is the sub-pool number that AllocateFrom takes, and
// rows of the same pool lie one behind the other in this order. Moving a row or changing a
// capacity shifts the offsets of the later rows in that pool.
constexpr TSubPoolLayout kLayout[CMixerMemory::kSubPoolCount] = {
    { kCategoryScene, 0, 16640, 0 },
    { 0x10000000u, 0, 32, 0 },
    { 0x20000000u, 0, 32, 0 },
    { 0x30000000u, 0, 32, 0 },
    { kCategorySetup, 0, 40224, 0 },
    { kCategoryBackup, 0, 8192, 0 },
    { kCategoryLibraryWork, 0, 1024, 0 },
    { 0x70000000u, 0, 1024, 0 },
    { kCategoryLibrary, 0, 190720, 0 },
    { kCategorySceneLibrary, 1, 4484000, 0 },
    { kCategoryBufferTables, 2, 38400, 2560 },
    { 0xB0000000u, 2, 32, 0 },
    { kCategoryElementArray, 2, 3072, 768 },
    { kCategoryLibraryArray, 2, 128, 32 },
    { kCategoryCollectionArray, 2, 160, 40 },
    { kCategoryExtraBuffers, 2, 131072, 0 },
    { kCategoryChangeMarks, 2, 22400, 0 },
};
static_assert(sizeof(kLayout) / sizeof(kLayout[0]) == CMixerMemory::kSubPoolCount);

// With 8-byte addresses kAddressExtra is 4, so the element array has 3072 + 768 * 4 = 6144 bytes,
// which is 768 addresses of 8 bytes. With 4-byte addresses it stays at 3072.
constexpr uint32_t Capacity(const TSubPoolLayout& row)
{
    return row.capacity + row.addressSlots * kAddressExtra;
}

// Byte offset of each sub-pool's header (u32 used count, then the data) within its pool.
struct TSubPoolOffsets {
    uint32_t offset[CMixerMemory::kSubPoolCount];
    uint32_t poolSize[CMixerMemory::kPoolCount];
};

// The running pool size doubles as the offset of the next sub-pool. In pool 0 the scene header is
// at 0, the next header at 4 + 16640 = 16644 and the one after at 16644 + 4 + 32 = 16680.
constexpr TSubPoolOffsets ComputeOffsets()
{
    TSubPoolOffsets result {};
    for (uint32_t i = 0; i < CMixerMemory::kSubPoolCount; ++i) {
        const TSubPoolLayout& row = kLayout[i];
        result.offset[i] = result.poolSize[row.pool];
        result.poolSize[row.pool] += 4 + Capacity(row);
    }
    // This word comes after the last sub-pool, so the counter is found at poolSize[2] - 4 wherever
    // it is read or written.
    result.poolSize[2] += 4; // the overflow counter
    return result;
}

constexpr TSubPoolOffsets kOffsets = ComputeOffsets();

TSubPool g_subPools[CMixerMemory::kSubPoolCount];

// A heap block taken when a sub-pool was full; the chain is freed with the memory.
struct alignas(16) TOverflowBlock {
    // The alignment of 16 pads this header to 16 bytes, so the caller's data right behind it keeps
    // the alignment that the heap block has.
    TOverflowBlock* next;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Factory

CMemAPIFactory::~CMemAPIFactory() = default;

// The factory methods answer null instead of throwing when the heap is exhausted, so the Build
// methods have to test each result.
CElement* CMemAPIFactory::CreateElement(
    const uint32_t* description, CMixerMemory* memory, uint32_t index)
{
    return new (std::nothrow) CElement(description, memory, index);
}

CLibraryBase* CMemAPIFactory::CreateLibrary(CMixerMemory* memory)
{
    return new (std::nothrow) CLibraryBase(memory);
}

CCollectionBase* CMemAPIFactory::CreateCollection(CMixerMemory* memory)
{
    return new (std::nothrow) CCollectionBase(memory);
}

// ---------------------------------------------------------------------------------------------
// Construction and destruction

CMixerMemory::CMixerMemory()
    : m_elements(nullptr)
    , m_libraries(nullptr)
    , m_collections(nullptr)
    , m_callbackLists {}
    , mCallbackNodeRepository(nullptr)
    , m_notifyOn(0)
    , m_resetting(1)
    , m_elementCount(0)
    , m_libraryCount(0)
    , m_collectionCount(0)
    , m_pools {}
    , m_currentClient(nullptr)
    , m_clientCount(1)
    , m_clientTable(nullptr)
    , m_collectionSettings(nullptr)
    , m_userLevelMap(new (std::nothrow) CUserLevelKeyMap(this))
    , m_grouping(new (std::nothrow) CGrouping(this))
    , m_inputPatcher(nullptr)
    , m_outputPatcher(nullptr)
    , m_globalPaste(nullptr)
    , m_descSet {}
    , m_overflowBlocks(nullptr)
{
    // Only these two objects are made before Init. Until Init ends, m_resetting is 1 and
    // m_notifyOn is 0, so no user-level map is in force and SendEvent drops its events.
    MEM_ASSERT(kSource, m_userLevelMap != nullptr);
    MEM_ASSERT(kSource, m_grouping != nullptr);
}

CMixerMemory::~CMixerMemory()
{
    // Silences SendEvent first, since the callback lists go before the objects that might still
    // send something.
    m_notifyOn = 0;
    for (auto*& list : m_callbackLists) {
        delete list;
        list = nullptr;
    }
    if (mCallbackNodeRepository) {
        // With the lists gone, each node must be back in the repository; a smaller size means that
        // a node is still held somewhere.
        MEM_ASSERT(kSource, GetMaxNumCallback() == mCallbackNodeRepository->size());
        delete mCallbackNodeRepository;
    }
    DestroyObjects();
    delete m_inputPatcher;
    delete m_outputPatcher;
    delete m_userLevelMap;
    delete m_grouping;
    // The overflow chain goes last because the object tables and the objects' storage may lie in
    // it. The pools themselves are left to their owner. The link is read before its block is
    // freed.
    for (auto* block = static_cast<TOverflowBlock*>(m_overflowBlocks); block;) {
        auto* next = block->next;
        std::free(block);
        block = next;
    }
}

// Deletes in the reverse order of building. The pointer tables are not freed here, as they lie in
// a pool or in the overflow chain. Zeroing the counts makes GetElement answer null from then on.
void CMixerMemory::DestroyObjects()
{
    // The paste's buffers come from the pools and go back before the libraries go.
    delete m_globalPaste;
    m_globalPaste = nullptr;
    for (uint32_t i = 0; m_collections && i < m_collectionCount; ++i)
        delete m_collections[i];
    for (uint32_t i = 0; m_libraries && i < m_libraryCount; ++i)
        delete m_libraries[i];
    for (uint32_t i = 0; m_elements && i < m_elementCount; ++i)
        delete m_elements[i];
    m_collectionCount = m_libraryCount = m_elementCount = 0;
}

// ---------------------------------------------------------------------------------------------
// Pools

uint32_t CMixerMemory::GetPoolSize(uint32_t pool)
{
    return pool < kPoolCount ? kOffsets.poolSize[pool] : 0;
}

// Fills one table shared by all callers, with the same values on each call. The capacities
// reported include the extra room for addresses.
const TSubPool* CMixerMemory::GetSubPools()
{
    for (uint32_t i = 0; i < kSubPoolCount; ++i)
        g_subPools[i] = { kLayout[i].category, kLayout[i].pool, Capacity(kLayout[i]) };
    return g_subPools;
}

uint32_t CMixerMemory::GetPoolCapacity(uint32_t category)
{
    for (const auto& row : kLayout) {
        if (row.category == category)
            return Capacity(row);
    }
    return 0;
}

// The -1 for an unknown category must be tested before the result is cast to unsigned and used as
// an index.
int32_t CMixerMemory::FindSubPool(uint32_t category) const
{
    for (uint32_t i = 0; i < kSubPoolCount; ++i) {
        if (kLayout[i].category == category)
            return int32_t(i);
    }
    return -1;
}

// Does not check its index, so callers pass a result of FindSubPool or a number below
// kSubPoolCount. The result is null until Init has stored the pools.
uint8_t* CMixerMemory::SubPoolHeader(uint32_t subPool) const
{
    uint8_t* pool = m_pools[kLayout[subPool].pool];
    return pool ? pool + kOffsets.offset[subPool] : nullptr;
}

// Zeroes the used counts and the overflow counter but leaves the data bytes alone. Values already
// in the pools therefore survive Init, and newly carved storage can hold old contents.
void CMixerMemory::ResetPools()
{
    for (uint32_t i = 0; i < kSubPoolCount; ++i) {
        if (uint8_t* header = SubPoolHeader(i))
            std::memset(header, 0, 4);
    }
    if (m_pools[2])
        std::memset(m_pools[2] + kOffsets.poolSize[2] - 4, 0, 4);
}

// Calloc gives zeroed memory, unlike storage carved from a pool. The block joins the chain that
// the destructor frees, and the caller's bytes, without the block header, are added to the counter
// at the end of pool 2.
void* CMixerMemory::AllocateOverflow(uint32_t bytes)
{
    auto* block = static_cast<TOverflowBlock*>(std::calloc(1, sizeof(TOverflowBlock) + bytes));
    if (!block)
        return nullptr;
    block->next = static_cast<TOverflowBlock*>(m_overflowBlocks);
    m_overflowBlocks = block;
    if (m_pools[2]) {
        uint32_t overflow;
        uint8_t* counter = m_pools[2] + kOffsets.poolSize[2] - 4;
        // The counter is copied in and out because its offset need not be a multiple of 4.
        std::memcpy(&overflow, counter, 4);
        overflow += bytes;
        std::memcpy(counter, &overflow, 4);
    }
    return block + 1;
}

void* CMixerMemory::AllocateAligned(uint32_t bytes, uint32_t alignment, uint32_t subPool)
{
    uint8_t* header = SubPoolHeader(subPool);
    if (!header)
        return nullptr;
    uint32_t used;
    std::memcpy(&used, header, 4);
    uint8_t* data = header + 4;
    // Alignment counts from the data start, so that a category's values lie in the layout of
    // the images that mirror them; addresses are aligned absolutely.
    const uintptr_t misfit
        = alignment > 4 ? (reinterpret_cast<uintptr_t>(data) + used) % alignment : used % alignment;
    // Rounds up to the next multiple: used = 6 with alignment 4 has misfit 2 and becomes 8. For
    // 8-byte addresses, a data start that lies 4 past a multiple of 8 gives misfit 4 even when
    // used is 0.
    if (misfit)
        used += alignment - uint32_t(misfit);
    const uint32_t capacity = Capacity(kLayout[subPool]);
    // A request that would fill the sub-pool to its last byte also goes to the heap: 32 bytes do
    // not fit an empty sub-pool of 32. Comparing with capacity - used avoids a sum that could
    // wrap, and the first test keeps that difference from going below zero. The used count is not
    // changed on this path, so a smaller request can still fit later.
    if (used >= capacity || bytes >= capacity - used)
        return AllocateOverflow(bytes);
    const uint32_t newUsed = used + bytes;
    std::memcpy(header, &newUsed, 4);
    return data + used;
}

// The unit is a power of two: count 5 with unit 1 asks for 5 << 1 = 10 bytes aligned to 2. Larger
// units than kUnit32 are refused; addresses go through AllocateAddresses instead.
void* CMixerMemory::AllocateFrom(uint32_t count, uint32_t unit, uint32_t subPool)
{
    if (unit > kUnit32 || subPool >= kSubPoolCount)
        return nullptr;
    return AllocateAligned(count << unit, 1u << unit, subPool);
}

// Ends in the virtual AllocateFrom, so a derived class that overrides that method also changes
// this one.
void* CMixerMemory::Allocate(uint32_t count, uint32_t unit, uint32_t category)
{
    const int32_t subPool = FindSubPool(category);
    if (subPool < 0 || unit > kUnit32)
        return nullptr;
    return AllocateFrom(count, unit, uint32_t(subPool));
}

void** CMixerMemory::AllocateAddresses(uint32_t count, uint32_t category)
{
    const int32_t subPool = FindSubPool(category);
    if (subPool < 0)
        return nullptr;
    return static_cast<void**>(AllocateAligned(
        count * uint32_t(sizeof(void*)), uint32_t(alignof(void*)), uint32_t(subPool)));
}

// Accepts the call but gives nothing back, since a sub-pool keeps only a used count and no record
// of single allocations. Overflow blocks likewise stay until the destructor runs.
MemResult CMixerMemory::Free(void*)
{
    return kMemOK;
}

uint32_t CMixerMemory::GetPoolUsage(uint32_t category) const
{
    uint32_t value = 0;
    // Category 1 has no row in the layout; it asks for the bytes that went to the heap. For real
    // categories the count includes alignment padding.
    if (category == 1) {
        if (m_pools[2])
            std::memcpy(&value, m_pools[2] + kOffsets.poolSize[2] - 4, 4);
        return value;
    }
    const int32_t subPool = FindSubPool(category);
    if (subPool < 0)
        return 0;
    if (const uint8_t* header = SubPoolHeader(uint32_t(subPool)))
        std::memcpy(&value, header, 4);
    return value;
}

uint8_t* CMixerMemory::GetPoolBase(uint32_t category) const
{
    const int32_t subPool = FindSubPool(category);
    if (subPool < 0)
        return nullptr;
    uint8_t* header = SubPoolHeader(uint32_t(subPool));
    return header ? header + 4 : nullptr;
}

// ---------------------------------------------------------------------------------------------
// Callbacks and events

bool CMixerMemory::RegisterCallback(uint32_t classMask, MemAPICallback function)
{
    if (classMask == 0 || !m_callbackLists[0])
        return false;
    bool added = true;
    // Add stands before the && so that it still runs for the remaining lists after one has failed.
    for (auto* list : m_callbackLists)
        added = list->Add(classMask, function) && added;
    return added;
}

bool CMixerMemory::AddCallback(uint32_t event, uint32_t classMask, MemAPICallback function)
{
    return event < kMemEventCount && m_callbackLists[event]
        && m_callbackLists[event]->Add(classMask, function);
}

bool CMixerMemory::RemoveCallback(uint32_t event, uint32_t classMask, MemAPICallback function)
{
    return event < kMemEventCount && m_callbackLists[event]
        && m_callbackLists[event]->Remove(classMask, function);
}

uint32_t CMixerMemory::GetFreeCallbackNodes() const
{
    return mCallbackNodeRepository ? mCallbackNodeRepository->size() : 0;
}

void CMixerMemory::SendEvent(uint32_t event, uint32_t mask, const uint32_t* data, uint32_t count)
{
    if (!m_notifyOn || event >= kMemEventCount || !m_callbackLists[event])
        return;
    // Words that the sender does not supply stay zero, and words past the sixth are dropped: a
    // count of 2 leaves data[2] to data[5] at 0.
    TMemEventRecord record {};
    record.event = event;
    record.memory = this;
    for (uint32_t i = 0; i < count && i < 6; ++i)
        record.data[i] = data[i];
    m_callbackLists[event]->Notify(mask, &record);
}

// Falls back to client 0 when there is no client function or when it answers a number outside the
// client count, so the result can index the client records.
uint32_t CMixerMemory::GetCurrentClient() const
{
    const uint32_t client = m_currentClient ? m_currentClient(this) : 0;
    return client < m_clientCount ? client : 0;
}

// ---------------------------------------------------------------------------------------------
// Building

MemResult CMixerMemory::Init(TMemDescSet descriptionSet, void* const* pools, uint32_t clientCount,
    TCurrentClientFunction currentClient, CMemAPIFactory* factory)
{
    // A memory is built once; its pools and tables stay with it.
    if (m_elements || !pools || !pools[0] || !pools[1] || !pools[2])
        return kMemNotAvailable;

    // 1.
    for (uint32_t i = 0; i < kPoolCount; ++i)
        m_pools[i] = static_cast<uint8_t*>(pools[i]);
    // A set without element descriptions is replaced as a whole by the built-in one; its other
    // words are not merged in.
    m_descSet = descriptionSet.word[kDescElements] ? descriptionSet : GetBuiltInDescSet();

    // 2.
    mCallbackNodeRepository
        = new (std::nothrow) ZUtility::CListNodeRepository<MemAPICallbackRec>(kMaxCallbacks);
    MEM_ASSERT(kSource, mCallbackNodeRepository != nullptr);
    // All lists draw on the one repository, so kMaxCallbacks is a budget for the events together,
    // not for each.
    for (auto*& list : m_callbackLists)
        list = new (std::nothrow) CMemCallbackList(mCallbackNodeRepository);

    // 3.
    m_inputPatcher = new (std::nothrow) CPatcher(GetInputPortTables());
    m_outputPatcher = new (std::nothrow) CPatcher(GetOutputPortTables());
    MEM_ASSERT(kSource, m_inputPatcher != nullptr && m_outputPatcher != nullptr);

    // 4-5.
    ResetPools();
    // The count is kept in a byte: 0 becomes 1 and 300 becomes 255. Without the upper limit, 256
    // would be stored as 0.
    m_clientCount = uint8_t(clientCount == 0 ? 1 : (clientCount > 255 ? 255 : clientCount));
    m_currentClient = currentClient;

    // Lives only for this call, which is enough because the factory is used just by the Build
    // methods below.
    CMemAPIFactory defaultFactory;
    if (!factory)
        factory = &defaultFactory;

    // 6-8.
    BuildElements(factory);
    // The steps below go through m_elements[0], so an empty element table ends the build here.
    if (m_elementCount == 0)
        return kMemNotAvailable;
    CElement* first = m_elements[0];
    first->SetMainBase(GetPoolBase(kCategoryScene));
    first->SetClientBase(GetPoolBase(kCategoryScene), true);
    first->SetRelatedMask(kMaskNotConsole);

    // 9-10. A library whose storage cannot be had fails the build.
    if (!BuildLibraries(factory))
        return kMemNotEnoughMemory;
    BuildCollections(factory);

    // 11. A collection recall never marks classes 2, 4, 5 and 8.
    if (m_collectionSettings)
        m_collectionSettings->classFilter = ~kCollectionExcludedClasses;

    // 12. A memory without a scene library has a paste that refuses to copy.
    m_globalPaste = new (std::nothrow) CGlobalPaste();
    MEM_ASSERT(kSource, m_globalPaste != nullptr);
    m_globalPaste->Init(this);

    // 13. The preview of the key selection never survives a start.
    if (CElement* keys = GetElement(kBackupKeySelect)) {
        if (keys->GetValue(0, kKeySelectPreview) == 1)
            keys->SetValue(0, kKeySelectPreview, 0, kMaskAllClasses, 2);
    }

    // 14-15.
    first->SetRuleProcessing(true, true);
    for (uint32_t i = 0; i < m_elementCount; ++i)
        m_elements[i]->SetAllChanged(kMaskInitialMarks);

    // 16.
    RunStartProcedures(m_elements);

    // 17.
    m_notifyOn = 1;
    // SendEvent works from here on, so events sent through it by the building and the start
    // procedures have been dropped.
    first->SuppressEditMark(false, true);
    m_resetting = 0;

    // 19.
    RebuildPatchers();
    return kMemOK;
}

void CMixerMemory::RebuildPatchers()
{
    if (m_inputPatcher)
        m_inputPatcher->Rebuild(m_elements);
    if (m_outputPatcher)
        m_outputPatcher->Rebuild(m_elements);
}

CUserLevelKeyMap* CMixerMemory::GetUserLevelMapInForce() const
{
    if (m_resetting || !m_clientTable)
        return nullptr;
    const TClientRecord& client = m_clientTable->clients[GetCurrentClient()];
    // A recall also suppresses notifications but is still checked against the user level, hence
    // the second flag.
    if (client.notifySuppressed && !client.recallFlag)
        return nullptr;
    return m_userLevelMap;
}

void CMixerMemory::BuildElements(CMemAPIFactory* factory)
{
    CElementDescParser parser(static_cast<const uint32_t*>(m_descSet.word[kDescElements]));
    const uint32_t count = parser.Count();
    m_elements = reinterpret_cast<CElement**>(AllocateAddresses(count, kCategoryElementArray));
    if (!m_elements)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        CElement* element = factory->CreateElement(parser.GetRecord(i), this, i);
        MEM_ASSERT(kSource, element != nullptr);
        if (!element)
            break;
        m_elements[i] = element;
        // Counted only after the element is stored, so a failed creation leaves a shorter table
        // without gaps, and GetElement answers null for elements not yet built.
        ++m_elementCount;
    }
}

bool CMixerMemory::BuildLibraries(CMemAPIFactory* factory)
{
    CLibraryDescParser parser(static_cast<const uint32_t*>(m_descSet.word[kDescLibraries]));
    const uint32_t count = parser.Count();
    // The table gets a slot for each part if there are more parts than libraries: 3 libraries with
    // 12 parts take 12 slots, of which m_libraryCount covers the first 3.
    const uint32_t slots = parser.PartCount() > count ? parser.PartCount() : count;
    m_libraries = reinterpret_cast<CLibraryBase**>(AllocateAddresses(slots, kCategoryLibraryArray));
    if (!m_libraries)
        return count == 0;
    // Carved storage is not cleared, so the slots that the loop below does not fill would
    // otherwise hold stray addresses.
    for (uint32_t i = 0; i < slots; ++i)
        m_libraries[i] = nullptr;
    bool complete = true;
    for (uint32_t i = 0; i < count; ++i) {
        CLibraryBase* library = factory->CreateLibrary(this);
        m_libraries[i] = library;
        // A library that could not be created is counted too, which keeps each index equal to its
        // description's. Loops over the table must therefore test for null.
        ++m_libraryCount;
        // A library whose lists do not fit this memory stays uninitialised (its operations
        // answer -3); one without its storage fails the build.
        if (!library || library->Init(this, parser.GetRecord(i), i) == kMemNotEnoughMemory)
            complete = false;
    }
    return complete;
}

void CMixerMemory::BuildCollections(CMemAPIFactory* factory)
{
    CCollectionDescParser parser(static_cast<const uint32_t*>(m_descSet.word[kDescCollections]));
    const uint32_t count = parser.Count();
    m_collections
        = reinterpret_cast<CCollectionBase**>(AllocateAddresses(count, kCategoryCollectionArray));
    // Unlike missing libraries, a missing collection table does not fail Init; the count stays 0
    // and the loops over collections do nothing.
    if (!m_collections)
        return;
    for (uint32_t i = 0; i < count; ++i) {
        CCollectionBase* collection = factory->CreateCollection(this);
        if (collection)
            collection->Init(this, parser.GetRecord(i), i);
        // Stored and counted even when null, so that indices keep matching the descriptions;
        // RestoreCollections tests for it.
        m_collections[i] = collection;
        ++m_collectionCount;
    }
}

void CMixerMemory::RestoreCollections()
{
    for (uint32_t i = 0; i < m_collectionCount; ++i) {
        if (m_collections[i])
            m_collections[i]->RestoreFactoryData(kAllChannels, 0);
    }
}

// ---------------------------------------------------------------------------------------------
// Reset

void CMixerMemory::ResetArea(uint32_t area)
{
    for (uint32_t i = m_elementCount; i-- > 0;) {
        CElement* element = m_elements[i];
        if (element->GetArea() != area)
            continue;
        element->SetRawMode(true);
        for (uint32_t p = 0; p < element->GetParamCount(); ++p) {
            const int32_t value = element->GetIndParamDefault(p);
            for (uint32_t c = 0; c < element->GetChannelCount(); ++c)
                element->SetValueChecked(c, p, value, 0, 2);
        }
        element->SetRawMode(false);
    }
}

MemResult CMixerMemory::Reset(bool full)
{
    if (m_elementCount == 0)
        return kMemNotAvailable;
    CElement* first = m_elements[0];

    // 1. Clear the value areas of pool 0.
    static const uint32_t kValueAreas[] = { kCategoryScene, 0x10000000u, 0x20000000u, 0x30000000u,
        kCategorySetup, kCategoryBackup, kCategoryLibraryWork, 0x70000000u };
    // The base lies behind the used count, so clearing leaves the allocations in place. The stored
    // library data is not in this list and goes only with a full reset.
    for (uint32_t category : kValueAreas)
        ClearBytes(GetPoolBase(category), GetPoolCapacity(category));

    // 2.
    for (uint32_t i = m_libraryCount; i-- > 0;) {
        if (m_libraries[i])
            m_libraries[i]->ResetEditMap();
    }
    // Without full the loop does not run at all, so the library entries survive. Uninitialised
    // libraries are passed over.
    for (uint32_t i = 0; full && i < m_libraryCount; ++i) {
        if (m_libraries[i] && m_libraries[i]->IsInitialised()) {
            m_libraries[i]->ClearAllEntries();
            m_libraries[i]->ResetValidBits();
        }
    }

    // 3.
    m_notifyOn = 0;
    first->SetRuleProcessing(false, true);
    // While this is set, GetUserLevelMapInForce answers null, so the user level cannot refuse the
    // default values written below.
    m_resetting = 1;

    // 4. Setup and backup values take their static defaults.
    ResetArea(kAreaSetup);
    ResetArea(kAreaBackup);
    ResetArea(0x70000000u);

    // 5.
    for (uint32_t i = m_elementCount; i-- > 0;)
        m_elements[i]->SetAllRecallMarks(false);

    // 6. The scene area's start values: the static defaults, then the recall of the scene
    // library's initial data, which holds the same values and sets the library's status.
    ResetArea(kAreaScene);
    if (m_libraryCount && m_libraries[0])
        m_libraries[0]->Recall(0, 0, 0, 0, 0, 0);

    // 7.
    if (CElement* library = GetElement(kBackupLibrary)) {
        static const uint32_t kUndoLibraries[] = { 0, 1, 2, 10 };
        // Comes after the recall, so whatever that left in the undo status of these four channels
        // is overwritten with 0.
        for (uint32_t channel : kUndoLibraries)
            library->SetValueChecked(channel, kLibUndoStatus, 0, kMaskAllClasses, 2);
    }

    // 8. Collections that have factory content take it.
    RestoreCollections();

    // 9.
    ::RunInitialiseProcedures(m_elements);
    // The start procedures are the same ones that Init runs, here on freshly initialised values
    // instead of those kept in the pools.
    RunStartProcedures(m_elements);

    // 10.
    m_resetting = 0;
    first->SetRuleProcessing(true, true);
    // Switched on after the values are in place, so the writes of the steps above reach no
    // callback through SendEvent.
    m_notifyOn = 1;

    // 11.
    RebuildPatchers();
    return kMemOK;
}
