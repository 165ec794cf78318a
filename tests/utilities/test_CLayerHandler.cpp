// Layer data, the layer menu over a layered window and the default folding in the settings.
#include "CLayerData.h"
#include "CLayerHandler.h"
#include "layerBase.h"

#include "PopupWatcher.h"

#include "win/settingslocation.h"

#include <QContextMenuEvent>
#include <QMenu>
#include <QSettings>
#include <QWidget>

#include <gtest/gtest.h>

#include <vector>

namespace {

using zt4r::test::actionNamed;
using zt4r::test::actionTexts;
using zt4r::test::PopupWatcher;

// A layered window as strip windows implement it: one strip's layer data, a fold mask that
// starts with every layer shown, and a handler of its own. Records every mask it is given.
class FakeLayerWindow : public QWidget, public layerBase {
public:
    FakeLayerWindow(const QString& name, const CLayerData& data)
        : layerBase(name)
        , m_data(data)
        , m_handler(new CLayerHandler(this))
    {
        setObjectName(name);
        for (const QString& layerName : data.getLayerNames())
            m_names.push_back(layerName.toUtf8());
    }

    // The index goes in and out: it is moved on to the next foldable layer, whose name is
    // returned, and the caller has to step past it before asking again. With two foldable layers
    // and the fixed one at index 2, a call with 2 leaves the index at 3 and returns null.
    const char* nextLayerName(unsigned& index) const override
    {
        // Runs past the last layer when none is left to fold, as the strip windows do.
        while (index < m_names.size() && !isLayerFoldable(int(index)))
            ++index;
        return index < m_names.size() ? m_names[index].constData() : nullptr;
    }
    // A set bit means shown, so a mask of 0 hides all layers.
    bool isLayerHidden(int layer) const override { return !(m_mask & bit(layer)); }
    bool isLayerFoldable(int layer) const override
    {
        return m_data.getCollapsibleMask() & bit(layer);
    }
    void setLayerHidden(int layer, bool hide) override
    {
        // Not recorded in masksSet, which lets the tests tell the folding of a single layer from a
        // whole mask set by the handler.
        m_mask = hide ? m_mask & ~bit(layer) : m_mask | bit(layer);
    }
    int stripCount() const override { return 1; }
    void setBitMask(unsigned mask) override
    {
        m_mask = mask;
        masksSet.push_back(mask);
    }
    unsigned getBitMask() const override { return m_mask; }
    CLayerHandler* layerHandler() const override { return m_handler; }

    std::vector<unsigned> masksSet;

private:
    // The remainder keeps the shift below the width of the type, where a larger one would be
    // undefined. Layer 32 thus uses bit 0 again, in line with the collapsible mask of CLayerData.
    static unsigned bit(int layer) { return 1u << (unsigned(layer) % 32); }

    CLayerData m_data;
    // Keeps the UTF-8 names alive, because nextLayerName returns pointers into them.
    std::vector<QByteArray> m_names;
    unsigned m_mask = 0xFFFFFFFFu;
    CLayerHandler* m_handler;
};

// Strip layers: the foldable ones by name, then one fixed layer.
CLayerData stripLayers(QWidget* owner, std::initializer_list<const char*> foldable)
{
    CLayerData data;
    for (const char* name : foldable)
        data.appendUILayer(new QWidget(owner), true, name);
    // The fixed layer always comes last, so the foldable ones have the indexes 0, 1 and so on, in
    // the order of their names.
    data.appendUILayer(new QWidget(owner), false);
    return data;
}

class LayerMenu : public ::testing::Test {
protected:
    // As a member of the fixture it outlives the windows, which are locals of the test bodies and
    // hold copies of the layer data.
    QWidget owner; // owns the layer widgets
};

TEST_F(LayerMenu, ListsTheFoldableLayersWithHyphensForUnderscores)
{
    FakeLayerWindow window(
        QStringLiteral("strips"), stripLayers(&owner, { "Patch", "Send_1-4", "EQ" }));
    // Layer 1 is folded before the menu is filled, to show that the check marks follow the
    // window's present state.
    window.setLayerHidden(1, true);
    QMenu menu;
    // Must have disappeared afterwards: filling the menu clears it first.
    menu.addAction(QStringLiteral("left over"));

    EXPECT_TRUE(window.layerHandler()->populateLayerMenu(&menu, &window));
    EXPECT_EQ(actionTexts(&menu),
        (QStringList { QStringLiteral("Show All"), QStringLiteral("Hide All"), QString(),
            QStringLiteral("Patch"), QStringLiteral("Send-1-4"), QStringLiteral("EQ") }));
    const QList<QAction*> actions = menu.actions();
    EXPECT_TRUE(actions[2]->isSeparator());
    EXPECT_TRUE(actions[0]->isEnabled() && actions[1]->isEnabled());
    // The layers follow two commands and a separator, so layer n is action n + 3.
    for (int i = 3; i < 6; ++i)
        EXPECT_TRUE(actions[i]->isCheckable());
    EXPECT_TRUE(actions[3]->isChecked());
    EXPECT_FALSE(actions[4]->isChecked()); // folded
    EXPECT_TRUE(actions[5]->isChecked());
}

TEST_F(LayerMenu, WindowWithoutFoldableLayersGetsNoMenu)
{
    // The window's layer index runs past its one fixed layer: still no layer item.
    FakeLayerWindow window(QStringLiteral("fixed"), stripLayers(&owner, {}));
    QMenu viewMenu;
    // The result says whether there are layers to fold. The menu is filled with its fixed part
    // even when it is false, but both commands are disabled.
    EXPECT_FALSE(window.layerHandler()->populateLayerMenu(&viewMenu, &window));
    ASSERT_EQ(actionTexts(&viewMenu),
        (QStringList { QStringLiteral("Show All"), QStringLiteral("Hide All"), QString() }));
    EXPECT_FALSE(viewMenu.actions()[0]->isEnabled());
    EXPECT_FALSE(viewMenu.actions()[1]->isEnabled());

    // Has no action of its own; should a menu open after all, the watcher closes it, so that the
    // test fails on the count instead of blocking in exec().
    PopupWatcher watcher(nullptr);
    EXPECT_FALSE(window.layerHandler()->executeLayerMenu(&window, QPoint(20, 20)));
    QWidget child(&window);
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(21, 21));
    // False lets Qt deliver the event to the widget as usual, since no menu was shown for it.
    EXPECT_FALSE(window.layerHandler()->eventFilter(&child, &event));
    EXPECT_EQ(watcher.shown(), 0);
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());
}

TEST_F(LayerMenu, NullMenuOrWindow)
{
    FakeLayerWindow window(QStringLiteral("strips"), stripLayers(&owner, { "EQ" }));
    QMenu menu;
    menu.addAction(QStringLiteral("left over"));
    // Without a window the menu is still emptied, so no items from an earlier fill remain.
    EXPECT_FALSE(window.layerHandler()->populateLayerMenu(&menu, nullptr));
    EXPECT_TRUE(menu.actions().isEmpty());
    EXPECT_FALSE(window.layerHandler()->populateLayerMenu(nullptr, &window));
    EXPECT_FALSE(window.layerHandler()->executeLayerMenu(nullptr, QPoint()));
}

TEST_F(LayerMenu, ChoosingALayerFoldsItAndChoosingItAgainShowsIt)
{
    FakeLayerWindow window(QStringLiteral("strips"), stripLayers(&owner, { "Patch", "EQ" }));
    CLayerHandler* handler = window.layerHandler();
    // Runs the menu once, picks the item with this text and returns whether it was checked before.
    // The callback runs from the watcher's timer inside the menu's own event loop, as
    // executeLayerMenu does not return until the menu has closed.
    auto choose = [&](const QString& text) {
        bool wasChecked = false;
        PopupWatcher watcher([&](QMenu* menu) {
            QAction* item = actionNamed(menu, text);
            // On failure this leaves just the callback; the watcher then closes the menu and the
            // run still ends.
            ASSERT_NE(item, nullptr);
            wasChecked = item->isChecked();
            item->trigger();
        });
        EXPECT_TRUE(handler->executeLayerMenu(&window, QPoint(30, 30)));
        EXPECT_EQ(watcher.shown(), 1);
        return wasChecked;
    };

    // EQ is layer 1 and starts shown, so the first choice finds it checked and folds it; the
    // second finds it unchecked and shows it again.
    EXPECT_TRUE(choose(QStringLiteral("EQ")));
    EXPECT_TRUE(window.isLayerHidden(1));
    EXPECT_FALSE(window.isLayerHidden(0));
    EXPECT_FALSE(choose(QStringLiteral("EQ")));
    EXPECT_FALSE(window.isLayerHidden(1));

    choose(QStringLiteral("Hide All"));
    choose(QStringLiteral("Show All"));
    // Hide All and Show All set the whole mask, 0 and then all 32 bits, without regard to which
    // layers are foldable. The two choices of EQ add nothing here, since they change one layer at
    // a time.
    EXPECT_EQ(window.masksSet, (std::vector<unsigned> { 0u, 0xFFFFFFFFu }));
    // Each run's popup is gone with its run, not only with the window.
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());
}

TEST_F(LayerMenu, ContextMenuOfAWidgetInsideTheWindow)
{
    FakeLayerWindow window(QStringLiteral("strips"), stripLayers(&owner, { "EQ" }));
    // Two levels below the window, so a check for direct children would not be enough.
    auto* inner = new QWidget(new QWidget(&window));
    QWidget* menuParent = nullptr;
    PopupWatcher watcher([&](QMenu* menu) { menuParent = menu->parentWidget(); });

    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(1, 1), QPoint(40, 40));
    EXPECT_TRUE(window.layerHandler()->eventFilter(inner, &event));
    // The menu belongs to the widget that got the event, not to the window. The search below is
    // recursive and would also find a menu left under that widget.
    EXPECT_EQ(menuParent, inner);
    EXPECT_TRUE(window.findChildren<QMenu*>().isEmpty());

    QEvent other(QEvent::MouseButtonPress);
    EXPECT_FALSE(window.layerHandler()->eventFilter(inner, &other));
    QWidget outside;
    // The same kind of event is ignored when its widget is not inside the handler's window.
    EXPECT_FALSE(window.layerHandler()->eventFilter(&outside, &event));
}

class DefaultLayering : public LayerMenu {
protected:
    // Opens the settings by itself instead of asking the handler, so the tests check the real key
    // and location. Within one process QSettings objects for the same location see each other's
    // changes at once, so no sync is needed.
    static QVariant stored(const QString& key)
    {
        QSettings settings(QSettings::UserScope, QLatin1String(kZt4rSettingsOrganization),
            QStringLiteral("Pluvo Editor Component"));
        return settings.value(key);
    }
    static void store(const QString& key, const QVariant& value)
    {
        QSettings settings(QSettings::UserScope, QLatin1String(kZt4rSettingsOrganization),
            QStringLiteral("Pluvo Editor Component"));
        settings.setValue(key, value);
    }
};

TEST_F(DefaultLayering, NothingStoredLeavesTheFolding)
{
    // The window's name is part of the settings key, so this one must not be used by a test that
    // stores a default.
    FakeLayerWindow window(QStringLiteral("never stored"), stripLayers(&owner, { "EQ" }));
    window.layerHandler()->applyDefaultLayering(&window);
    // A null window is accepted and changes nothing.
    window.layerHandler()->applyDefaultLayering(nullptr);
    EXPECT_TRUE(window.masksSet.empty());
}

TEST_F(DefaultLayering, StoredMasksComeBackWhole)
{
    // Masks with the top bit set are stored as negative numbers: 0xFFFFFFFF as -1 and 0x80000000
    // as -2147483648. A stored 0 is a real mask and must be applied, unlike an entry that does not
    // exist.
    for (unsigned mask : { 0x5u, 0xFFFFFFFFu, 0x80000000u, 0u }) {
        SCOPED_TRACE(mask);
        FakeLayerWindow window(QStringLiteral("InputStrips"), stripLayers(&owner, { "EQ" }));
        window.setBitMask(mask);
        window.layerHandler()->setDefault();
        EXPECT_EQ(
            stored(QStringLiteral("InputStrips/Preferences/LayerDefault")).toInt(), qint32(mask));

        // A second window with the same name and a handler of its own, so the mask can come from
        // nowhere but the settings.
        FakeLayerWindow reopened(QStringLiteral("InputStrips"), stripLayers(&owner, { "EQ" }));
        reopened.layerHandler()->applyDefaultLayering(&reopened);
        EXPECT_EQ(reopened.masksSet, std::vector<unsigned> { mask });
    }
}

TEST_F(DefaultLayering, OnlyANumberIsAMask)
{
    struct Case {
        QVariant entry;
        // The masks the window should be given; empty when the entry has to be ignored.
        std::vector<unsigned> applied;
    };
    // Both 4294967295 and -1 stand for the same 32 set bits. 8589934592 is two to the power of 33,
    // whose lower 32 bits are all zero; cutting it down would hide all layers, so it is ignored
    // instead.
    const Case cases[] = {
        { QStringLiteral("4294967295"), { 0xFFFFFFFFu } }, // written unsigned by hand
        { QStringLiteral("-1"), { 0xFFFFFFFFu } }, { QStringLiteral("all"), {} },
        { QStringLiteral(""), {} }, { QStringLiteral("8589934592"), {} }, // beyond 32 bits
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.entry.toString().toStdString());
        // Each round overwrites the same key, so the window reads the entry of its own case.
        store(QStringLiteral("Mixes/Preferences/LayerDefault"), c.entry);
        FakeLayerWindow window(QStringLiteral("Mixes"), stripLayers(&owner, { "EQ" }));
        window.layerHandler()->applyDefaultLayering(&window);
        EXPECT_EQ(window.masksSet, c.applied);
    }
}

TEST(LayerData, AppendedLayers)
{
    QWidget owner;
    auto* named = new QWidget(&owner);
    named->setObjectName(QStringLiteral("HA"));
    auto* send = new QWidget(&owner);

    CLayerData data;
    // No name is given, so the layer takes the widget's object name.
    data.appendUILayer(named, true);
    // A null widget is skipped and uses up no index. The sends are therefore layers 1 and 2, and
    // the foldable layers 0 and 2 give the mask 1 + 4 = 0x5.
    data.appendUILayer(nullptr, true, "ignored");
    data.appendUILayer(send, false, "Send 1-4");
    // The same widget may appear in several layers, each with its own name and folding.
    data.appendUILayer(send, true, "Send 5-8");
    EXPECT_EQ(data.getLayers(), (QList<QWidget*> { named, send, send }));
    EXPECT_EQ(data.getLayerNames(),
        (QStringList {
            QStringLiteral("HA"), QStringLiteral("Send 1-4"), QStringLiteral("Send 5-8") }));
    EXPECT_EQ(data.getCollapsibleMask(), 0x5u);

    const CLayerData copy = data;
    EXPECT_EQ(copy.getLayers(), data.getLayers());
    EXPECT_EQ(copy.getLayerNames(), data.getLayerNames());
    EXPECT_EQ(copy.getCollapsibleMask(), 0x5u);
}

TEST(LayerData, TheThirtyThirdFoldableLayerSharesBitZero)
{
    QWidget owner;
    CLayerData data;
    data.appendUILayer(new QWidget(&owner), false, "fixed first");
    // Together with the first one this fills the indexes 0 to 31 with fixed layers, so the mask is
    // still 0. The next layer has index 32, and 32 % 32 = 0 sets bit 0, which it shares with the
    // fixed layer 0.
    for (int i = 1; i < 32; ++i)
        data.appendUILayer(new QWidget(&owner), false, "fixed");
    EXPECT_EQ(data.getCollapsibleMask(), 0u);
    data.appendUILayer(new QWidget(&owner), true, "33rd");
    EXPECT_EQ(data.getCollapsibleMask(), 0x1u);
}

} // namespace
