// The client services with the component's page shown: opening, finding, embedding and closing
// editor windows by their descriptor flags, the handle quota, the host menus, notifications,
// and the model lock after every way a window can end.
#include "EditorFixture.h"

#include "CLayerHandler.h"
#include "ConsoleModelDouble.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "layerBase.h"

#include "win/winuser.h"

#include <QCoreApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QTest>

#include <thread>

namespace {

// Tests declare the windows provider A offers with windowsOfA, then call activatePage and
// showPage, and open windows after that. Kinds are numbered from 1 in the order of the declared
// list, so openA(2) asks for the second entry. The probes record what a provider was asked to do;
// takeEvents hands that record over and starts a new one, so an expectation covers what happened
// since the previous take.
class ClientServices : public EditorFixture { };

TEST_F(ClientServices, OpenEditorRefusesANullOutAndAHiddenPage)
{
    windowsOfA({ kindWith(kWindowSingleInstance) });
    QWidget* window = nullptr;
    // The provider already has its window declared, so this failure can come from the missing page
    // alone.
    EXPECT_EQ(server()->UI_openEditor(idA(), 1, &window, nullptr, true), E_FAIL) << "no page yet";
    activatePage();
    showPage();
    EXPECT_EQ(server()->UI_openEditor(idA(), 1, nullptr, nullptr, true), E_FAIL);
    // From here the page exists and the out pointer is valid; being hidden is enough for the
    // refusal.
    ASSERT_EQ(page()->Show(SW_HIDE), S_OK);
    EXPECT_EQ(server()->UI_openEditor(idA(), 1, &window, nullptr, true), E_FAIL);
    EXPECT_EQ(window, nullptr);
    // Refusal has to come before the provider is asked to build anything, otherwise a window would
    // exist that no caller received.
    EXPECT_FALSE(probeA()->takeEvents().contains(QStringLiteral("create 1")));
}

TEST_F(ClientServices, ASingleInstanceWindowIsFoundAgainAndAnotherKindOpensTwice)
{
    windowsOfA({ kindWith(kWindowSingleInstance), kindWith(0) });
    activatePage();
    showPage();
    QWidget* first = openA(1);
    ASSERT_NE(first, nullptr);
    EXPECT_TRUE(first->isVisible());
    // A rectangle unlike the window's present place, so that a second opening which applied it
    // would show up in the frame's position.
    const QRect place(50, 40, 200, 100);
    EXPECT_EQ(openA(1, &place), first) << "the same window, its geometry ignored";
    // The window sits inside a workspace frame, and placing a window moves that frame; the
    // parent's position is therefore the one to compare.
    EXPECT_NE(first->parentWidget()->pos(), place.topLeft());
    // Two openings, one creation: the second call returned the registered window without going
    // back to the provider.
    EXPECT_EQ(probeA()->takeEvents().count(QStringLiteral("create 1")), 1);

    // Kind 2 has no single-instance flag, so each opening builds a new window. The registry keeps
    // the first of them, which is why the lookup below yields a and not b.
    QWidget* a = openA(2);
    QWidget* b = openA(2);
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_NE(a, b);
    QWidget* found = nullptr;
    EXPECT_EQ(server()->UI_findEditor(idA(), 2, &found), S_OK);
    EXPECT_EQ(found, a);
    // Deleting the frame takes window a with it as its child. The lookup afterwards still succeeds
    // but gives null, even though b is open, because b did not move up into the freed entry.
    delete a->parentWidget();
    EXPECT_EQ(server()->UI_findEditor(idA(), 2, &found), S_OK);
    EXPECT_EQ(found, nullptr) << "the second window was never registered";
    // Window b is still open here, so a count of zero means that an open window keeps no
    // descriptor.
    EXPECT_EQ(probeA()->descriptorsOut(), 0);
}

TEST_F(ClientServices, FindEditorRefusesKindZeroAndFindsNothingUnopened)
{
    activatePage();
    // A non-null start value makes it visible that a refused call also clears the pointer.
    QWidget* found = reinterpret_cast<QWidget*>(1);
    EXPECT_EQ(server()->UI_findEditor(idA(), 0, &found), E_FAIL);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(server()->UI_findEditor(idA(), -3, &found), E_FAIL);
    // A kind above zero that has not been opened is a valid question with an empty answer: S_OK
    // and null. Callers must test the pointer as well as the result.
    EXPECT_EQ(server()->UI_findEditor(idA(), 7, &found), S_OK);
    EXPECT_EQ(found, nullptr);
    EXPECT_EQ(server()->UI_findEditor(idA(), 1, nullptr), E_FAIL);
}

TEST_F(ClientServices, AHideOnCloseWindowComesBackWhereItWasClosed)
{
    // With the hide flag, closing keeps the widget and its state; the same object must come back
    // on the next opening.
    windowsOfA({ kindWith(kWindowSingleInstance | kWindowHideOnClose) });
    activatePage();
    showPage();
    // The QPointer turns null when the widget is deleted, which lets the checks below tell a
    // hidden window from a destroyed one.
    QPointer<QWidget> window = openA(1);
    ASSERT_NE(window, nullptr);
    window->parentWidget()->move(70, 30);
    window->parentWidget()->resize(400, 260);
    // The window's own size, taken after its frame became 400 x 260; the frame's borders and title
    // bar are not part of it.
    const QSize size = window->size();
    server()->closeEditorWindow(window);
    ASSERT_TRUE(window);
    EXPECT_TRUE(window->isHidden());
    // The remembered rectangle mixes two sources: the frame's position in the workspace, here (70,
    // 30), and the inner window's size. Code that reads it must not treat the size as that of the
    // frame.
    EXPECT_EQ(server()->closeGeometry(CUserInterfaceServer::windowKey(1, idA())),
        QRect(QPoint(70, 30), size));
    EXPECT_EQ(shownWindows(), 0);

    // Moves the hidden frame away, so that finding it at (70, 30) again proves the remembered
    // geometry was applied and the frame was not merely left where it stood.
    window->parentWidget()->move(0, 0);
    EXPECT_EQ(openA(1), window.data());
    EXPECT_FALSE(window->isHidden());
    EXPECT_EQ(window->parentWidget()->pos(), QPoint(70, 30));
    EXPECT_EQ(window->size(), size);

    // The window is hidden a second time because destroyHiddenWindows is expected to end hidden
    // windows; the QPointer going null shows that the widget itself is gone.
    server()->closeEditorWindow(window);
    server()->destroyHiddenWindows();
    EXPECT_FALSE(window);
    EXPECT_TRUE(modelLockFree());
}

TEST_F(ClientServices, AGeometryFillingTheWorkspaceMaximizes)
{
    windowsOfA({ kindWith(kWindowSingleInstance), kindWith(0) });
    activatePage();
    showPage();
    // A throwaway window that serves to measure how much larger a frame is than the window inside
    // it. It is deleted before the real openings, so it does not take part in them.
    QWidget* probe = openA(2);
    ASSERT_NE(probe, nullptr);
    auto* frame = qobject_cast<QMdiSubWindow*>(probe->parentWidget());
    const QSize decoration = frame->size() - probe->size();
    const QSize area = workspace()->viewport()->size();
    delete frame;

    // The geometry passed to an opening describes the inner window, so the decoration has to come
    // off the workspace size first. With a viewport of 800 x 600 and a decoration of 10 x 30, a
    // window of 790 x 570 at the origin fills the workspace.
    const QRect filling(QPoint(0, 0), area - decoration);
    QWidget* window = openA(1, &filling);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(window->parentWidget()->isMaximized());
    // Closed before the next opening, because the workspace hands the maximised state on to the
    // window activated next, and the second half needs one that opens in its normal state.
    server()->closeEditorWindow(window);

    // A rectangle that does not fill the workspace is applied in two parts: (20, 10) becomes the
    // frame's position, and 240 x 120 the size of the window inside it.
    const QRect placed(20, 10, 240, 120);
    QWidget* other = openA(2, &placed);
    EXPECT_FALSE(other->parentWidget()->isMaximized());
    EXPECT_EQ(other->parentWidget()->pos(), placed.topLeft());
    EXPECT_EQ(other->size(), placed.size());
}

TEST_F(ClientServices, AnExclusiveWindowClosesTheOtherKindsOfItsProvider)
{
    // Kinds 1 and 2 are ordinary; kind 3 alone carries the exclusive flag.
    windowsOfA({ kindWith(kWindowSingleInstance), kindWith(kWindowSingleInstance),
        kindWith(kWindowSingleInstance | kWindowExclusive) });
    activatePage();
    showPage();
    QPointer<QWidget> one = openA(1);
    QPointer<QWidget> two = openA(2);
    ASSERT_TRUE(one && two);
    QWidget* exclusive = openA(3);
    ASSERT_NE(exclusive, nullptr);
    // The test waits because widgets that delete themselves on closing go when the event loop
    // runs, which may be after openA has returned.
    EXPECT_TRUE(zt4r::test::waitUntil([&] { return !one && !two; }));
    // The exclusive window must not have closed itself along with the others.
    EXPECT_EQ(shownWindows(), 1);
    EXPECT_TRUE(modelLockFree());
}

// One row holds the GDI and USER object counts reported to the component and whether a window may
// still open with them.
struct QuotaCase {
    DWORD gdi, user;
    bool opens;
};

class HandleQuota : public EditorFixture, public ::testing::WithParamInterface<QuotaCase> { };

TEST_P(HandleQuota, RefusesWindowsWithinAThousandOfTheQuota)
{
    // Kind 1 hides on close and so provides a hidden window that a refusal can destroy; kind 2 is
    // the one whose opening is judged.
    windowsOfA({ kindWith(kWindowSingleInstance | kWindowHideOnClose, "Quota Window"),
        kindWith(kWindowSingleInstance) });
    activatePage();
    showPage();
    QPointer<QWidget> hidden = openA(1);
    server()->closeEditorWindow(hidden);
    ASSERT_TRUE(hidden);

    // The dialog double has to exist before the opening that may show a message, so that the
    // message is recorded and can be read below.
    zt4r::test::ScriptedDialogs dialogs;
    // The counts are set after the first window was opened and hidden, so that preparation does
    // not depend on the row under test.
    zt4rTestSetGuiResources(GetParam().gdi, GetParam().user);
    QWidget* window = openA(2);
    EXPECT_EQ(window != nullptr, GetParam().opens);
    // An opening that succeeds shows no message; a refused one shows exactly one.
    EXPECT_EQ(dialogs.messages().size(), GetParam().opens ? 0u : 1u);
    if (!GetParam().opens) {
        EXPECT_EQ(dialogs.messages().front().caption, QStringLiteral("Window"));
        EXPECT_TRUE(dialogs.messages().front().text.startsWith(
            QStringLiteral("No more editor windows can be opened at this time.")));
        // The counts are fixed by the test and do not fall when the hidden window goes, so the
        // opening is refused even after this attempt to free handles.
        EXPECT_FALSE(hidden) << "hidden windows are destroyed first";
    }
    EXPECT_TRUE(modelLockFree());
}

// The limit lies between 3999 and 4000 and applies to each count by itself: 4000 of either kind
// refuses although the other is 0, while 3999 of both together still opens.
INSTANTIATE_TEST_SUITE_P(GdiAndUserObjects, HandleQuota,
    ::testing::Values(QuotaCase { 4000, 0, false }, QuotaCase { 3999, 3999, true },
        QuotaCase { 0, 4000, false }, QuotaCase { 0, 0, true }));

TEST_F(ClientServices, ModalDialogsRunInsideTheCallOrGoToTheCaller)
{
    // Both kinds are modal dialogs. Kind 1 is run by the component inside the call; kind 2 is
    // handed to the caller, who runs it.
    windowsOfA(
        { kindWith(kWindowModalDialog), kindWith(kWindowModalDialog | kWindowHandToCaller) });
    activatePage();
    showPage();
    QWidget* window = nullptr;
    // The dialog has run and ended by the time the call returns, so there is no window to give
    // out. E_FAIL with a null pointer is the normal result here, and a caller can't read it as
    // proof that nothing was shown.
    EXPECT_EQ(server()->UI_openEditor(idA(), 1, &window, nullptr, true), E_FAIL);
    EXPECT_EQ(window, nullptr);
    const QStringList events = probeA()->takeEvents();
    EXPECT_TRUE(events.contains(QStringLiteral("execModal")));
    // A dialog run inside the call does not get a window kind, unlike a window that stays open.
    EXPECT_FALSE(events.contains(QStringLiteral("setWindowKind 1")));
    EXPECT_TRUE(modelLockFree()) << "the lock is given back before the dialog runs";
    // Work the dialog left in the event queue gets its turn, and the lock must still be free
    // afterwards.
    zt4r::test::processEventsFor(20);
    EXPECT_TRUE(modelLockFree());

    EXPECT_EQ(server()->UI_openEditor(idA(), 2, &window, nullptr, false), S_OK);
    ASSERT_NE(window, nullptr);
    // With no parent the dialog belongs to the caller, which is why the test deletes it itself
    // further down.
    EXPECT_EQ(window->parentWidget(), nullptr) << "not placed in the workspace";
    EXPECT_FALSE(probeA()->takeEvents().contains(QStringLiteral("execModal")));
    delete window;
    EXPECT_TRUE(modelLockFree());
}

TEST_F(ClientServices, ReparentingMakesTheKindNegativeAndBackPositive)
{
    windowsOfA({ kindWith(kWindowSingleInstance) });
    activatePage();
    showPage();
    QWidget* window = openA(1);
    ASSERT_NE(window, nullptr);
    // Two parents outside the workspace, to cover moving in, moving across and moving out again.
    QWidget tab1, tab2;
    EXPECT_EQ(server()->UI_reparentEditor(window, &tab1, QPoint(3, 4), true), S_OK);
    EXPECT_EQ(window->parentWidget(), &tab1);
    EXPECT_EQ(window->pos(), QPoint(3, 4));
    // The sign tells where a window lives and the magnitude keeps its kind: kind 1 becomes -1 once
    // it has a parent outside the workspace.
    EXPECT_EQ(server()->windowKind(window), -1);
    EXPECT_EQ(shownWindows(), 0) << "no longer a workspace window";
    // Moving from one outside parent to another leaves -1 as it is. The sign is set from the new
    // parent and not flipped on each call, which would have given 1 here.
    EXPECT_EQ(server()->UI_reparentEditor(window, &tab2, QPoint(), false), S_OK);
    EXPECT_EQ(server()->windowKind(window), -1);
    // A null parent makes the kind positive again. It also takes the window out of tab2, so that
    // the window does not depend on the tab's lifetime and is deleted by the test itself.
    EXPECT_EQ(server()->UI_reparentEditor(window, nullptr, QPoint(), false), S_OK);
    EXPECT_EQ(server()->windowKind(window), 1);
    EXPECT_EQ(server()->UI_reparentEditor(nullptr, &tab1, QPoint(), false), E_FAIL);
    delete window;
}

// Every way a window's life can end leaves the model lock free and the window forgotten.
enum class Life {
    // Closed through the service, with a window that deletes itself on closing.
    DeletedOnClose,
    // Closed from the frame, without a call to the service.
    ClosedByItsFrame,
    // The frame is destroyed with no close before it, and the window's own delete-on-close is
    // switched off, so cleanup can't lean on a close event.
    FrameDeletedDirectly,
    // Two steps: closing merely hides the window, and the later sweep of hidden windows ends it.
    HiddenThenDestroyed,
    // The window dies as a child of a widget outside the workspace, again without being closed.
    DeletedWithItsParent,
    // The window is closed directly while it lives in a tab, so no workspace frame is involved.
    ReparentedThenClosed,
    // A null window passed to the service means that the open windows are closed.
    ClosedAll
};

class WindowLife : public EditorFixture, public ::testing::WithParamInterface<Life> { };

TEST_P(WindowLife, EndsWithTheModelLockFree)
{
    // The description is adjusted for the two lives that need it before it is declared, since the
    // opening below works from the declared flags.
    TestWindowSpec spec = kindWith(kWindowSingleInstance);
    if (GetParam() == Life::HiddenThenDestroyed)
        spec.flags |= kWindowHideOnClose;
    if (GetParam() == Life::FrameDeletedDirectly)
        spec.deleteOnClose = false;
    windowsOfA({ spec });
    activatePage();
    showPage();
    QPointer<QWidget> window = openA(1);
    ASSERT_TRUE(window);
    // Fetched before the switch, because reparenting gives the window another parent.
    QPointer<QWidget> frame = window->parentWidget();
    // Declared outside the switch so that it outlives its case. A tab local to the case would take
    // its child window along at the end of the block, and ReparentedThenClosed would turn into
    // DeletedWithItsParent.
    QWidget tab;
    switch (GetParam()) {
    case Life::DeletedOnClose:
        server()->UI_closeEditor(window);
        break;
    case Life::ClosedByItsFrame:
        frame->close();
        break;
    case Life::FrameDeletedDirectly:
        delete frame.data();
        break;
    case Life::HiddenThenDestroyed:
        server()->UI_closeEditor(window);
        // The close must have left the widget alive, or the sweep on the next line would have
        // nothing to end.
        ASSERT_TRUE(window);
        server()->destroyHiddenWindows();
        break;
    case Life::DeletedWithItsParent: {
        // On the heap so that it can be deleted at a chosen moment; Qt deletes the children
        // together with their parent.
        auto* parent = new QWidget;
        server()->UI_reparentEditor(window, parent, QPoint(), true);
        delete parent;
        break;
    }
    case Life::ReparentedThenClosed:
        server()->UI_reparentEditor(window, &tab, QPoint(), true);
        window->close();
        break;
    case Life::ClosedAll:
        server()->UI_closeEditor(nullptr);
        break;
    }
    // As the event loop does when it gets control back.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return !window; }));
    EXPECT_TRUE(modelLockFree());
    // S_OK with null means the entry was removed. An entry left behind would hand out a pointer to
    // a deleted widget.
    QWidget* found = nullptr;
    EXPECT_EQ(server()->UI_findEditor(idA(), 1, &found), S_OK);
    EXPECT_EQ(found, nullptr);
    // A new window of the kind opens and ends the same way.
    EXPECT_NE(openA(1), nullptr);
    // The second window has not been closed by the test, so the lock has to be free while a window
    // is open as well as after it has ended.
    EXPECT_TRUE(modelLockFree());
}

INSTANTIATE_TEST_SUITE_P(Lives, WindowLife,
    ::testing::Values(Life::DeletedOnClose, Life::ClosedByItsFrame, Life::FrameDeletedDirectly,
        Life::HiddenThenDestroyed, Life::DeletedWithItsParent, Life::ReparentedThenClosed,
        Life::ClosedAll));

TEST_F(ClientServices, CloseEditorOffTheGuiThreadIsRefused)
{
    windowsOfA({ kindWith(kWindowSingleInstance) });
    activatePage();
    showPage();
    ASSERT_NE(openA(1), nullptr);
    // Starts as S_OK so that E_FAIL can come from nowhere but the call.
    LONG result = S_OK;
    // A null window would close what is open, so a call that got through would be noticed below.
    // Joining at once makes it valid to read the result without further synchronisation.
    std::thread([&] { result = server()->UI_closeEditor(nullptr); }).join();
    EXPECT_EQ(result, E_FAIL);
    // Gives a close that was merely queued for the GUI thread the chance to happen; the window
    // must still be shown afterwards.
    zt4r::test::processEventsFor(20);
    EXPECT_EQ(shownWindows(), 1);
}

TEST_F(ClientServices, HostMenusAreFoundByTitleAndById)
{
    activatePage();
    QMenu* first = nullptr;
    QMenu* second = nullptr;
    // Asking twice for one title must give one menu, since add-ons that share a title are meant to
    // share the menu as well.
    EXPECT_EQ(server()->UI_menu(QStringLiteral("Rack"), &first), S_OK);
    EXPECT_EQ(server()->UI_menu(QStringLiteral("Rack"), &second), S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    EXPECT_EQ(server()->UI_menu(QStringLiteral("Rack"), nullptr), E_FAIL);

    QMenu* windows = nullptr;
    ASSERT_EQ(server()->UI_menuById(CUserInterfaceServer::kWindowsMenuId, &windows), S_OK);
    EXPECT_EQ(server()->UI_menuById(CUserInterfaceServer::kWindowsMenuId, nullptr), E_FAIL);
    QMenu* byTitle = nullptr;
    // The Windows menu is registered under its translated title, so the lookup uses tr as well.
    // This lookup changes the record: it finds the same menu but clears its id, and the next
    // lookup by id fails until the menu is about to show again.
    EXPECT_EQ(server()->UI_menu(CUserInterfaceServer::tr("&Windows"), &byTitle), S_OK);
    EXPECT_EQ(byTitle, windows);
    EXPECT_EQ(server()->UI_menuById(CUserInterfaceServer::kWindowsMenuId, &byTitle), E_FAIL)
        << "the title alone set the record's id to -1";
    // Preparing the menu for display gives the record its id back, so the same lookup that has
    // just failed now succeeds.
    server()->windowsMenuAboutToShow();
    EXPECT_EQ(server()->UI_menuById(CUserInterfaceServer::kWindowsMenuId, &byTitle), S_OK);
    EXPECT_EQ(server()->UI_menuById(4711, &byTitle), E_FAIL);
}

TEST_F(ClientServices, NotifyAddOnsStopsAtTheFirstAnswer)
{
    // A non-zero answer ends the round. Provider A is asked before B, so B hears of the event when
    // A answers 0, and not otherwise.
    probeA()->setNotificationAnswer(0x1234);
    const GUID event = IID_ITestWindowsProbe;
    EXPECT_EQ(server()->UI_notifyAddOns(&event), 0x1234);
    EXPECT_TRUE(probeA()->takeEvents().contains(QStringLiteral("notified")));
    EXPECT_FALSE(probeB()->takeEvents().contains(QStringLiteral("notified")));
    probeA()->setNotificationAnswer(0);
    // Zero is also the result when no provider answered, so an add-on can't use it as an answer of
    // its own.
    EXPECT_EQ(server()->UI_notifyAddOns(&event), 0);
    EXPECT_TRUE(probeB()->takeEvents().contains(QStringLiteral("notified")));
}

TEST_F(ClientServices, AddOnsAreFoundByObjectAndId)
{
    windowsOfB({ kindWith(kWindowSingleInstance) });
    activatePage();
    QString path;
    // The two lookups run in opposite directions: from an add-on object to its path, and from an
    // id to the add-on object.
    EXPECT_EQ(server()->UI_addOnPath(recordA()->addOn, &path), S_OK);
    EXPECT_EQ(path, QStringLiteral(ZT4R_TEST_ADDON_DIR));
    EXPECT_EQ(server()->UI_addOnPath(nullptr, &path), E_FAIL);
    IGenericEditorPluginInterface* addOn = nullptr;
    EXPECT_EQ(server()->UI_addOn(idB(), &addOn), S_OK);
    EXPECT_EQ(addOn, recordB()->addOn);
    // A freshly generated id can't match a loaded add-on.
    EXPECT_EQ(server()->UI_addOn(QUuid::createUuid(), &addOn), E_FAIL);
    EXPECT_EQ(server()->UI_addOn(idB(), nullptr), E_FAIL);
}

TEST_F(ClientServices, CloseMainWindowClosesTheHostWindowAroundThePage)
{
    // Before the page is activated there is no host window around it to close.
    EXPECT_EQ(server()->UI_closeMainWindow(), E_FAIL) << "detached";
    activatePage();
    showPage();
    ASSERT_TRUE(hostWindow()->isVisible());
    EXPECT_EQ(server()->UI_closeMainWindow(), S_OK);
    EXPECT_FALSE(hostWindow()->isVisible());
}

TEST_F(ClientServices, TheWindowsCommandsFollowTheShownWindows)
{
    windowsOfA({ kindWith(kWindowSingleInstance | kWindowHideOnClose) });
    activatePage();
    showPage();
    QMenu* windows = nullptr;
    ASSERT_EQ(server()->UI_menuById(CUserInterfaceServer::kWindowsMenuId, &windows), S_OK);
    // Adds 1 for each enabled command and subtracts 1 for each disabled one. With four commands, 4
    // means all enabled and -4 all disabled; three against one would give 2, so a mixed state
    // fails either expectation. The menu has to be prepared first, because that is what updates
    // the states.
    auto commandsEnabled = [&] {
        server()->windowsMenuAboutToShow();
        int enabled = 0;
        // The commands are recognised by the numbers 81 to 84 in their data. Other entries must be
        // skipped, or the number of windows listed would change the sum; an action without data
        // reads as 0 and drops out too.
        for (QAction* action : windows->actions())
            if (!action->isSeparator() && action->data().toInt() >= 81
                && action->data().toInt() <= 84)
                enabled += action->isEnabled() ? 1 : -1;
        return enabled;
    };
    EXPECT_EQ(commandsEnabled(), -4) << "no window";
    QWidget* window = openA(1);
    EXPECT_EQ(commandsEnabled(), 4);
    server()->closeEditorWindow(window);
    // The window still exists here, so the commands must go by what is shown and not by what is
    // registered.
    EXPECT_EQ(commandsEnabled(), -4) << "only a hidden window";
}

} // namespace

namespace {

// A strip window with one foldable layer.
class LayeredWindow : public QWidget, public layerBase {
public:
    LayeredWindow()
        : layerBase(QStringLiteral("Strips"))
        , m_handler(new CLayerHandler(this))
    {
    }
    // Names a single layer: index 0 gives the name, and other indexes give null, meaning there is
    // no further one. The index comes by reference but is left unchanged.
    const char* nextLayerName(unsigned& index) const override
    {
        return index == 0 ? "EQ" : nullptr;
    }
    bool isLayerHidden(int) const override { return false; }
    // Has to agree with nextLayerName: layer 0 is the one that exists and the one that folds.
    bool isLayerFoldable(int layer) const override { return layer == 0; }
    void setLayerHidden(int, bool) override { }
    int stripCount() const override { return 1; }
    void setBitMask(unsigned) override { }
    // Reports every bit as set, and setBitMask ignores its argument, so the mask stays the same
    // whatever the menu does.
    unsigned getBitMask() const override { return 0xFFFFFFFFu; }
    CLayerHandler* layerHandler() const override { return m_handler; }

private:
    CLayerHandler* m_handler;
};

TEST_F(ClientServices, HelpWithoutItsDocumentWarnsAndTheViewMenuShowsTheActiveWindowsLayers)
{
    zt4r::test::ScriptedDialogs dialogs;
    // The call reports S_OK although the document can't be found; the warning is the sole sign of
    // it. The file name in the message is the given name with .pdf added.
    EXPECT_EQ(server()->UI_showHelp(QStringLiteral("QK_ZT4R")), S_OK);
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages().front().caption, QStringLiteral("ZT4R"));
    EXPECT_TRUE(dialogs.messages().front().text.contains(QStringLiteral("QK_ZT4R.pdf")));

    activatePage();
    showPage();
    QMenu* view = nullptr;
    ASSERT_EQ(server()->UI_menu(QStringLiteral("&View"), &view), S_OK);
    // An entry left over from earlier, to show that the menu is emptied even when there is nothing
    // to fill it with.
    view->addAction(QStringLiteral("stale"));
    // Deleting the active frame can make another one active, so the loop goes on until the
    // workspace reports none.
    while (QMdiSubWindow* frame = workspace()->activeSubWindow())
        delete frame;
    server()->layerMenuAboutToShow();
    EXPECT_TRUE(view->actions().isEmpty()) << "no active window";

    auto* layered = new LayeredWindow;
    // The menu follows the active window, so the new frame is made active explicitly before the
    // menu is prepared again.
    workspace()->setActiveSubWindow(workspace()->addSubWindow(layered));
    layered->show();
    server()->layerMenuAboutToShow();
    QStringList items;
    // Collects the whole menu as text, with separators as "-", so that a failure prints what was
    // there instead.
    for (QAction* action : view->actions())
        items << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_TRUE(items.contains(QStringLiteral("EQ"))) << items.join(QLatin1Char('|')).toStdString();
}

} // namespace

namespace {

TEST_F(ClientServices, FramesFollowTheWindowsSizeRulesAndToolFlag)
{
    // Kind 1 has a fixed size, kind 2 is a tool window, and kind 3 is plain and serves as the
    // comparison.
    TestWindowSpec fixed = kindWith(kWindowSingleInstance);
    fixed.fixedSize = true;
    windowsOfA({ fixed, kindWith(kWindowSingleInstance | kWindowToolWindow),
        kindWith(kWindowSingleInstance) });
    activatePage();
    showPage();
    // The two rules are independent: a fixed size removes the maximise button, and the tool flag
    // puts the frame on top while leaving the button in place.
    struct {
        int kind;
        bool maximizeButton, staysOnTop;
    } const cases[] = { { 1, false, false }, { 2, true, true }, { 3, true, false } };
    for (const auto& c : cases) {
        QWidget* window = openA(c.kind);
        ASSERT_NE(window, nullptr) << c.kind;
        auto* frame = qobject_cast<QMdiSubWindow*>(window->parentWidget());
        ASSERT_NE(frame, nullptr) << c.kind;
        EXPECT_EQ(bool(frame->windowFlags() & Qt::WindowMaximizeButtonHint), c.maximizeButton)
            << c.kind;
        EXPECT_EQ(bool(frame->windowFlags() & Qt::WindowStaysOnTopHint), c.staysOnTop) << c.kind;
        EXPECT_EQ(window->font().pointSize(), 8) << c.kind;
    }
}

// A maximised window stays maximised when a tool window (the master window) is clicked; the
// tool window keeps its size over it, and a normal window clicked afterwards takes the
// maximised state as the workspace hands it on.
TEST_F(ClientServices, ClickingAToolWindowLeavesTheMaximisedWindowMaximised)
{
    // The tool window also has a fixed size, so a maximised state handed to it would be visible as
    // a changed size.
    TestWindowSpec toolSpec = kindWith(kWindowSingleInstance | kWindowToolWindow);
    toolSpec.fixedSize = true;
    windowsOfA({ toolSpec, kindWith(kWindowSingleInstance), kindWith(kWindowSingleInstance) });
    activatePage();
    showPage();
    // Passes null through, so an opening that failed is caught by the assertion below and not by a
    // crash.
    auto frameOf = [](QWidget* window) {
        return window ? qobject_cast<QMdiSubWindow*>(window->parentWidget()) : nullptr;
    };
    QMdiSubWindow* tool = frameOf(openA(1));
    QMdiSubWindow* big = frameOf(openA(2));
    QMdiSubWindow* other = frameOf(openA(3));
    ASSERT_TRUE(tool && big && other);
    // Taken before a window is maximised, as the reference for the comparison after the click.
    const QSize toolSize = tool->size();
    QMdiArea* area = big->mdiArea();
    area->setActiveSubWindow(big);
    big->showMaximized();
    ASSERT_TRUE(QTest::qWaitFor([&] { return big->isMaximized(); }));

    // Clicks the middle of the frame five pixels from its top, which lands on the title bar and
    // not on the window inside. A real click is used because activation by the mouse is the case
    // under test.
    QTest::mouseClick(tool, Qt::LeftButton, {}, QPoint(tool->width() / 2, 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() == tool; }));
    // Lets state changes that follow the activation happen before the checks, so that a late
    // un-maximising would be seen.
    QCoreApplication::processEvents();
    EXPECT_TRUE(big->isMaximized()) << "the maximised window stays so";
    EXPECT_TRUE(big->isVisible());
    EXPECT_FALSE(tool->isMaximized());
    EXPECT_EQ(tool->size(), toolSize);

    // By default QMdiArea passes the maximised state to the window activated next. That behaviour
    // is kept for normal windows, and the tool window above is the exception.
    area->setActiveSubWindow(other);
    ASSERT_TRUE(QTest::qWaitFor([&] { return area->activeSubWindow() == other; }));
    EXPECT_TRUE(other->isMaximized()) << "a normal window takes the maximised state";
}

} // namespace
