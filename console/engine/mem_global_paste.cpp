// Global paste into stored scenes and their linked entries, its filters, and the memory's start
// procedures.
#include "mem_global_paste.h"

#include "mem_desc_names.h"
#include "mem_lib_base.h"
#include "mem_mixer.h"
#include "mem_proc_support.h"
#include "mem_recall_marks.h"

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <iterator>

using namespace ZProc;

namespace {

constexpr uint32_t kSceneLibrary = 0;
constexpr uint32_t kInPatchLibrary = 1;
constexpr uint32_t kHeadAmpLibrary = 10;
constexpr uint32_t kPasteCategory = 0x08000000u;
constexpr uint32_t kPrefGuardLinkedEntries = 14;
constexpr uint32_t kFilterWriteMask = kMaskAllClasses;
// Four ASCII spaces, the blank for one four-character word of a name.
constexpr uint32_t kBlankWord = 0x20202020u;
// Upper bound for a head-amp input index. The parameters of each kind are addressed as first +
// input, so a larger index would run into other parameters.
constexpr uint32_t kHeadAmpInputs = 8;

// Filter items (channels of the filter elements).
enum : uint32_t {
    // Items from 24 on stand for single destinations: destination 5 is item 29. The items below
    // that stand for kinds of settings.
    kItemAll = 0,
    kItemDynamics1 = 3,
    kItemDynamics2 = 4,
    kItemPan = 8,
    kItemSends = 10,
    kItemName = 14,
    kItemBuses = 15,
    kItemHeadAmp = 16,
    kItemPatch = 17,
    kItemFirstDestination = 24,
};

CGlobalPaste* PasteOf(CElement** elements)
{
    return elements[0]->GetMixerMemory()->GetGlobalPaste();
}

bool ItemOn(CElement** elements, uint32_t filterElement, uint32_t item)
{
    return Stored(elements, filterElement, item, kPasteFilter) != 0;
}

// A channel beyond the selection element counts as not selected. That lets callers ask about
// channel ^ 1 without a range check of their own.
bool SelectedIn(CElement** elements, uint32_t channel)
{
    return channel < Channels(elements, kSetupGlobalPasteChSelIn)
        && Stored(elements, kSetupGlobalPasteChSelIn, channel, kGlobalPasteChOn) != 0;
}

// A value of the current memory as the copy holds it (the scene is the value source meanwhile).
int32_t Copied(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter)
{
    // Without a paste object the answer is 0, the same as for a value that is really 0.
    CGlobalPaste* paste = PasteOf(elements);
    return paste ? paste->CopiedValue(element, channel, parameter) : 0;
}

// A validating write into the scene being pasted.
void WriteScene(
    CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter, int32_t value)
{
    // The write goes to the scene because Paste holds a CSceneView while the filters run. Outside
    // that scope the same call would reach whatever is the value source then.
    if (CElement* e = Element(elements, element))
        e->SetValueChecked(channel, parameter, value, kFilterWriteMask, 2);
}

struct TFilterItem {
    uint32_t element;
    uint32_t item;
};
// The lookup stops at the first row for an element and ignores the parameter, so each element here
// is governed by one item as a whole. Sends and their pans need the parameter too and are handled
// before this table is searched.
constexpr TFilterItem kFilterItems[] = {
    { kInputAttenuator, 1 },
    { kInputHPF, 2 },
    { kInputEQ, 2 },
    { kMixEQ, 2 },
    { kMatrixEQ, 2 },
    { kStereoEQ, 2 },
    { kInputDyna1Pair, 3 },
    { kInputDynamics1, 3 },
    { kInputDyna2Pair, 4 },
    { kInputDynamics2, 4 },
    { kMixDynaPair, 4 },
    { kMixDynamics, 4 },
    { kMatrixDynaPair, 4 },
    { kMatrixDynamics, 4 },
    { kStereoDynaPair, 4 },
    { kStereoDynamics, 4 },
    { kInputFader, 6 },
    { kMixFader, 6 },
    { kMatrixFader, 6 },
    { kStereoFader, 6 },
    { kInputOn, 7 },
    { kMixOn, 7 },
    { kMatrixOn, 7 },
    { kStereoOn, 7 },
    { kInputPan, 8 },
    { kMixBalance, 8 },
    { kMatrixBalance, 8 },
    { kStereoBalance, 8 },
    { kInputInsert, 9 },
    { kMixInsert, 9 },
    { kMatrixInsert, 9 },
    { kStereoInsert, 9 },
    { kInputDCA, 11 },
    { kMixDCA, 11 },
    { kMatrixDCA, 11 },
    { kStereoDCA, 11 },
    { kInputMute, 12 },
    { kMixGroup, 12 },
    { kMatrixGroup, 12 },
    { kStereoGroup, 12 },
    { kInputLCR, 13 },
    { kMixLCR, 13 },
};

// These are refused by PasteFilterAllows even when the item for everything is on. The four pair
// elements can still be pasted, but the input and output filters decide that themselves before
// they get here.
constexpr uint32_t kNeverPasted[]
    = { kInputPair, kMixPair, kMatrixPair, kStereoPair, kInputDyna2Link, kInputEQLink, kMixDynaLink,
          kMixEQLink, kMatrixDynaLink, kMatrixEQLink, kStereoDynaLink, kStereoEQLink };

bool Contains(const uint32_t* begin, const uint32_t* end, uint32_t element)
{
    return std::find(begin, end, element) != end;
}

// Whether a to-matrix parameter is a send level (the maximum of the first send level).
bool IsSendLevel(CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel)
{
    return Maximum(elements, element, channel, parameter) == Maximum(elements, element, channel, 5);
}

// The pan-mode rule of a channel pasted without its partner: the partner's pan in the scene
// follows the channel's memory pan when both sides are in stereo-pan mode 3; a mode 3 on one
// side only refuses the value. Returns false to refuse, true to go on.
bool PartnerPanRule(CElement** elements, uint32_t channel, uint32_t partnerElement,
    uint32_t partnerParameter, bool allows, bool* decided)
{
    // One side comes from the copy and the other from the scene, as the value source is the scene
    // at this moment. Both must be known before anything is written to the partner.
    const bool memory3 = Copied(elements, kInputPan, channel, kPanMode) == 3;
    const bool scene3 = Stored(elements, kInputPan, channel, kPanMode) == 3;
    *decided = false;
    if (memory3 != scene3) {
        *decided = true;
        return false;
    }
    if (memory3 && allows) {
        // The partner is changed only if the filter lets the channel's own value through,
        // otherwise the two pans would part. For channel 4 the value goes to channel 5.
        WriteScene(elements, partnerElement, channel ^ 1, partnerParameter,
            Copied(elements, kInputPan, channel, kChannelPan));
    }
    return true;
}

// The place of an output channel in kSetupGlobalPasteChSelOut; -1 outside the output families.
int32_t OutputPlace(uint32_t element, uint32_t channel)
{
    // The places run on without gaps: mixes 0 to 15, matrices from 16, stereo from 24. Matrix
    // channel 2 is place 18 and stereo channel 1 is place 25.
    if (element == kMixPair || element == kMixBusType || (element >= 70 && element <= 89))
        return int32_t(channel);
    if (element == kMatrixPair || (element >= 90 && element <= 102))
        return int32_t(16 + channel);
    if (element >= 103 && element <= 118)
        return int32_t(24 + channel);
    // This element has one fixed place, whatever the channel, and shares it with stereo channel 2.
    if (element == kSceneCenterBusControl)
        return 26;
    return -1;
}

bool SelectedOut(CElement** elements, int32_t place)
{
    // The sign is tested first, because -1 cast to unsigned would be a huge place. The range test
    // then covers partners beyond the last channel.
    return place >= 0 && uint32_t(place) < Channels(elements, kSetupGlobalPasteChSelOut)
        && Stored(elements, kSetupGlobalPasteChSelOut, uint32_t(place), kGlobalPasteChOn) == 1;
}

bool SelectedOther(CElement** elements, uint32_t place)
{
    return place < Channels(elements, kSetupGlobalPasteChSelOthers)
        && Stored(elements, kSetupGlobalPasteChSelOthers, place, kGlobalPasteChOn) != 0;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Filters

bool PasteFilterAllows(CElement** elements, uint32_t element, uint32_t parameter,
    uint32_t filterElement, uint32_t channel)
{
    // This test must stay ahead of the one for the item for everything, which would otherwise let
    // pair and link flags through.
    if (Contains(std::begin(kNeverPasted), std::end(kNeverPasted), element))
        return false;
    if (ItemOn(elements, filterElement, kItemAll))
        return true;
    if (element < 43 || element > 118)
        return false;
    auto on = [&](uint32_t item) { return ItemOn(elements, filterElement, item); };
    switch (element) {
    case kInputToMix:
        // Three parameters belong to each mix, from 3 on. Parameter 11 gives (11 - 3) / 3 = 2,
        // hence item 26. The test for 3 or more comes first because the unsigned subtraction would
        // wrap below it.
        return parameter >= 3 && on(kItemSends) && on(kItemFirstDestination + (parameter - 3) / 3);
    case kMixToMatrix:
    case kStereoToMatrix:
        // Parameters that are not send levels belong to no single destination, so the sends item
        // alone decides. A level also needs the item of its own matrix.
        if (!IsSendLevel(elements, element, parameter, channel))
            return on(kItemSends);
        return parameter >= 3 && on(kItemSends) && on(kItemFirstDestination + (parameter - 3) / 3);
    // One pan serves two mixes, so either destination is enough: parameter 2 looks at items 28 and
    // 29.
    case kInputToMixPan: {
        if (!on(kItemSends)
            || !(on(kItemFirstDestination + 2 * parameter)
                || on(kItemFirstDestination + 2 * parameter + 1)))
            return false;
        if (on(kItemPan))
            return true;
        // With the pan item off, the pan goes along only as part of the send. The bus type is read
        // from the even mix of the two and decides which flag refuses: for type 2 the fixed pan
        // flag, for other types the follow flag.
        const int32_t busType = Stored(elements, kMixBusType, 2 * parameter, kBusType);
        if (Stored(elements, kInputToMix, channel, kFollowPan) && busType != 2)
            return false;
        if (Stored(elements, kInputToMix, channel, kFixedMixPan) && busType == 2)
            return false;
        return true;
    }
    case kMixToMatrixPan:
    case kStereoToMatrixPan:
        return on(kItemSends)
            && (on(kItemFirstDestination + 2 * parameter)
                || on(kItemFirstDestination + 2 * parameter + 1));
    default:
        break;
    }
    for (const TFilterItem& item : kFilterItems) {
        if (item.element == element)
            return on(item.item);
    }
    // Elements within the range that have neither a case nor a row are refused, so a new element
    // is not pasted until it is entered in the table.
    return false;
}

void PasteFilterLimits(CElement** elements, uint32_t element, uint32_t parameter, bool inputSide)
{
    // The two sides ask in different ways. The input side counts as partial unless the item for
    // everything is exactly 1, while the output side depends on the buses item alone.
    const bool partial = inputSide
        ? Stored(elements, kSetupGlobalPasteFilterIn, kItemAll, kPasteFilter) != 1
        : ItemOn(elements, kSetupGlobalPasteFilterOut, kItemBuses);
    if (!partial)
        return;
    // Levels and pans are recognised by their range, not by their index: a send parameter counts
    // when its maximum equals that of parameter 5, a pan when both its limits equal those of
    // parameter 1.
    bool limits = false;
    if (element == kInputToMix || element == kMixToMatrix || element == kStereoToMatrix)
        limits = Maximum(elements, element, 0, parameter) == Maximum(elements, element, 0, 5);
    else if (element == kInputPan || element == kInputToMixPan)
        limits = Maximum(elements, element, 0, parameter) == Maximum(elements, element, 0, 1)
            && Minimum(elements, element, 0, parameter) == Minimum(elements, element, 0, 1);
    // Rule processing is switched on here and not off again by the filters, so it stays on for the
    // rest of the recall. Paste saves the earlier state and puts it back.
    if (limits)
        elements[0]->SetRuleProcessing(true, false);
}

// The answer says whether this one value goes from the copy into the scene. It is not a pure
// question: on the way it may write to the partner channel or switch rule processing on, so it
// should be called just once per value and with the scene as the value source.
bool PasteFilterIn(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t)
{
    // 1.
    if (element == kPatchInInput)
        return ItemOn(elements, kSetupGlobalPasteFilterIn, kItemPatch);
    // Patch, names and head amps are settled by their item alone. The channel selection is not
    // asked at this point.
    if (element == kNameInputChannel)
        return ItemOn(elements, kSetupGlobalPasteFilterIn, kItemName);
    if (element == kHX530)
        return ItemOn(elements, kSetupGlobalPasteFilterIn, kItemHeadAmp);
    // 2.
    if (element < 39 || element > 67 || !SelectedIn(elements, channel))
        return false;
    // Flipping the lowest bit gives the neighbour: 6 and 7 are partners of each other.
    const bool partner = SelectedIn(elements, channel ^ 1);
    // 3.
    const bool pairBound = element == kInputPair || element == kInputMS
        || (element == kInputPan && parameter == kPanMode)
        || (element == kInputAttenuator && parameter == kAttGang) || element == kInputDyna1Pair
        || element == kInputDyna2Pair
        || (element == kInputSurround && (parameter == 1 || parameter == 2));
    if (pairBound) {
        if (!partner)
            return false;
        // The pair flag needs the item for everything, since pairing without the rest of the
        // settings would join channels with different contents. PasteFilterAllows would refuse it,
        // so the answer has to be given here.
        if (element == kInputPair)
            return ItemOn(elements, kSetupGlobalPasteFilterIn, kItemAll);
    }
    // 4.
    if (!partner) {
        // The channel pan is answered here completely, without the later steps. A false from the
        // pan rule ends it even when the filter item is on.
        if (element == kInputPan && parameter == kChannelPan) {
            const bool allows = PasteFilterAllows(
                elements, element, parameter, kSetupGlobalPasteFilterIn, channel);
            bool decided;
            if (!PartnerPanRule(elements, channel, kInputPan, kChannelPan, allows, &decided))
                return false;
            return allows;
        }
        // A channel that takes new dynamics alone can no longer share them with its partner, so
        // the scene's dynamics pair is opened on both sides. It is left alone when the item is
        // off, because then the dynamics do not change either.
        if (element == kInputDynamics1 || element == kInputDynamics2) {
            const bool first = element == kInputDynamics1;
            if (ItemOn(elements, kSetupGlobalPasteFilterIn, kItemAll)
                || ItemOn(
                    elements, kSetupGlobalPasteFilterIn, first ? kItemDynamics1 : kItemDynamics2)) {
                const uint32_t pair = first ? kInputDyna1Pair : kInputDyna2Pair;
                WriteScene(elements, pair, channel, 0, 0);
                WriteScene(elements, pair, channel ^ 1, 0, 0);
            }
        } else if (element == kInputToMixPan
            && (Stored(elements, kInputToMix, channel, kFollowPan)
                || Stored(elements, kInputToMix, channel ^ 1, kFollowPan))) {
            // The rule applies as soon as either of the two channels follows the pan. Unlike the
            // channel pan above, a value that is not refused goes on to the common limits and
            // filter below.
            const bool allows = PasteFilterAllows(
                elements, element, parameter, kSetupGlobalPasteFilterIn, channel);
            bool decided;
            if (!PartnerPanRule(elements, channel, kInputToMixPan, parameter, allows, &decided))
                return false;
        }
    }
    // 5.
    PasteFilterLimits(elements, element, parameter, true);
    // By now the limits are set for this parameter, so they are already in force when the caller
    // acts on a true answer.
    return PasteFilterAllows(elements, element, parameter, kSetupGlobalPasteFilterIn, channel);
}

// Here the selected channels are outputs, but the sends from inputs are indexed by input channel.
// Their destination therefore has to be worked out from the parameter, before the general part
// that works from the channel. Like the input filter, it may write to the scene.
bool PasteFilterOut(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t)
{
    const bool buses = ItemOn(elements, kSetupGlobalPasteFilterOut, kItemBuses);
    // 1.
    if (element == kInputToMix) {
        // The mix comes from the parameter: 9 gives (9 - 3) / 3 = 2. The limit of 3 is checked
        // before the subtraction, and the input channel itself need not be selected.
        if (!buses || parameter < 3 || !SelectedOut(elements, int32_t((parameter - 3) / 3)))
            return false;
        PasteFilterLimits(elements, element, parameter, false);
        return true;
    }
    // 2.
    if (element == kInputToMixPan) {
        // An input that follows its channel pan keeps the scene's value. Otherwise both mixes
        // sharing the pan must be selected: parameter 3 needs places 6 and 7.
        return Stored(elements, kInputToMix, channel, kFollowPan) == 0 && buses
            && SelectedOut(elements, int32_t(2 * parameter))
            && SelectedOut(elements, int32_t(2 * parameter + 1));
    }
    // 3.
    const int32_t place = OutputPlace(element, channel);
    if (place < 0)
        return false;
    // The partner is sought within the same family of outputs, so matrix 3 at place 19 has its
    // partner at place 18.
    const int32_t partnerPlace = OutputPlace(element, channel ^ 1);
    const bool selected = SelectedOut(elements, place);
    const bool partner = SelectedOut(elements, partnerPlace);
    // These pass the first selection test even when their own channel is not selected, because
    // later steps judge them by both channels. The pair elements then need both, the balances at
    // least one.
    const bool anyway = element == kMixPair || element == kMixBusType || element == kMatrixPair
        || element == kMixBalance || element == kMatrixBalance || element == kStereoBalance;
    if (!selected && !anyway)
        return false;
    // 4.
    static const uint32_t kPairs[] = { kMixPair, kMixBusType, kMatrixPair, kStereoPair,
        kMixDynaPair, kMatrixDynaPair, kStereoDynaPair };
    if (Contains(std::begin(kPairs), std::end(kPairs), element)) {
        // A pair setting is taken only when both outputs are pasted. The dynamics pairs that pass
        // go on to the common filter at the end, where item 4 decides.
        if (!selected || !partner)
            return false;
        if (element == kMixPair || element == kMatrixPair || element == kStereoPair)
            return ItemOn(elements, kSetupGlobalPasteFilterOut, kItemAll);
        if (element == kMixBusType)
            return buses;
    }
    // 5.
    if ((element == kMixBalance || element == kMatrixBalance || element == kStereoBalance)
        && !selected && !partner)
        return false;
    // 6.
    static const uint32_t kDynamics[3][2] = { { kMixDynamics, kMixDynaPair },
        { kMatrixDynamics, kMatrixDynaPair }, { kStereoDynamics, kStereoDynaPair } };
    // As on the input side, an output that takes dynamics without its partner loses the dynamics
    // pair on both channels. The write happens only when the item lets the dynamics themselves
    // through.
    for (const auto& dynamics : kDynamics) {
        if (element == dynamics[0] && selected && !partner
            && (ItemOn(elements, kSetupGlobalPasteFilterOut, kItemAll)
                || ItemOn(elements, kSetupGlobalPasteFilterOut, kItemDynamics2))) {
            WriteScene(elements, dynamics[1], channel, 0, 0);
            WriteScene(elements, dynamics[1], channel ^ 1, 0, 0);
        }
    }
    // 7.
    PasteFilterLimits(elements, element, parameter, false);
    return PasteFilterAllows(elements, element, parameter, kSetupGlobalPasteFilterOut, channel);
}

// The selection of the other units is one row of places: DCAs from 0, equalizer racks from 8 and
// effects from 16. There are no filter items here, so the selection alone decides, apart from a
// few parameters.
bool PasteFilterOthers(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t channel, uint32_t)
{
    if (element >= kDCAMute && element <= kDCAName)
        return SelectedOther(elements, channel);
    if (element == kEffect) {
        // These three effect parameters keep the scene's values even when the effect is selected.
        if (parameter == 5 || parameter == 7 || parameter == 8)
            return false;
        return SelectedOther(elements, 16 + channel);
    }
    if (element != kGEQ)
        return false;
    // Rack 5 is place 13 and its partner, rack 4, is place 12.
    const bool rack = SelectedOther(elements, 8 + channel);
    const bool partner = SelectedOther(elements, 8 + (channel ^ 1));
    // The link is asked about before the lower parameters are refused, and it is copied only when
    // both racks of the two are pasted.
    if (parameter == kGEQLink)
        return rack && partner;
    if (parameter < 4 || !rack)
        return false;
    if (!partner) {
        // A rack pasted alone would differ from its linked neighbour, so the link goes off on both
        // sides. This is repeated for each parameter that passes and gives the same result each
        // time.
        WriteScene(elements, kGEQ, channel, kGEQLink, 0);
        WriteScene(elements, kGEQ, channel ^ 1, kGEQLink, 0);
    }
    return true;
}

// An entry is free unless the preference is exactly 1 and a protected scene links to it. The
// answer costs a walk over the scenes, so it is asked once per linked entry and not once per
// channel.
bool LinkedEntryFree(CElement** elements, uint32_t library, uint32_t entry)
{
    if (Stored(elements, kSetupPreference, kPrefGuardLinkedEntries, 0) != 1)
        return true;
    CLibraryBase* scenes = elements[0]->GetLibraries()[kSceneLibrary];
    // Scene 0 is not asked, so its links guard nothing.
    for (uint32_t scene = 1; scene < scenes->GetEntryCount(); ++scene) {
        uint16_t number = 0;
        bool on = false;
        const MemResult read = library == kInPatchLibrary
            ? scenes->GetInPatchNum(scene, &number, &on)
            : scenes->GetHAPatchNum(scene, &number, &on);
        // Links are stored one higher than the entry, with 0 for none: a stored 5 guards entry 4.
        // The link's on flag is read but does not count.
        if (read == kMemOK && number != 0 && uint32_t(number - 1) == entry
            && scenes->GetProtect(scene))
            return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// CGlobalPaste

CGlobalPaste::CGlobalPaste()
    : m_memory(nullptr)
    , m_imageSize(0)
    , m_copy(nullptr)
    , m_inputs(nullptr)
    , m_copied(false)
{
}

// The buffers go back to the memory they came from, so the memory object must outlive this one.
CGlobalPaste::~CGlobalPaste()
{
    Release();
}

// May be called repeatedly. The pointers are cleared after the free, and the copied flag goes with
// them, so Paste refuses until a new Copy succeeds.
void CGlobalPaste::Release()
{
    if (m_memory) {
        if (m_copy)
            m_memory->Free(m_copy);
        if (m_inputs)
            m_memory->Free(m_inputs);
    }
    m_copy = nullptr;
    m_inputs = nullptr;
    m_copied = false;
}

MemResult CGlobalPaste::Init(CMixerMemory* memory)
{
    // Must come before m_memory is replaced, so that buffers from an earlier Init are freed by the
    // memory that gave them.
    Release();
    m_memory = memory;
    CLibraryBase** libraries = memory ? memory->GetLibraries() : nullptr;
    if (!libraries || !libraries[kSceneLibrary])
        return kMemNotAvailable;
    // The size is in bytes but the allocation counts 32-bit units, so it is rounded up: 10 bytes
    // take (10 + 3) / 4 = 3 units.
    m_imageSize = libraries[kSceneLibrary]->GetImageSize();
    m_copy
        = static_cast<uint8_t*>(memory->Allocate((m_imageSize + 3) / 4, kUnit32, kPasteCategory));
    m_inputs = static_cast<TPasteInputChannel*>(memory->Allocate(
        (kInputChannels * sizeof(TPasteInputChannel) + 3) / 4, kUnit32, kPasteCategory));
    // If only one allocation fails, the other buffer is kept until Release. Copy refuses to work
    // unless both are there.
    if (!m_copy || !m_inputs)
        return kMemNotEnoughMemory;
    for (uint32_t ch = 0; ch < kInputChannels; ++ch) {
        m_inputs[ch] = {};
        m_inputs[ch].name[0] = m_inputs[ch].name[1] = kBlankWord;
    }
    return kMemOK;
}

bool CGlobalPaste::IsCopied() const
{
    return m_copied;
}

// Null before a successful Init or for a channel out of range. The pointer is into a buffer owned
// here and ends with the next Release or Init, and the next Copy overwrites its contents.
const TPasteInputChannel* CGlobalPaste::GetInputChannel(uint32_t channel) const
{
    return m_inputs && channel < kInputChannels ? &m_inputs[channel] : nullptr;
}

int32_t CGlobalPaste::CopiedValue(uint32_t element, uint32_t channel, uint32_t parameter) const
{
    // The zero is the answer when there is no copy to read from.
    int32_t value = 0;
    if (m_copy && m_memory)
        m_memory->GetLibraries()[kSceneLibrary]->GetImageValue(
            element, parameter, channel, &value, m_copy);
    return value;
}

// Takes an image of the current memory in scene form, plus a record per input of what is kept in
// other libraries: patch source, name and head amp. Paste works from these two alone, so later
// changes to the memory do not reach the scene until the next Copy.
MemResult CGlobalPaste::Copy()
{
    if (!m_copy || !m_inputs)
        return kMemNotAvailable;
    // A copy that fails leaves nothing to paste, not an older copy over a part-written buffer.
    m_copied = false;
    CLibraryBase* scenes = m_memory->GetLibraries()[kSceneLibrary];
    const MemResult saved = scenes->SaveMemoryToBuffer(0, 0, m_copy, m_imageSize);
    if (saved != kMemOK)
        return saved;
    CElement** elements = m_memory->GetElements();
    for (uint32_t ch = 0; ch < kInputChannels; ++ch) {
        TPasteInputChannel& record = m_inputs[ch];
        record.source = uint16_t(Stored(elements, kPatchInInput, ch, kPatchIn));
        record.name[0] = uint32_t(Stored(elements, kNameInputChannel, ch, 0));
        record.name[1] = uint32_t(Stored(elements, kNameInputChannel, ch, 1));
        bool found = false;
        // The head amp is found through the source just recorded, so the source has to be read
        // first. An input without one keeps found at 0, and PasteHeadAmps skips it.
        GetHeadAmpFromInpatch(elements, record.source, &record.headAmp, &found);
        record.found = found ? 1 : 0;
    }
    // Set only when the image and all the records are complete, since this flag is what Paste
    // checks.
    m_copied = true;
    if (m_memory->IsNotifyOn()) {
        const uint32_t data[1] = { 1 };
        m_memory->SendEvent(24, kMaskAllClasses, data, 1);
    }
    return kMemOK;
}

// Returns the zero-based entry to which a scene's link points, or -1 when it must not be written:
// no link, an entry guarded by a protected scene, an invalid one or a read-only one.
int32_t CGlobalPaste::WritableLinkedEntry(uint32_t library, uint32_t scene)
{
    CLibraryBase** libraries = m_memory->GetLibraries();
    CLibraryBase* scenes = libraries[kSceneLibrary];
    CLibraryBase* linked = libraries[library];
    if (!linked)
        return -1;
    uint16_t number = 0;
    bool on = false;
    const MemResult read = library == kInPatchLibrary ? scenes->GetInPatchNum(scene, &number, &on)
                                                      : scenes->GetHAPatchNum(scene, &number, &on);
    // A stored 0 is no link; the link's on flag is not asked.
    if (read != kMemOK || number == 0)
        return -1;
    // The stored number is one-based, so 12 means entry 11. The zero was ruled out above, so the
    // subtraction cannot wrap.
    const uint32_t entry = uint32_t(number - 1);
    if (!LinkedEntryFree(m_memory->GetElements(), library, entry) || !linked->IsValid(entry, false)
        || linked->IsReadOnly(entry))
        return -1;
    return int32_t(entry);
}

// Writes into the stored library entry and not into the current memory. The result is true as soon
// as one value has been written, and Paste uses it to decide whether to report the entry.
bool CGlobalPaste::PasteInPatch(uint32_t entry)
{
    CElement** elements = m_memory->GetElements();
    CLibraryBase* library = m_memory->GetLibraries()[kInPatchLibrary];
    const bool patch = ItemOn(elements, kSetupGlobalPasteFilterIn, kItemPatch);
    const bool names = ItemOn(elements, kSetupGlobalPasteFilterIn, kItemName);
    bool written = false;
    for (uint32_t ch = 0; ch < kInputChannels; ++ch) {
        if (!SelectedIn(elements, ch))
            continue;
        const TPasteInputChannel& record = m_inputs[ch];
        if (patch)
            written
                |= library->SetEntryImageValue(entry, kPatchInInput, kPatchIn, ch, record.source, 1)
                == kMemOK;
        // The names condition sits in the loop test, so with the item off neither of the two name
        // words is written.
        for (uint32_t w = 0; names && w < 2; ++w)
            written |= library->SetEntryImageValue(
                           entry, kNameInputChannel, w, ch, int32_t(record.name[w]), 1)
                == kMemOK;
    }
    return written;
}

// Goes by input channel, while the entry is arranged by unit and input. Two selected channels
// patched to the same head amp write the same place, and the higher channel comes last.
bool CGlobalPaste::PasteHeadAmps(uint32_t entry)
{
    CElement** elements = m_memory->GetElements();
    CLibraryBase* library = m_memory->GetLibraries()[kHeadAmpLibrary];
    if (!ItemOn(elements, kSetupGlobalPasteFilterIn, kItemHeadAmp))
        return false;
    bool written = false;
    for (uint32_t ch = 0; ch < kInputChannels; ++ch) {
        const TPasteInputChannel& record = m_inputs[ch];
        // Only the external units are in a head-amp entry: a local input has none to write.
        if (!SelectedIn(elements, ch) || !record.found
            || record.headAmp.unit >= Channels(elements, kHX530)
            || record.headAmp.input >= kHeadAmpInputs)
            continue;
        // The input picks one of eight consecutive parameters in each group, so input 3 has its
        // gain at kHX530Gain1 + 3. The unit is the channel of the element.
        const uint32_t unit = record.headAmp.unit;
        const uint32_t n = record.headAmp.input;
        const std::pair<uint32_t, int32_t> values[4]
            = { { kHX530Gain1 + n, record.headAmp.gain }, { kHX530HPF1 + n, record.headAmp.hpfOn },
                  { kHX530HPFFreq1 + n, record.headAmp.hpfFrequency },
                  { kHX530Phantom1 + n, record.headAmp.phantom } };
        for (const auto& [parameter, value] : values)
            written
                |= library->SetEntryImageValue(entry, kHX530, parameter, unit, value, 1) == kMemOK;
    }
    return written;
}

void CGlobalPaste::SendPasteEvent(uint32_t mode, uint32_t entry, uint32_t phase, uint32_t mask)
{
    if (!m_memory->IsNotifyOn())
        return;
    // The phase tells listeners what the entry number refers to: 1 a scene, 2 an input patch
    // entry, 3 a head-amp entry.
    const uint32_t data[3] = { mode, entry, phase };
    m_memory->SendEvent(25, mask, data, 3);
}

// First the scene is changed through the filter for the mode, then, for inputs, its linked patch
// and head-amp entries, and last the events go out. An error returns before any event is sent.
MemResult CGlobalPaste::Paste(uint32_t mode, uint32_t entry, uint32_t mask)
{
    // 1.
    if (!m_copied)
        return kMemNotAvailable;
    // The mode is the index into the three filters below, so it has to be in range before it is
    // used.
    if (mode > kPasteOthers)
        return kMemOutOfRange;
    CLibraryBase* scenes = m_memory->GetLibraries()[kSceneLibrary];
    CElement** elements = m_memory->GetElements();
    // The entries up to the last preset cannot be pasted into and are reported as read-only, not
    // as out of range.
    if (entry <= scenes->GetLastPresetEntry())
        return kMemReadOnly;
    if (entry >= scenes->GetEntryCount())
        return kMemOutOfRange;

    // 2.
    if (!scenes->GetProtect(entry)) {
        // Validity is asked before the read-only state, so an empty entry gives kMemNotAvailable.
        if (!scenes->IsValid(entry, false))
            return kMemNotAvailable;
        if (scenes->IsReadOnly(entry))
            return kMemReadOnly;
        static const TFilterProc kFilters[3] = { PasteFilterIn, PasteFilterOut, PasteFilterOthers };
        MemResult imported;
        {
            // While this object lives, element reads and writes go to the scene. The block ends
            // its life before the undo data and the checksum are handled.
            CSceneView view(m_memory, entry);
            if (view.result() != kMemOK)
                return view.result();
            // The library's filter and the rule state are shared with ordinary recalls. Both are
            // saved here and put back right after the import, before its result is tested, so that
            // a failed import does not leave the paste filter installed.
            const TFilterProc filter = scenes->GetFilter();
            const bool rules = elements[0]->IsRuleProcessingOn();
            scenes->SetFilter(kFilters[mode]);
            imported = scenes->RecallImage(2, 0, mask, true, m_copy);
            scenes->SetFilter(filter);
            elements[0]->SetRuleProcessing(rules, false);
        }
        if (imported != kMemOK)
            return imported;
        // Undo data for this entry describes the scene before the paste, and using it afterwards
        // would bring back a state that no longer fits.
        scenes->DropStoreUndoFor(entry);
        scenes->DropEditUndoFor(entry);
        // The filters may also have written partner channels, so the checksum is taken only when
        // the whole import is over.
        scenes->UpdateEntryChecksum(entry);
    } else if (Stored(elements, kSetupPreference, kPrefGuardLinkedEntries, 0) != 0) {
        // A protected scene ends the paste only when the guard preference is set. With the
        // preference at 0 the scene's own data is skipped and the linked entries below are still
        // considered.
        return kMemProtected;
    }

    // 3.
    int32_t inPatch = -1, headAmp = -1;
    bool inPatchWritten = false, headAmpWritten = false;
    // Only inputs have data in the linked libraries. A link that is absent or not writable is
    // passed over without an error, so the paste still returns kMemOK.
    if (mode == kPasteInputs) {
        inPatch = WritableLinkedEntry(kInPatchLibrary, entry);
        if (inPatch >= 0)
            inPatchWritten = PasteInPatch(uint32_t(inPatch));
        headAmp = WritableLinkedEntry(kHeadAmpLibrary, entry);
        if (headAmp >= 0)
            headAmpWritten = PasteHeadAmps(uint32_t(headAmp));
    }

    // 4.
    SendPasteEvent(mode, entry, 1, mask);
    if (inPatchWritten)
        SendPasteEvent(mode, uint32_t(inPatch), 2, mask);
    if (headAmpWritten)
        SendPasteEvent(mode, uint32_t(headAmp), 3, mask);
    return kMemOK;
}

bool CGlobalPaste::AddPasteCallback(MemAPICallback callback, uint32_t mask)
{
    // Before Init there is no memory to register with, and the answer is false.
    return m_memory && m_memory->AddCallback(25, mask, callback);
}

bool CGlobalPaste::AddCallback(uint32_t event, MemAPICallback callback, uint32_t mask)
{
    return m_memory && m_memory->AddCallback(event, mask, callback);
}

bool CGlobalPaste::RemoveCallback(uint32_t event, MemAPICallback callback, uint32_t mask)
{
    return m_memory && m_memory->RemoveCallback(event, mask, callback);
}

// ---------------------------------------------------------------------------------------------
// Start procedures

namespace {

constexpr uint32_t kStartMask = 11;
// Sizes the array of saved edit flags and bounds the loops that save and restore them.
constexpr uint32_t kLibraryCount = 11;

void CountPortUses(CElement** elements, uint32_t counts, std::initializer_list<uint32_t> patches)
{
    CElement* target = Element(elements, counts);
    if (!target)
        return;
    // One counter per port, indexed by the port number itself, so counter 0 exists but stays 0.
    std::vector<uint32_t> uses(target->GetChannelCount(), 0);
    for (uint32_t element : patches) {
        for (uint32_t ch = 0; ch < Channels(elements, element); ++ch) {
            for (uint32_t p = 0; p < Params(elements, element); ++p) {
                const int32_t source = Stored(elements, element, ch, p);
                // Source 0 is no source; a source beyond the port table has no count.
                if (source > 0 && uint32_t(source) < uses.size())
                    ++uses[uint32_t(source)];
            }
        }
    }
    // Every port is written, also those with no use, so counts from an earlier run do not survive.
    // Counts stop at 255: 300 uses are stored as 255.
    for (uint32_t port = 0; port < uses.size(); ++port)
        target->SetRawValue(
            counts, port, kPatchAssign, int32_t(std::min<uint32_t>(uses[port], 255)), kStartMask);
}

// Four characters as one big-endian word, blank-padded.
uint32_t TextWord(const char* text)
{
    uint32_t word = 0;
    bool ended = false;
    for (uint32_t i = 0; i < 4; ++i) {
        // Once the end is found it is remembered and text is not read again, so a string shorter
        // than four characters is not read past its terminating zero. For "t" the result is
        // 0x74202020.
        ended = ended || text[i] == 0;
        word = (word << 8) | uint8_t(ended ? ' ' : text[i]);
    }
    return word;
}

void SetActiveOn(CElement** elements, uint32_t on, uint32_t backup)
{
    // The backup element sets the number of channels. Each one gets 1 or 0 from IsChannelActiveOn
    // for the channel of the same number.
    for (uint32_t ch = 0; ch < Channels(elements, backup); ++ch)
        Write(elements, backup, ch, 0, IsChannelActiveOn(elements, on, ch) ? 1 : 0, kStartMask);
}

} // namespace

// Brings derived and backup values into a consistent state at start. The steps run in a fixed
// order, because some read what an earlier one has written. The element table must be filled
// before the call.
void RunStartProcedures(CElement** elements)
{
    int32_t editFlags[kLibraryCount];
    // The edit flags are saved before the first write and put back after the last, so the many
    // writes in between do not make a library look edited.
    for (uint32_t lib = 0; lib < kLibraryCount; ++lib)
        editFlags[lib] = Stored(elements, kBackupLibrary, lib, kLibEditFlag);
    auto validating = [elements](uint32_t element, uint32_t ch, uint32_t p, int32_t value) {
        if (CElement* e = Element(elements, element))
            e->SetValueChecked(ch, p, value, kStartMask, 2);
    };
    // 1.
    validating(kHX530Host, 0, kHX530HostID, 1);
    // 2.
    for (uint32_t unit = 9; unit < Channels(elements, kSetupHX530); ++unit) {
        // Units from 9 on get type 1 in both the live and the setup element. The loop further down
        // copies the setup types back, so writing only the live one would not last.
        validating(kHX530, unit, kHX530Type, 1);
        validating(kSetupHX530Type, unit, kHX530Type, 1);
    }
    CopyElementValues(elements, kValidatingWrite, kSetupHX530, kHX530Setup, kStartMask);
    // Runs after the setup types have been fixed above, so units from 9 on receive 1 again and the
    // others get their stored type.
    for (uint32_t unit = 0; unit < Channels(elements, kHX530); ++unit)
        validating(kHX530, unit, kHX530Type, Stored(elements, kSetupHX530Type, unit, kHX530Type));
    // 3-5.
    SetActiveOn(elements, kMatrixOn, kBackupActiveMatrixOn);
    SetActiveOn(elements, kMixOn, kBackupActiveMixOn);
    SetActiveOn(elements, kStereoOn, kBackupActiveStereoOn);
    // 7.
    if (Stored(elements, kBackupKeySelect, 0, kKeySelectGEQAutoRestore) == 0)
        Write(elements, kBackupKeySelect, 0, kKeySelectEncMode, 0, kStartMask);
    // 8.
    for (uint32_t lib = 0; lib < Channels(elements, kBackupLibrary); ++lib)
        validating(kBackupLibrary, lib, kLibNow, Stored(elements, kBackupLibrary, lib, kLibLast));
    // 10-13.
    CopyElementValues(elements, kRawWrite, kDCAFader, kBackupDCAFader, kStartMask);
    RefreshLcrIndicators(elements, kStartMask);
    CopyElementValues(elements, kRawWrite, kInputFader, kBackupInputFader, kStartMask);
    CopyElementValues(elements, kRawWrite, kInputPan, kBackupInputPan, kStartMask);
    // 14.
    Write(elements, kBackupLibraryExtra, 0, kCompressStartOffset, 523, 0);
    // 15.
    for (uint32_t ch = 11; ch < Channels(elements, kBackupLibraryTitle); ++ch) {
        // Title channels from 11 on are filled with blanks, four spaces to each parameter. The
        // channels below keep what they hold.
        for (uint32_t p = 0; p < Params(elements, kBackupLibraryTitle); ++p)
            validating(kBackupLibraryTitle, ch, p, int32_t(kBlankWord));
    }
    // 16-18.
    CopyElementValues(elements, kRawWrite, kMatrixFader, kBackupMatrixFader, kStartMask);
    CopyElementValues(elements, kRawWrite, kMixFader, kBackupMixFader, kStartMask);
    Mark(elements, kBackupPCCard, 0, 0, kStartMask);
    // 19-20.
    CountPortUses(elements, kBackupPatchAssignIn, { kPatchInInput, kPatchInInsertInput });
    // The output counts add up four patch elements, so a source used once in each of them is
    // counted four times.
    CountPortUses(elements, kBackupPatchAssignOut,
        { kPatchOutOmniOutSrc, kPatchOutSlotOutSrc, kPatchOutRackSrc, kPatchOutD2trSrc });
    // 21-22.
    CopyElementValues(elements, kRawWrite, kStereoFader, kBackupStereoFader, kStartMask);
    // The next event goes back to 0 only when the setting reports some valid events.
    if (Stored(elements, kSetupTCEventSetting, 0, kTCEventNumValid) != 0)
        validating(kSetupTCEventSetting, 0, kTCEventNext, 0);
    // 23. The guest's user name, blank-padded as names are.
    Write(elements, kUK_UserName_Guest, 0, kUserName1, int32_t(TextWord("Gues")), kMaskAllClasses);
    // The rest of the name: one letter and three blanks, which overwrite what an earlier name left
    // in this word.
    Write(elements, kUK_UserName_Guest, 0, kUserName2, int32_t(TextWord("t")), kMaskAllClasses);

    // Has to stay the last step, since a write placed after it could change the edit flags again.
    for (uint32_t lib = 0; lib < kLibraryCount; ++lib)
        validating(kBackupLibrary, lib, kLibEditFlag, editFlags[lib]);
}
