// The patch and key-in source pop-ups of the window: the searchable pop-ups with their port
// blocks, the entries that are no port of the channel, and the key-in lists of each channel.
#include "selectedChannel.h"

#include "CPopup.h"
#include "CSearchablePopup.h"
#include "IMemAPI.h"
#include "NSPatchCommon.h"

namespace {

// Source values of the port patches: the channel number plus these.
constexpr int kDirectOutOffset = 31;
constexpr int kInsertOutInputOffset = 79;
// Eight less than the input offset: channel 47 gives 126 there and channel 56 gives 127 here, so
// the output values follow directly on those of channels 0 to 47.
constexpr int kInsertOutOutputOffset = 71;
// Negative because output channels start at 56: channel 56 becomes source 1 and channel 82 becomes
// source 27.
constexpr int kOutPatchOffset = -55;

// The key-in sources every channel offers, then those of its neighbours.
const char* const kKeyInBase
    = "SELF PRE EQ;SELF POST EQ;MIX OUT 13;MIX OUT 14;MIX OUT 15;MIX OUT 16";

// Each entry carries its own leading semicolon, so the result can be appended to kKeyInBase as it
// is. A channel outside 0 to 82 gives an empty string, which leaves the base list alone.
QString keyInSuffix(int ch, bool paired)
{
    QString suffix;
    if (ch < 0 || ch > 82)
        return suffix;
    if (ch < 48) {
        if (paired) {
            // The block's four pairs: a channel and its partner 24 further on.
            for (int j = 0; j < 4; ++j) {
                // Each block of eight channels moves m on by four: channel 10 is in block 1, so m
                // runs from 5 to 8 and the partners from 29 to 32. With channels up to 47, m stays
                // within 1 to 24 and the partner within 25 to 48.
                const int m = 4 * (ch / 8) + 1 + j;
                suffix += QStringLiteral(";CH%1 POST EQ;CH%2 POST EQ").arg(m).arg(m + 24);
            }
        } else {
            // The integer division rounds down to the start of the block: channel 13 gives n = 9,
            // hence CH9 to CH16.
            for (int n = 8 * (ch / 8) + 1, i = 0; i < 8; ++i)
                suffix += QStringLiteral(";CH%1 POST EQ").arg(n + i);
        }
    } else if (ch < 56) {
        for (int k = 1; k <= 4; ++k)
            suffix += QStringLiteral(";STIN%1L POST EQ;STIN%1R POST EQ").arg(k);
    } else if (ch < 72) {
        // The mixes are counted from channel 56 before the rounding: channel 66 gives 8 * 1 + 1 =
        // 9, hence MIX9 to MIX16.
        for (int n = 8 * ((ch - 56) / 8) + 1, i = 0; i < 8; ++i)
            suffix += QStringLiteral(";MIX%1 POST EQ").arg(n + i);
    } else if (ch < 80) {
        for (int n = 1; n <= 8; ++n)
            suffix += QStringLiteral(";MTRX%1 POST EQ").arg(n);
    } else {
        suffix = QStringLiteral(";STEREO L POST EQ;STEREO R POST EQ;MONO(C) POST EQ");
    }
    return suffix;
}

} // namespace

void selectedChannel::initPatchSearches()
{
    using namespace NSPatchCommon;
    const QString omni = QStringLiteral("kPatchOutOmniOutSrc/kOmniOut");
    const QString slotOutputs = QStringLiteral("kPatchOutSlotOutSrc/kSlotOut%1");
    const QString racks = QStringLiteral("kPatchOutRackSrc/kRackIn%1");
    directOutSearch = new CSearchablePopup(this);
    directOutSearch->addSearchCriteria(kPatchOutOmniOutSrc, 0, 1, 16, omni, kDirectOutOffset);
    directOutSearch->addSearchCriteria(
        kPatchOutSlotOutSrc, 0, 16, 3, slotOutputs, kDirectOutOffset);
    insertOutInSearch = new CSearchablePopup(this);
    insertOutInSearch->addSearchCriteria(
        kPatchOutSlotOutSrc, 0, 16, 3, slotOutputs, kInsertOutInputOffset);
    insertOutInSearch->addSearchCriteria(kPatchOutRackSrc, 0, 2, 8, racks, kInsertOutInputOffset);
    insertOutOutSearch = new CSearchablePopup(this);
    insertOutOutSearch->addSearchCriteria(
        kPatchOutSlotOutSrc, 0, 16, 3, slotOutputs, kInsertOutOutputOffset);
    insertOutOutSearch->addSearchCriteria(kPatchOutRackSrc, 0, 2, 8, racks, kInsertOutOutputOffset);
    // Gets no search criteria here, yet it is still needed: it is attached to insertInPopup below
    // and held as updating while that list is trimmed.
    insertInSearch = new CSearchablePopup(this);
    outPatchSearch = new CSearchablePopup(this);
    outPatchSearch->addSearchCriteria(kPatchOutOmniOutSrc, 0, 1, 16, omni, kOutPatchOffset);
    outPatchSearch->addSearchCriteria(kPatchOutSlotOutSrc, 0, 16, 3, slotOutputs, kOutPatchOffset);
    outPatchSearch->addSearchCriteria(kPatchOutRackSrc, 0, 2, 8, racks, kOutPatchOffset);
    outPatchSearch->addSearchCriteria(
        kPatchOutD2trSrc, 0, 1, 2, QStringLiteral("kPatchOutD2trSrc/kD2trOut"), kOutPatchOffset);

    const std::pair<CSearchablePopup*, CPopup*> attached[] = { { directOutSearch, DirectPopup },
        { insertOutInSearch, insertOutInPopup }, { insertOutOutSearch, insertOutOutPopup },
        { insertInSearch, insertInPopup }, { outPatchSearch, csOutPatchPopup } };
    for (const auto& [search, popup] : attached) {
        search->setPopup(popup, false);
        // One slot serves all five pop-ups and tells them apart by pointer; csOutPatchPopup
        // matches no case there and keeps its full list.
        connect(
            popup, &CPopup::dynamicListCreated, this, &selectedChannel::handle_popupListsCreated);
    }
}

void selectedChannel::handle_popupListsCreated(CPopup* popup)
{
    if (!popup)
        return;
    // The trimmed entries are not the channel's ports; trimming writes no port.
    if (popup == DirectPopup) {
        // Must be a named local: it then lasts to the end of the block and spans the trimming,
        // where a temporary would be gone before removeMenuRange runs.
        CSearchablePopup::Updating updating(directOutSearch);
        popup->removeMenuRange(65, 82);
        return;
    }
    const std::pair<CPopup*, CSearchablePopup*> inserts[] = { { insertInPopup, insertInSearch },
        { insertOutInPopup, insertOutInSearch }, { insertOutOutPopup, insertOutOutSearch } };
    for (const auto& [insert, search] : inserts) {
        if (popup == insert) {
            CSearchablePopup::Updating updating(search);
            popup->removeMenuRange(1, 56);
        }
    }
}

void selectedChannel::fillKeyInSources(CPopup* popup, int channel, bool paired)
{
    if (!popup)
        return;
    if (popup == gateSourcePopup) {
        const bool stereoMono = channel >= 80 && channel <= 82;
        // The group sizes add up to the number of labels set below. The base has six entries;
        // channels 80 to 82 add three, making 9 = 2 + 4 + 3, and the other valid channels add
        // eight, making 14 = 2 + 4 + 4 + 4.
        popup->setGroupOverride(stereoMono ? QStringLiteral("2;4;3") : QStringLiteral("2;4;4;4"));
    }
    popup->setLabels(QLatin1String(kKeyInBase) + keyInSuffix(channel, paired));
}
