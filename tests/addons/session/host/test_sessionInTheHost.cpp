// The session plug-ins in the editor host: the built component loads the master and about
// plug-ins from its plug-in folder; their menu entries, order and keys; Ctrl+1 opens the
// master window; the About box opens and is gone again after Escape; the component then goes
// away with every reference given back.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::waitUntil;

namespace {

class SessionInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    SessionInTheHost()
    {
        startHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), [&] { return menu("&Synchronization"); });
    }

    QMenu* menu(const char* title) const
    {
        for (QMenu* m : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (m->title() == QLatin1String(title))
                return m;
        }
        return nullptr;
    }
    // The entries of a menu as text, separators as "-", each with its key after a tab.
    QStringList entries(const char* title) const
    {
        QStringList out;
        QMenu* m = menu(title);
        if (!m)
            return out;
        for (QAction* a : m->actions()) {
            out << (a->isSeparator() ? QStringLiteral("-")
                                     : a->text() + QLatin1Char('\t')
                        + a->shortcut().toString(QKeySequence::PortableText));
        }
        return out;
    }
    QAction* entry(const char* title, const char* text) const
    {
        for (QAction* a : menu(title)->actions()) {
            if (a->text() == QLatin1String(text))
                return a;
        }
        return nullptr;
    }
    QWidget* masterWindow() const
    {
        for (QMdiSubWindow* frame : workspace()->subWindowList()) {
            if (frame->widget() && frame->widget()->objectName() == "MasterEditor")
                return frame->widget();
        }
        return nullptr;
    }
};

TEST_F(SessionInTheHost, TheSynchronizationMenuFollowsTheOfflineState)
{
    EXPECT_EQ(entries("&Synchronization"),
        QStringList({ "Re-Synchronize...\tCtrl+0", "Offline Edit\t" }));
    QMenu* sync = menu("&Synchronization");
    emit sync->aboutToShow();
    // The user works online, no console answers: Offline Edit unchecked, no synchronisation.
    EXPECT_FALSE(entry("&Synchronization", "Offline Edit")->isChecked());
    EXPECT_FALSE(entry("&Synchronization", "Re-Synchronize...")->isEnabled());
    // Ctrl+0 while not linked opens nothing.
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_0, Qt::ControlModifier);
    processEventsFor(100);
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    // Offline Edit flips the user's bit, and the menu says so.
    entry("&Synchronization", "Offline Edit")->trigger();
    processEventsFor(50);
    emit sync->aboutToShow();
    EXPECT_TRUE(entry("&Synchronization", "Offline Edit")->isChecked());
    EXPECT_FALSE(entry("&Synchronization", "Re-Synchronize...")->isEnabled());
    entry("&Synchronization", "Offline Edit")->trigger();
    processEventsFor(50);
    emit sync->aboutToShow();
    EXPECT_FALSE(entry("&Synchronization", "Offline Edit")->isChecked());
}

TEST_F(SessionInTheHost, CtrlOneOpensTheMasterWindowAndTheHelpMenuEndsWithAbout)
{
    ASSERT_NE(menu("&Windows"), nullptr);
    EXPECT_EQ(entry("&Windows", "Master")->shortcut(), QKeySequence("Ctrl+1"));
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_1, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return masterWindow() != nullptr; }));
    EXPECT_EQ(masterWindow()->size(), QSize(140, 450));
    closeWindow(masterWindow());

    // Last in the Help menu, after a separator when other entries come first.
    const QStringList help = entries("&Help");
    ASSERT_FALSE(help.isEmpty());
    EXPECT_EQ(help.last(), "&About ZT4R Editor\t");
    if (help.size() > 1) {
        EXPECT_EQ(help.at(help.size() - 2), "-");
    }
    QPointer<QDialog> about;
    QTimer::singleShot(0, [&] {
        about = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(about, nullptr);
        EXPECT_EQ(about->windowTitle(), "About ZT4R Editor");
        QTest::keyClick(about, Qt::Key_Escape);
    });
    entry("&Help", "&About ZT4R Editor")->trigger();
    EXPECT_TRUE(waitUntil([&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return about.isNull();
    }));
}

// The session commands in the editor's menus, each key claimed by exactly one action, and no
// Session menu of the host's.
TEST_F(SessionInTheHost, FileEditAndHelpCarryTheSessionCommandsEachKeyOnce)
{
    EXPECT_EQ(entries("&File"),
        QStringList({ "New Session\tCtrl+N", "Open Session...\tCtrl+O",
            "Save Session...\tCtrl+S", "Save Session As...\t" }));
    EXPECT_EQ(entries("&Edit"), QStringList({ "Undo\tCtrl+Z", "Redo\tCtrl+Y" }));
    EXPECT_EQ(entries("&Help"), QStringList({ "Help\tF1", "-", "&About ZT4R Editor\t" }));
    EXPECT_EQ(menu("&Session"), nullptr);
    for (const char* key : { "Ctrl+N", "Ctrl+O", "Ctrl+S", "Ctrl+Z", "Ctrl+Y", "F1", "Ctrl+0",
             "Ctrl+1" }) {
        int claims = 0;
        for (QAction* a : m_window.findChildren<QAction*>())
            claims += a->shortcut() == QKeySequence(QLatin1String(key));
        EXPECT_EQ(claims, 1) << key;
    }
}

} // namespace
