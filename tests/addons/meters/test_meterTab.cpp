// The tab window and the meter tab window on it: deferred page switches, page editors opened
// once through the host's services, the tab as private data, and the plug-in's two kinds.
#include "CQKTabWidget.h"
#include "ConsoleTestSupport.h"
#include "MeterAddOn.h"
#include "MeterIEditorExtensions.h"
#include "MeterPageIds.h"
#include "QWidgetStack.h"
#include "qtoptserver/CAppServer.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QKeySequence>
#include <QPointer>
#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

using namespace zt4r::test;

namespace {

// Host services that open a plain widget per class id and place it as the host does.
class PageServices : public RecordingServices {
public:
    // Class ids in the order they were opened, refused calls excluded. It belongs to the fixture's
    // services, so it can still be read after the window is gone.
    QList<QUuid> opened;
    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show) override
    {
        // The page must be asked for as kind 1 and hidden. Any other request fails here and shows
        // up in a test as an id missing from the list.
        if (refuseOpen || kind != 1 || show || !out)
            return E_FAIL;
        opened << id;
        // Made without a parent: it gets its owner when the window passes it to UI_reparentEditor.
        // The class id as object name lets a test find it below its page.
        auto* editor = new QWidget;
        editor->setObjectName(id.toString());
        *out = editor;
        return 0;
    }
    LONG UI_reparentEditor(QWidget* window, QWidget* parent, const QPoint& pos, bool show) override
    {
        // The parent has to be set first: setParent hides the widget and moves it to (0, 0), so an
        // earlier position or visibility would be lost.
        window->setParent(parent);
        window->move(pos);
        window->setVisible(show);
        return 0;
    }
};

// Fixture around one window that is built on first use. Between setup and teardown it holds the
// application server, and it tears the window down before giving the server back.
class TabWindow : public ::testing::Test {
protected:
    void SetUp() override { m_server = CAppServer::Instance(); }
    void TearDown() override
    {
        m_window.reset();
        // Runs what the dying window may have left in the queue while the server is still held.
        QCoreApplication::sendPostedEvents();
        m_server->release();
    }
    MeterIEditorExtensions& window()
    {
        // After m_window.reset() the next call builds a fresh window, which is how a test reopens
        // it. Code that needs the window to stay closed must not call this.
        if (!m_window)
            m_window = std::make_unique<MeterIEditorExtensions>(nullptr, &m_services);
        return *m_window;
    }
    // Runs the posted switches (a switch may post one more).
    static void settle()
    {
        for (int i = 0; i < 4; ++i) {
            QCoreApplication::sendPostedEvents();
            // Without a running event loop the plain call above leaves deferred deletions in the
            // queue, so they are asked for by type.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }
    int shownTab() { return window().tabWidget()->tabId(); }

    CAppServer* m_server = nullptr;
    // Declared before the window, which keeps a pointer to it, so that it is destroyed after the
    // window.
    PageServices m_services;
    std::unique_ptr<MeterIEditorExtensions> m_window;
};

TEST_F(TabWindow, TheWindowHasItsPagesSizeAndColours)
{
    MeterIEditorExtensions& w = window();
    // Drains the queue, so that the empty list checked at the end can't merely mean that an open
    // was still waiting.
    settle();
    EXPECT_EQ(w.objectName(), "Meter");
    EXPECT_EQ(w.windowTitle(), "Meter");
    EXPECT_EQ(w.size(), QSize(1000, 602));
    EXPECT_EQ(w.tabWidget()->titles(), QStringList({ "INPUT METER", "OUTPUT METER" }));
    EXPECT_EQ(w.pageCount(), 2);
    EXPECT_EQ(w.page(0).placeholder->objectName(), "page0");
    EXPECT_EQ(w.page(1).placeholder->objectName(), "page1");
    EXPECT_EQ(w.page(0).classId, guidToQUuid(kInputMeterPageId));
    EXPECT_EQ(w.pageStack()->geometry().topLeft(), QPoint(19, 42));
    EXPECT_EQ(w.pageColour(), QColor(51, 51, 51));
    EXPECT_EQ(w.tabWidget()->tabBGColour(), QColor(102, 102, 102));
    EXPECT_EQ(w.tabWidget()->disablFontColor(), QColor(102, 102, 102));
    EXPECT_TRUE(m_services.opened.isEmpty()) << "no page before its tab is shown";
}

// A switch runs when the event loop gets to it; the page's editor is opened once, hidden,
// and placed into its page.
TEST_F(TabWindow, APageEditorIsOpenedOnceWhenItsTabIsFirstShown)
{
    window().showPage(MeterIEditorExtensions::kOutputPage);
    EXPECT_TRUE(m_services.opened.isEmpty()) << "the switch is deferred";
    settle();
    ASSERT_EQ(m_services.opened, QList<QUuid>({ guidToQUuid(kOutputMeterPageId) }));
    EXPECT_EQ(shownTab(), 1);
    EXPECT_TRUE(window().page(1).created);
    // Searching below the placeholder proves the placing as well as the opening.
    QWidget* editor = window().page(1).placeholder->findChild<QWidget*>(
        guidToQUuid(kOutputMeterPageId).toString());
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->palette().color(QPalette::Window), QColor(51, 51, 51));

    window().showPage(0);
    settle();
    // Two switches queued together: the last one wins. Both pages exist by now, output first and
    // then input, so the count of opens stays at 2.
    window().showPage(1);
    window().showPage(0);
    settle();
    EXPECT_EQ(m_services.opened.size(), 2);
    EXPECT_EQ(shownTab(), 0);
    EXPECT_EQ(window().pageStack()->visibleId(), 0);
}

// A tab chosen while shown reports nothing more and posts nothing; an index outside the
// pages, posted or stored, changes nothing.
TEST_F(TabWindow, TheShownTabAndIndexesOutsideChangeNothing)
{
    window().showPage(1);
    settle();
    // Attached after the first switch has settled, so the count must stay 0 through to the last
    // line of the test.
    QSignalSpy changes(window().tabWidget(), &CQKTabWidget::tabChanged);
    window().tabWidget()->changeTab(1);
    EXPECT_EQ(changes.count(), 0);
    window().showPage(9);
    settle();
    EXPECT_EQ(shownTab(), 1);
    // One index too high, one negative and one that is no number. QVariant turns "x" into 0 when
    // converted to int, so starting from tab 1 makes an unchecked conversion visible as a jump to
    // tab 0.
    for (const QVariant& stored : { QVariant(7), QVariant(-1), QVariant(QStringLiteral("x")) }) {
        EXPECT_EQ(window().loadPrivateData(stored), 0);
        settle();
        EXPECT_EQ(shownTab(), 1) << stored.toString().toStdString();
    }
    // A null argument is reported as a failure, whereas an unusable stored index above still
    // returns 0.
    EXPECT_EQ(window().savePageState(nullptr), E_FAIL);
    EXPECT_EQ(window().restorePageState(nullptr), E_FAIL);
    EXPECT_EQ(changes.count(), 0);
}

TEST_F(TabWindow, TheTabIsTheWindowsPrivateData)
{
    window().showPage(1);
    settle();
    QVariant saved;
    ASSERT_EQ(window().savePrivateData(saved), 0);
    EXPECT_EQ(saved, QVariant(1));
    m_window.reset();
    // Forgets the first window's open, so the final check sees just what the restored window asks
    // for: the output page, without the input page being made on the way.
    m_services.opened.clear();
    window().loadPrivateData(saved);
    settle();
    EXPECT_EQ(shownTab(), 1);
    EXPECT_EQ(m_services.opened, QList<QUuid>({ guidToQUuid(kOutputMeterPageId) }));
}

// A click on a tab goes through the queue before its page is made.
TEST_F(TabWindow, AClickedTabOpensItsPage)
{
    window().showPage(0);
    settle();
    window().tabWidget()->changeTab(1);
    // Still 1, from the input page: the tab has changed but the switch is waiting in the queue.
    EXPECT_EQ(m_services.opened.size(), 1);
    settle();
    EXPECT_EQ(m_services.opened.size(), 2);
    EXPECT_TRUE(window().page(1).created);
}

// A failed open leaves the page empty; the tab still changes and the next show tries again.
TEST_F(TabWindow, AFailedOpenIsTriedAgain)
{
    m_services.refuseOpen = true;
    window().showPage(1);
    settle();
    EXPECT_EQ(shownTab(), 1);
    EXPECT_FALSE(window().page(1).created);
    m_services.refuseOpen = false;
    // Leaving tab 1 first makes the next showPage(1) a real change of tab, which is what triggers
    // the second attempt.
    window().showPage(0);
    settle();
    window().showPage(1);
    settle();
    EXPECT_TRUE(window().page(1).created);
}

// A switch whose window is gone when it arrives is dropped.
TEST_F(TabWindow, ASwitchForAClosedWindowIsDropped)
{
    window().showPage(1);
    // Destroys the window while its switch is still posted. Nothing after this calls window(),
    // which would build a new one.
    m_window.reset();
    settle();
    EXPECT_TRUE(m_services.opened.isEmpty());
}

// The add-on is reference counted, so its owner gives up a reference instead of deleting it.
struct AddOnRelease {
    void operator()(MeterAddOn* addOn) const { addOn->Release(); }
};

class MeterPlugIn : public TabWindow {
protected:
    void SetUp() override
    {
        TabWindow::SetUp();
        m_addOn->setServices(nullptr, &m_services);
    }
    // Created with the fixture, before SetUp runs, and released after TearDown but before the base
    // class's services are destroyed.
    std::unique_ptr<MeterAddOn, AddOnRelease> m_addOn { TComObjectBlock::create<MeterAddOn>(
        nullptr) };
};

TEST_F(MeterPlugIn, TwoKindsOfOneWindow)
{
    LONG result = -1;
    EXPECT_EQ(m_addOn->windowCount(&result), 2);
    struct Row {
        int kind;
        const char* caption;
        const char* path;
        const char* key;
        int order;
    };
    // The control index and kind are the tab's index, one less than the window kind: 1 gives 0 and
    // 2 gives 1. The create kind is 1 in both rows, so both entries lead to the same single
    // window.
    for (const Row& row :
        { Row { 1, "Meter - Input Meter", "&Windows[/]Meter[/]Input Meter", "Ctrl+7", 901 },
            Row { 2, "Meter - Output Meter", "&Windows[/]Meter[/]Output Meter", nullptr, 902 } }) {
        TEditorWindowDescriptor* d = m_addOn->menuWindowDescriptor(row.kind, &result);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(result, 0);
        EXPECT_EQ(*d->caption, row.caption);
        EXPECT_EQ(*d->menuPath, row.path);
        if (row.key)
            EXPECT_EQ(*d->shortcut, QKeySequence(row.key));
        else
            EXPECT_EQ(d->shortcut, nullptr);
        EXPECT_EQ(d->menuGroup, 300);
        EXPECT_EQ(d->menuOrder, row.order);
        EXPECT_STREQ(d->controlTag, "METER___");
        EXPECT_EQ(d->controlIndex, row.kind - 1);
        EXPECT_EQ(d->controlKind, row.kind - 1);
        EXPECT_EQ(d->createKind, 1);
        EXPECT_EQ(d->flags, kWindowSingleInstance);
        // The descriptor goes back to the add-on that handed it out.
        m_addOn->freeWindowDescriptor(d);
    }
    EXPECT_EQ(m_addOn->windowDescriptor(3, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(m_addOn->hostMenusChanged(0), E_NOTIMPL);
}

// Kind 2 opens on OUTPUT METER with only the output page made; the host's setWindowKind then
// switches the same window.
TEST_F(MeterPlugIn, EachKindShowsItsTab)
{
    LONG result = -1;
    // A QPointer, because the window deletes itself on close and would leave a plain pointer
    // dangling.
    QPointer<QWidget> w = m_addOn->createWindow(MeterAddOn::kOutputMeter, &result);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(w->testAttribute(Qt::WA_DeleteOnClose));
    settle();
    auto* meter = static_cast<MeterIEditorExtensions*>(w.data());
    EXPECT_EQ(meter->tabWidget()->tabId(), 1);
    EXPECT_TRUE(meter->page(1).created);
    EXPECT_FALSE(meter->page(0).created);
    EXPECT_EQ(m_addOn->setWindowKind(w, MeterAddOn::kInputMeter), 0);
    settle();
    EXPECT_EQ(meter->tabWidget()->tabId(), 0);
    // A widget the add-on did not make is turned away by both calls, with an error code or a null
    // pointer.
    QWidget plain;
    EXPECT_EQ(m_addOn->setWindowKind(&plain, 1), E_FAIL);
    EXPECT_EQ(m_addOn->editorExtensions(&plain, &result), nullptr);
    IEditorExtensions* extensions = m_addOn->editorExtensions(w, &result);
    ASSERT_NE(extensions, nullptr);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->addOn(&owner), 0);
    EXPECT_EQ(owner, m_addOn.get());
    EXPECT_EQ(extensions->addOn(nullptr), E_FAIL);
    // The fixture's m_window is not used here, so this window is deleted by hand, before TearDown
    // releases the server.
    delete w;
}

} // namespace
