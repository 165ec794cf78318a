// Global paste: chosen parameter groups of chosen channels of the current memory copied into
// stored scenes, and from the input side into the input patch and head-amp entries the scenes
// link to. The memory owns one; the same object runs the memory's start procedures.
#pragma once

#include "mem_desc.h"
#include "mem_range_proc.h"

class CMixerMemory;

// What a copy keeps of one input channel for the linked library entries.
struct TPasteInputChannel {
    THeadAmpRecord headAmp; // of the channel's patch source
    uint8_t found; // the source has a head amp
    uint32_t name[2]; // kNameInputChannel parameters 0 and 1
    uint16_t source; // kPatchIn of kPatchInInput
};

class CGlobalPaste {
public:
    static constexpr uint32_t kInputChannels = 56;
    enum : uint32_t { kPasteInputs = 0, kPasteOutputs = 1, kPasteOthers = 2 };

    CGlobalPaste();
    virtual ~CGlobalPaste();
    CGlobalPaste(const CGlobalPaste&) = delete;
    CGlobalPaste& operator=(const CGlobalPaste&) = delete;

    virtual MemResult Init(CMixerMemory* memory);
    virtual bool IsCopied() const;
    virtual MemResult Copy();
    virtual MemResult Paste(uint32_t mode, uint32_t entry, uint32_t mask);
    virtual bool AddPasteCallback(MemAPICallback callback, uint32_t mask);
    virtual bool AddCallback(uint32_t event, MemAPICallback callback, uint32_t mask);
    virtual bool RemoveCallback(uint32_t event, MemAPICallback callback, uint32_t mask);

    const TPasteInputChannel* GetInputChannel(uint32_t channel) const;
    // A value of the memory as the last copy took it (0 when the copy lacks it).
    int32_t CopiedValue(uint32_t element, uint32_t channel, uint32_t parameter) const;

private:
    void Release();
    // The linked in-patch (library 1) or head-amp (library 10) entry of a scene, when the paste
    // may write it; -1 otherwise.
    int32_t WritableLinkedEntry(uint32_t library, uint32_t scene);
    bool PasteInPatch(uint32_t entry);
    bool PasteHeadAmps(uint32_t entry);
    void SendPasteEvent(uint32_t mode, uint32_t entry, uint32_t phase, uint32_t mask);

    CMixerMemory* m_memory;
    uint32_t m_imageSize;
    uint8_t* m_copy;
    TPasteInputChannel* m_inputs;
    bool m_copied;
};

// The paste filters (collection filter procedures): true lets the copied value replace the
// scene's value.
bool PasteFilterIn(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
bool PasteFilterOut(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
bool PasteFilterOthers(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t zero);
// The filter item table: whether a filter element lets (element, parameter) through.
bool PasteFilterAllows(CElement** elements, uint32_t element, uint32_t parameter,
    uint32_t filterElement, uint32_t channel);
// Switches rule processing on for the current client while a partial filter pastes sends and pans.
void PasteFilterLimits(CElement** elements, uint32_t element, uint32_t parameter, bool inputSide);
// Whether no protected scene links to a library entry (library 1 or 10), when preference 14
// guards linked entries.
bool LinkedEntryFree(CElement** elements, uint32_t library, uint32_t entry);

// Brings derived values into a consistent state after a start or a full reset.
void RunStartProcedures(CElement** elements);
