// CCollectionBase: a named part of the console memory taken out as one packed image and put
// back. The image is laid out by a content list of the description set: every value big-endian,
// bit parameters packed, a 28-byte header and a closing checksum word. The mixer memory creates
// the 36 collections through its factory; every library part is a collection as well.
#pragma once

#include "mem_desc.h"

#include <memory>

class CUserLevelKeyMap;

// Channel argument that stands for every channel (and every slice of a sliced item).
constexpr uint32_t kAllChannels = 0x8000;
// Change classes a collection recall never marks: 2, 4 (the console's), 5 and 8.
constexpr uint32_t kCollectionExcludedClasses = 308;
// Bytes of the image header: title (16), version (u16), attribute, variant, two words.
constexpr uint32_t kImageHeaderBytes = 28;
constexpr uint32_t kImageVersionOffset = 16;
constexpr uint32_t kImageVariantOffset = 19;

// Top byte of collection word 5: the image body mirrors the scene area, recalls copy directly.
constexpr uint32_t kCollectionSceneImage = 0x04;

// Settings shared by the collections of one memory: created by the first collection, freed by
// the last.
struct TCollectionSettings {
    uint8_t clientCount;
    uint8_t balanceSwap; // recalls write the balance of matrix and stereo channels to channel ^ 1
    uint16_t referenceCount;
    uint32_t classFilter; // the complement of the excluded change classes
};

class CCollectionBase {
public:
    explicit CCollectionBase(CMixerMemory* memory);
    virtual ~CCollectionBase();
    CCollectionBase(const CCollectionBase&) = delete;
    CCollectionBase& operator=(const CCollectionBase&) = delete;

    // Virtual slots 1 to 41.
    virtual MemResult Init(CMixerMemory* memory, const uint32_t* description, uint32_t index);
    // The image size of a content list; fills `offsets` (one per item) when given.
    virtual uint32_t ComputeLayout(const uint32_t* contentList, uint32_t* offsets) const;
    virtual uint32_t GetMaxImageSize() const;
    virtual MemResult AllocateBuffers();
    virtual uint32_t GetChannelDivisor() const;
    virtual uint32_t GetImageSize() const;
    virtual uint8_t* StoreToWork(uint32_t channel);
    virtual MemResult StoreTo(uint32_t variant, uint32_t channel, uint8_t* image, uint32_t size);
    virtual MemResult Recall(uint32_t mode, uint32_t channel, uint32_t mask, const uint8_t* image,
        uint32_t size, uint32_t procedureMode, uint32_t writeMode);
    virtual void NotifyContentChanged(uint32_t ignored, uint32_t channel, uint32_t mask);
    virtual MemResult StoreImage(uint32_t variant, uint32_t channel, uint8_t* image, bool values);
    virtual MemResult RecallDirect(
        uint32_t mode, uint32_t variant, uint32_t channel, uint32_t mask, const uint8_t* image);
    virtual void SetFilter(TFilterProc filter);
    virtual TFilterProc GetFilter() const;
    virtual void SetBalanceSwap(bool on);
    virtual bool IsRecalling() const;
    virtual void SelectVariant(uint32_t variant);
    virtual uint32_t GetVariantCount() const;
    virtual MemResult ValidateImage(uint8_t* image, uint32_t size);
    virtual MemResult SetImageValue(
        uint32_t element, uint32_t parameter, uint32_t channel, int32_t value, uint8_t* image);
    virtual uint32_t GetExtraBufferSize() const;
    virtual uint8_t* GetExtraBuffer() const;
    virtual MemResult GetImageValue(uint32_t element, uint32_t parameter, uint32_t channel,
        int32_t* value, const uint8_t* image);
    virtual bool AddCallback(uint32_t event, uint32_t classMask, MemAPICallback function);
    virtual bool RegisterCallback(uint32_t classMask, MemAPICallback function);
    virtual bool RemoveCallback(uint32_t event, uint32_t classMask, MemAPICallback function);
    virtual void SetNotifyOn(bool on);
    virtual bool IsNotifyOn() const;
    virtual void SetExcludedClasses(uint32_t classes);
    virtual uint32_t GetExcludedClasses() const;
    virtual uint32_t GetClassFilter() const;
    virtual uint32_t GetDataType() const;
    virtual uint32_t ApplySceneSpan(uint32_t element, uint32_t parameter, uint32_t channelCount,
        uint32_t mask, const uint8_t* image);
    virtual MemResult StoreSlice(uint32_t channel);
    virtual MemResult BuildImage(uint32_t channel, uint8_t* image, bool forceValues);
    virtual MemResult RecallWork(uint32_t mode, uint32_t channel, uint32_t mask);
    virtual MemResult RecallWorkImage(
        uint32_t mode, uint32_t channel, uint32_t mask, bool fromImage);
    virtual MemResult RecallImage(
        uint32_t mode, uint32_t channel, uint32_t mask, bool fromImage, const uint8_t* image);
    virtual MemResult MarkContentChanged(uint32_t channel, uint32_t mask);
    virtual MemResult CheckAndConvert(
        const uint8_t* image, uint32_t size, uint8_t* destination, uint32_t destinationSize);
    virtual MemResult LocateValue(const uint32_t* contentList, uint32_t element, uint32_t parameter,
        uint32_t channel, uint32_t* offset, uint32_t* bit, uint32_t* count) const;

    // Writes the factory image of the initial data table into the memory (-3 without one).
    MemResult RestoreFactoryData(uint32_t channel, uint32_t mask);

    // User-level checks: the map when a check applies now, and whether a library operation is
    // refused (event 55 tells which).
    CUserLevelKeyMap* GetUserLevelMap() const;
    bool IsOperationLocked(uint32_t mode, uint32_t sceneOperation, uint32_t libraryOperation) const;

    bool IsInitialised() const { return m_initialised != 0; }
    bool WasConverted() const { return m_converted != 0; }
    uint32_t GetIndex() const { return m_index; }
    const uint32_t* GetDescription() const { return m_description; }
    uint8_t* GetWorkImage() const { return m_workImage; }
    uint32_t GetWorkImageSize() const { return m_workImageSize; }
    CMixerMemory* GetMixerMemory() const { return m_memory; }
    // The content list of a content version (the one in use without an argument); null when
    // the version has none.
    const uint32_t* GetContentList() const;
    const uint32_t* GetContentList(uint32_t version) const;

protected:
    uint32_t VersionInUse() const;
    // Whether every item of a content list names parameters of this memory's elements.
    bool ListFitsMemory(const uint32_t* list) const;
    // -9 without a list for the version in use, -17 when a version's list does not fit.
    MemResult CheckContentLists() const;
    // The filter procedure that the description's filter index names, or none.
    void SelectFilter();
    uint32_t HighestVersion() const;
    uint32_t CollectionFlags() const;
    // Writes the checksum word over the first `size` bytes of an image.
    static void WriteChecksum(uint8_t* image, uint32_t size);
    static bool ChecksumMatches(const uint8_t* image, uint32_t size);
    void RunStoreProcedure(uint32_t variant, uint32_t channel, uint8_t* image);
    // Where a value lies in an image of its content version, and its kind.
    MemResult LocateImageValue(const uint8_t* image, uint32_t element, uint32_t parameter,
        uint32_t channel, uint32_t* offset, uint32_t* bit, uint8_t* kind) const;
    // Whether the image span of a scene-area item equals the memory's scene bytes.
    bool SceneSpanUnchanged(uint32_t item, const TContentItem* items, uint32_t itemCount,
        const CElement& element, const uint8_t* span) const;
    void RunRecallProcedure(uint32_t word, uint32_t table, uint32_t count, uint32_t channel,
        const uint8_t* image, uint32_t mask, uint32_t procedureMode);

    uint8_t* m_extraBuffer;
    uint8_t* m_workImage;
    const uint32_t* m_imageSizes;
    uint32_t m_workImageSize;
    CMixerMemory* m_memory;
    uint32_t* m_itemOffsets;
    uint8_t m_converted;
    uint8_t m_initialised;
    uint8_t m_recalling;
    uint8_t mDeliveringFactoryData;
    TFilterProc m_filter;
    const uint32_t* m_description;
    uint16_t m_index;
    TCollectionSettings* m_settings;
    uint32_t m_imageSize;

private:
    // Where each value of a content list lies, from one walk of the list (see LocateValue).
    struct TValuePlaces;
    std::unique_ptr<TValuePlaces> m_places;
};
