// The layer window family over fixture strips: construction, the fold table, the layer menu,
// the mask restored from another thread, and a strip class without layers.
#include "CLayerHandler.h"
#include "FixtureStrips.h"
#include "TCacheServer.h"
#include "TLayerWindow.h"
#include "TestSupport.h"
#include "qtoptserver/CAppServer.h"

#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QThread>

#include <gtest/gtest.h>

#include <memory>

using zt4r::test::waitUntil;

namespace {

using FixtureWindow = TLayerWindow<LayeredStrip>;

// Builds the window that most of these tests fold, with strips numbered from 1. Bit k of a
// window's mask stands for layer k and a set bit means shown, so the tests set masks directly,
// through single layers, through the menu or from another thread, and then read back the strips'
// geometry and the window's height. The window has no parent, so the returned pointer owns it.
std::unique_ptr<FixtureWindow> makeWindow(int strips = 3)
{
    return std::make_unique<FixtureWindow>(
        nullptr, "fixtureWindow", Qt::WindowFlags(), strips, QStringLiteral("Fixture"), 1);
}

TEST(LayerFamily, ANewWindowShowsEveryLayerAtMostAsWideAsItsStrips)
{
    auto window = makeWindow();
    EXPECT_EQ(window->windowTitle(), "Fixture");
    EXPECT_EQ(window->layerBaseName(), "fixtureWindow");
    EXPECT_EQ(window->size(), QSize(3 * LayeredStrip::kWidth, LayeredStrip::kHeight));
    EXPECT_EQ(window->maximumSize(), window->size());
    EXPECT_EQ(window->stripCount(), 3);
    // A new window has all 32 bits set, including those that no layer uses.
    EXPECT_EQ(window->getBitMask(), 0xFFFFFFFFu);
    EXPECT_TRUE(window->testAttribute(Qt::WA_StaticContents));
    const QList<LayeredStrip*> strips = window->stripGroup()->strips();
    ASSERT_EQ(strips.size(), 3);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(strips[i]->objectName(), QStringLiteral("ChannelStrip%1").arg(i + 1));
        EXPECT_EQ(strips[i]->number, i + 1);
        EXPECT_EQ(strips[i]->x(), i * LayeredStrip::kWidth);
    }
    EXPECT_EQ(window->stripGroup()->firstStrip(), strips[0]);
    EXPECT_EQ(window->stripGroup()->nextStrip(strips[0]), strips[1]);
    EXPECT_EQ(window->stripGroup()->nextStrip(strips[2]), nullptr);
    EXPECT_NE(window->layerHandler(), nullptr);
}

// Walks the layers by index: the position is recorded after the call and stepped by one before the
// next, and a null name ends the walk. The fixture's bottom layer has index 4 and is not foldable,
// so the walk stops after index 3.
TEST(LayerFamily, NamesComeFromTheFirstStripFoldableOnesOnly)
{
    auto window = makeWindow();
    QStringList names;
    QList<unsigned> positions;
    unsigned position = 0;
    for (const char* name = window->nextLayerName(position); name;
         name = window->nextLayerName(position)) {
        names << QString::fromUtf8(name);
        positions << position;
        ++position;
    }
    EXPECT_EQ(names, QStringList({ "Top_Layer", "Middle", "Sends 1-2", "Sends 3-4" }));
    EXPECT_EQ(positions, QList<unsigned>({ 0, 1, 2, 3 }));
    EXPECT_TRUE(window->isLayerFoldable(3));
    EXPECT_FALSE(window->isLayerFoldable(4));
}

// One mask with the geometry expected from it. The two send layers share one widget, so folding
// them changes its height and its collapsed bits instead of hiding it.
struct FoldCase {
    const char* label;
    unsigned mask;
    // y of the top, middle and bottom layers; -1 hidden.
    int top, middle, sendsY, sendsHeight, collapsed, bottom, height;
};

class LayerFolding : public ::testing::TestWithParam<FoldCase> { };

TEST_P(LayerFolding, EveryStripFoldsAlikeAndTheWindowFitsWhatIsLeft)
{
    const FoldCase& c = GetParam();
    auto window = makeWindow();
    window->setBitMask(c.mask);
    EXPECT_EQ(window->getBitMask(), c.mask);
    for (LayeredStrip* strip : window->stripGroup()->strips()) {
        SCOPED_TRACE(strip->objectName().toStdString());
        // A hidden widget still has a y, so -1 keeps "hidden" apart from "shown at 0".
        auto at = [](QWidget* w) { return w->isHidden() ? -1 : w->y(); };
        EXPECT_EQ(at(strip->top), c.top);
        EXPECT_EQ(at(strip->middle), c.middle);
        EXPECT_FALSE(strip->sends->isHidden()) << "a send block is never hidden";
        EXPECT_EQ(strip->sends->y(), c.sendsY);
        EXPECT_EQ(strip->sends->height(), c.sendsHeight);
        EXPECT_EQ(strip->sends->collapsedLayers(), c.collapsed);
        EXPECT_EQ(at(strip->bottom), c.bottom);
    }
    EXPECT_EQ(window->height(), c.height);
    EXPECT_EQ(window->stripGroup()->height(), c.height);
    EXPECT_EQ(window->width(), 3 * LayeredStrip::kWidth);
    // Checks the four foldable layers against the mask: with ~4u, bit 2 is clear and layer 2 alone
    // is hidden.
    for (int k = 0; k < 4; ++k)
        EXPECT_EQ(window->isLayerHidden(k), !((c.mask >> k) & 1u)) << k;
}

// Unfolded, the heights are top 20, middle 30, sends 70 and bottom 80, 200 in all. Folding the
// first sends takes 20 from the block and folding the second takes 30, so with mask 0 the block
// keeps 20 and the height is 20 + 80 = 100. AllShown leaves bit 31 clear because a new window
// already holds 0xFFFFFFFF, and setting the current mask again lays nothing out.
INSTANTIATE_TEST_SUITE_P(Masks, LayerFolding,
    ::testing::Values(FoldCase { "AllShown", 0x7FFFFFFFu, 0, 20, 50, 70, 0, 120, 200 },
        FoldCase { "HideAll", 0, -1, -1, 0, 20, 3, 20, 100 },
        FoldCase { "TopFolded", ~1u, -1, 0, 30, 70, 0, 100, 180 },
        FoldCase { "FirstSendsFolded", ~4u, 0, 20, 50, 50, 1, 100, 180 },
        FoldCase { "SecondSendsFolded", ~8u, 0, 20, 50, 40, 2, 90, 170 }),
    [](const ::testing::TestParamInfo<FoldCase>& info) { return std::string(info.param.label); });

// verdictsAsked serves as the probe for a layout pass: it stays put when setBitMask gets the mask
// already in force, and grows when setLayerHidden repeats a state. Callers can therefore use
// setLayerHidden to refit a window, but not setBitMask with an unchanged mask.
TEST(LayerFamily, TheCurrentMaskAgainDoesNoRelayoutButTheSameBitStillRefits)
{
    auto window = makeWindow(1);
    LayeredStrip* strip = window->stripGroup()->firstStrip();
    window->setBitMask(0xFFFFFFFFu);
    EXPECT_EQ(strip->verdictsAsked, 0);
    window->setBitMask(~2u);
    const int afterOne = strip->verdictsAsked;
    EXPECT_GT(afterOne, 0);
    window->setBitMask(~2u);
    EXPECT_EQ(strip->verdictsAsked, afterOne);
    // The window was resized by hand: folding a layer already folded lays out and refits.
    window->resize(window->width(), 50);
    window->setLayerHidden(1, true);
    EXPECT_GT(strip->verdictsAsked, afterOne);
    // Without the middle layer the height is 200 - 30 = 170, which replaces the 50 set by hand.
    EXPECT_EQ(window->height(), 170);
    window->setLayerHidden(1, false);
    EXPECT_EQ(window->height(), 200);
    EXPECT_EQ(window->getBitMask(), 0xFFFFFFFFu);
}

// With keepLayer set to 1 the middle layer gets neither verdict, so it stays visible at the y of 7
// it was given, and its 30 pixels drop out of the stacking. With the top folded as well, the sends
// start at 0 and the height is 200 - 20 - 30 = 150.
TEST(LayerFamily, AVerdictOtherThanShowOrHideLeavesTheWidgetUncounted)
{
    auto window = makeWindow(1);
    LayeredStrip* strip = window->stripGroup()->firstStrip();
    strip->keepLayer = 1;
    strip->middle->move(0, 7);
    window->setBitMask(~1u);
    EXPECT_EQ(strip->middle->y(), 7);
    EXPECT_FALSE(strip->middle->isHidden());
    EXPECT_EQ(strip->sends->y(), 0);
    EXPECT_EQ(window->height(), 150);
}

TEST(LayerFamily, TheMenuShowsTheLayersTicksThemAndItsItemsToggleThem)
{
    auto window = makeWindow();
    window->setLayerHidden(1, true);
    QMenu menu;
    ASSERT_TRUE(window->layerHandler()->populateLayerMenu(&menu, window.get()));
    QStringList texts;
    QList<bool> ticks;
    for (QAction* action : menu.actions()) {
        texts << (action->isSeparator() ? QStringLiteral("--") : action->text());
        ticks << action->isChecked();
    }
    // The menu shows the underscore of "Top_Layer" as a hyphen. Two commands and a separator come
    // first, so layer k sits at action index k + 3.
    EXPECT_EQ(texts,
        QStringList(
            { "Show All", "Hide All", "--", "Top-Layer", "Middle", "Sends 1-2", "Sends 3-4" }));
    EXPECT_EQ(ticks, QList<bool>({ false, false, false, true, false, true, true }));
    // Index 5 is layer 2, the first sends. It was ticked, so triggering it folds the layer and
    // sets collapsed bit 1.
    menu.actions()[5]->trigger();
    EXPECT_TRUE(window->isLayerHidden(2));
    EXPECT_EQ(window->stripGroup()->firstStrip()->sends->collapsedLayers(), 1);
    menu.actions()[1]->trigger();
    EXPECT_EQ(window->getBitMask(), 0u);
    EXPECT_EQ(window->height(), 100);
    // Show All brings back the full 32-bit mask, not just the four foldable bits.
    menu.actions()[0]->trigger();
    EXPECT_EQ(window->getBitMask(), 0xFFFFFFFFu);
    EXPECT_EQ(window->height(), 200);
}

// The application server's dispatcher runs posted masks, as in the host.
class PostedMasks : public ::testing::Test {
protected:
    // The server is obtained before a test posts anything and released in the destructor, after
    // the test body and its windows are gone.
    PostedMasks()
        : m_server(CAppServer::Instance())
    {
    }
    ~PostedMasks() override { m_server->release(); }
    // Calls marshalSetBitMask on a thread of its own and waits for that thread.
    static void fromAnotherThread(FixtureWindow* window, unsigned mask)
    {
        std::unique_ptr<QThread> thread(
            QThread::create([window, mask] { window->marshalSetBitMask(mask); }));
        thread->start();
        thread->wait();
    }
    CAppServer* m_server;
};

TEST_F(PostedMasks, AMaskFromAnotherThreadIsAppliedOnTheGuiThreadWithItsHeight)
{
    ASSERT_NE(CAppServer::s_marshallDispatcher, nullptr);
    auto window = makeWindow();
    fromAnotherThread(window.get(), ~1u);
    EXPECT_EQ(window->getBitMask(), 0xFFFFFFFFu) << "not before the GUI thread runs it";
    ASSERT_TRUE(waitUntil([&] { return window->getBitMask() == ~1u; }));
    EXPECT_EQ(window->height(), 180);
    // In posting order: the last one wins.
    fromAnotherThread(window.get(), 0);
    // Both masks are pending at this point. Ending at ~8u with 200 - 30 = 170 shows that the later
    // one is applied after the earlier.
    fromAnotherThread(window.get(), ~8u);
    ASSERT_TRUE(waitUntil([&] { return window->getBitMask() == ~8u; }));
    EXPECT_EQ(window->height(), 170);
}

TEST_F(PostedMasks, AMaskPostedForAWindowClosedBeforeItRunsDoesNothing)
{
    auto window = makeWindow();
    QPointer<FixtureWindow> watched = window.get();
    fromAnotherThread(window.get(), 0);
    // Deletes the window while its mask is still queued, since no events have run in between. The
    // pending event must then cope with a window that no longer exists.
    window.reset();
    // A second window gets its own mask; once it has it, the first event has run too.
    auto other = makeWindow();
    fromAnotherThread(other.get(), ~1u);
    ASSERT_TRUE(waitUntil([&] { return other->getBitMask() == ~1u; }));
    EXPECT_TRUE(watched.isNull());
    EXPECT_EQ(other->height(), 180);
}

// With no layer to fold, the mask has no effect on the height: four strips give 160 x 300 and it
// stays at 300 for masks 0 and 5 and for a single-layer call. The menu is still filled with its
// three fixed actions, both commands disabled, and the false result tells the caller that there is
// nothing to offer.
TEST(LayerFamily, AStripClassWithoutLayersKeepsItsMeasuredHeightAndOffersNoMenu)
{
    TLayerWindow<LayerlessStrip> window(
        nullptr, "layerless", Qt::WindowFlags(), 4, QStringLiteral("Layerless"), 1);
    EXPECT_EQ(window.size(), QSize(160, 300));
    unsigned position = 0;
    EXPECT_EQ(window.nextLayerName(position), nullptr);
    window.setBitMask(0);
    EXPECT_EQ(window.height(), 300);
    window.setBitMask(0x5u);
    EXPECT_EQ(window.height(), 300);
    window.setLayerHidden(0, false);
    EXPECT_EQ(window.height(), 300);
    QMenu menu;
    EXPECT_FALSE(window.layerHandler()->populateLayerMenu(&menu, &window));
    ASSERT_EQ(menu.actions().size(), 3);
    EXPECT_FALSE(menu.actions()[0]->isEnabled());
    EXPECT_FALSE(menu.actions()[1]->isEnabled());
    EXPECT_FALSE(window.layerHandler()->executeLayerMenu(&window, QPoint(10, 10)));
}

// Counts the entries alive.
struct CountedEntry : TCacheServer::Entry {
    explicit CountedEntry(int* alive)
        : m_alive(alive)
    {
        ++*m_alive;
    }
    ~CountedEntry() override { --*m_alive; }
    int* m_alive;
};

TEST(CacheServer, OwnsItsEntriesReplacingAndDeletingThem)
{
    int alive = 0;
    {
        TCacheServer cache;
        cache.putCached("a", std::make_unique<CountedEntry>(&alive));
        cache.putCached("b", std::make_unique<CountedEntry>(&alive));
        EXPECT_EQ(alive, 2);
        // Three entries have been created by now, but the second "a" displaces the first, so two
        // remain alive and the cache size stays 2.
        cache.putCached("a", std::make_unique<CountedEntry>(&alive));
        EXPECT_EQ(alive, 2) << "the entry replaced is deleted";
        EXPECT_NE(cache.cached("b"), nullptr);
        EXPECT_EQ(cache.cached("c"), nullptr);
        EXPECT_EQ(cache.cacheSize(), 2);
    }
    // Leaving the scope destroys the cache, and the two entries left in it go with it.
    EXPECT_EQ(alive, 0);
}

} // namespace
