// The patch tab window "Patch Editor" and its plug-in: six pages by class id, the kinds of its
// menu items, only the page asked for last opened, bad stored tabs and a missing page.
#include "CQKTabWidget.h"
#include "ConsoleTestSupport.h"
#include "PatchAddOn.h"
#include "PatchIEditorExtensions.h"
#include "PatchPageIds.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>
#include <QKeySequence>
#include <QPointer>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

using namespace zt4r::test;

namespace {

// Host services that open a plain widget per class id, except the classes it lacks.
class PageServices : public RecordingServices {
public:
    QList<QUuid> opened;
    QList<QUuid> missing;
    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show) override
    {
        // A page must be asked for as kind 1, hidden and with a place for the result; another
        // request fails and is not recorded.
        if (kind != 1 || show || !out)
            return E_FAIL;
        // Recorded before the missing check, so opened counts failed attempts too.
        opened << id;
        if (missing.contains(id))
            return E_FAIL;
        auto* editor = new QWidget;
        editor->setObjectName(id.toString());
        *out = editor;
        return 0;
    }
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& pos, bool show) override
    {
        // In Qt, setParent() hides the widget and resets its position, so the move and the
        // visibility must follow it.
        window->setParent(parent);
        window->move(pos);
        window->setVisible(show);
        return 0;
    }
};

struct AddOnRelease {
    // The add-on is reference counted, so the smart pointer gives up its reference instead of
    // deleting the object.
    void operator()(PatchAddOn* addOn) const { addOn->Release(); }
};

class PatchTab : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_server = CAppServer::Instance();
        m_addOn->setServices(nullptr, &m_services);
    }
    void TearDown() override
    {
        // The pointer is null if the window is already gone, and deleting null does nothing.
        // Events still posted are delivered before the server is released.
        delete m_window.data();
        QCoreApplication::sendPostedEvents();
        m_server->release();
    }
    // Runs the posted switches (a switch may post one more).
    static void settle()
    {
        // Deferred deletes are sent by their explicit type, since a plain sendPostedEvents()
        // outside an event loop may leave them queued. Four rounds leave room for a switch that
        // posts another.
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    // As the host opens a menu item: the window of kind 1, then the item's kind.
    PatchIEditorExtensions* openAs(int kind)
    {
        // Starts at -1 so that the check for 0 proves createWindow() wrote the result. The window
        // is made as kind 1 whatever item is asked for; setWindowKind() then picks tab kind - 1,
        // so kind 2 shows tab 1.
        LONG result = -1;
        m_window = m_addOn->createWindow(1, &result);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(m_addOn->setWindowKind(m_window, kind), 0);
        return window();
    }
    PatchIEditorExtensions* window() const
    {
        return qobject_cast<PatchIEditorExtensions*>(m_window.data());
    }
    int shownTab() const { return window()->tabWidget()->tabId(); }

    CAppServer* m_server = nullptr;
    PageServices m_services;
    // Declared after m_services, so it is destroyed first and the services outlive it.
    std::unique_ptr<PatchAddOn, AddOnRelease> m_addOn { TComObjectBlock::create<PatchAddOn>(
        nullptr) };
    // Clears itself when the window is deleted, after which window() returns null.
    QPointer<QWidget> m_window;
};

TEST_F(PatchTab, SixKindsOfOneWindow)
{
    LONG result = -1;
    EXPECT_EQ(m_addOn->windowCount(&result), 6);
    const char* const names[] = { "Input Patch", "Output Patch", "Input Insert Patch",
        "Output Insert Patch", "Direct Out Patch", "Patch List" };
    // Kinds count from 1, tabs and control indexes from 0: kind 4 has name index 3, menu order 504
    // and control index 3.
    for (int kind = 1; kind <= 6; ++kind) {
        TEditorWindowDescriptor* d = m_addOn->menuWindowDescriptor(kind, &result);
        ASSERT_NE(d, nullptr);
        const QString name = QLatin1String(names[kind - 1]);
        EXPECT_EQ(*d->caption, QStringLiteral("Patch Editor -") + name);
        EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Patch Editor[/]") + name);
        if (kind == 1)
            EXPECT_EQ(*d->shortcut, QKeySequence("Ctrl+5"));
        else
            EXPECT_EQ(d->shortcut, nullptr);
        EXPECT_EQ(d->menuGroup, 300);
        EXPECT_EQ(d->menuOrder, 500 + kind);
        EXPECT_STREQ(d->controlTag, "PTCHEDIT");
        EXPECT_EQ(d->controlIndex, kind - 1);
        EXPECT_EQ(d->controlKind, kind - 1);
        // The six items share one creation kind, so they lead to the same window; controlKind
        // tells them apart.
        EXPECT_EQ(d->createKind, 1);
        EXPECT_EQ(d->flags, kWindowSingleInstance);
        // The descriptor goes back to the add-on that made it, after the last read of its fields.
        m_addOn->freeWindowDescriptor(d);
    }
    // The neighbours just outside the valid range 1 to 6.
    for (int kind : { 0, 7 }) {
        EXPECT_EQ(m_addOn->windowDescriptor(kind, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(m_addOn->createWindow(kind, &result), nullptr);
    }
    QWidget plain;
    EXPECT_EQ(m_addOn->setWindowKind(&plain, 2), E_FAIL);
    EXPECT_EQ(m_addOn->editorExtensions(&plain, &result), nullptr);
    EXPECT_EQ(m_addOn->hostMenusChanged(0), E_NOTIMPL);
}

TEST_F(PatchTab, SixPagesInTheirOrder)
{
    PatchIEditorExtensions* w = openAs(1);
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Patch Editor"));
    EXPECT_EQ(w->size(), QSize(860, 594));
    EXPECT_EQ(w->minimumSize(), QSize(860, 594));
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(w->tabWidget()->titleString(),
        QStringLiteral("INPUT PATCH;OUTPUT PATCH;INPUT INSERT PATCH;OUTPUT INSERT PATCH;"
                       "DIRECT OUT PATCH;PATCH LIST"));
    const Z_GUID* ids[] = { &kInputPatchPageId, &kOutputPatchPageId, &kInputInsertPatchPageId,
        &kOutputInsertPatchPageId, &kDirectOutPatchPageId, &kPatchListPageId };
    ASSERT_EQ(w->pageCount(), 6);
    // The order matters because menu items and saved data refer to a page by its index.
    for (int i = 0; i < 6; ++i)
        EXPECT_EQ(w->page(i).classId, guidToQUuid(*ids[i])) << i;
    EXPECT_TRUE(m_services.opened.isEmpty()) << "no page before the event loop runs";
}

// "Output Patch" on a closed window makes the window, then names its tab: only that page is
// opened; another item switches the same window.
TEST_F(PatchTab, OnlyThePageAskedForLastIsOpened)
{
    openAs(2);
    settle();
    EXPECT_EQ(shownTab(), 1);
    // The window was made as kind 1, yet the input page is not in the list: the switch to kind 2
    // came before the posted show ran.
    EXPECT_EQ(m_services.opened, QList<QUuid>({ guidToQUuid(kOutputPatchPageId) }));
    EXPECT_EQ(m_addOn->setWindowKind(m_window, 5), 0);
    settle();
    EXPECT_EQ(shownTab(), 4);
    EXPECT_EQ(m_services.opened.size(), 2);
    EXPECT_EQ(m_addOn->setWindowKind(m_window, 2), 0);
    settle();
    EXPECT_EQ(m_services.opened.size(), 2) << "nothing is created twice";
    // ~7 is -8, which is no tab, so tab 1 stays.
    window()->showPage(~7);
    settle();
    EXPECT_EQ(shownTab(), 1);
}

TEST_F(PatchTab, AMissingPagePluginLeavesAnEmptyPage)
{
    m_services.missing << guidToQUuid(kPatchListPageId);
    openAs(6);
    settle();
    EXPECT_EQ(shownTab(), 5);
    // The tab is shown although its page failed to open, and created stays false so that a later
    // visit can try again.
    EXPECT_FALSE(window()->page(5).created);
    m_services.missing.clear();
    // The retry needs a real switch: away to tab 0, then back to tab 5.
    m_addOn->setWindowKind(m_window, 1);
    settle();
    m_addOn->setWindowKind(m_window, 6);
    settle();
    EXPECT_TRUE(window()->page(5).created);
}

TEST_F(PatchTab, TheTabIsSavedAndABadOneChangesNothing)
{
    openAs(4);
    settle();
    QVariant saved;
    ASSERT_EQ(window()->savePrivateData(saved), 0);
    EXPECT_EQ(saved, QVariant(3));
    // One value above the range, one below it and one that is no number. Loading still returns 0
    // and tab 3 stays.
    for (const QVariant& stored : { QVariant(7), QVariant(-1), QVariant(QStringLiteral("x")) }) {
        EXPECT_EQ(window()->loadPrivateData(stored), 0);
        settle();
        EXPECT_EQ(shownTab(), 3) << stored.toString().toStdString();
    }
    // The single opening is the one from openAs(4); no refused value opened a page.
    EXPECT_EQ(m_services.opened.size(), 1);
    delete m_window.data();
    m_services.opened.clear();
    LONG result = -1;
    // No setWindowKind() follows, so the loaded value alone chooses the page. It is loaded before
    // events run, so the first page is never opened.
    m_window = m_addOn->createWindow(1, &result);
    window()->loadPrivateData(saved);
    settle();
    EXPECT_EQ(shownTab(), 3);
    EXPECT_EQ(m_services.opened, QList<QUuid>({ guidToQUuid(kOutputInsertPatchPageId) }));
}

TEST_F(PatchTab, AWindowDeletedWithAShowPendingIsSafe)
{
    openAs(3);
    // Deleted before settle(), while the show is still posted. Running the events afterwards must
    // neither touch the dead window nor open a page.
    delete m_window.data();
    settle();
    EXPECT_TRUE(m_services.opened.isEmpty());
}

} // namespace
