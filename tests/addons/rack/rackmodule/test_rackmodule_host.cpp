// The rack module in the editor host, beside the rack, both GEQ and the effect plug-ins:
// "Windows > Rack" names the module entries after the racks, an entry opens its locked window
// with the GEQ editor of its rack inside (a Vari15 rack its two sections, an effect rack the
// effect editor), and a double-click on a rack slot opens the free window.
#include "BoxAnswerer.h"
#include "CFader.h"
#include "CPixmapSwitcher.h"
#include "CPopup.h"
#include "EditorHostFixture.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <QAction>
#include <QMdiArea>
#include <QMenu>
#include <QTest>

#include <algorithm>

#include <gtest/gtest.h>

using zt4r::test::devicePixels;
using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::saveScreenshot;
using zt4r::test::scaleTag;
using zt4r::test::waitUntil;

namespace {

// Saves build/screenshots/geq_<state>_<scale>.png and checks its size.
void shoot(QWidget& widget, const char* state, QSize size)
{
    // The pixmap counts device pixels, so the expected logical size is scaled by the pixmap's own
    // ratio. A wrong size fails as EXPECT only, and the picture is still saved for a look at what
    // went wrong.
    const QPixmap grab = widget.grab();
    const qreal ratio = grab.devicePixelRatio();
    EXPECT_EQ(grab.size(), devicePixels(size, ratio));
    saveScreenshot(grab.toImage(), QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("geq_%1_%2.png").arg(QLatin1String(state), scaleTag(ratio)));
}

// Base of the tests below. The condition handed to the host start is that the Rack menu exists,
// because rackItems() and the tests use menu("Rack") without a null check.
class RackModuleInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    RackModuleInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return menu("Rack") != nullptr; });
    }

    QStringList rackItems() const
    {
        // A separator is kept as "-", so positions in this list match those of the menu's actions:
        // RACK is 0, the separator 1 and rack r (from 0) stands at r + 2.
        QStringList texts;
        for (QAction* a : menu("Rack")->actions())
            texts << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return texts;
    }
    // Holds locked and free module windows alike, so the tests tell them apart by pointer, title
    // or a property and not by their place in the list.
    QList<QWidget*> modules() const { return windowsOfClass("RackModuleEditorExtensions"); }
    // The rack slot of rack r: the slots stand in rack order from top to bottom.
    static QWidget* slotOf(QWidget* rack, int r)
    {
        // The child order need not be the order on screen, so the slots are sorted by their top
        // edge in the rack window's coordinates. value(r) gives null while there are fewer than r
        // + 1 slots, which is why waiting for slotOf(rack, 7) waits for the whole set of eight.
        QList<QWidget*> found;
        for (QWidget* w : rack->findChildren<QWidget*>()) {
            if (QLatin1String(w->metaObject()->className()) == "GEQEffectRack")
                found << w;
        }
        std::sort(found.begin(), found.end(), [rack](QWidget* a, QWidget* b) {
            return a->mapTo(rack, QPoint()).y() < b->mapTo(rack, QPoint()).y();
        });
        return found.value(r);
    }
    // The GEQ editor of a class inside a module window once it shows rack r.
    static QWidget* embeddedGEQ(QWidget* module, int r,
        const char* className = "GEQIEditorExtensions", const char* fader1 = "band_fader_1")
    {
        QWidget* page = module->findChild<QWidget*>(QStringLiteral("page_frame"));
        for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (QLatin1String(w->metaObject()->className()) != QLatin1String(className))
                continue;
            // The first fader's name is an argument because the Vari15 editor is recognised by
            // another one, "band_fader_B_1". Both the editor's "channel" property and that fader
            // must carry r; an editor that exists but has not been given its rack yet yields null,
            // and the caller goes on waiting.
            auto* fader = w->findChild<CFader*>(QLatin1String(fader1));
            if (w->property("channel").toInt() == r && fader && fader->channel == r)
                return w;
        }
        return nullptr;
    }
};

TEST_F(RackModuleInTheHost, TheRackMenuOpensModulesWithTheGEQEditorInside)
{
    EXPECT_EQ(rackItems(),
        QStringList({ "RACK", "-", "1 - BLANK", "2 - BLANK", "3 - BLANK", "4 - BLANK", "5 - BLANK",
            "6 - BLANK", "7 - BLANK", "8 - BLANK" }));
    menuEntry("Rack", "RACK")->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowsNamed("Rack").size() == 1; }));
    QWidget* rack = windowsNamed("Rack").first();
    // The RACK window can be there before its slots, so the last slot is awaited before slot 1 is
    // used.
    ASSERT_TRUE(waitUntil([&] { return slotOf(rack, 7) != nullptr; }));
    QWidget* slot = slotOf(rack, 1);
    {
        // The answerer lives just for this block and says Yes to a question raised by the mount
        // choice. Position 1 of the pop-up is the 31-band GEQ, as the menu entry checked below
        // shows.
        zt4r::test::BoxAnswerer yes([](QMessageBox* box) { zt4r::test::clickYes(box); });
        auto* mount = slot->findChild<CPopup*>(QStringLiteral("popupMountModule"));
        mount->choose(1);
    }
    // The menu is not opened here, so the signal that precedes showing is sent by hand. Index 3 is
    // rack 2: RACK, separator, rack 1, rack 2.
    emit menu("Rack")->aboutToShow();
    ASSERT_TRUE(waitUntil([&] { return rackItems().value(3) == "2 - 31BandGEQ"; }))
        << rackItems().join(", ").toStdString();

    menuEntry("Rack", "2 - 31BandGEQ")->trigger();
    ASSERT_TRUE(waitUntil([&] { return modules().size() == 1; }));
    QWidget* locked = modules().first();
    EXPECT_EQ(locked->windowTitle(), "Rack Module Editor [Locked]");
    EXPECT_TRUE(waitUntil([&] { return embeddedGEQ(locked, 1) != nullptr; }));
    processEventsFor(150);
    shoot(*locked, "rackModule", QSize(836, 468));
    QMenu* rackMenu = menu("Rack");
    rackMenu->popup(QPoint(20, 20));
    ASSERT_TRUE(QTest::qWaitForWindowExposed(rackMenu));
    shoot(*rackMenu, "rackMenu", rackMenu->size());
    rackMenu->hide();

    // A double-click on the slot's face opens the free window on that rack.
    auto* face = slot->findChild<CPixmapSwitcher*>(QStringLiteral("pixmapSwitcher_31GEQ"));
    ASSERT_TRUE(waitUntil([&] { return face->isVisible(); }));
    QTest::mouseDClick(face, Qt::LeftButton);
    ASSERT_TRUE(waitUntil([&] { return modules().size() == 2; }));
    // The order of the two windows is not relied on: the free one is whichever is not the locked
    // one.
    QWidget* free = modules().first() == locked ? modules().last() : modules().first();
    EXPECT_EQ(free->windowTitle(), "Rack Module Editor");
    EXPECT_TRUE(waitUntil([&] { return embeddedGEQ(free, 1) != nullptr; }));

    // A Vari15 rack shows its two sections.
    {
        zt4r::test::BoxAnswerer yes([](QMessageBox* box) { zt4r::test::clickYes(box); });
        slotOf(rack, 2)->findChild<CPopup*>(QStringLiteral("popupMountModule"))->choose(2);
    }
    emit menu("Rack")->aboutToShow();
    ASSERT_TRUE(waitUntil([&] { return rackItems().value(4) == "3 - Vari15GEQ"; }));
    menuEntry("Rack", "3 - Vari15GEQ")->trigger();
    ASSERT_TRUE(waitUntil([&] { return modules().size() == 3; }));
    QWidget* vari15 = nullptr;
    // Three modules are open now; the new one is found by ruling out the two already known.
    for (QWidget* m : modules())
        if (m != locked && m != free)
            vari15 = m;
    EXPECT_TRUE(waitUntil([&] {
        return embeddedGEQ(vari15, 2, "Vari15GEQIEditorExtensions", "band_fader_B_1") != nullptr;
    }));

    closeWindow(vari15);
    closeWindow(free);
    closeWindow(locked);
    closeWindow(rack);
}

// Rack 5 holding an effect: its module window shows the effect editor, whose lettering the rack
// buttons over it leave free; the same holds for the 31-band GEQ editor.
TEST_F(RackModuleInTheHost, TheRackButtonsHideNoLetteringOfTheEditorInside)
{
    menuEntry("Rack", "RACK")->trigger();
    ASSERT_TRUE(waitUntil([&] { return windowsNamed("Rack").size() == 1; }));
    QWidget* rack = windowsNamed("Rack").first();
    ASSERT_TRUE(waitUntil([&] { return slotOf(rack, 7) != nullptr; }));
    // Each pair is a rack index and a mount position: rack 5 gets the effect (3), rack 1 the
    // 31-band GEQ (1). Every round has an answerer of its own.
    for (const auto& [r, mount] : { std::pair { 4, 3 }, std::pair { 0, 1 } }) {
        zt4r::test::BoxAnswerer yes([](QMessageBox* box) { zt4r::test::clickYes(box); });
        slotOf(rack, r)->findChild<CPopup*>(QStringLiteral("popupMountModule"))->choose(mount);
    }
    emit menu("Rack")->aboutToShow();
    // Index 6 is rack 5 (4 + 2). The effect's name is not fixed here, so the test waits only until
    // the entry no longer reads BLANK.
    ASSERT_TRUE(waitUntil([&] { return !rackItems().value(6).endsWith("BLANK"); }))
        << rackItems().join(", ").toStdString();
    // The entry is an index into rackItems(), so 6 is rack 5 and 2 is rack 1. An empty state means
    // that no screenshot is taken; the GEQ module is already pictured by the test above.
    struct Module {
        int entry;
        const char* editorClass;
        const char* state;
    };
    for (const Module& m : { Module { 6, "EFFECTIEditorExtensions", "rackModuleEffect" },
             Module { 2, "GEQIEditorExtensions", "" } }) {
        const QString item = rackItems().value(m.entry);
        menuEntry("Rack", item)->trigger();
        QWidget* module = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            // A window that has had its turn carries the "shot" property, so one from the earlier
            // round that is still listed cannot be taken for the new one.
            for (QWidget* w : modules())
                if (w->windowTitle().endsWith("[Locked]") && !w->property("shot").toBool())
                    module = w;
            return module != nullptr;
        })) << item.toStdString();
        module->setProperty("shot", true);
        QWidget* page = module->findChild<QWidget*>(QStringLiteral("page_frame"));
        QWidget* editor = nullptr;
        ASSERT_TRUE(waitUntil([&] {
            for (QWidget* w : page->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
                if (QLatin1String(w->metaObject()->className()) == QLatin1String(m.editorClass))
                    editor = w;
            return editor != nullptr && editor->isVisible();
        })) << m.editorClass;
        processEventsFor(150);
        if (*m.state)
            shoot(*module, m.state, QSize(836, 468));
        QWidget* buttons = module->findChild<QWidget*>(QStringLiteral("rack_no_frame"));
        const QPixmap grab = editor->grab();
        // The buttons' corner goes to module coordinates first and from there into the editor's,
        // the system in which the grab is taken. The grab shows the editor and its own children,
        // so lettering found in this rectangle belongs to the editor and would be covered by the
        // buttons.
        const QRect under(
            editor->mapFrom(module, buttons->mapTo(module, QPoint())), buttons->size());
        EXPECT_FALSE(zt4r::test::holdsLettering(grab.toImage(), under, grab.devicePixelRatio()))
            << m.editorClass;
        closeWindow(module);
    }
    closeWindow(rack);
}

} // namespace
