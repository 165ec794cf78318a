// The effect editor in the editor host: the built component loads it from its plug-in folder,
// a window asking the host by the editor's class id gets it (free or locked, shown or hidden
// and moved into a page of its own, as the rack module does), bound to the real model, and
// closing deletes it.
#include "EditorHostFixture.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::scaleTag;
using zt4r::test::waitUntil;

namespace {

class EffectInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    EffectInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return openerEntry() != nullptr; });
    }

    QAction* openerEntry() const { return menuEntry("Effect Opener", "Opener"); }
    QWidget* opener()
    {
        if (windowsNamed("effectOpener").isEmpty())
            openerEntry()->trigger();
        EXPECT_TRUE(waitUntil([&] { return !windowsNamed("effectOpener").isEmpty(); }));
        return windowsNamed("effectOpener").value(0);
    }
    QWidget* openEditor(int kind, bool show)
    {
        QWidget* window = nullptr;
        QMetaObject::invokeMethod(opener(), "openEffectEditor", Q_RETURN_ARG(QWidget*, window),
            Q_ARG(int, kind), Q_ARG(bool, show));
        return window;
    }
    // Waits until the editor's first rebinding has laid its dials out.
    static bool laidOut(QWidget* editor)
    {
        return waitUntil([&] {
            auto* title = editor->findChild<QLabel*>("effect_ioType");
            return title && !title->text().isEmpty();
        });
    }
};

TEST_F(EffectInTheHost, TheClassIdOpensTheFreeEditorBoundToTheModel)
{
    QWidget* editor = openEditor(9, true);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(QLatin1String(editor->metaObject()->className()), "EFFECTIEditorExtensions");
    EXPECT_EQ(editor->size(), QSize(836, 468));
    EXPECT_EQ(editor->windowTitle(), "Effect Editor");
    ASSERT_TRUE(laidOut(editor));
    EXPECT_EQ(editor->findChild<QLabel*>("effect_ioType")->text(), "1IN/2OUT");
    EXPECT_TRUE(editor->findChild<QWidget*>("dial_group_1")->isVisible());
    EXPECT_EQ(openEditor(9, true), editor) << "single instance";
    closeWindow(editor);
}

// As the rack module window does: a locked kind opened hidden, moved into a page and told
// its unit.
TEST_F(EffectInTheHost, ALockedEditorOpenedHiddenMovesIntoAPageAndTakesItsUnit)
{
    QWidget* editor = openEditor(0x4000 | 3, false);
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->windowTitle(), "Effect Editor [Locked]");
    QPointer<QWidget> page = new QWidget;
    page->resize(836, 468);
    bool moved = false;
    QMetaObject::invokeMethod(opener(), "reparent", Q_RETURN_ARG(bool, moved),
        Q_ARG(QWidget*, editor), Q_ARG(QWidget*, page.data()));
    ASSERT_TRUE(moved);
    EXPECT_EQ(editor->parentWidget(), page.data());
    editor->setProperty("channel", 2);
    EXPECT_TRUE(waitUntil([&] { return editor->property("channel").toInt() == 2; }));
    ASSERT_TRUE(laidOut(editor));
    page->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(page));
    QPointer<QWidget> watched = editor;
    delete page.data();
    EXPECT_TRUE(watched.isNull()) << "the editor goes with its page";
}

} // namespace

namespace {

// The type pop-up reports the entry of an effect type id as a pick.
void pickType(QWidget* editor, int typeId)
{
    auto* popup = editor->findChild<QWidget*>("effect_type");
    ASSERT_NE(popup, nullptr);
    QMetaObject::invokeMethod(popup, "setRawSelection", Q_ARG(int, typeId));
}

QWidget* addOnPage(QWidget* editor)
{
    return editor->findChild<QWidget*>("addonPage");
}

QWidget* embedded(QWidget* editor, const char* name)
{
    return addOnPage(editor)->findChild<QWidget*>(QLatin1String(name), Qt::FindDirectChildrenOnly);
}

TEST_F(EffectInTheHost, AnAmb7TypeShowsItsReverbWindowOnTheAddOnPage)
{
    QWidget* editor = openEditor(9, true);
    ASSERT_NE(editor, nullptr);
    ASSERT_TRUE(laidOut(editor));
    auto* pageButton = editor->findChild<QAbstractButton*>("page_button");
    ASSERT_NE(pageButton, nullptr);
    EXPECT_FALSE(pageButton->isEnabled());

    // AMB-7 HALL, ROOM and PLATE are the type ids 45 to 47.
    pickType(editor, 45);
    ASSERT_TRUE(waitUntil([&] { return embedded(editor, "AMB-7 HALL") != nullptr; }));
    QWidget* hall = embedded(editor, "AMB-7 HALL");
    EXPECT_TRUE(waitUntil([&] { return pageButton->isEnabled(); }));
    EXPECT_EQ(hall->pos(),
        QPoint((addOnPage(editor)->width() - hall->width()) / 2,
            (addOnPage(editor)->height() - hall->height()) / 2))
        << "centred";
    EXPECT_TRUE(waitUntil([&] { return addOnPage(editor)->isVisible(); })) << "first shown";
    editor->grab().save(QStringLiteral(ZT4R_SCREENSHOT_DIR "/effect_hall_addon_%1.png")
                            .arg(scaleTag(editor->devicePixelRatioF())));

    // The generic page chosen for the hall.
    QPointer<QWidget> watchedHall = hall;
    pageButton->click();
    EXPECT_TRUE(waitUntil([&] { return !addOnPage(editor)->isVisible(); }));
    // The hall window goes with its type; the room's page is shown, the hall's generic page is
    // remembered. The test body runs inside the host's event loop, so the deferred deletion is
    // delivered here.
    pickType(editor, 46);
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return watchedHall.isNull();
    })) << "the hall window goes";
    ASSERT_TRUE(waitUntil([&] { return embedded(editor, "AMB-7 ROOM") != nullptr; }));
    EXPECT_TRUE(waitUntil([&] { return addOnPage(editor)->isVisible(); })) << "the room's page";
    pickType(editor, 45);
    ASSERT_TRUE(waitUntil([&] { return embedded(editor, "AMB-7 HALL") != nullptr; }));
    EXPECT_TRUE(pageButton->isEnabled());
    EXPECT_FALSE(addOnPage(editor)->isVisible()) << "the hall's generic page is remembered";
    closeWindow(editor);
}

} // namespace
