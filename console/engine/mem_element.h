// CElement: one element of the console memory, a block of parameters with one value per
// channel, stored in the console's layout (big-endian, bit parameters packed), kept inside
// their ranges, guarded by the rule procedures and tracked by change marks in eleven classes.
#pragma once

#include "mem_desc.h"

#include <vector>

// One memory client: a view of the scene area and the client's mode flags.
struct TClientRecord {
    uint8_t* sceneBase; // where this client's scene-area values lie
    uint8_t ruleProcessing; // check and related procedures run on writes while set
    uint8_t notifySuppressed; // events 27, 28, 32, 36 and 26 are not sent while set
    uint8_t recallFlag; // set by collection recalls
    uint8_t editMarksSuppressed; // the scene is not marked edited while set
    uint8_t inSetValue; // a write through CElement::SetValue is in progress
    uint8_t changeMarkOff; // read by the effect display before it marks a change
};

// Lowest and highest element index with a parameter of one pair group.
struct TPairSpan {
    uint32_t lowest;
    uint32_t highest;
};
constexpr uint32_t kPairGroupCount = 13;

// The memory-wide record shared by all elements; the first element creates it, the last one
// frees it.
struct TClientTable {
    TClientRecord* clients;
    TPairSpan pairSpans[kPairGroupCount];
    uint32_t referenceCount;
    const int16_t* levelTable; // fader levels in 0.01 dB, registered by the console service
    uint8_t* mainSceneBase; // where the scene area's values lie in the memory itself
    uint32_t relatedMask; // ANDed with the caller's mask before a related procedure runs
    uint8_t clientCount;
    uint8_t relatedDepth; // related procedures running now, one inside the other
    uint8_t cueBusy; // set while a cue change of this memory is processed
};

// The deepest chain of related procedures one write may start: writes that would go deeper
// (mutual writers) end as "Same parameter error." instead of exhausting the stack.
constexpr uint8_t kMaxRelatedDepth = 24;

class CElement {
public:
    CElement(const uint32_t* description, CMixerMemory* memory, uint32_t index);
    virtual ~CElement();
    CElement(const CElement&) = delete;
    CElement& operator=(const CElement&) = delete;

    // Virtual slots 1 to 4.
    virtual MemResult SetValueChecked(
        uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask, uint32_t mode);
    virtual MemResult StoreValue(
        uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask);
    virtual bool IsSpecialElement() const;
    virtual MemResult StoreValueIfChanged(
        uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask);

    // Description.
    uint32_t GetIndex() const { return m_index; }
    const uint32_t* GetDescription() const { return m_description; }
    uint32_t GetArea() const { return ElementArea(m_description); }
    uint32_t GetClassMask() const { return ElementClassMask(m_description); }
    uint32_t GetChannelCount() const { return m_channels; }
    uint32_t GetParamCount() const { return m_params; }
    uint32_t GetGroupCount() const { return ElementGroupCount(m_description); }
    uint32_t GetRuleKind() const { return ElementRuleKind(m_description); }
    bool IsVoid() const { return GetArea() == kAreaVoid; }
    bool IsSceneArea() const { return GetArea() == kAreaScene; }
    bool KeepsChangeMarks() const { return GetClassMask() != 0; }
    const TParamRange* GetParamRange(uint32_t parameter) const;
    CMixerMemory* GetMixerMemory() const { return m_mixer; }

    // Reading.
    int32_t GetValue(uint32_t channel, uint32_t parameter) const;
    int32_t GetValidValue(uint32_t channel, uint32_t parameter, bool raw = false) const;
    int32_t GetRangedValue(uint32_t channel, uint32_t parameter, bool raw = false) const;
    int32_t GetIndParamMin(uint32_t parameter, uint32_t channel) const;
    int32_t GetIndParamMax(uint32_t parameter, uint32_t channel) const;
    int32_t GetStaticParamMin(uint32_t parameter) const;
    int32_t GetStaticParamMax(uint32_t parameter) const;
    int32_t GetIndParamDefault(uint32_t parameter) const;
    int32_t GetRange(int32_t* minimum, uint32_t parameter, uint32_t channel) const;
    int32_t GetDefaultValue(uint32_t channel, uint32_t parameter) const;
    uint8_t GetIndParamKind(uint32_t parameter) const;
    uint32_t GetIndParamSize(uint32_t parameter) const;
    uint32_t GetParamUnitSize(uint32_t parameter) const;
    uint32_t GetParamGroup(uint32_t parameter) const;
    uint8_t GetParamPairGroup(uint32_t parameter) const;
    uint8_t GetParamPairRole(uint32_t parameter) const;
    bool HasPairGroups() const { return m_hasPairGroups != 0; }
    uint32_t GetParamBytes(uint32_t parameter, uint32_t count) const;
    uint32_t GetValueBytes() const { return m_valueBytes; }
    uint32_t GetParamBufferSize(uint32_t parameter) const;
    MemResult GetValueLocation(uint32_t channel, uint32_t parameter, uint32_t* offset,
        uint32_t* size, uint32_t* bit) const;

    // Writing.
    MemResult SetValue(
        uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask, uint32_t mode);
    MemResult SetRawValue(
        uint32_t element, uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask);
    MemResult SetParamArray(uint32_t parameter, uint32_t size, const void* source, uint32_t mask);
    MemResult GetParamArray(uint32_t parameter, uint32_t size, void* destination) const;
    MemResult GetChannelBytes(
        uint32_t channel, uint32_t first, uint32_t last, uint8_t* destination) const;
    MemResult SetChannelBytes(uint32_t channel, uint32_t first, uint32_t last,
        const uint8_t* source, uint32_t mask, uint32_t mode);
    MemResult CopyParamBuffer(uint32_t parameter, void* destination, uint32_t size) const;
    int32_t RunRelated(
        uint32_t element, uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask);

    // Stores a value as it stands: no checks, no events, no marks (recalls of the scene image
    // and of the memory's reset copy values this way and mark the change themselves).
    MemResult WriteValueDirect(uint32_t channel, uint32_t parameter, int32_t value);

    // The user-level lock of a write (mode 0: never locked).
    bool IsLockedByUserLevel(
        uint32_t mode, uint32_t channel, uint32_t parameter, int32_t value) const;

    // Channel pairs: pairing two adjacent channels of pair element 33, 36, 39 or 103 (the second
    // follows the first, or both take their paired defaults with reset) and breaking the pair.
    MemResult MakePair(
        uint32_t pairElement, uint32_t channelA, uint32_t channelB, bool reset, uint32_t mask);
    MemResult BreakPair(uint32_t pairElement, uint32_t channelA, uint32_t channelB, uint32_t mask);

    // Values in the console's layout: decoding and encoding one value of a kind at p (bits:
    // bit channel & 7 of p[0]), and the value as it reads back after being stored.
    static int32_t Decode(uint8_t kind, const uint8_t* p, uint32_t channel);
    static void Encode(uint8_t kind, uint8_t* p, uint32_t channel, int32_t value);
    static int32_t Normalise(uint8_t kind, int32_t value);
    // Marks the current scene edited after a store into a scene-area value.
    void MarkAreaEdited(uint32_t channel, uint32_t parameter);

    // Change marks.
    MemResult SetChanged(uint32_t channel, uint32_t parameter, uint32_t mask);
    MemResult MarkChanged(uint32_t channel, uint32_t parameter, uint32_t mask);
    bool TestChanged(uint32_t channel, uint32_t parameter, uint32_t mask, bool clear);
    MemResult ClearChanged(uint32_t channel, uint32_t parameter, uint32_t mask);
    MemResult SetAllChanged(uint32_t mask);
    MemResult ClearAllChanged(uint32_t mask);
    bool HasChanged(uint32_t mask) const;
    // The first address at or after (channel, parameter), taken channel by channel, that carries
    // a mark of a class of mask (classes 1 and up); false when none follows. The search runs
    // over the element's summary of marked words, so it takes a few steps for a few marks,
    // whatever the element's size.
    bool NextChanged(uint32_t mask, uint32_t& channel, uint32_t& parameter) const;

    // Clients, modes and memory access.
    void SetRuleProcessing(bool on, bool allClients);
    bool IsRuleProcessingOn() const;
    void SuppressNotify(bool on);
    bool IsNotifySuppressed() const;
    void SetRecallFlag(bool on);
    bool IsRecallFlag() const;
    void SuppressEditMark(bool on, bool allClients);
    bool IsEditMarkSuppressed() const;
    void SetChangeMarkOff(bool on, bool allClients);
    bool IsChangeMarkOff() const;
    void SetInSetValue(bool on);
    bool IsInSetValue() const;
    void SetRawMode(bool on) { m_rawMode = on ? 1 : 0; }
    bool IsRawMode() const { return m_rawMode != 0; }
    void SetMainBase(uint8_t* address);
    uint8_t* GetMainBase() const;
    void SetClientBase(uint8_t* address, bool allClients);
    uint8_t* GetClientBase() const;
    bool IsMainClient() const;
    MemResult SetClientBaseToSceneEntry(uint32_t entry);
    bool TestRecallMark(uint32_t channel, uint32_t parameter) const;
    void SetRecallMark(uint32_t channel, uint32_t parameter, bool on);
    // The marks of parameters first..last of a channel (last clipped to the element's last).
    void SetRecallMarks(uint32_t channel, uint32_t first, uint32_t last, bool on);
    void SetRecallMarksOfEveryChannel(uint32_t first, uint32_t last, bool on);
    void SetAllRecallMarks(bool on);
    void SetLevelTable(const int16_t* table);
    const int16_t* GetLevelTable() const;
    void SetRelatedMask(uint32_t mask);
    uint32_t GetRelatedMask() const;
    const TPairSpan& GetPairSpan(uint32_t pairGroup) const;
    bool IsNotifyOn() const;
    bool IsResetting() const;
    CElement** GetElements() const;
    CLibraryBase** GetLibraries() const;
    CCollectionBase** GetCollections() const;
    bool RegisterCallback(uint32_t mask, MemAPICallback function);

private:
    TClientRecord& CurrentClient() const;
    void SetClientFlag(uint8_t TClientRecord::*flag, bool on, bool allClients);
    bool CanNotify() const;
    bool IndexesValid(uint32_t channel, uint32_t parameter) const
    {
        return channel < m_channels && parameter < m_params;
    }
    // The stored location of a value, relocated for the current client's scene base; the
    // second form for a caller that holds the parameter's kind.
    uint8_t* ValueAddress(uint32_t channel, uint32_t parameter) const;
    uint8_t* ValueAddress(uint32_t channel, uint32_t parameter, uint8_t kind) const;
    static bool InRange(uint8_t kind, int32_t value, int32_t minimum, int32_t maximum);
    static int32_t Clamp(uint8_t kind, int32_t value, int32_t minimum, int32_t maximum);
    int32_t CurrentBound(uint32_t parameter, uint32_t channel, int32_t selector) const;
    int32_t CurrentBound(
        const TParamRange& range, uint32_t parameter, uint32_t channel, int32_t selector) const;
    void SendValueStored(uint32_t channel, uint32_t parameter, int32_t value, uint32_t mask);
    void PreFill(uint32_t parameter);
    uint8_t* AllocateBitmap(uint32_t bytes);
    void SetMarkBit(uint32_t changeClass, uint32_t bit);
    void ClearMarkBit(uint32_t changeClass, uint32_t bit);
    uint32_t MarkBytes(uint32_t changeClass) const;
    // The 64 mark bits of one word of a class's bitmap (fewer in its last word).
    uint64_t MarkWord(uint32_t changeClass, uint32_t word) const;
    // After the whole bitmap of a class was written: its count and summary afresh.
    void RecountMarks(uint32_t changeClass);
    uint32_t NextMarkBit(uint32_t changeClass, uint32_t from) const;
    uint32_t MarkBit(uint32_t changeClass, uint32_t channel, uint32_t parameter) const;
    uint32_t ValidMarkBits(uint32_t changeClass) const;

    uint8_t** m_buffers;
    TClientTable* m_clientTable;
    uint32_t m_index;
    const uint32_t* m_description;
    const TParamRange* m_ranges;
    uint32_t m_channels;
    uint32_t m_params;
    uint16_t m_valueBytes;
    uint16_t m_groupMarkBytes;
    uint16_t m_classMarkBytes;
    uint8_t m_rawMode;
    uint8_t m_hasPairGroups;
    uint32_t m_changedClasses;
    CMixerMemory* m_mixer;
    uint8_t* m_marks[kChangeClassCount];
    // Kept with each bitmap: how many marks it holds, and one bit per 64-bit word of it that
    // holds any, so that a sweep finds the marks of a large element without testing each.
    uint32_t m_markCounts[kChangeClassCount];
    std::vector<uint64_t> m_markSummary[kChangeClassCount];
    uint8_t* m_recallMarks;
};
