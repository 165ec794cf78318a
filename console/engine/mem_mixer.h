// CMixerMemory: the console memory as a whole. It builds the elements, libraries and
// collections from the description set, carves their storage out of three pools that its
// owner hands it, and delivers the memory events to registered callbacks.
#pragma once

#include "mem_element.h"
#include "mem_utility.h"

class CMixerMemory;
class CUserLevelKeyMap;
class CGrouping;
class CPatcher;
struct TCollectionSettings;

// Creates the memory's objects; a subsystem that needs its own element, library or collection
// classes derives from it.
class CMemAPIFactory {
public:
    virtual ~CMemAPIFactory();
    virtual CElement* CreateElement(
        const uint32_t* description, CMixerMemory* memory, uint32_t index);
    virtual CLibraryBase* CreateLibrary(CMixerMemory* memory);
    virtual CCollectionBase* CreateCollection(CMixerMemory* memory);
};

// One sub-pool of the three pools: its allocation category, its pool and its capacity.
struct TSubPool {
    uint32_t category;
    uint8_t pool;
    uint32_t capacity;
};

class CMixerMemory {
public:
    static constexpr uint32_t kPoolCount = 3;
    static constexpr uint32_t kSubPoolCount = 17;
    static constexpr uint32_t kMaxCallbacks = 2048;

    CMixerMemory();
    virtual ~CMixerMemory();
    CMixerMemory(const CMixerMemory&) = delete;
    CMixerMemory& operator=(const CMixerMemory&) = delete;

    // Virtual slots 1 to 7.
    virtual MemResult Init(TMemDescSet descriptionSet, void* const* pools, uint32_t clientCount,
        TCurrentClientFunction currentClient, CMemAPIFactory* factory);
    virtual MemResult Reset(bool full);
    virtual void* Allocate(uint32_t count, uint32_t unit, uint32_t category);
    virtual MemResult Free(void* address);
    virtual uint32_t GetPoolUsage(uint32_t category) const;
    virtual uint8_t* GetPoolBase(uint32_t category) const;
    virtual void* AllocateFrom(uint32_t count, uint32_t unit, uint32_t subPool);

    // The bytes each pool must have, and the sub-pool table.
    static uint32_t GetPoolSize(uint32_t pool);
    static const TSubPool* GetSubPools();
    static uint32_t GetMaxNumCallback() { return kMaxCallbacks; }
    // The capacity of a category's sub-pool (0 for an unknown category).
    static uint32_t GetPoolCapacity(uint32_t category);

    // An array of `count` addresses, aligned for addresses, from a category's sub-pool.
    void** AllocateAddresses(uint32_t count, uint32_t category);

    // Callbacks: one {mask, function} in each of the 57 lists; one event's list on its own.
    bool RegisterCallback(uint32_t classMask, MemAPICallback function);
    bool AddCallback(uint32_t event, uint32_t classMask, MemAPICallback function);
    bool RemoveCallback(uint32_t event, uint32_t classMask, MemAPICallback function);
    uint32_t GetFreeCallbackNodes() const;
    // Sends a memory event with up to six data words to the list of its event number.
    void SendEvent(uint32_t event, uint32_t mask, const uint32_t* data, uint32_t count);

    bool IsNotifyOn() const { return m_notifyOn != 0; }
    void SetNotifyOn(bool on) { m_notifyOn = on ? 1 : 0; }
    bool IsResetting() const { return m_resetting != 0; }

    CElement** GetElements() const { return m_elements; }
    CLibraryBase** GetLibraries() const { return m_libraries; }
    CCollectionBase** GetCollections() const { return m_collections; }
    uint32_t GetElementCount() const { return m_elementCount; }
    uint32_t GetLibraryCount() const { return m_libraryCount; }
    uint32_t GetCollectionCount() const { return m_collectionCount; }
    CElement* GetElement(uint32_t index) const
    {
        return index < m_elementCount ? m_elements[index] : nullptr;
    }
    const TMemDescSet& GetDescSet() const { return m_descSet; }
    uint32_t GetClientCount() const { return m_clientCount; }
    uint32_t GetCurrentClient() const;
    TClientTable* GetClientTable() const { return m_clientTable; }
    void SetClientTable(TClientTable* table) { m_clientTable = table; }
    TCollectionSettings* GetCollectionSettings() const { return m_collectionSettings; }
    void SetCollectionSettings(TCollectionSettings* settings) { m_collectionSettings = settings; }

    // The objects that carry the console's rules.
    CUserLevelKeyMap* GetUserLevelKeyMap() const { return m_userLevelMap; }
    // The map when a write or an operation is checked now: none while the memory resets, none
    // for the engine's own writes (notifications suppressed outside a recall).
    CUserLevelKeyMap* GetUserLevelMapInForce() const;
    CGrouping* GetGrouping() const { return m_grouping; }
    CPatcher* GetInputPatcher() const { return m_inputPatcher; }
    CPatcher* GetOutputPatcher() const { return m_outputPatcher; }
    // Rebuilds the routing graphs of both patchers from the patch parameters.
    void RebuildPatchers();

private:
    uint8_t* SubPoolHeader(uint32_t subPool) const;
    int32_t FindSubPool(uint32_t category) const;
    void* AllocateAligned(uint32_t bytes, uint32_t alignment, uint32_t subPool);
    void* AllocateOverflow(uint32_t bytes);
    void ResetPools();
    void BuildElements(CMemAPIFactory* factory);
    bool BuildLibraries(CMemAPIFactory* factory);
    void BuildCollections(CMemAPIFactory* factory);
    void RestoreCollections();
    void ResetArea(uint32_t area);
    void DestroyObjects();

    CElement** m_elements;
    CLibraryBase** m_libraries;
    CCollectionBase** m_collections;
    CMemCallbackList* m_callbackLists[kMemEventCount];
    ZUtility::CListNodeRepository<MemAPICallbackRec>* mCallbackNodeRepository;
    uint8_t m_notifyOn;
    uint8_t m_resetting;
    uint32_t m_elementCount;
    uint32_t m_libraryCount;
    uint32_t m_collectionCount;
    uint8_t* m_pools[kPoolCount];
    TCurrentClientFunction m_currentClient;
    uint8_t m_clientCount;
    TClientTable* m_clientTable;
    TCollectionSettings* m_collectionSettings;
    CUserLevelKeyMap* m_userLevelMap;
    CGrouping* m_grouping;
    CPatcher* m_inputPatcher;
    CPatcher* m_outputPatcher;
    TMemDescSet m_descSet;
    void* m_overflowBlocks; // heap blocks taken when a sub-pool was full, freed with the memory
};
