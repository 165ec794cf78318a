// Recall marks of scene recalls: the selectors that pick the channels and parameter groups a
// recall keeps (recall safe) or lets through (focus recall), the mark applier, and the steps of
// the scene pre-recall that compute the marks and keep them consistent across channel pairs.
#pragma once

#include "mem_desc.h"

#include <cstdint>
#include <vector>

// One run of parameters of an element in a group's parameter list; element kParamListEnd ends
// the list, first kParamAll means 0, last kParamAll the element's last parameter.
struct TParamSpan {
    uint16_t element;
    uint16_t first;
    uint16_t last;
};
constexpr uint16_t kParamListEnd = 0xFFFF;
constexpr uint16_t kParamAll = 0xFFFF;

// Which channels of an element take part in a mark run.
class TChSelector {
public:
    virtual ~TChSelector() = default;
    virtual bool selected(uint32_t channel) const = 0;
    virtual uint32_t count() const = 0;
};

// The one-bit values of (element, parameter) of every channel; channel ch reads bit ch + offset.
class TLinearChSelector : public TChSelector {
public:
    TLinearChSelector(CElement** elements, uint32_t element, uint32_t parameter, uint32_t offset);
    bool selected(uint32_t channel) const override;
    uint32_t count() const override;

protected:
    static std::vector<uint8_t> ReadBits(CElement** elements, uint32_t element, uint32_t parameter);
    static bool Bit(const std::vector<uint8_t>& bits, uint32_t index);
    std::vector<uint8_t> m_bits;
    uint32_t m_offset;
    uint32_t m_channels;
};

// Also selected when the strip's key (strip element, strip parameter) is pressed.
class TSafeChSelectorStrip : public TLinearChSelector {
public:
    TSafeChSelectorStrip(CElement** elements, uint32_t stripElement, uint32_t stripParameter,
        uint32_t element, uint32_t parameter, uint32_t offset);
    bool selected(uint32_t channel) const override;

private:
    std::vector<uint8_t> m_strip;
};

// Which parameter groups of a channel take part.
class TPrmSelector {
public:
    TPrmSelector(uint32_t groupCount, const TParamSpan* const* groups)
        : m_groupCount(groupCount)
        , m_groups(groups)
    {
    }
    virtual ~TPrmSelector() = default;
    virtual bool selected(uint32_t channel, uint32_t group) const = 0;
    uint32_t groupCount() const { return m_groupCount; }
    const TParamSpan* groupList(uint32_t group) const
    {
        return group < m_groupCount ? m_groups[group] : nullptr;
    }

private:
    uint32_t m_groupCount;
    const TParamSpan* const* m_groups;
};

// A 16-bit group mask per channel: group g is selected by bit g or by a bit of the all mask.
class TBitPrmSelector : public TPrmSelector {
public:
    TBitPrmSelector(uint32_t groupCount, const TParamSpan* const* groups, CElement** elements,
        uint32_t element, uint32_t parameter, uint32_t allMask);
    bool selected(uint32_t channel, uint32_t group) const override;

protected:
    std::vector<uint16_t> m_masks;
    uint32_t m_allMask;
};

// Also every group of a channel whose strip key is pressed.
class TSafePrmSelectorStrip : public TBitPrmSelector {
public:
    TSafePrmSelectorStrip(uint32_t groupCount, const TParamSpan* const* groups, CElement** elements,
        uint32_t stripElement, uint32_t stripParameter, uint32_t element, uint32_t parameter,
        uint32_t allMask);
    bool selected(uint32_t channel, uint32_t group) const override;

private:
    std::vector<uint8_t> m_strip;
};

// Group g (a bus or a matrix) is selected when channel g of the element has its on parameter
// and a bit of the mode mask in its mode parameter.
class TSendPrmSelector : public TPrmSelector {
public:
    TSendPrmSelector(uint32_t groupCount, const TParamSpan* const* groups, CElement** elements,
        uint32_t element, uint32_t onParameter, uint32_t modeParameter, uint32_t modeMask);
    bool selected(uint32_t channel, uint32_t group) const override;

private:
    std::vector<uint8_t> m_flags;
};

// Every group.
class TThroughPrmSelector : public TPrmSelector {
public:
    using TPrmSelector::TPrmSelector;
    bool selected(uint32_t, uint32_t) const override { return true; }
};

// Sets (release false) or clears (release true) the recall marks of the selected groups of the
// selected channels; without a channel selector every channel of each listed element.
void ApplyRecallMarks(
    const TChSelector* channels, const TPrmSelector& groups, CElement** elements, bool release);

// Where a recall reads the values it is about to write: the scene entry or the image in the
// recall record.
class CIncomingScene {
public:
    CIncomingScene(CElement** elements, const TRecallRecord* record);
    // False when the value is not in the image (the caller skips that value).
    bool Read(uint32_t element, uint32_t channel, uint32_t parameter, int32_t* value) const;
    int32_t Value(uint32_t element, uint32_t channel, uint32_t parameter, int32_t fallback) const;

private:
    CLibraryBase* m_scene;
    const uint8_t* m_image;
};

// The scene pre-recall's steps.
void MarkAllRows(CElement** elements, bool release);
void ComputeSceneRecallMarks(CElement** elements);
void EqualisePairMarks(
    CElement** elements, const CIncomingScene& incoming, uint32_t entry, uint32_t mask);
void MarkOutputPatchSources(CElement** elements, const CIncomingScene& incoming,
    uint32_t inputElement, uint32_t outputElement, bool focus, uint32_t mask);
void ProtectInputHeadAmps(
    CElement** elements, const CIncomingScene& incoming, uint32_t entry, uint32_t mask);

// The tracking rows: tracking element, fader element and the backup of the recalled fader.
struct TTrackingRow {
    uint32_t tracking, fader, backup;
};
constexpr uint32_t kTrackingRowCount = 5;
extern const TTrackingRow kTrackingRows[kTrackingRowCount];

// Moves the recalled faders of the tracking rows by their offsets (scene post-recall).
void ApplyTrackingOffset(CElement** elements, uint32_t mask);
// The position of a level in an ascending 1024-entry level table: the exact position, else the
// highest one below it; 1023 above the top, 0 below the first level.
uint32_t FindLevelPosition(const int16_t* table, int32_t level);

// kIndicator of kBackupIndicator: channel 0 when any input has its LCR on, channel 1 any mix.
void RefreshLcrIndicators(CElement** elements, uint32_t mask);

// Copies every value of one element into the same place of another (raw, validating or through
// the rules); the source keeps what it held.
enum TWriteKind { kRawWrite, kValidatingWrite, kRuleWrite };
void CopyElementValues(
    CElement** elements, TWriteKind kind, uint32_t source, uint32_t target, uint32_t mask);
