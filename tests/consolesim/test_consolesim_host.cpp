// The virtual console under the editor host with every plug-in of the build, as a user meets
// it online: an effect type picked in a rack module keeps its page once the console has
// answered, and a GEQ flattened by EQ FLAT stays flat after a synchronisation from the console.
#include "BoxAnswerer.h"
#include "CFader.h"
#include "CPopup.h"
#include "EditorHostFixture.h"
#include "Screenshots.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

constexpr int kMountGeq31 = 1;
constexpr int kMountEffect = 3;
constexpr int kAmb7HallType = 45; // as the effect editor's type list numbers it
constexpr int kAmb7Hall = 58; // as the console memory numbers it

class VirtualConsoleInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    VirtualConsoleInTheHost()
    {
        createOnlineHost(QStringLiteral(ZT4R_BUILT_COMPONENT));
        showHost([&] { return menu("Rack") != nullptr; });
        waitUntilOnline();
    }

    QStringList rackItems() const
    {
        QStringList texts;
        for (QAction* a : menu("Rack")->actions())
            texts << a->text();
        return texts;
    }
    // Everything the editor sent has been answered and the answers are in.
    void settleWithConsole()
    {
        processEventsFor(100);
        ASSERT_TRUE(console().waitIdle());
        processEventsFor(200);
    }
    // A pick in a pop-up list with the mouse: a click opens the list, a click on the entry's
    // cell picks it.
    static void pick(CPopup* popup, int position)
    {
        QTest::mouseClick(popup, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
        QWidget* list = popup->openList();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(list));
        QTest::mouseClick(list, Qt::LeftButton, {}, popup->openList()->cellRect(position).center());
        ASSERT_TRUE(waitUntil([&] { return popup->openList() == nullptr; }));
    }
    // Mounts a module on a rack in the RACK window, as the user confirms it.
    void mount(int rack, int type)
    {
        if (windowsNamed("Rack").isEmpty())
            menuEntry("Rack", "RACK")->trigger();
        ASSERT_TRUE(waitUntil([&] { return windowsNamed("Rack").size() == 1; }));
        QWidget* window = windowsNamed("Rack").first();
        QList<CPopup*> mounts;
        ASSERT_TRUE(waitUntil([&] {
            mounts = window->findChildren<CPopup*>(QStringLiteral("popupMountModule"));
            return mounts.size() == 8;
        }));
        std::sort(mounts.begin(), mounts.end(), [window](CPopup* a, CPopup* b) {
            return a->mapTo(window, QPoint()).y() < b->mapTo(window, QPoint()).y();
        });
        zt4r::test::BoxAnswerer yes([](QMessageBox* box) { zt4r::test::clickYes(box); });
        pick(mounts.value(rack), type);
        ASSERT_TRUE(waitUntil([&] { return console().value(kRackMount, 0, rack) == type; }));
        settleWithConsole();
    }
    // Opens the locked rack module window of a rack from "Windows > Rack".
    QWidget* openModule(int rack)
    {
        emit menu("Rack")->aboutToShow();
        QString item;
        EXPECT_TRUE(waitUntil([&] {
            item = rackItems().value(2 + rack);
            return !item.endsWith(QLatin1String("BLANK"));
        })) << rackItems().join(", ").toStdString();
        const QList<QWidget*> before = windowsOfClass("RackModuleEditorExtensions");
        menuEntry("Rack", item)->trigger();
        QWidget* module = nullptr;
        EXPECT_TRUE(waitUntil([&] {
            for (QWidget* w : windowsOfClass("RackModuleEditorExtensions"))
                if (!before.contains(w))
                    module = w;
            return module != nullptr;
        }));
        return module;
    }
    // A Console -> PC synchronisation from "Synchronization > Re-Synchronize...", answered as
    // the user answers its form.
    void synchroniseFromTheConsole()
    {
        bool answered = false;
        QTimer answer;
        QObject::connect(&answer, &QTimer::timeout, [&] {
            QWidget* form = QApplication::activeModalWidget();
            auto* fromConsole
                = form ? form->findChild<QAbstractButton*>(QStringLiteral("console2pc_item"))
                       : nullptr;
            auto* ok = form ? form->findChild<QAbstractButton*>(QStringLiteral("ok_item")) : nullptr;
            if (answered || !fromConsole || !ok || !fromConsole->isVisible())
                return;
            answered = true;
            QTest::mouseClick(fromConsole, Qt::LeftButton, {}, QPoint(5, fromConsole->height() / 2));
            QTest::mouseClick(ok, Qt::LeftButton);
        });
        answer.start(10);
        menuEntry("&Synchronization", "Re-Synchronize...")->trigger();
        ASSERT_TRUE(waitUntil([&] { return answered && !QApplication::activeModalWidget(); },
            60000));
        settleWithConsole();
    }
};

TEST_F(VirtualConsoleInTheHost, AnAmb7TypePickedInARackModuleKeepsItsPage)
{
    mount(4, kMountEffect);
    QWidget* module = openModule(4);
    ASSERT_NE(module, nullptr);
    CPopup* type = nullptr;
    ASSERT_TRUE(waitUntil([&] { return (type = module->findChild<CPopup*>("effect_type")); }));
    ASSERT_TRUE(waitUntil([&] { return type->isVisible(); }));
    {
        zt4r::test::BoxAnswerer yes([](QMessageBox* box) { zt4r::test::clickYes(box); });
        pick(type, type->positionOfRaw(kAmb7HallType));
    }
    ASSERT_TRUE(waitUntil([&] { return module->findChild<QWidget*>("AMB-7 HALL") != nullptr; }));
    // The console recalls the type's preset with its rules and answers what they changed: the
    // unit stays available, so the page stays and the rack keeps its name.
    settleWithConsole();
    EXPECT_EQ(console().value(kEffect, kEffectType, 0), kAmb7Hall);
    EXPECT_EQ(console().value(kEffect, kEffectUtility, 0), 1);
    QWidget* page = module->findChild<QWidget*>("AMB-7 HALL");
    ASSERT_NE(page, nullptr);
    EXPECT_TRUE(page->isVisible());
    emit menu("Rack")->aboutToShow();
    EXPECT_FALSE(rackItems().value(6).contains(QLatin1String("Not Work")))
        << rackItems().join(", ").toStdString();
    zt4r::test::shootChecked(*module->parentWidget(), QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("virtualConsole"), QStringLiteral("amb7Hall"),
        module->parentWidget()->size());
}

TEST_F(VirtualConsoleInTheHost, EqFlatThenASynchronisationFromTheConsoleLeavesTheBandsFlat)
{
    mount(0, kMountGeq31);
    QWidget* module = openModule(0);
    ASSERT_NE(module, nullptr);
    CFader* band = nullptr;
    ASSERT_TRUE(waitUntil([&] {
        band = module->findChild<CFader*>(QStringLiteral("band_fader_1"));
        return band && band->isVisible();
    }));
    band->setFocus();
    QTest::keyClick(band, Qt::Key_PageUp);
    ASSERT_TRUE(waitUntil([&] { return console().value(kGEQ, kGEQGainL1, 0) != 0; }));
    settleWithConsole();

    auto* flat = module->findChild<QAbstractButton*>(QStringLiteral("eqflat"));
    ASSERT_NE(flat, nullptr);
    {
        zt4r::test::BoxAnswerer yes([](QMessageBox* box) { zt4r::test::clickYes(box); });
        QTest::mouseClick(flat, Qt::LeftButton);
        ASSERT_TRUE(waitUntil([&] { return band->value() == 0; }));
    }
    EXPECT_TRUE(waitUntil([&] { return console().value(kGEQ, kGEQGainL1, 0) == 0; }));
    settleWithConsole();
    EXPECT_EQ(console().value(kGEQ, kGEQGainL1, 0), 0) << "the console flattened its GEQ";
    EXPECT_EQ(console().value(kGEQ, kGEQFlatL, 0), 0) << "its trigger reads 0 again";

    synchroniseFromTheConsole();
    EXPECT_EQ(band->value(), 0) << "the band stays flat";
    EXPECT_EQ(console().value(kGEQ, kGEQGainL1, 0), 0);
}

} // namespace
