// The searchable pop-up over the real model: which port it shows for a source, and what a
// user's pick writes to the model and the console.
#include "CPopup.h"
#include "CSearchablePopup.h"
#include "CSimpleNotifier.h"
#include "ConsoleTestSupport.h"
#include "NSPatchCommon.h"

#include <QStringList>

#include <tuple>
#include <vector>

namespace zt4r::test {
namespace {

struct Port {
    short element;
    short parameter;
    short channel;
};

// A port parameter by its name in the model's directory.
Port port(IMemAPI* api, const char* name, short channel)
{
    IMemAPI::TSymbolicAddress table[] = { { name, 0xFFFF, 0xFFFF }, { nullptr, 0, 0 } };
    api->MAPI_resolveAddressTable(table);
    return { short(table[0].element), short(table[0].parameter), channel };
}

// The output patch pop-up of an output channel: OMNI 1-16, slot outputs 17-64, rack inputs
// 65-80, 2-track outputs 81-82.
class SearchablePopupTest : public LinkedConsole {
protected:
    SearchablePopupTest()
        : m_search(nullptr)
    {
        QStringList labels { QStringLiteral("NONE") };
        for (int n = 1; n <= 82; ++n)
            labels << QStringLiteral("PORT%1").arg(n);
        m_popup.setLabels(labels.join(QLatin1Char(';')));
        m_search.setPopup(&m_popup, false);
        addOutputPatchBlocks(m_search);
        m_search.setSourceValue(56);
        m_search.setMemAPI(api());
    }

    static void addOutputPatchBlocks(CSearchablePopup& search)
    {
        using namespace NSPatchCommon;
        search.addSearchCriteria(
            kPatchOutOmniOutSrc, 0, 1, 16, QStringLiteral("kPatchOutOmniOutSrc/kOmniOut"), -55);
        search.addSearchCriteria(
            kPatchOutSlotOutSrc, 0, 16, 3, QStringLiteral("kPatchOutSlotOutSrc/kSlotOut%1"), -55);
        search.addSearchCriteria(
            kPatchOutRackSrc, 0, 2, 8, QStringLiteral("kPatchOutRackSrc/kRackIn%1"), -55);
        search.addSearchCriteria(
            kPatchOutD2trSrc, 0, 1, 2, QStringLiteral("kPatchOutD2trSrc/kD2trOut"), -55);
    }

    Port omni(short channel) const { return port(api(), "kPatchOutOmniOutSrc/kOmniOut", channel); }
    Port slotOut(int slot, int output) const
    {
        const QByteArray name
            = QByteArray("kPatchOutSlotOutSrc/kSlotOut") + QByteArray::number(output);
        return port(api(), name.constData(), short(slot - 1));
    }
    void set(const Port& p, int value)
    {
        api()->MAPI_setValue(p.element, p.parameter, p.channel, value, 2047, 0);
        processEventsFor(20);
    }
    int value(const Port& p) const
    {
        return api()->MAPI_getValue(p.element, p.parameter, p.channel, 0, nullptr);
    }
    // The model and the console agree on the port's value.
    bool consoleHolds(const Port& p, int v)
    {
        return waitUntil([&] { return m_console.value(p.element, p.parameter, p.channel) == v; });
    }
    bool shows(int position)
    {
        return waitUntil([&] { return m_popup.currentSelection() == position; });
    }

    CPopup m_popup;
    CSearchablePopup m_search;
};

TEST_F(SearchablePopupTest, ShowsTheFirstPortCarryingTheSourceAndFollowsTheModel)
{
    set(slotOut(2, 5), 1); // MIX 1 (56) is carried as 1
    EXPECT_TRUE(shows(17 + 16 + 4));
    set(omni(2), 1);
    EXPECT_TRUE(shows(3)); // OMNI 3 comes first
    set(omni(2), 0);
    set(slotOut(2, 5), 0);
    EXPECT_TRUE(shows(0));
}

TEST_F(SearchablePopupTest, APickMovesTheSourceToThePickedPortOnly)
{
    set(omni(2), 1);
    set(slotOut(2, 5), 1);
    set(omni(4), 7); // another source's patch stays
    m_console.clearReceived();

    m_popup.choose(21); // slot 1, output 5
    EXPECT_EQ(value(slotOut(1, 5)), 1);
    EXPECT_EQ(value(omni(2)), 0);
    EXPECT_EQ(value(slotOut(2, 5)), 0);
    EXPECT_EQ(value(omni(4)), 7);
    EXPECT_TRUE(shows(21));
    EXPECT_TRUE(consoleHolds(slotOut(1, 5), 1));

    m_popup.choose(0); // patched nowhere
    EXPECT_EQ(value(slotOut(1, 5)), 0);
    EXPECT_EQ(value(omni(4)), 7);
    EXPECT_TRUE(shows(0));
    EXPECT_TRUE(consoleHolds(slotOut(1, 5), 0));
}

// A pick is one undo step: one undo puts back every port the pick wrote, on the console too.
// A pick that leaves every port as it was is no step.
TEST_F(SearchablePopupTest, APickIsOneUndoStep)
{
    const Address earlier { 50, 0, 7 }; // the fader of channel 8
    set(omni(2), 1);
    makeEarlierEdit(earlier, 100, 300);
    m_search.setValue(3); // OMNI 3, which carries it already
    set(slotOut(2, 5), 1);
    m_console.clearReceived();

    m_popup.choose(21); // slot 1, output 5
    ASSERT_EQ(value(slotOut(1, 5)), 1);
    ASSERT_EQ(value(omni(2)), 0);
    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(value(omni(2)), 1);
    EXPECT_EQ(value(slotOut(2, 5)), 1);
    EXPECT_EQ(value(slotOut(1, 5)), 0);
    EXPECT_TRUE(shows(3));
    EXPECT_TRUE(consoleHolds(omni(2), 1));
    EXPECT_TRUE(consoleHolds(slotOut(1, 5), 0));
    EXPECT_EQ(
        api()->MAPI_getValue(earlier.element, earlier.parameter, earlier.channel, 0, nullptr), 300);
    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    EXPECT_EQ(
        api()->MAPI_getValue(earlier.element, earlier.parameter, earlier.channel, 0, nullptr), 100)
        << "the pick that changed nothing left no step";
}

TEST_F(SearchablePopupTest, APositionOutsideTheBlocksClearsTheSourceAndWritesNothing)
{
    set(omni(0), 1);
    m_search.setValue(100);
    EXPECT_EQ(value(omni(0)), 0);
    for (int n = 0; n < 16; ++n)
        EXPECT_EQ(value(omni(short(n))), 0) << n;
    EXPECT_TRUE(shows(0));
}

TEST_F(SearchablePopupTest, SelectionsByCodeAndRebuildsWriteNothing)
{
    set(omni(5), 1);
    ASSERT_TRUE(shows(6));
    {
        CSearchablePopup::Updating updating(&m_search);
        m_popup.setSelection(9);
        m_popup.setRawSelection(10);
    }
    EXPECT_FALSE(m_search.isUpdating());
    // Entries trimmed and rebuilt without the flag: the pop-up reports no selection for them.
    m_popup.removeMenuRange(70, 82);
    m_popup.setLabels(QStringLiteral("NONE;A;B;C;D;E;F;G;H;I;J;K"));
    processEventsFor(50);
    EXPECT_EQ(value(omni(5)), 1);
    EXPECT_EQ(value(omni(8)), 0);
    EXPECT_EQ(value(omni(9)), 0);
}

TEST_F(SearchablePopupTest, ASourceNoPortCanCarryMatchesNoFreePortAndWritesNothing)
{
    // 55 + (-55) would be 0, the value of every free port.
    set(omni(1), 6);
    m_search.setSourceValue(55);
    m_search.selectMatching(55);
    EXPECT_EQ(m_popup.currentSelection(), 0);
    m_popup.choose(2);
    EXPECT_EQ(value(omni(1)), 6);
    EXPECT_EQ(value(omni(0)), 0);
}

TEST_F(SearchablePopupTest, TheAttachedPopupKeepsItsSelectionKind)
{
    CPopup trimmed;
    trimmed.setLabels(QStringLiteral("NONE;P1;P2;P3;P4;P5"));
    trimmed.removeMenuRange(1, 2); // position 1 is raw 3
    CSearchablePopup search(nullptr);
    addOutputPatchBlocks(search);
    search.setSourceValue(57); // MIX 2
    search.setMemAPI(api());
    search.setPopup(&trimmed, false);
    search.setPopup(&trimmed, true); // the same pop-up: still by position
    trimmed.choose(1);
    EXPECT_EQ(value(omni(0)), 2);
    EXPECT_EQ(value(omni(2)), 0);
}

TEST_F(SearchablePopupTest, WatchesEveryParameterOfItsBlocksOnTheLatestModel)
{
    // Bound addresses: the named ones are consumed by the model when it resolves them.
    auto bound = [](CSearchablePopup& search) {
        std::vector<std::tuple<short, short, short>> out;
        for (CSimpleNotifier* n : search.findChildren<CSimpleNotifier*>())
            out.emplace_back(n->element, n->parameter, n->channel);
        return out;
    };
    auto tuple = [](const Port& p) { return std::make_tuple(p.element, p.parameter, p.channel); };
    const auto addresses = bound(m_search);
    ASSERT_EQ(addresses.size(), 16u + 48 + 16 + 2);
    EXPECT_EQ(addresses.at(15), tuple(omni(15)));
    EXPECT_EQ(addresses.at(16), tuple(slotOut(1, 1)));
    EXPECT_EQ(addresses.at(17), tuple(slotOut(1, 2)));
    EXPECT_EQ(addresses.at(16 + 16), tuple(slotOut(2, 1)));
    EXPECT_EQ(addresses.at(16 + 47), tuple(slotOut(3, 16)));
    EXPECT_EQ(addresses.at(16 + 48 + 3), tuple(port(api(), "kPatchOutRackSrc/kRackIn2", 1)));
    EXPECT_EQ(addresses.at(81), tuple(port(api(), "kPatchOutD2trSrc/kD2trOut", 1)));

    // A pattern without "%1" names the same parameter for each of its block's parameters.
    CSearchablePopup same(nullptr);
    same.addSearchCriteria(
        NSPatchCommon::kPatchOutRackSrc, 0, 2, 1, QStringLiteral("kPatchOutRackSrc/kRackIn1"), 0);
    same.setMemAPI(api());
    const auto rack1 = tuple(port(api(), "kPatchOutRackSrc/kRackIn1", 0));
    EXPECT_EQ(bound(same), decltype(addresses)({ rack1, rack1 }));

    // Another model replaces the watchers; changes of the first one no longer reach the pop-up.
    ModelHolder other;
    m_search.setMemAPI(other.api());
    EXPECT_EQ(m_search.findChildren<CSimpleNotifier*>().size(), 82);
    set(omni(0), 1);
    processEventsFor(50);
    EXPECT_EQ(m_popup.currentSelection(), 0);
    m_search.setMemAPI(api()); // before the other model goes
}

} // namespace
} // namespace zt4r::test
