// The effect editor in the editor host: the built component loads it from its plug-in folder,
// a window asking the host by the editor's class id gets it (free or locked, shown or hidden
// and moved into a page of its own, as the rack module does), bound to the real model, and
// closing deletes it.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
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
