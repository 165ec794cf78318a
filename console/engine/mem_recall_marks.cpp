// Recall marks of scene recalls: selectors, the mark applier, the recall-safe rows and the pair
// consistency of the marks.
#include "mem_recall_marks.h"

#include "mem_lib_base.h"
#include "mem_proc_support.h"
#include "mem_range_proc.h"

#include <array>
#include <initializer_list>

using namespace ZProc;

// Decides, parameter by parameter, whether a scene recall overwrites the console's value: a set
// recall mark keeps the current value, a cleared one lets the scene's value in.
// ComputeSceneRecallMarks starts from a common state, lets the focus rows clear marks and then the
// recall-safe rows set them, so recall safe wins. Selectors copy the switches when built, and
// ApplyRecallMarks turns their answers into marks on the elements. EqualisePairMarks then adjusts
// those marks, and some current values, against the incoming scene, so it needs the marks computed
// first. ApplyTrackingOffset works on faders that already hold their recalled positions.
static const char kSource[] = "mem_preRecall_proc";

// ---------------------------------------------------------------------------------------------
// Selectors

std::vector<uint8_t> TLinearChSelector::ReadBits(
    CElement** elements, uint32_t element, uint32_t parameter)
{
    const uint32_t channels = Channels(elements, element);
    // One bit per channel, rounded up to whole bytes: 56 channels need 7 bytes and 57 need 8.
    // Channel 10 lands in byte 1, bit 2.
    std::vector<uint8_t> bits((channels + 7) / 8, 0);
    for (uint32_t c = 0; c < channels; ++c) {
        if (Stored(elements, element, c, parameter) & 1)
            bits[c >> 3] |= uint8_t(1u << (c & 7));
    }
    return bits;
}

// An index past the last byte reads as off, so selected() may be asked about channels the switch
// element does not have.
bool TLinearChSelector::Bit(const std::vector<uint8_t>& bits, uint32_t index)
{
    return (index >> 3) < bits.size() && (bits[index >> 3] >> (index & 7)) & 1;
}

// Copies the switches, so later changes to the element do not reach this selector. The offset
// leads from a target channel to its switch: with offset 4, target channel 0 is ruled by switch 4,
// and 8 switches leave 4 targets.
TLinearChSelector::TLinearChSelector(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t offset)
    : m_bits(ReadBits(elements, element, parameter))
    , m_offset(offset)
    , m_channels(Channels(elements, element))
{
    const uint32_t mOffset = m_offset, mNumChannels = m_channels;
    MEM_ASSERT(kSource, mOffset < mNumChannels);
}

bool TLinearChSelector::selected(uint32_t channel) const
{
    return Bit(m_bits, channel + m_offset);
}

uint32_t TLinearChSelector::count() const
{
    return m_channels > m_offset ? m_channels - m_offset : 0;
}

TSafeChSelectorStrip::TSafeChSelectorStrip(CElement** elements, uint32_t stripElement,
    uint32_t stripParameter, uint32_t element, uint32_t parameter, uint32_t offset)
    : TLinearChSelector(elements, element, parameter, offset)
    , m_strip(ReadBits(elements, stripElement, stripParameter))
{
}

bool TSafeChSelectorStrip::selected(uint32_t channel) const
{
    return TLinearChSelector::selected(channel) || Bit(m_strip, channel + m_offset);
}

TBitPrmSelector::TBitPrmSelector(uint32_t groupCount, const TParamSpan* const* groups,
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t allMask)
    : TPrmSelector(groupCount, groups)
    , m_allMask(allMask)
{
    const uint32_t channels = Channels(elements, element);
    m_masks.resize(channels);
    for (uint32_t c = 0; c < channels; ++c)
        m_masks[c] = uint16_t(Stored(elements, element, c, parameter));
}

// Bit g of a channel's 16-bit word stands for group g, and the allMask bits select all groups.
// With allMask 1, a word of 0x0010 selects group 4 alone, while 0x0001 selects groups 0 to 15
// together, so group 0 cannot be chosen by itself.
bool TBitPrmSelector::selected(uint32_t channel, uint32_t group) const
{
    if (channel >= m_masks.size() || group >= 16)
        return false;
    return (m_masks[channel] & (m_allMask | (1u << group))) != 0;
}

TSafePrmSelectorStrip::TSafePrmSelectorStrip(uint32_t groupCount, const TParamSpan* const* groups,
    CElement** elements, uint32_t stripElement, uint32_t stripParameter, uint32_t element,
    uint32_t parameter, uint32_t allMask)
    : TBitPrmSelector(groupCount, groups, elements, element, parameter, allMask)
{
    const uint32_t channels = Channels(elements, stripElement);
    m_strip.resize(channels);
    for (uint32_t c = 0; c < channels; ++c)
        m_strip[c] = uint8_t(Stored(elements, stripElement, c, stripParameter) & 1);
}

// A pressed strip selects whatever group is asked, before the mode word is looked at, so a channel
// can be wholly selected with a mode word of 0.
bool TSafePrmSelectorStrip::selected(uint32_t channel, uint32_t group) const
{
    return (channel < m_strip.size() && m_strip[channel])
        || TBitPrmSelector::selected(channel, group);
}

// A group is a bus here, so the element is read at channel g and not at the target channel. A bus
// needs its on switch and one of the modeMask bits; buses beyond the element's channels keep the
// initial 0 and are not selected.
TSendPrmSelector::TSendPrmSelector(uint32_t groupCount, const TParamSpan* const* groups,
    CElement** elements, uint32_t element, uint32_t onParameter, uint32_t modeParameter,
    uint32_t modeMask)
    : TPrmSelector(groupCount, groups)
    , m_flags(groupCount, 0)
{
    for (uint32_t g = 0; g < groupCount && g < Channels(elements, element); ++g) {
        m_flags[g] = Stored(elements, element, g, onParameter) != 0
            && (uint32_t(Stored(elements, element, g, modeParameter)) & modeMask) != 0;
    }
}

bool TSendPrmSelector::selected(uint32_t, uint32_t group) const
{
    return group < m_flags.size() && m_flags[group];
}

// ---------------------------------------------------------------------------------------------
// The mark applier

static bool MarkedArea(CElement* e)
{
    // An area of 0x7FFFFFFF gives 7 and passes, 0x80000000 gives 8 and is left out of marking. A
    // missing element fails too, so callers need no null test of their own.
    return e && (e->GetArea() >> 28) < 8;
}

static uint32_t SpanFirst(const TParamSpan& span)
{
    return span.first == kParamAll ? 0 : span.first;
}

static uint32_t SpanLast(const CElement* e, const TParamSpan& span)
{
    return span.last == kParamAll ? e->GetParamCount() - 1 : span.last;
}

// Writes !release as the mark of whatever the selectors choose and leaves other marks alone, so
// successive calls add up. Without a channel selector, each group is asked once, for channel 0,
// and the answer holds for all channels of its elements. A null list is passed over.
void ApplyRecallMarks(
    const TChSelector* channels, const TPrmSelector& groups, CElement** elements, bool release)
{
    std::vector<uint32_t> chosen; // the channels a group marks
    for (uint32_t g = 0; g < groups.groupCount(); ++g) {
        const TParamSpan* list = groups.groupList(g);
        if (channels) {
            // Each mark is set or cleared alike whichever span reaches it, so the spans'
            // elements are looked up once per group rather than once per channel.
            chosen.clear();
            for (uint32_t ch = 0; ch < channels->count(); ++ch) {
                if (channels->selected(ch) && groups.selected(ch, g))
                    chosen.push_back(ch);
            }
            for (const TParamSpan* s = list; !chosen.empty() && s && s->element != kParamListEnd;
                 ++s) {
                CElement* e = Element(elements, s->element);
                if (!MarkedArea(e))
                    continue;
                const uint32_t first = SpanFirst(*s);
                const uint32_t last = SpanLast(e, *s);
                for (const uint32_t ch : chosen)
                    e->SetRecallMarks(ch, first, last, !release);
            }
            continue;
        }
        if (!groups.selected(0, g))
            continue;
        for (const TParamSpan* s = list; s && s->element != kParamListEnd; ++s) {
            CElement* e = Element(elements, s->element);
            if (!MarkedArea(e))
                continue;
            // Only a span open at both ends may take the whole-element call; with one fixed end it
            // would mark parameters outside the span.
            if (s->first == kParamAll && s->last == kParamAll) {
                e->SetAllRecallMarks(!release);
                continue;
            }
            e->SetRecallMarksOfEveryChannel(SpanFirst(*s), SpanLast(e, *s), !release);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// The incoming scene

CIncomingScene::CIncomingScene(CElement** elements, const TRecallRecord* record)
    : m_scene(nullptr)
    , m_image(nullptr)
{
    // The scene library is the first in the list that element 0 gives. If it is absent both
    // pointers stay null, and Read then fails before it touches m_scene.
    CLibraryBase** libraries = elements[0]->GetLibraries();
    if (!libraries || !libraries[0])
        return;
    m_scene = libraries[0];
    // A record for kLibCurrentMemory brings its image in its own buffer, while other entries are
    // looked up in the library. Only the pointer is kept, so the image must outlive this object.
    m_image = record->entry == kLibCurrentMemory ? record->buffer
                                                 : m_scene->GetEntryImagePointer(record->entry);
}

bool CIncomingScene::Read(
    uint32_t element, uint32_t channel, uint32_t parameter, int32_t* value) const
{
    return m_image && m_scene->GetImageValue(element, parameter, channel, value, m_image) == kMemOK;
}

int32_t CIncomingScene::Value(
    uint32_t element, uint32_t channel, uint32_t parameter, int32_t fallback) const
{
    int32_t value = fallback;
    return Read(element, channel, parameter, &value) ? value : fallback;
}

// ---------------------------------------------------------------------------------------------
// The recall-safe rows

namespace {

using TList = std::vector<TParamSpan>;

TParamSpan All(uint32_t element)
{
    return { uint16_t(element), kParamAll, kParamAll };
}
TParamSpan One(uint32_t element, uint32_t parameter)
{
    return { uint16_t(element), uint16_t(parameter), uint16_t(parameter) };
}
// Parameter first + k x step of the element for k below count, one span each.
void Each(TList& list, uint32_t element, uint32_t first, uint32_t step, uint32_t count)
{
    for (uint32_t k = 0; k < count; ++k)
        list.push_back(One(element, first + k * step));
}
TList Alls(std::initializer_list<uint32_t> elements)
{
    TList list;
    for (uint32_t e : elements)
        list.push_back(All(e));
    return list;
}

// The send parameters of a bus (kInputToMix) or matrix (the to-matrix elements): On at
// 3 + 3n, Pos at 4 + 3n, Level at 5 + 3n.
constexpr uint32_t SendOn(uint32_t n)
{
    return 3 + 3 * n;
}
constexpr uint32_t SendPos(uint32_t n)
{
    return 4 + 3 * n;
}
constexpr uint32_t SendLevel(uint32_t n)
{
    return 5 + 3 * n;
}

// How a row turns switches into marks: kRowStrip by channel and group, kRowSend by bus,
// kRowChannel by channel with its whole list, kRowWhole from a single switch, kRowNone not at all.
// kRowStripAll acts as kRowChannel in the focus pass and adds the selection strip in the
// recall-safe pass.
enum TRowProcedure { kRowNone, kRowStrip, kRowSend, kRowChannel, kRowStripAll, kRowWhole };

// One recall rule: the switches read in each of the two passes and the parameters they govern. The
// index of a list in `groups` is the bit that selects it in a mode word or, for a send row, the
// bus, so reordering lists changes what stored mode words select.
struct TSafeRow {
    uint32_t safeElement; // 0: none
    uint32_t focusElement;
    uint32_t stripElement; // 0: none
    uint32_t offset;
    TRowProcedure procedure;
    std::vector<TList> groups;
};

// Strip groups of an output family: 0 routing, 1 attenuator and EQ, 2 dynamics, 3 empty,
// 4 fader, 5 on, 6 and 7 empty, 8 to-matrix levels and pans, 9 to-matrix ons.
std::vector<TList> OutputStripGroups(TList routing, uint32_t attenuator, uint32_t eq,
    uint32_t dynamics, uint32_t fader, uint32_t on, uint32_t toMatrix, uint32_t toMatrixPan,
    uint32_t groups)
{
    // `groups` must be at least 6, since lists up to index 5 are filled without a test. Lists left
    // empty hold the later bit numbers in place. With 10, the level list gets parameters 5, 8 and
    // so on up to 26.
    std::vector<TList> g(groups);
    g[0] = std::move(routing);
    g[1] = Alls({ attenuator, eq });
    g[2] = Alls({ dynamics });
    g[4] = Alls({ fader });
    g[5] = Alls({ on });
    if (groups > 8) {
        Each(g[8], toMatrix, SendLevel(0), 3, 8);
        g[8].push_back(All(toMatrixPan));
        Each(g[9], toMatrix, SendOn(0), 3, 8);
    }
    return g;
}

// Positions in the result matter: kOutputPatchRow names row 15, so a row inserted before it means
// changing that constant too. An element may stand in several rows; the rows change marks in one
// direction per pass, so overlapping rows add up and do not undo each other.
std::vector<TSafeRow> BuildRows()
{
    std::vector<TSafeRow> rows;
    // Row 0: input channels.
    {
        std::vector<TList> g(10);
        g[0] = Alls({ kInputStMonoLCR, kInputLCR, kInputInsert, kInputDirectOut, kInputPan,
            kInputSurround, kInputMute, kInputDCA, kInputToStereo, kInputToMono });
        Each(g[0], kInputToMix, SendPos(0), 3, 16);
        Each(g[0], kInputToMatrix, SendPos(0), 3, 8);
        g[1] = Alls({ kInputAttenuator, kInputHPF, kInputEQ });
        g[2] = Alls({ kInputDynamics1 });
        g[3] = Alls({ kInputDynamics2 });
        g[4] = Alls({ kInputFader });
        g[5] = Alls({ kInputOn });
        Each(g[6], kInputToMix, SendLevel(0), 3, 16);
        g[6].push_back(All(kInputToMixPan));
        Each(g[7], kInputToMix, SendOn(0), 3, 16);
        Each(g[8], kInputToMatrix, SendLevel(0), 3, 8);
        g[8].push_back(All(kInputToMatrixPan));
        Each(g[9], kInputToMatrix, SendOn(0), 3, 8);
        rows.push_back({ kSetupRecallSafeIn, kSceneFocusRecallIn, kBackupSelPressIn, 0, kRowStrip,
            std::move(g) });
    }
    // Row 1: the sends to each mix bus. Bus 10's list is the run from its On to its Level, which
    // holds its Pos as well, as the console has it.
    {
        std::vector<TList> g(16);
        for (uint32_t n = 0; n < 16; ++n) {
            if (n == 9) {
                g[n].push_back(
                    { uint16_t(kInputToMix), uint16_t(SendOn(n)), uint16_t(SendLevel(n)) });
            } else {
                g[n].push_back(One(kInputToMix, SendOn(n)));
                g[n].push_back(One(kInputToMix, SendLevel(n)));
            }
            // Two neighbouring buses share a pan parameter: n / 2 gives 0 for buses 0 and 1 and 7
            // for 14 and 15. Marking either bus therefore marks the pan of both.
            g[n].push_back(One(kInputToMixPan, n / 2));
        }
        // This row reads the same switches as the mix bus row without clashing: the sends test bit
        // 10 (1024) of the mode word and the strip groups use bits 0 to 9. A mode word of 1
        // selects all strip groups but not the sends.
        rows.push_back({ kSetupRecallSafeMix, kSceneFocusRecallMix, 0, 0, kRowSend, std::move(g) });
    }
    // Row 2: mix buses.
    {
        TList routing = Alls({ kMixStMonoLCR, kMixLCR, kMixInsert, kMixBalance });
        Each(routing, kMixToMatrix, SendPos(0), 3, 8);
        for (uint32_t e : { kMixToStereo, kMixToMono, kMixGroup, kMixDCA })
            routing.push_back(All(e));
        rows.push_back(
            { kSetupRecallSafeMix, kSceneFocusRecallMix, kBackupSelPressMix, 0, kRowStrip,
                OutputStripGroups(std::move(routing), kMixAttenuator, kMixEQ, kMixDynamics,
                    kMixFader, kMixOn, kMixToMatrix, kMixToMatrixPan, 10) });
    }
    // Row 3: matrices.
    rows.push_back(
        { kSetupRecallSafeMatrix, kSceneFocusRecallMatrix, kBackupSelPressMatrix, 0, kRowStrip,
            OutputStripGroups(Alls({ kMatrixInsert, kMatrixBalance, kMatrixGroup, kMatrixDCA }),
                kMatrixAttenuator, kMatrixEQ, kMatrixDynamics, kMatrixFader, kMatrixOn, 0, 0, 6) });
    // Row 4: the sends to each matrix.
    {
        std::vector<TList> g(8);
        for (uint32_t n = 0; n < 8; ++n) {
            for (uint32_t e : { kInputToMatrix, kMixToMatrix, kStereoToMatrix }) {
                g[n].push_back(One(e, SendOn(n)));
                g[n].push_back(One(e, SendLevel(n)));
            }
            for (uint32_t e : { kInputToMatrixPan, kMixToMatrixPan, kStereoToMatrixPan })
                g[n].push_back(One(e, n / 2));
        }
        rows.push_back(
            { kSetupRecallSafeMatrix, kSceneFocusRecallMatrix, 0, 0, kRowSend, std::move(g) });
    }
    // Row 5: stereo and mono outputs.
    {
        TList routing = Alls({ kStereoInsert, kStereoBalance });
        Each(routing, kStereoToMatrix, SendPos(0), 3, 8);
        routing.push_back(All(kStereoGroup));
        routing.push_back(All(kStereoDCA));
        rows.push_back(
            { kSetupRecallSafeStereo, kSceneFocusRecallStereo, kBackupSelPressStereo, 0, kRowStrip,
                OutputStripGroups(std::move(routing), kStereoAttenuator, kStereoEQ, kStereoDynamics,
                    kStereoFader, kStereoOn, kStereoToMatrix, kStereoToMatrixPan, 10) });
    }
    auto single = [&rows](uint32_t safe, uint32_t focus, uint32_t strip, uint32_t offset,
                      TRowProcedure procedure, std::initializer_list<uint32_t> elements) {
        rows.push_back({ safe, focus, strip, offset, procedure, { Alls(elements) } });
    };
    single(
        kSetupRecallSafeRack, kSceneFocusRecallRack, 0, 0, kRowChannel, { kRackMount, kGEQ, kPEQ });
    single(kSetupRecallSafeRack, kSceneFocusRecallRack, 0, 4, kRowChannel, { kEffect });
    single(kSetupRecallSafeDCA, kSceneFocusRecallDCA, 0, 0, kRowChannel, { kDCAMute, kDCAFader });
    single(kSetupRecallSafeDCAAll, kSceneFocusRecallDCAAll, kBackupSelPressDCA, 0, kRowStripAll,
        { kDCAMute, kDCAFader, kDCAName, kIconDCA });
    single(kSetupRecallSafeMuteMaster, kSceneFocusRecallMuteMaster, 0, 0, kRowWhole,
        { kSceneMuteMaster });
    single(kSetupRecallSafeInputName, kSceneFocusRecallInputName, 0, 0, kRowWhole,
        { kNameInputChannel, kIconInputChannel });
    single(kSetupRecallSafeOutputName, kSceneFocusRecallOutputName, 0, 0, kRowWhole,
        { kNameMixModule, kNameMatrixModule, kNameStereoOutModule, kIconMixChannel,
            kIconMatrixChannel, kIconStereoChannel });
    single(kSetupRecallSafeInputPatch, kSceneFocusRecallInputPatch, 0, 0, kRowWhole,
        { kPatchInInput, kPatchInInsertInput });
    single(kSetupRecallSafeOutputPatch, kSceneFocusRecallOutputPatch, 0, 0, kRowWhole,
        { kPatchInInsertMix, kPatchInInsertMatrix, kPatchInInsertStereo, kPatchInCascadeMix,
            kPatchInCascadeMatrix, kPatchInCascadeStereo, kPatchInCascadeCue });
    // Row 15. Its procedure does nothing in either pass, yet the row must be in the table:
    // MarkAllRows gives its elements their starting marks, and MarkOutputPatchSources takes its
    // list to decide by the kind of source.
    single(kSetupRecallSafeOutputPatch, kSceneFocusRecallOutputPatch, 0, 0, kRowNone,
        { kPatchOutOmniOutSrc, kPatchOutSlotOutSrc, kPatchOutRackSrc, kPatchOutD2trSrc });
    // The recall-safe element is 0, so that pass skips this row; ProtectInputHeadAmps protects the
    // head amps input by input instead.
    single(0, kSceneFocusRecallHA, 0, 0, kRowWhole, { kInputHA, kInputPhase, kHX530 });
    return rows;
}

// The rows with their group lists as the selectors take them (pointers into `lists`).
struct TRowTable {
    std::vector<TSafeRow> rows;
    std::vector<std::vector<TList>> lists; // each group list ended by kParamListEnd
    std::vector<std::vector<const TParamSpan*>> pointers;
    TRowTable()
        : rows(BuildRows())
    {
        lists.reserve(rows.size());
        for (const TSafeRow& row : rows) {
            lists.push_back(row.groups);
            for (TList& list : lists.back())
                list.push_back({ kParamListEnd, 0, 0 });
        }
        // Runs after the first loop has closed the lists, because adding the end span may
        // reallocate a list and leave an earlier pointer dangling. From here on `lists` must not
        // change.
        for (const auto& groups : lists) {
            pointers.emplace_back();
            for (const TList& list : groups)
                pointers.back().push_back(list.data());
        }
    }
};

const TRowTable& Rows()
{
    static const TRowTable table;
    return table;
}

// Bit 11 (2048) of an input's recall-safe mode word. The input row has lists 0 to 9, so the bit
// has no effect there and is read for ProtectInputHeadAmps.
constexpr uint32_t kInputHeadAmpGroup = 11;
constexpr uint32_t kOutputPatchRow = 15;

// Runs one row in one pass: focus clears marks, recall safe sets them. In strip rows the focus
// pass looks at the focus switches alone, while the recall-safe pass also counts a pressed
// selection strip.
void RunRowProcedure(CElement** elements, uint32_t index, bool focus)
{
    const TSafeRow& row = Rows().rows[index];
    const auto& groups = Rows().pointers[index];
    const uint32_t count = uint32_t(groups.size());
    const uint32_t element = focus ? row.focusElement : row.safeElement;
    if (!element)
        return;
    const bool release = focus;
    switch (row.procedure) {
    case kRowStrip:
        if (focus) {
            const TLinearChSelector channels(elements, element, 0, row.offset);
            const TBitPrmSelector params(count, groups.data(), elements, element, 1, 1);
            ApplyRecallMarks(&channels, params, elements, release);
        } else {
            MEM_ASSERT(kSource, row.stripElement != 0);
            const TSafeChSelectorStrip channels(
                elements, row.stripElement, kSelPress, element, kRecallSafeOn, row.offset);
            const TSafePrmSelectorStrip params(count, groups.data(), elements, row.stripElement,
                kSelPress, element, kRecallSafeMode, 1);
            ApplyRecallMarks(&channels, params, elements, release);
        }
        break;
    case kRowSend: {
        const TSendPrmSelector params(count, groups.data(), elements, element, 0, 1, 1024);
        ApplyRecallMarks(nullptr, params, elements, release);
        break;
    }
    case kRowStripAll:
        if (!focus) {
            MEM_ASSERT(kSource, row.stripElement != 0);
            const TSafeChSelectorStrip channels(
                elements, row.stripElement, kSelPress, element, kRecallSafeOn, row.offset);
            ApplyRecallMarks(
                &channels, TThroughPrmSelector(count, groups.data()), elements, release);
            break;
        }
        [[fallthrough]];
    case kRowChannel: {
        const TLinearChSelector channels(elements, element, 0, row.offset);
        ApplyRecallMarks(&channels, TThroughPrmSelector(count, groups.data()), elements, release);
        break;
    }
    case kRowWhole:
        if (Stored(elements, element, 0, 0))
            ApplyRecallMarks(nullptr, TThroughPrmSelector(count, groups.data()), elements, release);
        break;
    case kRowNone:
        break;
    }
}

} // namespace

// Covers rows that have no procedure or no recall-safe element as well, so their markable elements
// do not carry marks over from an earlier recall. Elements missing from the table are not touched.
void MarkAllRows(CElement** elements, bool release)
{
    for (const auto& groups : Rows().pointers) {
        ApplyRecallMarks(nullptr, TThroughPrmSelector(uint32_t(groups.size()), groups.data()),
            elements, release);
    }
}

// With focus on, marks begin set and the focus rows clear what may come in; with it off, they
// begin cleared. The recall-safe loop must stay last, so that a channel chosen by both is kept: a
// fader released through focus group 4 is marked again when its channel is recall safe with mode
// 1.
void ComputeSceneRecallMarks(CElement** elements)
{
    const uint32_t rows = uint32_t(Rows().rows.size());
    if (Stored(elements, kSceneFocusRecallMaster, 0, kFocusRecallMode)) {
        MarkAllRows(elements, false);
        for (uint32_t r = 0; r < rows; ++r)
            RunRowProcedure(elements, r, true);
    } else {
        MarkAllRows(elements, true);
    }
    for (uint32_t r = 0; r < rows; ++r)
        RunRowProcedure(elements, r, false);
}

// ---------------------------------------------------------------------------------------------
// Pair consistency

namespace {

struct TPairRow {
    uint32_t element;
    uint16_t first, last; // kParamAll: the whole element
    uint32_t condition; // 0: none
};

bool Marked(CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter)
{
    CElement* e = Element(elements, element);
    return e && e->TestRecallMark(channel, parameter);
}

void Protect(
    CElement** elements, uint32_t element, uint32_t channel, uint32_t parameter, bool on = true)
{
    if (CElement* e = Element(elements, element))
        e->SetRecallMark(channel, parameter, on);
}

// Protects both channels' parameter where their marks differ.
void EqualiseMark(CElement** elements, uint32_t element, uint32_t a, uint32_t b, uint32_t parameter)
{
    // Keeping wins over recalling: with one channel kept and the other recalled, the values of a
    // pair could drift apart. Equal marks, set or cleared, are left alone.
    if (Marked(elements, element, a, parameter) != Marked(elements, element, b, parameter)) {
        Protect(elements, element, a, parameter);
        Protect(elements, element, b, parameter);
    }
}

// `a` is the first channel of the pair and a + 1 its partner; a row whose element has no such
// partner is skipped. The condition reads the pair state now stored in the console, not the one in
// the scene.
void ApplyPairRows(CElement** elements, const std::vector<TPairRow>& rows, uint32_t a)
{
    for (const TPairRow& row : rows) {
        if (row.condition && !Stored(elements, row.condition, a, 0))
            continue;
        CElement* e = Element(elements, row.element);
        if (!e || a + 1 >= e->GetChannelCount())
            continue;
        const uint32_t first = row.first == kParamAll ? 0 : row.first;
        const uint32_t last = row.last == kParamAll ? e->GetParamCount() - 1 : row.last;
        for (uint32_t p = first; p <= last && p < e->GetParamCount(); ++p)
            EqualiseMark(elements, row.element, a, a + 1, p);
    }
}

// A pair link (parameter of the element) whose marks differ is kept on both and broken.
void BreakDifferingLink(
    CElement** elements, uint32_t element, uint32_t parameter, uint32_t a, uint32_t mask)
{
    // With equal marks both ends of the link are kept or recalled together and nothing is needed.
    // Otherwise the 0 written below outlasts the recall because both marks are set.
    if (Marked(elements, element, a, parameter) == Marked(elements, element, a + 1, parameter))
        return;
    for (uint32_t c : { a, a + 1 }) {
        Protect(elements, element, c, parameter);
        Write(elements, element, c, parameter, 0, mask);
    }
}

std::vector<TPairRow> Whole(std::initializer_list<uint32_t> elements, uint32_t condition)
{
    std::vector<TPairRow> rows;
    for (uint32_t e : elements)
        rows.push_back({ e, kParamAll, kParamAll, condition });
    return rows;
}

// The to-matrix rows of an output pair: each On, the location, each Pos.
void ToMatrixRows(std::vector<TPairRow>& rows, uint32_t element, uint32_t condition)
{
    for (uint32_t n = 0; n < 8; ++n)
        rows.push_back({ element, uint16_t(SendOn(n)), uint16_t(SendOn(n)), condition });
    rows.push_back({ element, kToMatrixLoc, kToMatrixLoc, condition });
    for (uint32_t n = 0; n < 8; ++n)
        rows.push_back({ element, uint16_t(SendPos(n)), uint16_t(SendPos(n)), condition });
}

// Rows with a condition apply only while the pair is on. Those with condition 0, such as the pair
// switches themselves, are equalised on unpaired channels too, so that a recall does not change a
// pair switch on one side alone.
struct TPairTables {
    std::vector<TPairRow> input, mix, matrix, stereo;
    TPairTables()
    {
        input = { { kInputEQLink, kLink, kLink, kInputPair } };
        for (const TPairRow& r :
            Whole({ kInputHPF, kInputEQ, kInputFadeTime, kInputFader }, kInputPair))
            input.push_back(r);
        input.push_back({ kInputToMix, kInputToMixLoc, uint16_t(SendLevel(15)), kInputPair });
        for (const TPairRow& r :
            Whole({ kInputLCR, kInputInsert, kInputDirectOut, kInputOn, kInputMute, kInputDCA },
                kInputPair))
            input.push_back(r);
        input.push_back({ kInputToStereo, kToStereoOn, kToStereoOn, kInputPair });
        input.push_back({ kInputPair, kParamAll, kParamAll, 0 });
        input.push_back({ kInputMS, kParamAll, kParamAll, 0 });
        input.push_back({ kInputSurround, kSurroundLink, kSurroundPattLink, 0 });

        mix = Whole({ kMixEQLink, kMixEQ, kMixFadeTime, kMixFader }, kMixPair);
        ToMatrixRows(mix, kMixToMatrix, kMixPair);
        for (const TPairRow& r : Whole({ kMixPostToStereo, kMixLCR, kMixInsert, kMixOn, kMixBalance,
                                           kMixToStereo, kMixGroup, kMixDCA },
                 kMixPair))
            mix.push_back(r);
        mix.push_back({ kMixPair, kPair, kPairFS, 0 });
        mix.push_back({ kMixBusType, kParamAll, kParamAll, 0 });

        matrix = Whole({ kMatrixEQLink, kMatrixEQ, kMatrixFadeTime, kMatrixFader, kMatrixInsert,
                           kMatrixOn, kMatrixBalance, kMatrixGroup, kMatrixDCA },
            kMatrixPair);
        matrix.push_back({ kMatrixPair, kParamAll, kParamAll, 0 });

        stereo = Whole({ kStereoEQLink, kStereoEQ, kStereoFadeTime, kStereoFader }, kStereoPair);
        ToMatrixRows(stereo, kStereoToMatrix, kStereoPair);
        for (const TPairRow& r :
            Whole({ kStereoInsert, kStereoOn, kStereoBalance, kStereoGroup, kStereoDCA },
                kStereoPair))
            stereo.push_back(r);
        stereo.push_back({ kStereoPair, kParamAll, kParamAll, 0 });
    }
};

const TPairTables& PairTables()
{
    static const TPairTables tables;
    return tables;
}

// kFollowPan of a channel's sends as it will be after the recall.
bool WillFollowPan(CElement** elements, const CIncomingScene& incoming, uint32_t channel)
{
    // A kept switch is read from the console and a recalled one from the scene. Where the scene
    // cannot give it, 0 stands in and the channel counts as not following.
    if (Marked(elements, kInputToMix, channel, kFollowPan))
        return Stored(elements, kInputToMix, channel, kFollowPan) == 1;
    return incoming.Value(kInputToMix, channel, kFollowPan, 0) == 1;
}

// The order of the first two steps counts: step 1 may protect kChannelPan, and step 2 passes that
// mark on to the send pans. Steps 1, 2, 4 and 5 run whether or not kInputPair is on; only rows of
// step 3 look at it.
void EqualiseInputPair(
    CElement** elements, const CIncomingScene& incoming, uint32_t a, uint32_t mask)
{
    const uint32_t b = a + 1;
    // 1. Pan mode.
    bool bothStereo = false;
    const bool keptA = Marked(elements, kInputPan, a, kPanMode);
    const bool keptB = Marked(elements, kInputPan, b, kPanMode);
    if (keptA != keptB) {
        const uint32_t p = keptA ? b : a; // the recalled channel
        const uint32_t q = keptA ? a : b; // the kept one
        const int32_t current = Stored(elements, kInputPan, p, kPanMode);
        const int32_t coming = incoming.Value(kInputPan, p, kPanMode, current);
        // The recalled channel is in mode 3 and stays there, so both channels keep their mode and
        // their pan. An unreadable scene also counts as no change.
        if (coming == current && coming == 3) {
            bothStereo = true;
            for (uint32_t c : { a, b }) {
                Protect(elements, kInputPan, c, kPanMode);
                Protect(elements, kInputPan, c, kChannelPan);
            }
        } else if (coming == current) {
            // The recalled channel stays in its mode, say 1, so the kept channel is written to 1
            // as well; its mark stays set.
            Write(elements, kInputPan, q, kPanMode, coming, mask);
        } else if ((coming == 3) != (current == 3)) {
            // The change would enter or leave mode 3, as from 1 to 3, so the recalled channel is
            // held back and keeps its mode and pan.
            Protect(elements, kInputPan, p, kPanMode);
            Protect(elements, kInputPan, p, kChannelPan);
        } else {
            // A change between two modes other than 3, as from 1 to 2, goes through on both sides:
            // clearing the kept channel's mark lets it take its own mode from the scene.
            Protect(elements, kInputPan, q, kPanMode, false);
        }
    }
    // 2. Send pans follow the channel pan's mark.
    const bool follows[2]
        = { WillFollowPan(elements, incoming, a), WillFollowPan(elements, incoming, b) };
    for (uint32_t i = 0; i < 2; ++i) {
        const uint32_t c = a + i;
        // When step 1 held both channels in mode 3, it is enough that the partner follows; i ^ 1
        // turns 0 into 1 and 1 into 0.
        if (!follows[i] && !(bothStereo && follows[i ^ 1]))
            continue;
        // The mark is passed on in both senses, so send pans marked earlier are released when the
        // channel pan is recalled.
        const bool kept = Marked(elements, kInputPan, c, kChannelPan);
        for (uint32_t p = 0; p < Params(elements, kInputToMixPan); ++p)
            Protect(elements, kInputToMixPan, c, p, kept);
    }
    // 3.
    ApplyPairRows(elements, PairTables().input, a);
    // 4.
    BreakDifferingLink(elements, kInputDyna1Pair, 0, a, mask);
    BreakDifferingLink(elements, kInputDyna2Pair, 0, a, mask);
    // 5. The kept channel of a ganged attenuator takes the gang its partner receives.
    const bool gangA = Marked(elements, kInputAttenuator, a, kAttGang);
    // Marks stay as they are: the kept switch is overwritten in place with the value the scene
    // brings its partner, so both end up equal. If the scene cannot be read, nothing is written.
    if (gangA != Marked(elements, kInputAttenuator, b, kAttGang)) {
        const uint32_t kept = gangA ? a : b;
        const uint32_t other = gangA ? b : a;
        int32_t gang;
        if (incoming.Read(kInputAttenuator, other, kAttGang, &gang))
            Write(elements, kInputAttenuator, kept, kAttGang, gang, mask);
    }
}

} // namespace

// Compares and adjusts the marks that ComputeSceneRecallMarks leaves, so that must have run. The
// surround step has to follow the mix pairs, because it clears bus type marks that those rows may
// have set.
void EqualisePairMarks(
    CElement** elements, const CIncomingScene& incoming, uint32_t entry, uint32_t mask)
{
    // 1. Input pairs.
    for (uint32_t a = 0; a + 1 < Channels(elements, kInputPan); a += 2)
        EqualiseInputPair(elements, incoming, a, mask);
    // 2. Mix pairs and the sends to them.
    for (uint32_t bus = 0; bus + 1 < 16; bus += 2) {
        ApplyPairRows(elements, PairTables().mix, bus);
        if (Stored(elements, kMixPair, bus, 0)) {
            for (uint32_t ch = 0; ch < Channels(elements, kInputToMix); ++ch) {
                // Adding 3 reaches the same parameter of the next bus: for bus 0, parameters 3 to
                // 5 are compared with 6 to 8.
                for (uint32_t p = SendOn(bus); p <= SendLevel(bus); ++p) {
                    if (Marked(elements, kInputToMix, ch, p)
                        != Marked(elements, kInputToMix, ch, p + 3)) {
                        Protect(elements, kInputToMix, ch, p);
                        Protect(elements, kInputToMix, ch, p + 3);
                    }
                }
            }
        }
        BreakDifferingLink(elements, kMixDynaPair, 0, bus, mask);
    }
    // 3. The bus types of the surround buses come with the scene.
    static const uint32_t kSurroundBuses[4] = { 0, 4, 6, 8 };
    const int32_t mode = incoming.Value(kSceneSurroundMode, 0, kSurroundMode, 0);
    // Modes 1, 2 and 3 take 4, 6 and 8 buses. The range test guards the table index; mode 0, an
    // unknown mode or an unreadable scene gives none.
    const uint32_t buses = mode >= 1 && mode <= 3 ? kSurroundBuses[mode] : 0;
    // The stored switch moves the run up by 8, so mode 2 with the switch on releases buses 8 to
    // 13.
    const uint32_t start = Stored(elements, kSetupSurrBusGroup, 0, kSurrBusGroup) ? 8 : 0;
    for (uint32_t bus = start; bus < start + buses && bus < Channels(elements, kMixBusType); ++bus)
        Protect(elements, kMixBusType, bus, kBusType, false);
    // 4.
    for (uint32_t m = 0; m < 8; m += 2) {
        ApplyPairRows(elements, PairTables().matrix, m);
        BreakDifferingLink(elements, kMatrixDynaPair, 0, m, mask);
    }
    ApplyPairRows(elements, PairTables().stereo, 0);
    BreakDifferingLink(elements, kStereoDynaPair, 0, 0, mask);
    for (uint32_t rack = 0; rack < 8; rack += 2)
        BreakDifferingLink(elements, kGEQ, kGEQLink, rack, mask);
    // 5.
    MarkOutputPatchSources(
        elements, incoming, kSceneFocusRecallInputPatch, kSceneFocusRecallOutputPatch, true, mask);
    // Comes after the focus call, as the recall-safe rows come after the focus rows, so recall
    // safe has the last word. It also sees any 0 the focus call wrote as the current source.
    MarkOutputPatchSources(
        elements, incoming, kSetupRecallSafeInputPatch, kSetupRecallSafeOutputPatch, false, mask);
    // 6.
    ProtectInputHeadAmps(elements, incoming, entry, mask);
}

// ---------------------------------------------------------------------------------------------
// Output patch sources

namespace {

enum TSourceKind { kNoSource, kInputSource, kOutputSource };

TSourceKind SourceKind(int32_t source)
{
    if (source == 0)
        return kNoSource;
    return source >= 31 && source <= 126 ? kInputSource : kOutputSource;
}

} // namespace

// The input patch switch answers for input sources and the output patch switch for output sources.
// With both on, the whole row is marked or released at once; with neither, nothing is done. With
// one on, each parameter is judged by its current and its coming source, and one the scene cannot
// give is passed over.
void MarkOutputPatchSources(CElement** elements, const CIncomingScene& incoming,
    uint32_t inputElement, uint32_t outputElement, bool focus, uint32_t mask)
{
    const bool a = Stored(elements, inputElement, 0, 0) != 0;
    const bool b = Stored(elements, outputElement, 0, 0) != 0;
    const auto& groups = Rows().pointers[kOutputPatchRow];
    if (!a && !b)
        return;
    if (a && b) {
        ApplyRecallMarks(
            nullptr, TThroughPrmSelector(uint32_t(groups.size()), groups.data()), elements, focus);
        return;
    }
    const bool inputFocus = Stored(elements, kSceneFocusRecallInputPatch, 0, 0) != 0;
    for (const TParamSpan* s = groups[0]; s->element != kParamListEnd; ++s) {
        CElement* e = Element(elements, s->element);
        if (!e)
            continue;
        for (uint32_t ch = 0; ch < e->GetChannelCount(); ++ch) {
            for (uint32_t p = 0; p < e->GetParamCount(); ++p) {
                const int32_t current = e->GetValue(ch, p);
                int32_t coming;
                if (!incoming.Read(s->element, ch, p, &coming))
                    continue;
                // y is the source this pass would let win: the coming one for focus, the current
                // one for recall safe. x is the one it would replace or hold off.
                const TSourceKind x = SourceKind(focus ? current : coming);
                const TSourceKind y = SourceKind(focus ? coming : current);
                bool mark = false, clear = false;
                // An empty y has no kind of its own, so x decides. Focus on inputs alone, current
                // 40, coming 0: x is an input, so the mark is released and the 0 comes in.
                if (y == kNoSource)
                    mark = (x == kInputSource && a) || (x == kOutputSource && b);
                else if (y == kOutputSource)
                    mark = b, clear = !b && x == kInputSource;
                else
                    mark = a, clear = !a && x == kOutputSource && !(focus && inputFocus);
                // Here y is of the kind that is switched off and x of the other kind, so neither
                // is used and the patch is emptied. Recall safe on inputs alone, current 10,
                // coming 40: y is an output, x an input, and the patch becomes 0.
                if (clear) {
                    e->SetRawValue(s->element, ch, p, 0, mask);
                    // Recall safe marks the 0 so that the scene does not replace it. Focus leaves
                    // the mark as it was, since releasing it would bring in the source just
                    // refused.
                    mark = !focus;
                }
                if (mark)
                    e->SetRecallMark(ch, p, !focus);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Head amps of recall-safe inputs

void ProtectInputHeadAmps(
    CElement** elements, const CIncomingScene& incoming, uint32_t entry, uint32_t mask)
{
    (void)mask;
    CElement* patch = Element(elements, kPatchInInput);
    CElement* setup = Element(elements, kSetupHX530);
    CElement* units = Element(elements, kHX530);
    if (!patch || !setup || !units)
        return;
    MEM_ASSERT(kSource, kUInt8 == elements[kPatchInInput]->GetIndParamSize(kPatchIn));
    MEM_ASSERT(kSource, kUInt8 == elements[kHX530Setup]->GetIndParamSize(kHX530Port));
    auto protectUnitInput = [units](uint32_t unit, uint32_t input) {
        for (uint32_t first : { kHX530Gain1, kHX530HPF1, kHX530HPFFreq1, kHX530Phantom1 })
            units->SetRecallMark(unit, first + input, true);
    };
    // 3. Units whose port the scene has elsewhere keep their settings.
    if (entry != 0) {
        bool differs = false;
        for (uint32_t unit = 0; unit < setup->GetChannelCount(); ++unit) {
            int32_t port;
            // The scene has the port in kHX530Setup and the console's own is in kSetupHX530; both
            // are read with kHX530Port. A unit the scene cannot give is treated as unchanged.
            if (!incoming.Read(kHX530Setup, unit, kHX530Port, &port)
                || port == setup->GetValue(unit, kHX530Port))
                continue;
            differs = true;
            for (uint32_t input = 0; input < 8; ++input)
                protectUnitInput(unit, input);
        }
        if (differs && elements[0]->IsNotifyOn()) {
            const uint32_t data[3] = { 0, entry, 1 };
            elements[0]->GetMixerMemory()->SendEvent(43, mask, data, 3);
        }
    }
    // 4. The head amp of every recall-safe input, resolved as the patch views resolve it.
    const TSafeChSelectorStrip channels(
        elements, kBackupSelPressIn, kSelPress, kSetupRecallSafeIn, kRecallSafeOn, 0);
    // No lists are needed, since only selected() is asked, for bit 11 or the all-groups bit 0. A
    // pressed strip satisfies both selectors.
    const TSafePrmSelectorStrip groups(
        0, nullptr, elements, kBackupSelPressIn, kSelPress, kSetupRecallSafeIn, kRecallSafeMode, 1);
    for (uint32_t ch = 0; ch < channels.count() && ch < patch->GetChannelCount(); ++ch) {
        if (!channels.selected(ch) || !groups.selected(ch, kInputHeadAmpGroup))
            continue;
        // Comes before the head amp lookup, so the phase is kept even when the source leads to no
        // head amp.
        Protect(elements, kInputPhase, ch, kPhase);
        int32_t source = patch->GetValue(ch, kPatchIn);
        // The head amp to protect is the one the input will use after the recall. With source 12
        // now and 20 in the scene, a kept patch protects the head amp of 12 and a recalled one
        // that of 20.
        if (!patch->TestRecallMark(ch, kPatchIn))
            incoming.Read(kPatchInInput, ch, kPatchIn, &source);
        THeadAmpSource ha;
        if (!ResolveHeadAmp(elements, uint32_t(source), &ha))
            continue;
        if (ha.element == kInputHA) {
            Protect(elements, kInputHA, ha.channel, kHAPhantom);
            Protect(elements, kInputHA, ha.channel, kHAGain);
        } else {
            protectUnitInput(ha.channel, ha.input);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Tracking

uint32_t FindLevelPosition(const int16_t* table, int32_t level)
{
    // Needs 1024 levels in ascending order. Levels outside the table go to the nearest end, which
    // also makes table[0] <= level hold for the search below.
    if (level < table[0])
        return 0;
    if (level > table[1023])
        return 1023;
    uint32_t low = 0, high = 1023; // table[low] <= level
    while (low < high) {
        // Rounding up is needed: with low 5 and high 6, rounding down would give 5 again and the
        // loop would not end.
        const uint32_t mid = (low + high + 1) / 2;
        if (table[mid] <= level)
            low = mid;
        else
            high = mid - 1;
    }
    // The first of equal levels is the exact position.
    while (low > 0 && table[low - 1] == level && table[low] == level)
        --low;
    // A level between two entries gives the lower one. With -60, -50, -50, -40 at positions 0 to
    // 3, -50 gives 1, while -45 gives 2, because the step back is for exact matches only.
    return low;
}

const TTrackingRow kTrackingRows[kTrackingRowCount] = {
    { kSetupTrackingRecallIn, kInputFader, kBackupTrackingInputFader },
    { kSetupTrackingRecallMix, kMixFader, kBackupTrackingMixFader },
    { kSetupTrackingRecallMatrix, kMatrixFader, kBackupTrackingMatrixFader },
    { kSetupTrackingRecallStereo, kStereoFader, kBackupTrackingStereoFader },
    { kSetupTrackingRecallDCA, kDCAFader, kBackupTrackingDCAFader },
};

// Expects the recalled positions in the faders and the recall's marks still in place. The offset
// is added to what the fader holds, so a second call without a new recall would add it again.
void ApplyTrackingOffset(CElement** elements, uint32_t mask)
{
    const bool master = Stored(elements, kSetupTrackingRecallMaster, 0, kTrackingOn) != 0;
    for (const TTrackingRow& row : kTrackingRows) {
        CElement* fader = Element(elements, row.fader);
        if (!fader)
            continue;
        const int16_t* table = fader->GetLevelTable();
        for (uint32_t ch = 0; ch < Channels(elements, row.tracking); ++ch) {
            if (Stored(elements, row.tracking, ch, kTrackingOn) != 1
                || ch >= fader->GetChannelCount())
                continue;
            const int32_t f = fader->GetValue(ch, kFader);
            // Scaled by 10 to the units of the level table: a stored 5 adds 50 to table[f]. A kept
            // fader gets no offset, and neither does position 0, which stays where it is.
            const int32_t offset = Stored(elements, row.tracking, ch, kTrackingOffset) * 10;
            // A fader value from a file or a dump may lie outside the level table: no offset then.
            if (master && !fader->TestRecallMark(ch, kFader) && f > 0 && f <= 1023 && offset
                && table) {
                // The offset applies to levels, not positions, hence the way through the table and
                // back. A sum beyond either end gives position 0 or 1023.
                const int32_t position = int32_t(FindLevelPosition(table, table[f] + offset));
                if (position != f) {
                    fader->SetRawValue(row.fader, ch, kFader, position, mask);
                    // Must come before the backup is overwritten below: from then on the backup
                    // holds f, which differs from position here, and the test could not succeed.
                    if (position == Stored(elements, row.backup, ch, 0))
                        fader->ClearChanged(ch, kFader, kMaskObservers);
                }
            }
            // Keeps the position without the offset, also when the master switch is off or the
            // fader was not recalled.
            Write(elements, row.backup, ch, 0, f, mask);
        }
    }
}

// Indicator channel 0 stands for the inputs and channel 1 for the mixes. It becomes 1 when at
// least one channel has kLCROn set, and the scan stops at the first; with no channels it becomes
// 0.
void RefreshLcrIndicators(CElement** elements, uint32_t mask)
{
    const uint32_t sources[2] = { kInputLCR, kMixLCR };
    for (uint32_t channel = 0; channel < 2; ++channel) {
        int32_t any = 0;
        for (uint32_t c = 0; c < Channels(elements, sources[channel]) && !any; ++c)
            any = Stored(elements, sources[channel], c, kLCROn) != 0;
        Set(elements, kBackupIndicator, channel, kIndicator, any, mask);
    }
}
