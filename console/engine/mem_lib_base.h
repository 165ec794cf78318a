// CLibraryBase: one library of the console, a numbered store of images of a part of the
// memory: read-only factory entries, user entries with a valid bit each, several parts per
// library, the library status element, undo buffers and the scene list's index map. The mixer
// memory creates the 11 libraries through its factory and destroys them.
#pragma once

#include "mem_col_base.h"

// Library flags: the top byte of a part record's word 5.
enum : uint32_t {
    kLibFlagScene = 0x04, // scene images, scene attributes, scene storage category
    kLibFlagStoreUndo = 0x08,
    kLibFlagRecallUndo = 0x10,
    kLibFlagClearUndo = 0x20,
    kLibFlagListEdit = 0x40, // index map, edit clipboard and edit undo
};

// Entry words: the entry number in the low 12 bits, options above it.
enum : uint16_t {
    // The two masks split a 16-bit word without overlap. The word 0x1005 gives entry 5 under this
    // mask and 0x1000, the request for the next entry, under kLibOptionMask. Twelve bits limit an
    // entry number to 4095.
    kLibEntryMask = 0x0FFF,
    kLibOptionMask = 0xF000,
    kLibNextEntry = 0x1000, // recall the next entry with data
    kLibPreviousEntry = 0x2000, // recall the previous entry with data
    kLibEntryMarker = 0x8000, // travels unchanged into the store event and the recall state
    // The option bits are all set here too, so the whole word must be compared with this value
    // before anything is masked. Masked first, it would look like entry 4095 with the next,
    // previous and marker bits set.
    kLibCurrentMemory = 0xFFFF, // the current memory, not a stored entry
};

// Undo kinds (bits of kLibUndoStatus and of CLibraryBase::GetUndoSupport).
enum : uint32_t { kUndoStore = 1, kUndoRecall = 2, kUndoClear = 4, kUndoListEdit = 8 };

// kLibEditUndoStatus: the last list edit; kLibEditCopyStatus: what the edit clipboard holds.
enum : uint8_t { kEditNone = 0, kEditCut = 1, kEditClear = 2, kEditInsert = 3, kEditPaste = 4 };
// Only kClipboardEmpty makes a paste or an insert refuse. kClipboardNoData is what a cut of an
// entry without data leaves behind, and pasting it is allowed: the target takes the clipboard's
// bytes and its valid bit goes off.
enum : uint8_t { kClipboardEmpty = 0, kClipboardData = 1, kClipboardNoData = 2 };

// Permission keys of the library operations: {scene library, other libraries}.
enum : uint32_t {
    kKeyLoadScene = 6,
    kKeyWriteScene = 7,
    kKeyWriteLibrary = 10,
    kKeyRecallScene = 8,
    kKeyRecallLibrary = 11,
    // Copy, paste, clear, cut, insert and edit undo hand this key and kKeyStoreLibrary to
    // IsLocked, so editing the list falls under the same permission keys as storing.
    kKeyStoreScene = 9,
    kKeyStoreLibrary = 12,
    kKeyByLibrary = 1, // picks the key by library
};

constexpr uint32_t kLibTitleBytes = 16;
constexpr uint32_t kSceneCommentBytes = 32;
constexpr uint32_t kSceneMidiValues = 20;
constexpr uint32_t kSceneDateTimeBytes = 6;

// One scene value that an attribute operation reads or writes.
struct TSceneValue {
    uint32_t element;
    uint32_t parameter;
    uint32_t channel;
    // Carries the value of a write. ReadSceneValues and BufferSceneAccess take their list as const
    // and have a separate out array for results, so a read doesn't fill in this field.
    int32_t value;
};

// An entry goes by two numbers, and mixing them up reaches the wrong image. The list position is
// what the edit methods take; the slot, called physical in the parameters, is where the image lies
// in storage. MapListPosition turns the first into the second. Without list editing it returns the
// position unchanged, while after a cut or an insert the two can differ.
class CLibraryBase : public CCollectionBase {
public:
    // Sizes m_partSizes and m_partOffsets, so a part number has to stay below 8 before it indexes
    // either array. CurrentPartSize uses m_currentPart as an index with no check of its own, which
    // leaves the range to whoever sets m_currentPart.
    static constexpr uint32_t kMaxParts = 8;

    explicit CLibraryBase(CMixerMemory* memory);
    ~CLibraryBase() override;

    // Slots the library takes over from CCollectionBase.
    MemResult Init(CMixerMemory* memory, const uint32_t* description, uint32_t id) override;
    MemResult AllocateBuffers() override; // the library's Allocate
    uint32_t GetImageSize() const override; // the slot size
    MemResult StoreTo(uint32_t part, uint32_t channel, uint8_t* image, uint32_t size) override;
    // This overload takes seven arguments and an image; the one further down takes six and an
    // entry word. A derived class that declares just one of them hides the other for calls made
    // through the derived type.
    MemResult Recall(uint32_t mode, uint32_t channel, uint32_t mask, const uint8_t* image,
        uint32_t size, uint32_t procedureMode, uint32_t writeMode) override;
    void NotifyContentChanged(uint32_t ignored, uint32_t channel, uint32_t mask) override;
    void SelectVariant(uint32_t part) override;
    uint32_t GetVariantCount() const override;
    MemResult GetImageValue(uint32_t element, uint32_t parameter, uint32_t channel, int32_t* value,
        const uint8_t* image) override;

    // Construction and geometry.
    virtual MemResult Allocate();
    virtual MemResult SelectPart(uint32_t part);
    virtual uint16_t GetPartCount() const;
    virtual uint16_t GetCurrentPart() const;
    virtual uint32_t GetPartSize(uint32_t part) const;
    virtual uint16_t GetFirstEntry() const;
    virtual uint16_t GetLastEntry() const;
    virtual uint16_t GetLastPresetEntry() const;
    virtual uint16_t GetPresetCount() const;
    virtual uint16_t GetEntryCount() const;
    uint16_t GetLibraryId() const { return uint16_t(GetIndex()); }
    uint32_t GetLibraryFlags() const;

    // Store, recall and clear.
    virtual MemResult RecallInitialData(uint32_t channel, uint32_t mask);
    // An entry word isn't a plain entry number: 0x8003 means entry 3 with the marker, but as a
    // number it is 32771. Strip the options with kLibEntryMask before using it where a method asks
    // for an entry.
    virtual MemResult StoreWithTitle(uint32_t part, uint32_t channel, uint32_t entryWord,
        const char* title, uint32_t mask, uint32_t key);
    virtual MemResult Store(
        uint32_t part, uint32_t channel, uint32_t entryWord, uint32_t mask, uint32_t key);
    virtual MemResult Recall(uint32_t part, uint32_t channel, uint32_t entryWord, uint32_t mask,
        uint32_t reserved, uint32_t key);
    virtual MemResult Clear(uint32_t entry, uint32_t mask, uint32_t key);
    virtual MemResult ClearAllEntries();
    // physical is a storage slot, so a caller that holds a list position has to map it first. If
    // position 3 maps to slot 4 after a cut, passing 3 would name the slot of another entry.
    virtual MemResult SaveMemoryToEntry(uint32_t part, uint32_t channel, uint32_t physical);
    virtual MemResult LoadEntryIntoMemory(
        uint32_t zero, uint32_t part, uint32_t channel, uint32_t physical, uint32_t mask);
    virtual MemResult LoadEntryImage(
        uint32_t zero, uint32_t channel, uint32_t physical, uint32_t mask, uint32_t flag);
    virtual MemResult SaveMemoryToBuffer(
        uint32_t part, uint32_t channel, uint8_t* destination, uint32_t size);
    virtual MemResult LoadBufferIntoMemory(uint32_t part, uint32_t channel, uint32_t mask,
        const uint8_t* source, uint32_t size, uint32_t filterFlag, uint32_t key);
    virtual void NotifyImageLoaded(uint32_t part, uint32_t channel, uint32_t mask);
    virtual void RunPostRecall(uint32_t part, uint32_t channel, uint32_t entry, uint32_t mask);

    // Undo.
    virtual MemResult UndoStore(uint32_t mask, uint32_t key);
    virtual MemResult UndoRecall(uint32_t mask, uint32_t reserved, uint32_t key);
    virtual MemResult UndoClear(uint32_t mask, uint32_t key);
    virtual uint8_t GetUndoSupport() const;
    virtual uint16_t GetUndoStatus() const;
    // Paste, clear, cut and insert call this before they set the entry's new valid bit, because a
    // store undo kept from before would refer to an entry whose image or slot has since changed.
    virtual void ClearStoreUndo();
    virtual void ClearRecallUndo();
    virtual void DropStoreUndoFor(uint32_t entry);
    virtual void SaveRecallUndo(uint32_t part, uint32_t channel, bool undoInstead, uint32_t mask);
    virtual MemResult ReadUndoBuffer(uint32_t kind, uint8_t* destination, uint32_t size);
    virtual MemResult WriteUndoBuffer(uint32_t kind, const uint8_t* source, uint32_t size);

    // Titles and protection.
    virtual MemResult SetTitle(uint32_t entry, const char* title, uint32_t mask, uint32_t key);
    // No size goes with out, so the caller answers for its room; kLibTitleBytes gives the length
    // of the title itself. The same holds for GetComment, with kSceneCommentBytes, and for
    // GetDateTime, with kSceneDateTimeBytes.
    virtual MemResult GetTitle(uint32_t entry, char* out);
    virtual MemResult SetProtect(uint32_t entry, bool on, uint32_t mask, uint32_t key);
    virtual bool GetProtect(uint32_t entry);
    virtual MemResult GetCurrentTitle(char* out) const;
    virtual MemResult SetCurrentTitle(const char* title, uint32_t mask, uint32_t mode);
    virtual MemResult GetImageTitle(uint32_t entry, char* out, const uint8_t* address) const;
    virtual MemResult SetImageTitle(
        uint32_t entry, const char* title, uint8_t* address, uint32_t mask);
    virtual MemResult SetFirstSlotTitle(const char* title, uint32_t mask);
    virtual MemResult GetEntryNumberText(uint32_t entry, char* out) const;

    // Entries.
    virtual bool IsReadOnly(uint32_t entry) const;
    virtual bool IsPresetEntry(uint32_t entryWord) const;
    // EditUndo calls this with deep set after it has put an image back, and stores the answer as
    // the new valid bit. With that argument the answer must therefore come from the image and not
    // from the bit it is about to replace.
    virtual bool IsValid(uint32_t entry, bool deep);
    virtual uint32_t MapEntry(uint32_t entry) const;
    virtual uint16_t GetStorageIndex(uint32_t physical) const;
    // Takes a slot number, whereas GetListEntryAddress takes a list position. EditInsert relies on
    // the difference: it asks here for the slot of the last position before the map turns, and the
    // address still fits afterwards because images stay where they are.
    virtual MemResult GetEntryAddress(uint32_t physical, uint8_t** address) const;
    virtual MemResult GetListEntryAddress(uint32_t entry, uint8_t** address) const;
    virtual uint8_t* GetEntryImagePointer(uint32_t entry) const;
    virtual bool GetValidBit(uint32_t entry) const;
    // The map rotations don't touch the bits, so the order matters to callers: a cut drops the bit
    // while the position still names the cut slot, and an insert sets it once the position names
    // the new one.
    virtual void SetValidBit(uint32_t entry, bool on);
    virtual void ResetValidBits();
    virtual void RebuildValidBits();
    virtual uint16_t FindFirstFreeEntry() const;
    virtual MemResult ClearEntry(uint32_t entry);
    virtual MemResult ZeroEntryImage(uint32_t physical);
    virtual MemResult CopyEntryImage(uint32_t source, uint32_t destination);
    virtual MemResult GetEntryVariant(uint32_t entry, uint16_t* variant) const;
    virtual uint8_t GetRecallState(uint16_t* entryWord) const;
    virtual MemResult ReadEntryPart(
        uint32_t part, uint32_t entry, uint8_t* destination, uint32_t* size, bool setSize);
    virtual MemResult ReadEntry(uint32_t entry, uint8_t* destination, uint32_t size, uint32_t);
    virtual MemResult WriteEntry(uint32_t entry, const uint8_t* source, uint32_t size,
        uint32_t mask, bool force, uint32_t key);

    // Image header fields of a physical entry, or of an image at an address.
    virtual MemResult GetEntryVersion(uint32_t physical, uint16_t* version) const;
    virtual MemResult SetEntryVersion(uint32_t physical, uint16_t version);
    virtual MemResult GetEntryAttribute(uint32_t physical, uint8_t* attribute) const;
    virtual MemResult SetEntryAttribute(uint32_t physical, uint8_t attribute);
    virtual uint16_t GetImageVersion(const uint8_t* image) const;
    virtual void SetImageVersion(uint8_t* image, uint16_t version) const;
    virtual uint8_t GetImageAttribute(const uint8_t* image) const;
    virtual void SetImageAttribute(uint8_t* image, uint8_t attribute) const;

    // Checksums.
    virtual uint32_t ComputeImageChecksum(
        uint32_t entry, const uint8_t* address, uint32_t offset, uint32_t size) const;
    virtual void WriteImageChecksum(
        uint32_t entry, uint32_t checksum, uint8_t* address, uint32_t size) const;
    virtual uint32_t ReadImageChecksum(uint32_t entry, const uint8_t* address, uint32_t size) const;
    virtual bool VerifyImageChecksum(
        uint32_t entry, const uint8_t* address, uint32_t offset, uint32_t size) const;
    virtual uint32_t ComputeEntryChecksum(uint32_t physical, uint32_t size) const;
    virtual uint32_t ReadEntryChecksum(uint32_t physical, uint32_t size) const;
    virtual bool VerifyEntryChecksum(uint32_t physical, uint32_t size) const;
    virtual void WriteEntryChecksum(uint32_t physical, uint32_t checksum, uint32_t size);
    virtual MemResult UpdateEntryChecksum(uint32_t entry);
    // Call this after the last change to the image. EditCopy does so once it has zeroed the
    // clipboard's tail and attribute; EditCut copies a slot byte for byte and has no need of it.
    virtual void SetBufferChecksum(uint8_t* image) const;
    virtual bool VerifyBufferChecksum(const uint8_t* image) const;

    // Scene list editing.
    virtual MemResult ResetEditMap();
    virtual MemResult ReadEditMap(uint8_t* destination, uint32_t size) const;
    virtual MemResult WriteEditMap(const uint8_t* source, uint32_t size);
    // Hands out the live map, not a copy, or null without list editing. Writing through the
    // pointer skips the permutation check and the event that WriteEditMap provides.
    virtual uint8_t* GetEditMap() const;
    virtual uint32_t GetEditMapSize() const;
    virtual uint32_t MapListPosition(uint32_t position) const;
    virtual MemResult EditCopy(uint32_t entry, uint32_t mask, uint32_t key);
    virtual MemResult EditPaste(uint32_t entry, uint32_t mask, uint32_t key);
    // force lets a clear or a cut remove a protected entry, but it doesn't get past the permission
    // key. The flag also travels in the event, as 1 when set.
    virtual MemResult EditClear(uint32_t entry, bool force, uint32_t mask, uint32_t key);
    virtual MemResult EditCut(uint32_t entry, bool force, uint32_t mask, uint32_t key);
    virtual MemResult EditInsert(uint32_t entry, uint32_t mask, uint32_t key);
    // One level deep: a successful undo sets the status to kEditNone, so a second call in a row
    // returns kMemNotAvailable. The clipboard isn't rolled back, so what a cut took can still be
    // pasted after the cut is undone.
    virtual MemResult EditUndo(uint32_t mask, uint32_t key);
    virtual void ClearEditUndo();
    // Compares entry with the number of the last edit and drops the undo on a match, so that an
    // entry changed by other means isn't overwritten later by the old image.
    virtual void DropEditUndoFor(uint32_t entry);
    // Called with after 0 just before the map turns and with 1 just after. operation is 0 for a
    // cut, 1 for an insert, 2 for undoing a cut and 3 for undoing an insert; paste and clear leave
    // the map alone and don't call it.
    virtual void EditMapHook(uint32_t after, uint32_t position, uint32_t operation);

    // Scene attributes of a stored entry (65535: the current memory).
    virtual MemResult SetInPatchNum(uint32_t entry, uint32_t number, bool on, uint32_t mask);
    virtual MemResult GetInPatchNum(uint32_t entry, uint16_t* number, bool* on);
    virtual MemResult SetOutPatchNum(uint32_t entry, uint32_t number, bool on, uint32_t mask);
    virtual MemResult GetOutPatchNum(uint32_t entry, uint16_t* number, bool* on);
    virtual MemResult SetHAPatchNum(uint32_t entry, uint32_t number, bool on, uint32_t mask);
    virtual MemResult GetHAPatchNum(uint32_t entry, uint16_t* number, bool* on);
    virtual MemResult SetComment(
        uint32_t entry, const char* text, uint32_t length, uint32_t mask, uint32_t mode);
    virtual MemResult GetComment(uint32_t entry, char* out);
    virtual MemResult SetMidiMessage(
        uint32_t entry, const uint16_t* values, bool transmit, uint32_t mask);
    virtual MemResult GetMidiMessage(uint32_t entry, uint16_t* values, bool* transmit);
    virtual MemResult SetDateTime(uint32_t entry, const uint8_t* dateTime, uint32_t mask);
    virtual MemResult GetDateTime(uint32_t entry, uint8_t* dateTime);
    virtual MemResult SetGpi(uint32_t entry, uint32_t gpi, uint32_t value, uint32_t mask);
    virtual MemResult GetGpi(uint32_t entry, uint32_t gpi, uint8_t* value);
    virtual MemResult SetTransport(
        uint32_t entry, uint32_t assign, uint32_t transport, uint32_t mask);
    virtual MemResult GetTransport(uint32_t entry, uint8_t* assign, uint8_t* transport);
    virtual MemResult SetRecallSafe(uint32_t entry, uint32_t value, uint32_t mask);
    virtual MemResult GetRecallSafe(uint32_t entry, uint8_t* value);
    virtual MemResult GetSpareAttribute(uint32_t entry, uint8_t* value);

    // The same attributes of an image outside the library.
    virtual MemResult SetBufferTitle(uint8_t* image, const char* title);
    virtual MemResult GetBufferTitle(const uint8_t* image, char* out);
    virtual MemResult SetBufferProtect(uint8_t* image, bool on);
    virtual bool GetBufferProtect(const uint8_t* image);
    virtual MemResult SetBufferInPatchNum(uint8_t* image, uint32_t number, bool on);
    virtual MemResult GetBufferInPatchNum(uint8_t* image, uint16_t* number, bool* on);
    virtual MemResult SetBufferOutPatchNum(uint8_t* image, uint32_t number, bool on);
    virtual MemResult GetBufferOutPatchNum(uint8_t* image, uint16_t* number, bool* on);
    virtual MemResult SetBufferHAPatchNum(uint8_t* image, uint32_t number, bool on);
    virtual MemResult GetBufferHAPatchNum(uint8_t* image, uint16_t* number, bool* on);
    virtual MemResult SetBufferComment(uint8_t* image, const char* text, uint32_t length);
    virtual MemResult GetBufferComment(uint8_t* image, char* out);
    virtual MemResult SetBufferMidiMessage(
        uint8_t* image, const uint16_t* values, bool transmit, uint32_t mask);
    virtual MemResult GetBufferMidiMessage(uint8_t* image, uint16_t* values, bool* transmit);
    virtual MemResult SetBufferDateTime(uint8_t* image, const uint8_t* dateTime);
    virtual MemResult GetBufferDateTime(uint8_t* image, uint8_t* dateTime);
    virtual MemResult SetBufferGpi(uint8_t* image, uint32_t gpi, uint32_t value);
    virtual MemResult GetBufferGpi(uint8_t* image, uint32_t gpi, uint8_t* value);
    virtual MemResult SetBufferTransport(uint8_t* image, uint32_t assign, uint32_t transport);
    virtual MemResult GetBufferTransport(uint8_t* image, uint8_t* assign, uint8_t* transport);
    virtual MemResult SetBufferRecallSafe(uint8_t* image, uint32_t value);
    virtual MemResult GetBufferRecallSafe(uint8_t* image, uint8_t* value);
    virtual MemResult GetBufferSpareAttribute(uint8_t* image, uint8_t* value);
    virtual uint8_t GetBufferVariant(const uint8_t* image) const;

    // Single values inside a stored entry.
    virtual MemResult SetEntryValue(uint32_t entry, uint32_t element, uint32_t channel,
        uint32_t parameter, int32_t value, uint32_t mask, bool force, uint32_t mode);
    // channel comes before parameter here and in SetEntryValue, while GetEntryImageValue,
    // SetEntryImageValue and TSceneValue put parameter first. Both are uint32_t, so the compiler
    // won't notice a swap.
    virtual MemResult GetEntryValue(
        uint32_t entry, uint32_t element, uint32_t channel, uint32_t parameter, int32_t* value);
    virtual MemResult SetEntryChannelBytes(uint32_t entry, uint32_t element, uint32_t channel,
        uint32_t first, uint32_t last, const uint8_t* source, uint32_t mask, bool force,
        uint32_t mode);
    virtual MemResult GetEntryChannelBytes(uint32_t entry, uint32_t element, uint32_t channel,
        uint32_t first, uint32_t last, uint8_t* destination);
    virtual MemResult GetEntryParamArray(
        uint32_t entry, uint32_t element, uint32_t parameter, uint32_t size, void* destination);
    virtual MemResult SetEntryParamArray(uint32_t entry, uint32_t element, uint32_t parameter,
        uint32_t size, const void* source, uint32_t mask, bool force);
    virtual MemResult GetEntryImageValue(
        uint32_t entry, uint32_t element, uint32_t parameter, uint32_t channel, int32_t* value);
    virtual MemResult SetEntryImageValue(uint32_t entry, uint32_t element, uint32_t parameter,
        uint32_t channel, int32_t value, uint32_t flag);
    virtual MemResult FindEntryItem(
        uint32_t entry, uint32_t element, uint32_t parameter, uint8_t** address, uint32_t* count);

private:
    // One undo buffer pair; the store and clear undo use buffer 0 only.
    struct TUndoRecord {
        uint8_t* buffers[2];
        uint8_t index;
    };
    struct TEditRecord {
        uint8_t* clipboard;
        uint8_t* undoBuffer;
        uint8_t* map; // big-endian slot numbers, one per list position
    };
    const uint32_t* PartRecord(uint32_t part) const;
    uint32_t PartFlags() const;
    uint32_t CurrentPartSize() const { return m_partSizes[m_currentPart]; }
    uint32_t SizeOfVariant(const uint8_t* image) const;
    bool HasUndo(uint32_t kind) const;
    bool HasListEditing() const;
    bool IsLocked(uint32_t key, uint32_t sceneKey, uint32_t libraryKey) const;
    // count is one more than the number of arguments that carry data. The default 2 fits an event
    // with only a, such as a copy with its entry; a cut sends entry and force with 3; an undo
    // sends entry, 0 and the edit kind with 4.
    void SendLibraryEvent(uint32_t event, uint32_t mask, uint32_t a = 0, uint32_t b = 0,
        uint32_t c = 0, uint32_t d = 0, uint32_t e = 0, uint32_t count = 2);
    int32_t GetStatus(uint32_t parameter) const;
    void SetStatus(uint32_t parameter, int32_t value, uint32_t mask, uint32_t mode = 2);
    void SetEffectLast(uint32_t rack, uint32_t entry, uint32_t mask);
    void RunProcedure(uint32_t word, bool high, uint32_t table, uint32_t count,
        const TRecallRecord& record, uint32_t mask, uint32_t undo, uint32_t normal);
    MemResult BuildPartImage(uint32_t channel, uint8_t* image);
    MemResult ImportImage(const uint8_t* source, uint32_t size, uint8_t* destination);
    MemResult LoadImage(uint32_t channel, const uint8_t* image, uint32_t mask, uint32_t flag);
    void RefreshIndicators(uint32_t mask);
    bool EntryHasData(uint32_t entry) const { return entry > m_lastReadOnly && GetValidBit(entry); }
    bool IsEntryProtected(uint32_t entry);
    uint16_t MapSlot(uint32_t position) const;
    void SetMapSlot(uint32_t position, uint16_t slot);
    void RotateRemove(uint32_t position);
    void RotateInsert(uint32_t position);
    bool MapIsPermutation(const uint8_t* map) const;
    MemResult CheckEditTarget(uint32_t entry) const;
    MemResult CheckSceneAttribute(uint32_t entry, bool setter) const;
    MemResult SetPatchLink(uint32_t element, uint32_t event, uint32_t library, uint32_t entry,
        uint32_t number, bool on, uint32_t mask);
    MemResult CheckBufferLink(uint32_t library, uint32_t number) const;
    MemResult SetBufferPatchLink(
        uint32_t element, uint32_t library, uint8_t* image, uint32_t number, bool on);
    MemResult GetBufferPatchLink(uint32_t element, uint8_t* image, uint16_t* number, bool* on);
    // The image of a user or factory entry with data (-3, -1, -2 otherwise).
    MemResult StoredImage(uint32_t entry, uint8_t** address) const;
    // The image of a user entry that may be written (-1, -5 otherwise).
    MemResult WritableEntry(uint32_t physical, uint8_t** address) const;
    uint8_t* UndoBuffer(uint32_t kind) const;
    MemResult CheckClipboardTarget(uint32_t entry, int32_t* copyStatus) const;
    MemResult CheckRemoval(uint32_t entry, bool force, uint32_t key, uint8_t** address);
    MemResult GetPatchLink(uint32_t element, uint32_t entry, uint16_t* number, bool* on);
    MemResult WriteSceneValues(uint32_t entry, const TSceneValue* values, uint32_t count,
        uint32_t mask, bool suppressNotify);
    MemResult SetEntryValues(
        uint32_t entry, const TSceneValue* values, uint32_t count, uint32_t mask);
    MemResult ReadSceneValues(
        uint32_t entry, const TSceneValue* values, int32_t* out, uint32_t count);
    MemResult BufferSceneAccess(uint8_t* image, const TSceneValue* values, int32_t* out,
        uint32_t count, uint32_t mask, bool write);

    const uint32_t* m_libraryRecord;
    uint32_t m_partSizes[kMaxParts];
    uint32_t* m_partOffsets[kMaxParts];
    uint16_t m_partCount;
    uint16_t m_currentPart;
    uint16_t m_first;
    uint16_t m_last;
    // Splits the range: up to this number entries are read-only, above it and up to m_last they
    // are user entries. With 0 here and m_last at 99, an edit may target 1 to 99.
    uint16_t m_lastReadOnly;
    // Must be at least as large as the current part's size. EditCopy clears m_slotSize minus the
    // copied bytes, and in unsigned arithmetic a larger part would turn that difference into a
    // huge length.
    uint32_t m_slotSize;
    uint8_t* m_storage;
    TUndoRecord m_storeUndo;
    TUndoRecord m_recallUndo;
    TUndoRecord m_clearUndo;
    // List editing works only while all three pointers are set. HasListEditing tests that at the
    // start of the edit methods, which then follow the pointers without further checks.
    TEditRecord m_edit;
    uint8_t* m_validBits;
    uint8_t m_recallInProgress;
    uint16_t m_entryBeingRecalled;
    uint8_t m_crossVariant;
};
