// Screenshots of the RACK window: every mount type on its slot, the head-amp page with present
// and absent units, and a patch list of the 32-channel frame. The 200 % run repeats them.
#include "CPopup.h"
#include "CQKTabWidget.h"
#include "GEQEffect.h"
#include "GEQEffectRack.h"
#include "Rack.h"
#include "RackTestSupport.h"
#include "TestSupport.h"

#include <QTest>

namespace zt4r::test {
namespace {

class RackScreens : public RackTest {
protected:
    void setUpRacks()
    {
        consoleSets(125, 0, 0, 1); // rack 1: 31-band
        for (int band = 0; band < 31; ++band)
            consoleSets(126, 9 + band, 0, (band * 70) % 310 - 150);
        consoleSets(125, 0, 1, 2); // rack 2: Vari15, only B on
        consoleSets(126, 3, 1, 0);
        consoleSets(126, 4, 1, 1);
        // A Vari15 half takes gains on the bands it has.
        for (int band = 0; band < 15; ++band) {
            consoleSets(126, 9 + band, 1, 150 - band * 20);
            consoleSets(126, 40 + band, 1, band * 20 - 150);
        }
        consoleSets(125, 0, 4, 3); // rack 5: a bypassed effect
        consoleSets(127, 6, 0, 1);
        consoleSets(125, 0, 5, 3); // rack 6: an active effect
        const auto [insert, in] = resolve("kPatchInInsertInput/kPatchIn");
        consoleSets(insert, in, 2, 105);
        const auto [source, in1] = resolve("kPatchOutRackSrc/kRackIn1");
        consoleSets(source, in1, 0, 82);
        consoleSets(source, in1, 4, 3);
    }
    Rack* shownRack()
    {
        auto* rack = dynamic_cast<Rack*>(open(RackAddOn::kRack));
        rack->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(rack));
        EXPECT_TRUE(waitUntil([&] { return rack->pageEditor(0) != nullptr; }));
        processEventsFor(50);
        return rack;
    }
    GEQEffectRack* slotOf(Rack* rack, int r)
    {
        auto* page = dynamic_cast<GEQEffect*>(rack->pageEditor(0));
        return page ? page->placeholders().at(r)->findChild<GEQEffectRack*>() : nullptr;
    }
};

TEST_F(RackScreens, EveryMountTypeAndTheHeadAmps)
{
    setUpRacks();
    consoleSets(183, 0, 0, 1); // HA 1: HX530, HA 3: PW6KN, the others absent
    consoleSets(183, 0, 2, 2);
    consoleSets(419, 0, 0, 1);
    consoleSets(182, 0, 0, 1); // HA 1 on SLOT1 1- 8, HA 3 on SLOT3 9-16
    consoleSets(182, 0, 2, 6);
    Rack* rack = shownRack();
    shoot(*rack, QStringLiteral("geqEffect"), QSize(640, 704));
    const struct {
        int rack;
        const char* state;
    } slots_[] = { { 0, "31band" }, { 1, "vari15OnlyB" }, { 4, "effectBypassed" }, { 2, "blank" } };
    for (const auto& s : slots_) {
        GEQEffectRack* slot = slotOf(rack, s.rack);
        ASSERT_NE(slot, nullptr);
        shoot(*slot, QString::fromLatin1(s.state), QSize(513, 61));
    }
    child<CQKTabWidget>(rack, "rackTab")->changeTab(1);
    processEventsFor(50);
    shoot(*rack, QStringLiteral("externalHA"), QSize(640, 704));
}

TEST_F(RackScreens, APatchListOfThe32ChannelFrame)
{
    setFrame(false);
    setUpRacks();
    Rack* rack = shownRack();
    CPopup* popup = slotOf(rack, 0)->patchPopup(0, 0);
    popup->dynamicPopup();
    ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
    QWidget* list = popup->openList();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
    shoot(*list, QStringLiteral("patchList32"), list->size());
    QTest::keyClick(list, Qt::Key_Escape);
    EXPECT_TRUE(waitUntil([&] { return popup->openList() == nullptr; }));
}

} // namespace
} // namespace zt4r::test
