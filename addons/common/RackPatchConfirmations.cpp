// The rack patch questions: the rack's name, the entries' texts and the patch a choice disturbs.
#include "RackPatchConfirmations.h"

#include "IMemAPI.h"


namespace NSPatchCommon {

namespace {

// Value-text tables: the source a destination holds, the rack input entries, the rack output
// entries.
constexpr int kSourceTexts = 15;
constexpr int kRackInputTexts = 16;
constexpr int kRackOutputTexts = 151;

// Model elements.
constexpr short kRackMount = 125; // kRackMountType, channels 0-7
constexpr short kPatchInInput = 138;
constexpr short kPatchInInsertInput = 139;
constexpr short kPatchInInsertMix = 140;
constexpr short kPatchInInsertMatrix = 141;
constexpr short kPatchInInsertStereo = 142;

constexpr int kRackCount = 8;
constexpr int kFirstGEQMount = 1;
constexpr int kLastGEQMount = 2;
// Rack input entries that a GEQ input may share with another GEQ input.
constexpr int kFirstSharedInput = 79;
constexpr int kLastSharedInput = 153;

// "IN " or "OUT " after the fourth character of a destination's text.
QString marked(QString text, const char* mark)
{
    // The position is capped at the text's length because QString pads with spaces when it inserts
    // past the end: ABCDEF marked IN becomes ABCDIN EF, a two-character text gets the mark
    // appended.
    return text.insert(qMin(4, int(text.size())), QLatin1String(mark));
}

} // namespace

// Finds the block that contains the entry and returns its element, with the offset from the
// block's first entry as the channel. Entry 60 lies in 57-104, so it gives kPatchInInsertInput and
// channel 3.
RackDestination rackDestination(int entry)
{
    static const struct {
        int first;
        int last;
        short element;
    } blocks[] = {
        { 1, 56, kPatchInInput },
        { 57, 104, kPatchInInsertInput },
        { 105, 120, kPatchInInsertMix },
        { 121, 128, kPatchInInsertMatrix },
        { 129, 131, kPatchInInsertStereo },
    };
    for (const auto& b : blocks) {
        if (entry >= b.first && entry <= b.last)
            return { b.element, short(entry - b.first) };
    }
    // Entry 0 and numbers above 131 end here; callers must test element, since channel 0 is also a
    // real channel.
    return { 0, 0 };
}

RackOutputConfirmation::RackOutputConfirmation(
    IMemAPI* memApi, QObject* parent, CSearchablePopup* search)
    : SearchedSourceConfirmation(memApi, parent, search)
{
}

// Element 0 is answered without reading the model, so a choice that names no destination counts as
// holding no source.
int RackOutputConfirmation::currentSource(int chosen) const
{
    const RackDestination d = rackDestination(chosen);
    return d.element ? m_memApi->MAPI_getValue(d.element, 0, d.channel, 0, nullptr) : 0;
}

GEQPatchIConfirmUserAction::GEQPatchIConfirmUserAction(
    IMemAPI* memApi, QObject* parent, CSearchablePopup* search)
    : RackOutputConfirmation(memApi, parent, search)
{
}

PatchConfirmation::Question GEQPatchIConfirmUserAction::question(int current, int chosen)
{
    const int s = source();
    // Two neighbouring sources share a rack: 6 and 7 both give GEQ4.
    const QString rack = QStringLiteral("GEQ%1").arg(qint16(s) / 2 + 1);
    const QString currentText = text(kRackOutputTexts, current, s);
    const QString chosenText = text(kRackOutputTexts, chosen, s);
    const int cur = currentSource(chosen);
    Question q;
    // A patch is replaced when this output already feeds a destination and the choice is not 0, or
    // when it feeds none but the chosen destination already has a source. With current 12 and
    // chosen 0 both halves are false, so removing a patch does not count.
    q.replacesPatch = (current > 0 && chosen != 0) || (current == 0 && cur > 0);
    if (cur < 1) {
        q.text = tr("Change patch?\n[%1] : %2 -> %3").arg(rack, currentText, chosenText);
    } else {
        // One arg call fills all the places in a single pass, so a percent sign and digit inside a
        // channel text is not taken for another place.
        q.text = tr("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to %5")
                     .arg(rack, currentText, chosenText, text(kSourceTexts, cur, s),
                         marked(chosenText, "IN "));
    }
    return q;
}

RackInputConfirmation::RackInputConfirmation(IMemAPI* memApi, QObject* parent, CPopup* popup)
    : PatchConfirmation(memApi, parent)
    , m_popup(popup)
{
}

// Packs the bound address into one number, distinct for each address while parameter and channel
// stay within 0-63: element 2, parameter 1, channel 3 gives (2 * 64 + 1) * 64 + 3 = 8259. Once the
// pop-up is destroyed the result is -1.
int RackInputConfirmation::subject() const
{
    return m_popup ? (m_popup->element * 64 + m_popup->parameter) * 64 + m_popup->channel : -1;
}

GEQPatchInsInConfirmUserAction::GEQPatchInsInConfirmUserAction(
    IMemAPI* memApi, QObject* parent, CPopup* popup)
    : RackInputConfirmation(memApi, parent, popup)
{
}

PatchConfirmation::Question GEQPatchInsInConfirmUserAction::question(int current, int chosen)
{
    const int r = m_popup ? m_popup->channel : -1;
    const QString currentText = text(kRackInputTexts, current, r);
    const QString chosenText = text(kRackInputTexts, chosen, r);
    // Another GEQ input (this one included) that takes the chosen source already.
    int cur = 0;
    QString curText;
    if (chosen >= kFirstSharedInput && chosen <= kLastSharedInput) {
        // k counts both halves of the eight racks: k 5 is parameter 1 of channel 2, and its name
        // is source text 105 + 5 = 110.
        for (int k = 0; k < 2 * kRackCount; ++k) {
            const int mount = m_memApi->MAPI_getValue(kRackMount, 0, short(k / 2), 0, nullptr);
            if (mount < kFirstGEQMount || mount > kLastGEQMount)
                continue;
            if (m_memApi->MAPI_getValue(kPatchOutRackSrc, short(k % 2), short(k / 2), 0, nullptr)
                == chosen) {
                // The chosen number is at least 79 here, so cur above 0 also serves as the sign of
                // a match. The first match ends the search, so the message names one holder even
                // if several share the source.
                cur = chosen;
                curText = text(kSourceTexts, kFirstRackOutputSource + k, r);
                break;
            }
        }
    }
    Question q;
    q.replacesPatch = (current > 0 && chosen != 0) || (current == 0 && cur > 0);
    const QString rack = QStringLiteral("GEQ%1").arg(r + 1);
    if (cur < 1) {
        q.text = tr("Change patch?\n[%1] : %2 -> %3").arg(rack, currentText, chosenText);
    } else {
        q.text = tr("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to %5")
                     .arg(rack, currentText, chosenText, curText, marked(chosenText, "OUT "));
    }
    return q;
}

EffectInPatchConfirm::EffectInPatchConfirm(IMemAPI* memApi, CPopup* popup, QObject* closer)
    : RackInputConfirmation(memApi, closer ? closer : popup, popup)
    , m_closer(closer)
{
}

QWidget* EffectInPatchConfirm::dialogParent() const
{
    return m_popup;
}

QObject* EffectInPatchConfirm::dialogCloser() const
{
    return m_closer;
}

PatchConfirmation::Question EffectInPatchConfirm::question(int current, int chosen)
{
    const short channel = m_popup ? m_popup->channel : short(-1);
    const short parameter = m_popup ? m_popup->parameter : short(0);
    QString rack;
    // Channel 4 with parameter 1 reads RACKIN 5R; a channel outside 0-7 leaves the brackets empty.
    if (channel >= 0 && channel < kRackCount)
        rack = QStringLiteral("RACKIN %1%2").arg(channel + 1).arg(parameter == 0 ? "L" : "R");
    // The value the model holds at the pop-up's address decides whether a patch is replaced; the
    // current argument only supplies the text.
    const int held
        = m_popup ? m_memApi->MAPI_getValue(m_popup->element, parameter, channel, 0, nullptr) : 0;
    Question q;
    q.replacesPatch = chosen != 0 && held != 0;
    // The effect texts are not translated.
    q.text = QStringLiteral("Change patch?\n[%1] : %2 -> %3")
                 .arg(rack, text(kRackInputTexts, current, channel),
                     text(kRackInputTexts, chosen, channel));
    return q;
}

EffectOutPatchConfirm::EffectOutPatchConfirm(
    IMemAPI* memApi, CSearchablePopup* search, QObject* closer)
    : RackOutputConfirmation(memApi, closer ? closer : search, search)
    , m_closer(closer)
{
}

QWidget* EffectOutPatchConfirm::dialogParent() const
{
    return nullptr;
}

QObject* EffectOutPatchConfirm::dialogCloser() const
{
    return m_closer;
}

PatchConfirmation::Question EffectOutPatchConfirm::question(int current, int chosen)
{
    const int s = source();
    QString rack;
    // Sources 8-15, racks 5 to 8, get a name: 9 gives RACKOUT 5R. Others leave it empty.
    if (s >= 2 * 4 && s < 2 * kRackCount)
        rack = QStringLiteral("RACKOUT %1%2").arg(s / 2 + 1).arg(s % 2 ? "R" : "L");
    const QString currentText = text(kRackOutputTexts, current, s);
    const QString chosenText = text(kRackOutputTexts, chosen, s);
    const int cur = currentSource(chosen);
    Question q;
    // Choice 0 never replaces a patch; otherwise it is enough that the output already feeds
    // something or the chosen destination is taken.
    q.replacesPatch = chosen != 0 && (current > 0 || (current == 0 && cur > 0));
    if (chosen > 0 && cur > 0) {
        q.text
            = QStringLiteral("Change patch?\n[%1] : %2 -> %3\n\n%4 is already patched to "
                             "%5.\n\nYes to cancel the current %6 patches.")
                  .arg(rack, currentText, chosenText, text(kSourceTexts, cur, s), chosenText, rack);
    } else {
        q.text = QStringLiteral("Change patch?\n[%1] : %2 -> %3\n\nYes to cancel the current %4 "
                                "patches.")
                     .arg(rack, currentText, chosenText, rack);
    }
    return q;
}

} // namespace NSPatchCommon
