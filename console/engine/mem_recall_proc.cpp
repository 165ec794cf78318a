// The store and recall procedures of the libraries and collections: what runs before and after
// an image is taken from the memory or written into it. The generated procedure tables name
// them; their signature is the tables' own.
#include "mem_recall_marks.h"

#include "mem_lib_base.h"
#include "mem_proc_support.h"
#include "mem_range_proc.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

using namespace ZProc;

// Prepares the console's memory before an image of a library or collection is stored or recalled,
// and puts it in order afterwards. Pre-store procedures copy live values into the elements that go
// with the image. Pre-recall ones save or clear what the incoming values would upset, and
// post-recall ones put it back or bring dependent values into line. The channel and head amp
// libraries hand data from the first step to the second in the library's scratch bytes, so both
// steps have to run for the same record. The scene steps hand it over in backup elements and
// recall marks.
static void WriteValue(CElement** elements, TWriteKind kind, uint32_t element, uint32_t channel,
    uint32_t parameter, int32_t value, uint32_t mask)
{
    // A number without an element behind it drops the value silently, so callers can name elements
    // without testing for them first.
    CElement* e = Element(elements, element);
    if (!e)
        return;
    switch (kind) {
    case kRawWrite:
        e->SetRawValue(element, channel, parameter, value, mask);
        break;
    case kValidatingWrite:
        e->SetValueChecked(channel, parameter, value, mask, 2);
        break;
    case kRuleWrite:
        e->SetValue(channel, parameter, value, mask, 2);
        break;
    }
}

// Every value of one element into the same place of another. A rule write into the target may
// write back into the source (a user key's new function resets its parameters in the level's
// backup): the source is read whole before the first write, and what the rules changed in it
// is put back afterwards, so a copy never loses what it copies.
void CopyElementValues(
    CElement** elements, TWriteKind kind, uint32_t source, uint32_t target, uint32_t mask)
{
    CElement* from = Element(elements, source);
    CElement* to = Element(elements, target);
    if (!from || !to)
        return;
    // Only the part that both elements have is copied: with 48 channels in the source and 32 in
    // the target, channels 32 to 47 are neither read nor compared later.
    const uint32_t channels = std::min(from->GetChannelCount(), to->GetChannelCount());
    const uint32_t params = std::min(from->GetParamCount(), to->GetParamCount());
    std::vector<int32_t> values(size_t(channels) * params);
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t p = 0; p < params; ++p)
            values[size_t(c) * params + p] = from->GetValue(c, p);
    }
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t p = 0; p < params; ++p)
            WriteValue(elements, kind, target, c, p, values[size_t(c) * params + p], mask);
    }
    // The put-back is raw on purpose: going through the rules here could change the target again,
    // which has just received its values. Only places that differ from the snapshot are written.
    for (uint32_t c = 0; c < channels; ++c) {
        for (uint32_t p = 0; p < params; ++p) {
            if (from->GetValue(c, p) != values[size_t(c) * params + p])
                from->SetRawValue(source, c, p, values[size_t(c) * params + p], mask);
        }
    }
}

namespace {

constexpr uint32_t kInputChannelLibrary = 3;
constexpr uint32_t kOutputChannelLibrary = 4;
constexpr uint32_t kHeadAmpLibrary = 10;
constexpr uint32_t kUndoData = kLibCurrentMemory; // entry number of an image, not an entry
constexpr int32_t kInitialFader = 823;
constexpr uint32_t kPrefInitialFader = 20;

// The mask the procedures write with: the memory client's own mask and the caller's.
uint32_t WriteMask(CElement** elements, uint32_t mask)
{
    // Both masks must allow a class for it to be written: a related mask of 12 and a caller's mask
    // of 6 leave 4. Steps that pass kMaskAllClasses directly bypass this limit.
    return elements[0]->GetRelatedMask() & mask;
}

// Such an undo skips the follow-up work of the effect and head amp libraries. The head amp's
// pre-recall and post-recall both ask this question, so the post-recall reads the scratch only in
// cases where the pre-recall was allowed to fill it.
bool IsUndoWithoutRules(uint32_t undo, uint32_t recallFlag)
{
    return undo != 0 && recallFlag == 0;
}

// The image a channel library recalls: the entry, or the image of the record.
class CIncomingEntry {
public:
    // A library number out of range or an empty slot leaves both pointers null. ChannelPreRecall
    // tests library() for that before it uses the scratch.
    CIncomingEntry(CElement** elements, uint32_t library, const TRecallRecord* record)
        : m_library(nullptr)
        , m_image(nullptr)
    {
        CLibraryBase** libraries = elements[0]->GetLibraries();
        if (!libraries || library >= elements[0]->GetMixerMemory()->GetLibraryCount()
            || !libraries[library])
            return;
        m_library = libraries[library];
        // An undo has no entry to look up, so its values come from the buffer that the record
        // carries.
        m_image = record->entry == kUndoData ? record->buffer
                                             : m_library->GetEntryImagePointer(record->entry);
    }
    bool Read(uint32_t element, uint32_t channel, uint32_t parameter, int32_t* value) const
    {
        // The library takes the parameter before the channel, the reverse of this method's own
        // order. Without an image, or for a value the image lacks, the result is false and the
        // caller must not use the value.
        return m_image
            && m_library->GetImageValue(element, parameter, channel, value, m_image) == kMemOK;
    }
    CLibraryBase* library() const { return m_library; }

private:
    CLibraryBase* m_library;
    const uint8_t* m_image;
};

// What the channel libraries keep between their pre-recall and post-recall: the pan mode and
// attenuator gang, and per link element whether it was broken and the value it comes with.
struct TChannelScratch {
    // relink and link share one index: 0 is the dynamics link, 1 the EQ link, in the order of the
    // elementsOf arrays in both steps.
    int32_t panMode;
    int32_t attGang;
    uint8_t relink[2];
    int32_t link[2];
};
// The struct is laid over the library's raw scratch bytes by a cast, so a new field that outgrows
// them has to stop the build instead of overwriting what lies behind.
static_assert(sizeof(TChannelScratch) <= CLibraryBase::kScratchBytes);

struct TLinkElements {
    uint32_t dynamics, eq;
};

// An input channel has one set of links whatever the part. For outputs the part picks the row: 0
// mix, 1 matrix, 2 stereo. Any other part gives zeros, which both channel steps take as no link to
// handle.
TLinkElements ChannelLinks(uint32_t library, uint32_t part)
{
    if (library == kInputChannelLibrary)
        return { kInputDyna2Link, kInputEQLink };
    static const TLinkElements kOutput[3] = { { kMixDynaLink, kMixEQLink },
        { kMatrixDynaLink, kMatrixEQLink }, { kStereoDynaLink, kStereoEQLink } };
    return part < 3 ? kOutput[part] : TLinkElements { 0, 0 };
}

// Before a channel recall: the links that will change are broken, so that the post-recall's
// rule writes reach the linked channels. The entry itself is never written: the kept values
// are put back through the rules afterwards.
void ChannelPreRecall(
    CElement** elements, uint32_t library, const TRecallRecord* record, uint32_t mask)
{
    const CIncomingEntry incoming(elements, library, record);
    if (!incoming.library())
        return;
    // The scratch outlives a recall, so it is cleared first; a relink flag left from the previous
    // channel would make the post-recall set a link that this entry never brought.
    auto* scratch = reinterpret_cast<TChannelScratch*>(incoming.library()->GetScratch());
    *scratch = {};
    const uint32_t ch = record->channel;
    if (library == kInputChannelLibrary) {
        // Both values are read before they are cleared. The post-recall writes them back, so the
        // channel ends with its own pan mode and attenuator gang and not those of the entry.
        scratch->panMode = Stored(elements, kInputPan, ch, kPanMode);
        scratch->attGang = Stored(elements, kInputAttenuator, ch, kAttGang);
        Write(elements, kInputPan, ch, kPanMode, 0, mask);
        Write(elements, kInputAttenuator, ch, kAttGang, 0, mask);
    }
    const TLinkElements links = ChannelLinks(library, record->part);
    const uint32_t elementsOf[2] = { links.dynamics, links.eq };
    for (uint32_t i = 0; i < 2; ++i) {
        if (!elementsOf[i] || ch >= Channels(elements, elementsOf[i]))
            continue;
        int32_t coming;
        // A link that is not in the image keeps its present value and its relink flag stays 0, so
        // the post-recall leaves it alone too.
        if (!incoming.Read(elementsOf[i], ch, 0, &coming))
            continue;
        const int32_t current = Stored(elements, elementsOf[i], ch, 0);
        // A link is left intact only when it is set and stays the same. Current 3 and coming 3 is
        // skipped; current 3 and coming 5 is broken now and set to 5 later; current 0 is handled
        // for any coming value, even 0.
        if (current == 0 || current != coming) {
            Write(elements, elementsOf[i], ch, 0, 0, mask);
            scratch->relink[i] = 1;
            scratch->link[i] = coming;
        }
    }
}

void ChannelPostRecall(
    CElement** elements, uint32_t library, const TRecallRecord* record, uint32_t mask)
{
    CLibraryBase** libraries = elements[0]->GetLibraries();
    if (!libraries || !libraries[library])
        return;
    const auto* scratch
        = reinterpret_cast<const TChannelScratch*>(libraries[library]->GetScratch());
    const uint32_t ch = record->channel;
    if (library == kInputChannelLibrary) {
        Write(elements, kInputPan, ch, kPanMode, scratch->panMode, mask);
        Write(elements, kInputAttenuator, ch, kAttGang, scratch->attGang, mask);
        // Entry 0 gets extra start values that depend on the present setup: the preferred fader
        // position, the pan of a paired channel and the sends to certain buses. Other entries keep
        // what their image brought.
        if (record->entry == 0) {
            if (Stored(elements, kSetupPreference, kPrefInitialFader, 0) == 1)
                Set(elements, kInputFader, ch, kFader, kInitialFader, mask);
            if (Stored(elements, kInputPair, ch, 0) == 1) {
                // Counting from 0, the even channel of a pair goes to the lowest pan and the odd
                // one to the highest: channel 4 to the minimum, channel 5 to the maximum.
                const int32_t pan = (ch & 1) ? Maximum(elements, kInputPan, ch, kChannelPan)
                                             : Minimum(elements, kInputPan, ch, kChannelPan);
                Set(elements, kInputPan, ch, kChannelPan, pan, mask);
            }
            // Each bus takes three consecutive parameters in kInputToMix, so bus 2 has its on
            // parameter at kMix1On + 6. The limit of 16 keeps this arithmetic within the first
            // sixteen buses even if the type element has more channels.
            for (uint32_t bus = 0; bus < Channels(elements, kMixBusType) && bus < 16; ++bus) {
                if (Stored(elements, kMixBusType, bus, kBusType) == 2)
                    Set(elements, kInputToMix, ch, kMix1On + 3 * bus, 0, mask);
            }
        }
    }
    const TLinkElements links = ChannelLinks(library, record->part);
    const uint32_t elementsOf[2] = { links.dynamics, links.eq };
    for (uint32_t i = 0; i < 2; ++i) {
        if (!elementsOf[i] || !scratch->relink[i])
            continue;
        // The recall brought the entry's link in unchecked; it arrives again through the rules.
        Write(elements, elementsOf[i], ch, 0, 0, mask);
        // With the link at 0 again, this set is a real change from 0 to the coming value. For a
        // link that went from 3 to 5 the order is 0 before the recall, 5 from the image, 0 again,
        // then 5 through the rules.
        Set(elements, elementsOf[i], ch, 0, scratch->link[i], mask);
    }
}

void GEQSidePreRecall(CElement** elements, uint32_t rack, bool right, uint32_t mask)
{
    const uint32_t bands[2] = { kAvailableBandsL, kAvailableBandsR };
    const uint32_t gains[2] = { kGEQGainL1, kGEQGainR1 };
    // With the sides linked, both are prepared, because a recall into one side then concerns the
    // other as well; otherwise only the side being recalled is touched.
    const uint32_t sides = Stored(elements, kGEQ, rack, kGEQLRLink) ? 2 : 1;
    const bool graphic = Stored(elements, kRackMount, rack, kRackMountType) == 2;
    for (uint32_t s = 0; s < sides; ++s) {
        // The recalled side comes first. For the right side, s = 0 gives side 1 and, when linked,
        // s = 1 gives side 0; for the left side the order is 0, 1.
        const uint32_t side = right ? 1 - s : s;
        Write(elements, kGEQ, rack, bands[side], Maximum(elements, kGEQ, rack, bands[side]), mask);
        if (!graphic)
            continue;
        // The 31 gains of a side are consecutive parameters from its first one. The bits 4 and 16
        // are taken out of the mask for these temporary zeros, so a mask of 63 becomes 43; the
        // raised band count above goes out with the full mask.
        for (uint32_t band = 0; band < 31; ++band)
            Write(elements, kGEQ, rack, gains[side] + band, 0, mask & ~uint32_t(20));
    }
}

// The copies that follow the user level: only when the current level is the given one.
void CopyForUserLevel(CElement** elements, int32_t level,
    std::initializer_list<std::pair<uint32_t, uint32_t>> copies, uint32_t mask)
{
    // The level is checked against its valid value, and without the element nothing is copied.
    // Callers for level 0 and level 1 can therefore run in any order: at most one of them matches
    // the current user.
    CElement* userLevel = Element(elements, kUK_UserLevel);
    if (!userLevel || userLevel->GetValidValue(0, kUserLevel) != level)
        return;
    for (const auto& [source, target] : copies)
        CopyElementValues(elements, kRuleWrite, source, target, mask);
}

// Marks parameters of the recalled channel changed for the console (class 4).
void MarkForConsole(CElement** elements, uint32_t element, uint32_t channel,
    std::initializer_list<uint32_t> parameters)
{
    // No value is written here; the parameters are only flagged, and only for the console's class.
    for (uint32_t p : parameters)
        Mark(elements, element, channel, p, kMaskConsole);
}

// Besides the focus settings, these are loaded ahead of the scene because the marks have to be
// worked out for the pairs and the surround mode the scene brings, not those it replaces.
constexpr uint32_t kPreloadElements[]
    = { kInputPair, kMixPair, kMatrixPair, kStereoPair, kSceneSurroundMode };

// The scene's own focus settings, pairs and surround mode, raw into the memory.
void PreloadScene(CElement** elements, const CIncomingScene& incoming, uint32_t mask)
{
    // Values that are not in the image keep what the memory holds. The write is raw, so a pair
    // loaded here does not yet make its channels follow each other while the rest of the scene is
    // still to come.
    auto preload = [&](uint32_t element) {
        CElement* e = Element(elements, element);
        if (!e)
            return;
        for (uint32_t c = 0; c < e->GetChannelCount(); ++c) {
            for (uint32_t p = 0; p < e->GetParamCount(); ++p) {
                int32_t value;
                if (incoming.Read(element, c, p, &value))
                    e->SetRawValue(element, c, p, value, mask);
            }
        }
    };
    // The range relies on the focus recall elements having consecutive numbers; an element
    // inserted between these two is preloaded as well.
    for (uint32_t e = kSceneFocusRecallMaster; e <= kSceneFocusRecallOutputPatch; ++e)
        preload(e);
    for (uint32_t e : kPreloadElements)
        preload(e);
}

struct TActiveOnRow {
    uint32_t on, backup;
};
constexpr TActiveOnRow kActiveOnRows[]
    = { { kInputOn, kBackupActiveInputOn }, { kMixOn, kBackupActiveMixOn },
          { kMatrixOn, kBackupActiveMatrixOn }, { kStereoOn, kBackupActiveStereoOn } };

struct TCueReleaseRow {
    uint32_t fader, cue, fadeTime;
};
constexpr TCueReleaseRow kCueReleaseRows[] = { { kInputFader, kSetupCueInput, kInputFadeTime },
    { kMixFader, kSetupCueMix, kMixFadeTime }, { kMatrixFader, kSetupCueMatrix, kMatrixFadeTime },
    { kStereoFader, kSetupCueStereo, kStereoFadeTime }, { kDCAFader, kSetupCueDCA, kDCAFadeTime } };

// Drops the cue of a channel whose fader is up after the recall, for inputs, mixes, matrices,
// stereo and DCAs alike. A fader at 0 keeps its cue.
void ReleaseFaderCues(CElement** elements, uint32_t mask)
{
    for (const TCueReleaseRow& row : kCueReleaseRows) {
        for (uint32_t ch = 0; ch < Channels(elements, row.fader); ++ch) {
            if (!Stored(elements, row.cue, ch, kCueOn) || !Stored(elements, row.fader, ch, kFader))
                continue;
            // A channel counts as fading only if all three values are non-zero: fading enabled, a
            // fade time and a start offset. Such a channel keeps its cue for now; with a start
            // offset of 0, for example, the cue is released at once.
            const bool fading = Stored(elements, row.fadeTime, ch, kFadeLevelOn)
                && Stored(elements, row.fadeTime, ch, kFadeTime)
                && Stored(elements, row.fadeTime, ch, kFadeStartOffset);
            if (!fading)
                Set(elements, row.cue, ch, kCueOn, 0, mask);
        }
    }
}

// A cued channel of a pair cues its partner.
void CuePairPartners(CElement** elements, uint32_t mask)
{
    // In the scene post-recall this runs after ReleaseFaderCues, so a channel released there is
    // cued again if its pair partner is still cued. A non-zero kCueLast skips the whole step.
    if (Stored(elements, kSetupCue, 0, kCueLast) != 0)
        return;
    struct TCuePair {
        uint32_t cue, pair;
    };
    static const TCuePair kKeyIn[] = { { kSetupCueKeyIn, kInputDyna1Pair } };
    static const TCuePair kInput[] = { { kSetupCueInput, kInputPair } };
    static const TCuePair kOutputs[] = { { kSetupCueMix, kMixPair },
        { kSetupCueMatrix, kMatrixPair }, { kSetupCueStereo, kStereoPair } };
    const TCuePair* begin = nullptr;
    const TCuePair* end = nullptr;
    // Only the cue group that is active now is completed: 3 key-in, 4 inputs, 6 the three kinds of
    // output. Any other state leaves the cues as they are.
    switch (Stored(elements, kSetupCue, 0, kCueActive)) {
    case 3:
        begin = std::begin(kKeyIn), end = std::end(kKeyIn);
        break;
    case 4:
        begin = std::begin(kInput), end = std::end(kInput);
        break;
    case 6:
        begin = std::begin(kOutputs), end = std::end(kOutputs);
        break;
    default:
        return;
    }
    for (const TCuePair* row = begin; row != end; ++row) {
        const uint32_t channels
            = std::min(Channels(elements, row->cue), Channels(elements, row->pair));
        // Partners differ in the lowest bit, so 6 and 7 find each other through ch ^ 1. The bound
        // matters for an odd count: with 5 channels, channel 4 would otherwise set channel 5,
        // which does not exist.
        for (uint32_t ch = 0; ch < channels; ++ch) {
            if (Stored(elements, row->cue, ch, kCueOn) && Stored(elements, row->pair, ch, 0)
                && (ch ^ 1) < channels)
                Set(elements, row->cue, ch ^ 1, kCueOn, 1, mask);
        }
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Pre-store

void ScenePreStore(CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    // The raw copy runs before the image is taken, so kHX530Setup holds the present setup by then.
    CopyElementValues(elements, kRawWrite, kSetupHX530, kHX530Setup, WriteMask(elements, mask));
}

void InputChannelPreStore(
    CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    // A channel's values depend on the pairs, bus types and surround setup they were made under,
    // so these are copied to the backup elements before the image is taken.
    const uint32_t m = WriteMask(elements, mask);
    static const uint32_t kCopies[][2]
        = { { kSceneSurroundMode, kBackupSurroundMode }, { kMixPair, kBackupMixPair },
              { kMixBusType, kBackupMixBusType }, { kSetupSurrBusGroup, kBackupSurrBusGroup },
              { kSetupSurrBusAssign, kBackupSurrBusAssign } };
    for (const auto& copy : kCopies)
        CopyElementValues(elements, kValidatingWrite, copy[0], copy[1], m);
}

void OutputChannelPreStore(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    // The part is noted in channel 4 of kBackupLibraryExtra; the output EQ and dynamics procedures
    // use channels 6 and 7, so the three do not overwrite each other.
    const uint32_t m = WriteMask(elements, mask);
    WriteValue(elements, kValidatingWrite, kBackupLibraryExtra, 4, kVariant, record->part, m);
    CopyElementValues(elements, kValidatingWrite, kMatrixPair, kBackupMatrixPair, m);
}

void OutputEQPreStore(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    WriteValue(elements, kValidatingWrite, kBackupLibraryExtra, 6, kVariant, record->part,
        WriteMask(elements, mask));
}

void DynamicsPreStore(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    WriteValue(elements, kValidatingWrite, kBackupLibraryExtra, 7, kVariant, record->part,
        WriteMask(elements, mask));
}

void EffectPreStore(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    // An undo image is taken of the effect as it stands, so its titles must not be replaced by
    // those in the backup.
    if (record->entry == kUndoData)
        return;
    for (uint32_t p = kTitle1; p <= kTitle4; ++p) {
        WriteValue(elements, kValidatingWrite, kEffect, record->channel, p,
            Stored(elements, kBackupLibraryTitle, 9, p), WriteMask(elements, mask));
    }
}

void HeadAmpPreStore(CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    CopyElementValues(
        elements, kValidatingWrite, kSetupHX530, kHX530Setup, WriteMask(elements, mask));
}

void RemotePreStore(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    // The remote title goes from the recorded channel to channel 13 of the title backup. The loop
    // follows the parameter count of the target, not that of the source.
    for (uint32_t p = 0; p < Params(elements, kBackupLibraryTitle); ++p) {
        WriteValue(elements, kValidatingWrite, kBackupLibraryTitle, 13, p,
            Stored(elements, kSetupRemoteTitle, record->channel, p), WriteMask(elements, mask));
    }
}

// ---------------------------------------------------------------------------------------------
// Post-store

void ScenePostStore(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    // Storing entry 300 turns an undo status of 1 into 0. Other entries and other status values
    // are left alone.
    if (record->entry == 300 && Stored(elements, kBackupLibrary, 0, kLibEditUndoStatus) == 1)
        Set(elements, kBackupLibrary, 0, kLibEditUndoStatus, 0, WriteMask(elements, mask));
}

// ---------------------------------------------------------------------------------------------
// Pre-recall

void ScenePreRecall(CElement** elements, const TRecallRecord* record, uint32_t mask,
    uint32_t fourth, uint32_t recallFlag)
{
    // 1. The start values of a reset are recalled as they stand.
    if (elements[0]->IsResetting())
        return;
    const uint32_t m = WriteMask(elements, mask);
    // 2.
    if (record->entry != kUndoData && fourth == 0
        && Stored(elements, kSetupTrackingRecallMaster, 0, kTrackingOn)) {
        // The faders are saved while they still hold their position from before the recall; once
        // the image is written that position is gone. Only channels with tracking switched on are
        // saved, and an undo saves none.
        for (const TTrackingRow& row : kTrackingRows) {
            for (uint32_t ch = 0; ch < Channels(elements, row.tracking); ++ch) {
                if (Stored(elements, row.tracking, ch, kTrackingOn) == 1)
                    Write(elements, row.backup, ch, 0, Stored(elements, row.fader, ch, kFader), m);
            }
        }
    }
    // 3-4.
    if (recallFlag) {
        // The order is fixed. ComputeSceneRecallMarks gets nothing but the elements, so the
        // scene's focus settings must already be in the memory, and EqualisePairMarks can only
        // level marks that have been computed.
        const CIncomingScene incoming(elements, record);
        PreloadScene(elements, incoming, m);
        ComputeSceneRecallMarks(elements);
        EqualisePairMarks(elements, incoming, record->entry, m);
    } else {
        // Without the recall flag the marks are released in all rows, so marks left by an earlier
        // recall do not hold back values of this one.
        MarkAllRows(elements, true);
    }
    // 5. The mute master is never recalled from a scene; an undo restores it.
    if (record->entry != kUndoData) {
        // This stands behind both branches, so neither computing nor releasing the marks can take
        // the mute master's mark away again.
        if (CElement* muteMaster = Element(elements, kSceneMuteMaster))
            muteMaster->SetAllRecallMarks(true);
    }
}

void InputChannelPreRecall(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    ChannelPreRecall(elements, kInputChannelLibrary, record, WriteMask(elements, mask));
}

void OutputChannelPreRecall(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    ChannelPreRecall(elements, kOutputChannelLibrary, record, WriteMask(elements, mask));
}

void GEQLeftPreRecall(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    GEQSidePreRecall(elements, record->channel, false, WriteMask(elements, mask));
}

void GEQRightPreRecall(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    GEQSidePreRecall(elements, record->channel, true, WriteMask(elements, mask));
}

// With unlinked sides each call prepares its own side. With linked sides each call prepares both,
// and the second one writes the same values once more.
void GEQPreRecall(CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t undo,
    uint32_t recallFlag)
{
    GEQLeftPreRecall(elements, record, mask, undo, recallFlag);
    GEQRightPreRecall(elements, record, mask, undo, recallFlag);
}

void HeadAmpPreRecall(
    CElement** elements, const TRecallRecord*, uint32_t, uint32_t undo, uint32_t recallFlag)
{
    CLibraryBase** libraries = elements[0]->GetLibraries();
    if (IsUndoWithoutRules(undo, recallFlag) || !libraries || !libraries[kHeadAmpLibrary])
        return;
    // One byte per unit, indexed by the unit number, is kept for HeadAmpPostRecall. The loop ends
    // at the size of the scratch, and the post-recall applies the same limit when it reads the
    // types back.
    uint8_t* types = libraries[kHeadAmpLibrary]->GetScratch();
    for (uint32_t unit = 0; unit < Channels(elements, kHX530) && unit < CLibraryBase::kScratchBytes;
         ++unit)
        types[unit] = uint8_t(Stored(elements, kHX530, unit, kHX530Type));
}

void SetupPreRecall(CElement** elements, const TRecallRecord*, uint32_t, uint32_t, uint32_t)
{
    // The lock and the ports are cleared for all classes, whatever mask the caller passed. While
    // the lock is off, a scene post-recall with tracking switched off sets the tracking offsets to
    // 0.
    Write(elements, kSetupTrackingRecallMaster, 0, kTrackingOffsetLock, 0, kMaskAllClasses);
    for (uint32_t unit = 0; unit < Channels(elements, kSetupHX530); ++unit)
        Set(elements, kSetupHX530, unit, kHX530Port, 0, kMaskAllClasses);
}

// ---------------------------------------------------------------------------------------------
// Post-recall

void ScenePostRecall(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t fourth, uint32_t)
{
    // The numbered steps depend on their order: start faders come before the tracking offsets, and
    // cues are released before the pairs are completed.
    const uint32_t m = WriteMask(elements, mask);
    // 1.
    for (const TActiveOnRow& row : kActiveOnRows) {
        // The active state is worked out from the values just recalled and kept as 0 or 1 in the
        // backup, for as many channels as the backup element has.
        for (uint32_t ch = 0; ch < Channels(elements, row.backup); ++ch)
            Write(elements, row.backup, ch, 0, IsChannelActiveOn(elements, row.on, ch) ? 1 : 0, m);
    }
    // 2.
    if (record->entry != kUndoData) {
        // For entry 0 the start faders are set before ApplyTrackingOffset runs, so an offset is
        // applied to the start position and not overwritten by it.
        if (record->entry == 0) {
            if (Stored(elements, kSetupPreference, kPrefInitialFader, 0) == 1) {
                for (uint32_t ch = 0; ch < Channels(elements, kInputFader); ++ch)
                    Set(elements, kInputFader, ch, kFader, kInitialFader, m);
            }
            CopyElementValues(elements, kRawWrite, kSetupHX530, kHX530Setup, m);
        }
        if (fourth == 0)
            ApplyTrackingOffset(elements, m);
        // Offsets are dropped only if tracking is off and they are not locked. This has to follow
        // ApplyTrackingOffset, which would otherwise find them already at 0.
        if (!Stored(elements, kSetupTrackingRecallMaster, 0, kTrackingOn)
            && !Stored(elements, kSetupTrackingRecallMaster, 0, kTrackingOffsetLock)) {
            for (const TTrackingRow& row : kTrackingRows) {
                for (uint32_t ch = 0; ch < Channels(elements, row.tracking); ++ch)
                    Write(elements, row.tracking, ch, kTrackingOffset, 0, m);
            }
        }
    }
    // 3.
    if (Stored(elements, kSetupCue, 0, kFaderCueRelease))
        ReleaseFaderCues(elements, m);
    // 4.
    RefreshLcrIndicators(elements, m);
    // 5.
    CuePairPartners(elements, m | 32);
    // 6.
    for (uint32_t rack = 0; rack < 4; ++rack) {
        // The four effect cues belong to racks 4 to 7 of kRackMount, so cue 1 looks at rack 5. A
        // cue is switched off when its rack holds any type other than 3.
        if (Stored(elements, kSetupCueEffect, rack, kCueOn) == 1
            && Stored(elements, kRackMount, rack + 4, kRackMountType) != 3)
            Set(elements, kSetupCueEffect, rack, kCueOn, 0, m);
    }
    // 7.
    if (CElement* dynamics = Element(elements, kInputDynamics1);
        dynamics && dynamics->HasChanged(kMaskObservers)) {
        // The loop ends at the first channel with its key-in cue on, whether or not that cue is
        // switched off; channels after it are not examined. Types 0 and 1 keep the cue.
        for (uint32_t ch = 0; ch < Channels(elements, kSetupCueKeyIn); ++ch) {
            if (Stored(elements, kSetupCueKeyIn, ch, kCueOn) != 1)
                continue;
            const int32_t type = Stored(elements, kInputDynamics1, ch, kDynaType);
            if (type != 0 && type != 1)
                Set(elements, kSetupCueKeyIn, ch, kCueOn, 0, m);
            break;
        }
    }
    // 8.
    elements[0]->GetMixerMemory()->RebuildPatchers();
    // 9.
    RefreshBackupInputHA(elements, m);
}

void InputChannelPostRecall(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    ChannelPostRecall(elements, kInputChannelLibrary, record, WriteMask(elements, mask));
}

void OutputChannelPostRecall(
    CElement** elements, const TRecallRecord* record, uint32_t mask, uint32_t, uint32_t)
{
    ChannelPostRecall(elements, kOutputChannelLibrary, record, WriteMask(elements, mask));
}

void EffectPostRecall(CElement** elements, const TRecallRecord* record, uint32_t mask,
    uint32_t undo, uint32_t recallFlag)
{
    // The titles in channel 9 of the title backup are set into the effect through the rules, the
    // reverse of what the effect's pre-store does. This undo keeps the titles that its image
    // brought.
    if (IsUndoWithoutRules(undo, recallFlag))
        return;
    for (uint32_t p = kTitle1; p <= kTitle4; ++p) {
        Set(elements, kEffect, record->channel, p, Stored(elements, kBackupLibraryTitle, 9, p),
            WriteMask(elements, mask));
    }
}

void HeadAmpPostRecall(CElement** elements, const TRecallRecord* record, uint32_t mask,
    uint32_t undo, uint32_t recallFlag)
{
    // 1.
    CLibraryBase** libraries = elements[0]->GetLibraries();
    if (IsUndoWithoutRules(undo, recallFlag) || !libraries || !libraries[kHeadAmpLibrary])
        return;
    const uint32_t m = WriteMask(elements, mask);
    const uint32_t units
        = std::min(Channels(elements, kSetupHX530), Channels(elements, kHX530Setup));
    // 2. Units whose port the entry has elsewhere.
    if (record->entry != 0) {
        // The ports must be compared before the copy in step 3, which brings the two elements into
        // line. One bit stands for one unit, hence the limit of 32: units 1 and 3 give binary
        // 1010, which is 10.
        uint32_t moved = 0;
        for (uint32_t unit = 0; unit < units && unit < 32; ++unit) {
            if (Stored(elements, kSetupHX530, unit, kHX530Port)
                != Stored(elements, kHX530Setup, unit, kHX530Port))
                moved |= 1u << unit;
        }
        // The event is sent only if a unit differs and notification is on. It carries the library,
        // the entry and the unit bits, so a receiver can tell which units are affected.
        if (moved && elements[0]->IsNotifyOn()) {
            const uint32_t data[3] = { kHeadAmpLibrary, record->entry, moved };
            elements[0]->GetMixerMemory()->SendEvent(43, m, data, 3);
        }
    }
    // 3.
    CopyElementValues(elements, kRuleWrite, kSetupHX530, kHX530Setup, m);
    // 4. Units of type 2 step their gains in 6s.
    const uint8_t* types = libraries[kHeadAmpLibrary]->GetScratch();
    for (uint32_t unit = 0; unit < Channels(elements, kHX530); ++unit) {
        if (Stored(elements, kSetupHX530Type, unit, kHX530Type) == 2) {
            for (uint32_t p = kHX530Gain1; p <= kHX530Gain8; ++p) {
                const int32_t gain = Stored(elements, kHX530, unit, p);
                // The double remainder keeps the step correct for negative gains, where % gives a
                // negative result. A gain of -20 has remainder 4, so below is -24 and -18 is
                // written; 10 becomes 12, and 12 stays. Gains off the grid thus go up to the next
                // multiple of 6.
                const int32_t below = gain - ((gain % 6) + 6) % 6;
                if (below != gain)
                    Write(elements, kHX530, unit, p, below + 6, m);
            }
        }
        // 5. Unit types are not recalled.
        if (unit < CLibraryBase::kScratchBytes)
            Write(elements, kHX530, unit, kHX530Type, types[unit], m);
    }
    // 6.
    if (record->entry <= 1) {
        // Only entries 0 and 1 set the link number, to 1 and 2. A missing key element counts as no
        // preview.
        const CElement* keys = Element(elements, kBackupKeySelect);
        const bool preview = keys && keys->GetValue(0, kKeySelectPreview) != 0;
        // A reset keeps to the caller's mask, and this is tested first, so a preview during a
        // reset does not change the mask.
        const uint32_t linkMask
            = elements[0]->IsResetting() ? m : (preview ? 1739u : uint32_t(kMaskAllClasses));
        Write(elements, kSceneHALink, 0, kLinkNo, int32_t(record->entry) + 1, linkMask);
    }
}

void TimeCodePostRecall(
    CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    // Both event settings lose their undo state, since the recall has just replaced what could
    // have been undone.
    for (uint32_t ch = 0; ch < 2; ++ch)
        Set(elements, kSetupTCEventSetting, ch, kTCEventCanUndo, 0, WriteMask(elements, mask));
}

// Generates procedures with the tables' signature that ignore the masks and flags and only mark
// the listed parameters of the recorded channel. The trailing arguments form the list, so one
// procedure can mark one parameter or, as for the effect titles, four.
#define ZT4R_MARK_PROC(name, element, ...)                                                         \
    void name(CElement** elements, const TRecallRecord* record, uint32_t, uint32_t, uint32_t)      \
    {                                                                                              \
        MarkForConsole(elements, element, record->channel, { __VA_ARGS__ });                       \
    }
ZT4R_MARK_PROC(InputEQOnPostRecall, kInputEQ, kEQOn)
ZT4R_MARK_PROC(MixEQOnPostRecall, kMixEQ, kEQOn)
ZT4R_MARK_PROC(MatrixEQOnPostRecall, kMatrixEQ, kEQOn)
ZT4R_MARK_PROC(StereoEQOnPostRecall, kStereoEQ, kEQOn)
ZT4R_MARK_PROC(InputDyna1OnPostRecall, kInputDynamics1, kDynaOn)
ZT4R_MARK_PROC(InputDyna2OnPostRecall, kInputDynamics2, kDynaOn)
ZT4R_MARK_PROC(MixDynaOnPostRecall, kMixDynamics, kDynaOn)
ZT4R_MARK_PROC(MatrixDynaOnPostRecall, kMatrixDynamics, kDynaOn)
ZT4R_MARK_PROC(StereoDynaOnPostRecall, kStereoDynamics, kDynaOn)
ZT4R_MARK_PROC(EffectTitlePostRecall, kEffect, kTitle1, kTitle2, kTitle3, kTitle4)
#undef ZT4R_MARK_PROC

void GuestKeysPostRecall(
    CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    // The recalled guest keys take effect at once only while the level is 1; for any other level
    // they stay stored and the current keys do not change.
    const uint32_t m = WriteMask(elements, mask);
    CElement* userLevel = Element(elements, kUK_UserLevel);
    if (!userLevel || userLevel->GetValidValue(0, kUserLevel) != 1)
        return;
    // The loop relies on the key elements having consecutive numbers. Each channel holds both its
    // guest key and its current key, so the copy stays within the channel.
    for (uint32_t e = kUK_Admin_Power_Users; e <= kUK_UDEF_Keys; ++e) {
        for (uint32_t ch = 0; ch < Channels(elements, e); ++ch)
            Set(elements, e, ch, kCurrentKey, Stored(elements, e, ch, kGuestKey), m);
    }
    CopyForUserLevel(elements, 1,
        { { kUK_UserName_Guest, kUK_UserName_Current },
            { kUK_Comment_Guest, kUK_Comment_Current } },
        m);
}

void AdminPrefsPostRecall(
    CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    // Level 0 selects the admin's backups and level 1 the guest's, here and in the procedures
    // below. Recalling preferences for the level not in use therefore leaves the live ones
    // unchanged.
    CopyForUserLevel(elements, 0,
        { { kBackupPreferenceAdmin, kSetupPreference },
            { kBackupPreferenceByteAdmin, kSetupPreferenceByte } },
        WriteMask(elements, mask));
}

void GuestPrefsPostRecall(
    CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    CopyForUserLevel(elements, 1,
        { { kBackupPreferenceGuest, kSetupPreference },
            { kBackupPreferenceByteGuest, kSetupPreferenceByte } },
        WriteMask(elements, mask));
}

void AdminUserDefinePostRecall(
    CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    // The target is the same as in the guest's procedure below; the level alone decides which
    // backup reaches it.
    CopyForUserLevel(
        elements, 0, { { kBackupUserDefineAdmin, kSetupUserDefine } }, WriteMask(elements, mask));
}

void GuestUserDefinePostRecall(
    CElement** elements, const TRecallRecord*, uint32_t mask, uint32_t, uint32_t)
{
    CopyForUserLevel(
        elements, 1, { { kBackupUserDefineGuest, kSetupUserDefine } }, WriteMask(elements, mask));
}
