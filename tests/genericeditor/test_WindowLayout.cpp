// The window layout with the component's page shown: windows saved as layout records and
// reopened from them (places, private data, stacking order, maximised), the page's snapshot,
// one reopen however many requests, saves and reads during a reopen, the session stream that
// carries the layout, and the model lock after the client services go during a reopen.
#include "EditorFixture.h"
#include "LayoutStream.h"

#include "ConsoleModelDouble.h"
#include "TestSupport.h"

#include "IEditorExtensions.h"
#include "win/objidl.h"
#include "win/streams.h"
#include "win/winuser.h"

#include <QBuffer>
#include <QMdiSubWindow>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <limits>
#include <thread>

namespace {

// A saved layout goes from savedLayout through records to a list that a test can check or change,
// and back through layoutOf into restoreLayout. Reading a layout opens no window by itself:
// UI_restoreEditors schedules the reopen, and the windows come while the event loop runs. A test
// that asks for one therefore calls reopen before it looks at the windows.
class WindowLayout : public EditorFixture {
protected:
    // The page shown with kinds 1 (single instance) and 2 (three at once) of plug-in A, and
    // kind 3 (single instance, opened with all) of plug-in B.
    void showWithKinds()
    {
        // The position in the list gives the kind its number, so this one, passed second, is kind
        // 2. Its limit of 3 is what the damaged layouts run into when they name it 200 times.
        TestWindowSpec several = kindWith(0, "Two");
        several.instanceLimit = 3;
        windowsOfA({ kindWith(kWindowSingleInstance, "One"), several });
        windowsOfB({ kindWith(kWindowSingleInstance | kWindowOpenWithAll, "Default") });
        activatePage();
        showPage();
        // Showing the page opens the default window of plug-in B. Closing it here lets each test
        // count from zero windows.
        closeAll();
    }
    void closeAll()
    {
        server()->UI_closeEditor(nullptr);
        zt4r::test::processEventsFor(20);
    }
    // A window of A at a place, with private data.
    QWidget* placed(int kind, const QRect& place, const QVariant& privateData)
    {
        QWidget* window = openA(kind, &place);
        EXPECT_NE(window, nullptr);
        // The interface is no base of QWidget, so the cast has to go across at run time; a
        // static_cast would not compile. The data is loaded after opening because openA takes just
        // the kind and the place.
        if (window)
            dynamic_cast<IPersistPrivateData*>(window)->loadPrivateData(privateData);
        return window;
    }
    QByteArray savedLayout()
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        // The encoding of a variant depends on the stream version, so writer and reader must name
        // the same one. The helpers below set it too.
        stream.setVersion(QDataStream::Qt_3_3);
        EXPECT_EQ(server()->UI_saveLayout(stream), S_OK);
        return bytes;
    }
    static QList<LayoutRecord> records(const QByteArray& bytes)
    {
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_3_3);
        const QList<LayoutRecord> read = LayoutStream::readRecords(stream);
        EXPECT_EQ(stream.status(), QDataStream::Ok);
        EXPECT_TRUE(stream.atEnd()) << "the end group closes the layout";
        return read;
    }
    static QByteArray layoutOf(const QList<LayoutRecord>& list)
    {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream.setVersion(QDataStream::Qt_3_3);
        // The list runs from the lowest window to the topmost, the order in which a save writes
        // them. An empty list leaves just the end group, which is how the tests spell an empty
        // layout.
        for (const LayoutRecord& record : list)
            LayoutStream::writeRecord(stream, record);
        LayoutStream::writeEnd(stream);
        return bytes;
    }
    void restoreLayout(const QByteArray& bytes)
    {
        QDataStream stream(bytes);
        stream.setVersion(QDataStream::Qt_3_3);
        EXPECT_EQ(server()->UI_restoreLayout(stream), S_OK);
    }
    // Runs the scheduled reopen to its end; the number of reopens that ran.
    int reopen()
    {
        // A reopen shows itself by one "hostMenusChanged 2" in the log of plug-in A's probe. The
        // counts can be added up because takeEvents hands out what was logged since the last call.
        // If none comes before the wait gives up, the result is 0.
        int reopens = 0;
        zt4r::test::waitUntil([&] {
            reopens += int(probeA()->takeEvents().count(QStringLiteral("hostMenusChanged 2")));
            return reopens > 0;
        });
        // Waits on after the first reopen, so that a second one would be counted as well. Without
        // this a result of 1 would mean "at least one".
        zt4r::test::processEventsFor(50);
        return reopens + int(probeA()->takeEvents().count(QStringLiteral("hostMenusChanged 2")));
    }
    QString keyA(int kind) const { return CUserInterfaceServer::windowKey(kind, idA()); }
    QList<QWidget*> shownInStackingOrder() const
    {
        // Qt lists the topmost window last, so back[0] in the tests is the lowest. Frames without
        // a widget and hidden windows are left out, which keeps the indexes in step with the saved
        // records.
        QList<QWidget*> out;
        for (QMdiSubWindow* frame : workspace()->subWindowList(QMdiArea::StackingOrder))
            if (frame->widget() && !frame->widget()->isHidden())
                out << frame->widget();
        return out;
    }
    static QVariant privateDataOf(QWidget* window)
    {
        QVariant data;
        dynamic_cast<IPersistPrivateData*>(window)->savePrivateData(data);
        return data;
    }
};

TEST_F(WindowLayout, TwoWindowsComeBackInStackingOrderWithPlacesAndPrivateData)
{
    showWithKinds();
    QWidget* lower = placed(2, QRect(30, 20, 260, 140), QVariant(QStringLiteral("bus 3")));
    QWidget* upper = placed(1, QRect(90, 60, 300, 180), QVariant(12));
    ASSERT_TRUE(lower && upper);
    // Activating raises the window, so the record order checked below is certain: kind 2 first,
    // kind 1 last.
    workspace()->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(upper->parentWidget()));

    const QList<LayoutRecord> saved = records(savedLayout());
    ASSERT_EQ(saved.size(), 2);
    EXPECT_EQ(saved[0].key, keyA(2));
    // A record mixes two widgets: the corner is that of the MDI frame, the size that of the window
    // inside it. The size is read from the window and not taken as 260 x 140, since the place
    // asked for need not be the inner size.
    EXPECT_EQ(saved[0].geometry, QRect(QPoint(30, 20), lower->size()));
    EXPECT_EQ(saved[0].privateData, QVariant(QStringLiteral("bus 3")));
    EXPECT_EQ(saved[1].key, keyA(1));
    EXPECT_EQ(saved[1].geometry, QRect(QPoint(90, 60), upper->size()));
    EXPECT_EQ(saved[1].privateData, QVariant(12));

    closeAll();
    // The records are encoded afresh instead of reusing the saved bytes, so writeRecord must carry
    // place and private data through as well.
    restoreLayout(layoutOf(saved));
    // Gives a reopen that was wrongly scheduled by the read time to run; without it the count of 0
    // would prove nothing.
    zt4r::test::processEventsFor(50);
    EXPECT_EQ(shownWindows(), 0) << "reading a layout opens nothing";
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    EXPECT_EQ(reopen(), 1);
    const QList<QWidget*> back = shownInStackingOrder();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0]->parentWidget()->pos(), QPoint(30, 20));
    EXPECT_EQ(back[0]->size(), saved[0].geometry.size());
    EXPECT_EQ(privateDataOf(back[0]), QVariant(QStringLiteral("bus 3")));
    EXPECT_EQ(back[1]->parentWidget()->pos(), QPoint(90, 60));
    EXPECT_EQ(privateDataOf(back[1]), QVariant(12));
    // The last record is the topmost window and must also be the active one, as it was when the
    // layout was saved.
    EXPECT_EQ(workspace()->activeSubWindow(), back[1]->parentWidget());
    EXPECT_TRUE(modelLockFree());
}

// Places saved while the workspace was scrolled lie left of and above its view: such a window
// opens inside the view, whose corner is the windows' top left corner, the view unscrolled; a
// place inside the view stays.
TEST_F(WindowLayout, TheViewOpensOnTheTopLeftCornerOfTheWindows)
{
    showWithKinds();
    // The first window lies outside the view by 150 to the left and 80 above, the second inside
    // it. The first is expected at 0,0 and the second still at 100,60. Shifting both by the same
    // amount would have put the second at 250,140.
    restoreLayout(layoutOf({ { keyA(2), QRect(-150, -80, 200, 100), {}, 0 },
        { keyA(1), QRect(100, 60, 200, 100), {}, 0 } }));
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    reopen();
    const QList<QWidget*> back = shownInStackingOrder();
    ASSERT_EQ(back.size(), 2);
    const QPoint first = back[0]->parentWidget()->pos();
    const QPoint second = back[1]->parentWidget()->pos();
    // The smaller x and the smaller y are taken separately, so the corner is that of the rectangle
    // around both windows, whichever window touches which edge.
    EXPECT_EQ(QPoint(std::min(first.x(), second.x()), std::min(first.y(), second.y())), QPoint())
        << "the corner at the view's";
    EXPECT_EQ(second, QPoint(100, 60));
    // Positions inside the viewport change with scrolling, so the places above mean something just
    // when both scroll bars stand at their minimum.
    EXPECT_EQ(
        workspace()->horizontalScrollBar()->value(), workspace()->horizontalScrollBar()->minimum());
    EXPECT_EQ(
        workspace()->verticalScrollBar()->value(), workspace()->verticalScrollBar()->minimum());
}

// showWithKinds is not used here because it shows the page, and the layout has to be read before
// that. An empty layout must not count as "no windows wanted": the kind opened with all still
// comes.
TEST_F(WindowLayout, AnEmptyLayoutBeforeTheFirstShowingGivesTheDefaultWindows)
{
    windowsOfA({ kindWith(kWindowSingleInstance, "One") });
    windowsOfB({ kindWith(kWindowSingleInstance | kWindowOpenWithAll, "Default") });
    activatePage();
    restoreLayout(layoutOf({}));
    showPage();
    zt4r::test::processEventsFor(50);
    ASSERT_EQ(shownWindows(), 1);
    EXPECT_EQ(
        workspace()->subWindowList().at(0)->widget()->windowTitle(), QStringLiteral("Default"));
}

TEST_F(WindowLayout, ASecondLayoutDropsTheFirst)
{
    showWithKinds();
    restoreLayout(layoutOf({ { keyA(1), QRect(10, 10, 200, 100), {}, 0 } }));
    // Were the lists joined, two windows would come back, kind 1 and kind 2. One window of kind 2
    // shows that the later read replaced the earlier one.
    restoreLayout(layoutOf({ { keyA(2), QRect(40, 40, 200, 100), {}, 0 } }));
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    reopen();
    const QList<QWidget*> back = shownInStackingOrder();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(server()->windowKind(back[0]), 2);
}

TEST_F(WindowLayout, OneSingleInstanceWindowForTwoRecordsAtTheFirstPlace)
{
    showWithKinds();
    // Kind 1 allows one window, so the second record finds it open already. It must neither open
    // another nor move the first: the place stays 15,25 and does not become 150,125.
    restoreLayout(layoutOf({ { keyA(1), QRect(15, 25, 200, 100), {}, 0 },
        { keyA(1), QRect(150, 125, 220, 110), {}, 0 } }));
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    reopen();
    const QList<QWidget*> back = shownInStackingOrder();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(back[0]->parentWidget()->pos(), QPoint(15, 25));
}

TEST_F(WindowLayout, AMaximisedWindowComesBackMaximised)
{
    showWithKinds();
    QWidget* window = openA(1);
    ASSERT_NE(window, nullptr);
    window->parentWidget()->showMaximized();
    // The frame gets its full size before the save. The rectangle is what marks the window as
    // maximised in the record, so saving too early could store a smaller one.
    zt4r::test::processEventsFor(20);
    QByteArray layout = savedLayout();
    // The state field plays no part: the place and size fill the workspace.
    QList<LayoutRecord> saved = records(layout);
    ASSERT_EQ(saved.size(), 1);
    saved[0].state = 0;
    // Kind 1 is single instance, so a window left open and still maximised could pass for the
    // reopened one.
    closeAll();
    restoreLayout(layoutOf(saved));
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    reopen();
    ASSERT_EQ(shownInStackingOrder().size(), 1);
    EXPECT_TRUE(shownInStackingOrder()[0]->parentWidget()->isMaximized());
}

TEST_F(WindowLayout, ARecordWithoutASeparatorOpensNothingAndTheNextOneStillOpens)
{
    showWithKinds();
    // The key cannot be split into a kind and a plug-in, so this record is skipped. The private
    // data 5 of the second record identifies the window that does open.
    restoreLayout(layoutOf({ { QStringLiteral("no separator"), QRect(0, 0, 200, 100), {}, 0 },
        { keyA(2), QRect(60, 30, 200, 100), QVariant(5), 0 } }));
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    reopen();
    const QList<QWidget*> back = shownInStackingOrder();
    ASSERT_EQ(back.size(), 1);
    EXPECT_EQ(privateDataOf(back[0]), QVariant(5));
}

TEST_F(WindowLayout, DuringAReopenASaveWritesTheEndGroupAndAReadIsIgnored)
{
    showWithKinds();
    restoreLayout(layoutOf({ { keyA(2), QRect(10, 10, 200, 100), {}, 0 },
        { keyA(2), QRect(30, 30, 200, 100), {}, 0 } }));
    QByteArray duringReopen;
    // Runs inside the reopen, when its first window comes.
    QMetaObject::Connection once
        = QObject::connect(workspace(), &QMdiArea::subWindowActivated, [&] {
              // Disconnects first, because the second window of the reopen activates again and
              // would repeat the save and the read. The signal cannot come before the connection
              // is stored, since the reopen starts further down.
              QObject::disconnect(once);
              // At this point the workspace holds some of the windows but not all. A save answers
              // S_OK and writes an empty layout instead of half a one.
              duringReopen = savedLayout();
              // Names kind 1 on purpose: if this read were accepted, a window of that kind would
              // turn up among the two of kind 2. The call still returns S_OK, which restoreLayout
              // checks.
              restoreLayout(layoutOf({ { keyA(1), QRect(0, 0, 200, 100), {}, 0 } }));
          });
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    reopen();
    EXPECT_EQ(duringReopen, layoutOf({}));
    EXPECT_EQ(shownInStackingOrder().size(), 2);
    for (QWidget* window : shownInStackingOrder())
        EXPECT_EQ(server()->windowKind(window), 2);
}

TEST_F(WindowLayout, ThreeRequestsFromAnotherThreadGiveOneReopen)
{
    showWithKinds();
    std::thread host([&] {
        for (int i = 0; i < 3; ++i)
            server()->UI_restoreEditors(false);
    });
    // The test thread waits here without running its event loop, so all three requests are in
    // before the first can be carried out.
    host.join();
    EXPECT_EQ(reopen(), 1);
    EXPECT_EQ(shownWindows(), 1) << "forced with nothing pending: the default window";
}

TEST_F(WindowLayout, ThePageRemovedAndShownAgainKeepsTheWindows)
{
    showWithKinds();
    placed(2, QRect(35, 45, 240, 130), QVariant(1));
    placed(1, QRect(120, 80, 260, 150), QVariant(2));
    // No stream and no UI_restoreEditors take part here. The windows are kept while the page is
    // away, and showing it again brings them back with place, private data and stacking order.
    deactivatePage();
    activatePage();
    showPage();
    zt4r::test::processEventsFor(50);
    const QList<QWidget*> back = shownInStackingOrder();
    ASSERT_EQ(back.size(), 2);
    EXPECT_EQ(back[0]->parentWidget()->pos(), QPoint(35, 45));
    EXPECT_EQ(privateDataOf(back[0]), QVariant(1));
    EXPECT_EQ(back[1]->parentWidget()->pos(), QPoint(120, 80));
    EXPECT_EQ(privateDataOf(back[1]), QVariant(2));
}

TEST_F(WindowLayout, TheSessionStreamCarriesTheWindows)
{
    showWithKinds();
    auto* model = static_cast<ConsoleModelDouble*>(component()->memAPI());
    model->documentWithLayout = true;
    placed(2, QRect(25, 15, 230, 120), QVariant(QStringLiteral("kept")));
    void* out = nullptr;
    ASSERT_EQ(component()->QueryInterface(IID_IPersistStream, &out), S_OK);
    auto* persist = static_cast<IPersistStream*>(out);
    IStream* stream = CreateStreamOnByteArray();
    ASSERT_EQ(persist->Save(stream, TRUE), S_OK);

    closeAll();
    // A window of another kind is open when the stream is loaded, so the test can tell whether the
    // load closes what it finds.
    placed(1, QRect(5, 5, 200, 100), QVariant());
    // Saving left the position behind the written data, and Load reads from the current position.
    ASSERT_EQ(stream->Seek(LARGE_INTEGER { 0 }, STREAM_SEEK_SET, nullptr), S_OK);
    ASSERT_EQ(persist->Load(stream), S_OK);
    // Load schedules the reopen itself, so no request is made before this wait.
    reopen();
    const QList<QWidget*> back = shownInStackingOrder();
    ASSERT_EQ(back.size(), 1) << "the load closed the other window";
    EXPECT_EQ(back[0]->parentWidget()->pos(), QPoint(25, 15));
    EXPECT_EQ(privateDataOf(back[0]), QVariant(QStringLiteral("kept")));
    // Both pointers carry a reference of their own, one from creating the stream and one from
    // QueryInterface, and both are given back here.
    stream->Release();
    persist->Release();
}

// Damaged records: places far off, rectangles that reach the ends of the number range or have
// no size, windows larger than the workspace, and one window named again and again. Each
// window opens inside the workspace, and a kind opens no more windows than can be open at once;
// a window whose place has no usable width takes its own.
struct DamagedLayoutCase {
    // Becomes part of the test's name, so it must be unique and hold no blanks or punctuation.
    const char* name;
    int kind; // of plug-in A
    QRect geometry;
    int copies; // records of that window
    int windows; // windows the layout opens
    bool ownWidth = false; // the windows open as wide as they are of their own
};

class DamagedLayout : public WindowLayout,
                      public ::testing::WithParamInterface<DamagedLayoutCase> { };

TEST_P(DamagedLayout, OpensItsWindowsInsideTheWorkspace)
{
    const DamagedLayoutCase& c = GetParam();
    showWithKinds();
    const QString key = keyA(c.kind);
    // Makes c.copies equal records, so a kind's limit is met by repeats of one key and not by
    // differing places.
    restoreLayout(layoutOf(QList<LayoutRecord>(c.copies, LayoutRecord { key, c.geometry, {}, 0 })));
    ASSERT_EQ(server()->UI_restoreEditors(true), S_OK);
    reopen();
    const QList<QWidget*> back = shownInStackingOrder();
    EXPECT_EQ(back.size(), c.windows);
    const QRect workspaceArea = workspace()->viewport()->rect();
    for (QWidget* window : back) {
        // The frame is checked and not the window inside it, so the title bar and borders must fit
        // too. Frame and viewport share the same coordinates, with 0,0 at the view's corner.
        const QRect frame = window->parentWidget()->geometry();
        EXPECT_TRUE(workspaceArea.contains(frame))
            << "frame at " << frame.x() << "," << frame.y() << ", " << frame.width() << " x "
            << frame.height();
        // Such a place is one pixel wide. The window must then keep the width it was built with
        // and not be squeezed to the smallest one possible.
        if (c.ownWidth) {
            EXPECT_EQ(window->width(), kTestWindowSize.width());
        }
    }
    EXPECT_TRUE(modelLockFree());
}

// QRect keeps its two corners and works out the width as right - left + 1. From 40 to the largest
// number that is 2147483608 and still fits an int; from the smallest to the largest it is 2 to the
// power of 32 and does not.
constexpr int kIntMax = std::numeric_limits<int>::max();
constexpr int kIntMin = std::numeric_limits<int>::min();

// WithoutASize has its corners the wrong way round: 20 - 60 + 1 gives a width of -39, and the
// height comes out the same. The last two cases differ in the kind: 200 records open 1 window of
// kind 1, but 3 of kind 2, the limit set in showWithKinds.
INSTANTIATE_TEST_SUITE_P(Records, DamagedLayout,
    ::testing::Values(DamagedLayoutCase { "ReachingTheLargestNumber", 1,
                          QRect(QPoint(40, 40), QPoint(kIntMax, kIntMax)), 1, 1 },
        DamagedLayoutCase { "FromTheSmallestToTheLargestNumber", 1,
            QRect(QPoint(kIntMin, kIntMin), QPoint(kIntMax, kIntMax)), 1, 1 },
        DamagedLayoutCase { "OneLineAtTheLargestNumber", 1,
            QRect(QPoint(kIntMax, kIntMax), QPoint(kIntMax, kIntMax)), 1, 1, true },
        DamagedLayoutCase { "OnePixelAtTheEndsOfTheNumberRange", 1,
            QRect(QPoint(kIntMax, kIntMin), QPoint(kIntMax, kIntMin)), 1, 1, true },
        DamagedLayoutCase { "OnePixelWideOfTheLargestHeight", 2,
            QRect(QPoint(300, kIntMin), QPoint(300, kIntMax)), 1, 1, true },
        DamagedLayoutCase { "FarOffEveryScreen", 1, QRect(900000, -700000, 220, 110), 1, 1 },
        DamagedLayoutCase { "WithoutASize", 1, QRect(QPoint(60, 50), QPoint(20, 10)), 1, 1 },
        DamagedLayoutCase { "LargerThanTheWorkspace", 2, QRect(30, 20, 6000, 5000), 1, 1 },
        DamagedLayoutCase {
            "ASingleInstanceWindowTwoHundredTimes", 1, QRect(10, 10, 200, 100), 200, 1 },
        DamagedLayoutCase {
            "AKindOfThreeWindowsTwoHundredTimes", 2, QRect(10, 10, 200, 100), 200, 3 }),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(WindowLayout, AForeignLayoutOpensNothing)
{
    showWithKinds();
    // The read still reports S_OK, which restoreLayout checks; what shows the rejection is that no
    // layout is left waiting.
    restoreLayout(QByteArray::fromHex("00000002ffffffff00000010"));
    EXPECT_FALSE(server()->UI_scheduleReopen(false)) << "nothing pending";
    zt4r::test::processEventsFor(50);
    EXPECT_EQ(shownWindows(), 0);
}

TEST_F(WindowLayout, TheServerGoneDuringAReopenLeavesTheModelLockFree)
{
    showWithKinds();
    restoreLayout(layoutOf({ { keyA(2), QRect(10, 10, 200, 100), {}, 0 },
        { keyA(2), QRect(30, 30, 200, 100), {}, 0 } }));
    // Turns null when the server is deleted, so the wait below can notice it without touching the
    // dead object.
    QPointer<CUserInterfaceServer> services = server();
    // Once the first window is back, the server goes while the reopen lets events through.
    QMetaObject::Connection once
        = QObject::connect(workspace(), &QMdiArea::subWindowActivated, [&] {
              // One activation is enough; a second would queue another removal of the page.
              QObject::disconnect(once);
              // As the component's disposal does it, once the host has removed the page.
              QTimer::singleShot(0, [&] {
                  deactivatePage();
                  delete services.data();
              });
          });
    // Empties the log, so the "create 2" counted below comes from this reopen alone. A reopen that
    // ran to its end would log two, one for each record.
    probeA()->takeEvents();
    ASSERT_EQ(services->UI_restoreEditors(true), S_OK);
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return services.isNull(); }));
    zt4r::test::processEventsFor(50);
    EXPECT_EQ(probeA()->takeEvents().count(QStringLiteral("create 2")), 1)
        << "the reopen stopped with the server";
    EXPECT_TRUE(modelLockFree());
}

TEST_F(WindowLayout, ARequestPostedBeforeTheServerWentFindsNoServer)
{
    showWithKinds();
    // The host removes the page, then the component goes with a request still queued.
    deactivatePage();
    QPointer<CUserInterfaceServer> services = server();
    std::thread host([&] { services->UI_restoreEditors(false); });
    // The request has been made once the thread is joined, but the test thread has not run its
    // event loop since. The server is thus deleted before the request can be handled, and the
    // events processed afterwards must cope with that.
    host.join();
    delete services.data();
    zt4r::test::processEventsFor(50);
    EXPECT_TRUE(modelLockFree());
}

} // namespace
