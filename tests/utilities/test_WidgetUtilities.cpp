// Widget, picture and keyboard functions: modifiers, popups and modal dialogs, the window
// limit, covers, greyed pictures, frames of a sheet, registered pictures and the back buffer.
#include "ImageRegistry.h"
#include "TModalDialogObserver.h"
#include "WidgetUtilities.h"
#include "ZPainter.h"

#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include "win/winuser.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

#include <thread>

namespace {

using namespace NS_Utilities;

// Each held key adds its own bit and the bits are ORed together: Shift alone gives 0x100, Control
// with Menu 0x600, and all three 0x700. No key held gives 0.
TEST(ModifierState, GenericKeysMapToTheButtonBits)
{
    struct Case {
        std::initializer_list<int> held;
        int state;
    };
    const Case cases[] = {
        {{}, 0},
        {{VK_SHIFT}, 0x100},
        {{VK_CONTROL, VK_MENU}, 0x600},
        {{VK_SHIFT, VK_CONTROL, VK_MENU}, 0x700},
    };
    for (const Case& c : cases) {
        zt4rTestSetHeldKeys(c.held);
        EXPECT_EQ(modifierState(), c.state);
    }
    // The held keys outlive the test body, so they are cleared here; otherwise later tests would
    // run as if Shift, Control and Menu were still down.
    zt4rTestClearHeldKeys();
}

TEST(Popups, ClosedOnTheGuiThreadOnly)
{
    // With no popup open the result is still true, so it tells that the call ran on the GUI
    // thread, not that something was closed.
    EXPECT_TRUE(cancelPopupWidgets());
    QMenu menu;
    menu.addAction(QStringLiteral("Show All"));
    menu.popup(QPoint(10, 10));
    ASSERT_TRUE(zt4r::test::waitUntil([] { return QApplication::activePopupWidget(); }));

    // Starts as true so that the false expected below can only come from the call on the worker.
    // The join comes before the read, which makes the value safe to look at.
    bool fromWorker = true;
    std::thread worker([&fromWorker] { fromWorker = cancelPopupWidgets(); });
    worker.join();
    EXPECT_FALSE(fromWorker);
    EXPECT_TRUE(menu.isVisible());

    EXPECT_TRUE(cancelPopupWidgets());
    EXPECT_FALSE(menu.isVisible());
}

TEST(ModalDialogs, ObservedAndCancelledFromTheEventLoop)
{
    // The observer's answer follows the presence of a modal dialog: false before one is shown,
    // true while it is up and false again once it has closed.
    TModalDialogObserver observer(nullptr);
    EXPECT_FALSE(observer.moreProcessingNeeded());
    observer.cancelAllDialogs();   // nothing to cancel

    QDialog dialog;
    dialog.setModal(true);
    // Shown with show() rather than exec(), which would block here and leave no chance to call the
    // observer.
    dialog.show();
    ASSERT_TRUE(zt4r::test::waitUntil([] { return QApplication::activeModalWidget(); }));
    EXPECT_TRUE(observer.moreProcessingNeeded());

    observer.cancelAllDialogs();
    EXPECT_TRUE(dialog.isVisible());   // only once control returns to the event loop
    ASSERT_TRUE(zt4r::test::waitUntil([&] { return !dialog.isVisible(); }));
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(observer.moreProcessingNeeded());
}

// TearDown also runs after a failed ASSERT, so a faked window count such as 5501 or 6000 never
// reaches the tests that follow.
class SystemLimit : public ::testing::Test {
protected:
    void TearDown() override { zt4rTestSetWindowCount(-1); }
};

// The limit is inclusive: a count of 5500 still passes and 5501 does not. A widget that passes is
// returned unchanged and still belongs to the caller, which is why the test deletes it.
TEST_F(SystemLimit, AtTheLimitTheWidgetIsKept)
{
    zt4r::test::ScriptedDialogs dialogs;
    zt4rTestSetWindowCount(5500);
    auto* window = new QWidget;
    EXPECT_EQ(checkForSystemLimit(window, "ZT4R", false), window);
    delete window;
    EXPECT_TRUE(dialogs.shown().empty());
}

TEST_F(SystemLimit, AboveTheLimitTheWidgetIsDeletedWithAWarning)
{
    zt4r::test::ScriptedDialogs dialogs;
    zt4rTestSetWindowCount(5501);
    // A QPointer turns null when its widget is destroyed, so the deletion can be checked without
    // touching freed memory.
    QPointer<QWidget> window = new QWidget;
    EXPECT_EQ(checkForSystemLimit(window, "ZT4R Editor", false), nullptr);
    EXPECT_TRUE(window.isNull());
    // An ASSERT, because the next line indexes the first message and must not run on an empty
    // list.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    const auto warning = dialogs.messages()[0];
    EXPECT_EQ(warning.icon, QMessageBox::Warning);
    EXPECT_EQ(warning.parent, nullptr);
    EXPECT_EQ(warning.caption, QStringLiteral("ZT4R Editor"));
    EXPECT_EQ(warning.text, QStringLiteral("No more editor windows can be opened at this time.\n\n"
                                           "Please try closing other windows, and try again."));

    // With true as the last argument the widget is deleted just the same but no warning appears;
    // the message count stays at the 1 left by the first call.
    QPointer<QWidget> quiet = new QWidget;
    EXPECT_EQ(checkForSystemLimit(quiet, "ZT4R Editor", true), nullptr);
    EXPECT_TRUE(quiet.isNull());
    EXPECT_EQ(dialogs.messages().size(), 1u);
}

// A count of 6000 is well above the limit, yet a call from a worker hands the widget back
// untouched, since widgets may only be destroyed on the GUI thread.
TEST_F(SystemLimit, OffTheGuiThreadNothingIsDeleted)
{
    zt4rTestSetWindowCount(6000);
    QPointer<QWidget> window = new QWidget;
    QWidget* returned = nullptr;
    std::thread worker([&] { returned = checkForSystemLimit(window.data(), "ZT4R", false); });
    worker.join();
    EXPECT_EQ(returned, window.data());
    EXPECT_FALSE(window.isNull());
    delete window;
}

// The widget itself counts: top, its child and two grandchildren make 4, and starting from the
// child gives 3. A null widget stands for all widgets of the application.
TEST(NumberOfWidgets, CountsTheWidgetAndAllItsDescendants)
{
    QWidget top;
    auto* child = new QWidget(&top);
    new QWidget(child);
    new QWidget(child);
    EXPECT_EQ(numberOfWidgets(&top), 4);
    EXPECT_EQ(numberOfWidgets(child), 3);
    EXPECT_EQ(numberOfWidgets(nullptr), int(QApplication::allWidgets().size()));
}

// A shown 120 x 80 window with two children. The window is held by a QPointer because a test may
// let the tested function delete it; TearDown then deletes null, which does nothing.
class Covers : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_window = new QWidget;
        m_window->resize(120, 80);
        m_first = new QWidget(m_window);
        m_second = new QWidget(m_window);
        m_window->show();
    }
    void TearDown() override { delete m_window; }
    QWidget* cover() const
    {
        // The cover is found by object name alone, so this string must match the one the cover is
        // given, or the lookup returns null.
        return m_window->findChild<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965"));
    }

    QPointer<QWidget> m_window;
    QWidget* m_first = nullptr;
    QWidget* m_second = nullptr;
};

TEST_F(Covers, DisableCoversAndEnableUncovers)
{
    hideShowWidgets(true, m_window, false);
    QWidget* c = cover();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isVisible());
    EXPECT_EQ(c->geometry(), QRect(0, 0, 120, 80));
    EXPECT_FALSE(m_first->isVisible());
    EXPECT_FALSE(m_second->isVisible());

    hideShowWidgets(true, m_window, false);   // already covered: nothing changes
    // Counts all matches, because findChild would return one cover and hide the fact that a second
    // had been added.
    EXPECT_EQ(m_window->findChildren<QWidget*>(QStringLiteral("1976_disabled_widget_name_1965"))
                  .size(),
              1);

    // Without the whole flag the cover is only hidden, not deleted, so the pointer c can still be
    // used below.
    hideShowWidgets(false, m_window, false);
    EXPECT_FALSE(c->isVisible());
    EXPECT_TRUE(m_first->isVisible());
    EXPECT_TRUE(m_second->isVisible());
}

TEST_F(Covers, WholeDeletesTheCoverAndThenTheWidgetOrShowsIt)
{
    hideShowWidgets(true, m_window, false);
    // Hidden first, so that being visible afterwards proves that the call itself showed the
    // window.
    m_window->hide();
    hideShowWidgets(false, m_window, true);
    EXPECT_EQ(cover(), nullptr);
    EXPECT_TRUE(m_window->isVisible());

    hideShowWidgets(true, m_window, true);
    EXPECT_FALSE(m_window.isNull());   // deleted later, through the event loop
    zt4r::test::processEventsFor(20);
    // Plain event processing outside a running event loop can leave deferred deletions queued, so
    // they are sent explicitly; without this the window could still exist at the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window.isNull());
}

// A widget filled with one colour.
class Swatch : public QWidget {
public:
    explicit Swatch(const QColor& colour)
    {
        QPalette p = palette();
        p.setColor(QPalette::Window, colour);
        setPalette(p);
        // Makes Qt fill the widget with the Window colour of its palette, so no paint event is
        // needed.
        setAutoFillBackground(true);
        resize(8, 8);
    }
};

TEST(DisabledImage, SaturationAndValueMoveTowardsWhite)
{
    // A colour whose pixel reads back exactly as saturation 100 and value 235.
    QColor source;
    // Converting HSV to 8-bit RGB and back rounds, so not every hue returns the same three
    // numbers. The loop stops at the first that does; reaching 360 means none was found, and the
    // ASSERT ends the test.
    int hue = 0;
    for (; hue < 360; ++hue) {
        int h, s, v;
        QColor(QColor::fromHsv(hue, 100, 235).rgb()).getHsv(&h, &s, &v);
        if (h == hue && s == 100 && v == 235)
            break;
    }
    ASSERT_LT(hue, 360);
    Swatch swatch(QColor::fromHsv(hue, 100, 235));
    QPixmap out;
    createDisabledImage(&swatch, &out);
    ASSERT_FALSE(out.isNull());
    const QRgb pixel = out.toImage().pixel(4, 4);
    EXPECT_EQ(qAlpha(pixel), 255);
    // (255 - 235) * 0.65 truncates to 12; 100 * 0.85 to 85.
    EXPECT_EQ(pixel, QColor::fromHsv(hue, 15, 247).rgb());

    createDisabledImage(nullptr, &out);   // nothing happens
    createDisabledImage(&swatch, nullptr);
}

// The floor applies to the weighted result: blue gives 28 and black 0, and both end at 50, while
// 127 and 255 stay as they are. The output is opaque grey, and the pixel read is the last one of
// the 3 x 2 picture.
TEST(GreyTransformation, WeightedGreyWithAFloorOf50)
{
    struct Case {
        QColor colour;
        int grey;
    };
    const Case cases[] = {
        {QColor(0, 0, 255), 50},   // 28 is raised to 50
        {QColor(255, 255, 255), 255},
        {QColor(100, 150, 200), 127},
        {QColor(0, 0, 0), 50},
    };
    for (const Case& c : cases) {
        QPixmap pixmap(3, 2);
        pixmap.fill(c.colour);
        const QImage grey = applyGreyTransformation(pixmap);
        EXPECT_EQ(grey.pixel(2, 1), qRgba(c.grey, c.grey, c.grey, 255)) << c.grey;
    }
}

TEST(PartialPixmap, DrawsOneFrameOfTheSheet)
{
    // 4 x 2 frames of 50 x 50, each its own colour.
    QImage sheetImage(200, 100, QImage::Format_RGB32);
    // Each frame's colour encodes its place: column 3, row 1 becomes (180, 120, 7), so a wrong
    // frame shows up as a wrong colour.
    for (int row = 0; row < 2; ++row)
        for (int column = 0; column < 4; ++column)
            for (int y = 0; y < 50; ++y)
                for (int x = 0; x < 50; ++x)
                    sheetImage.setPixel(column * 50 + x, row * 50 + y,
                                        qRgb(column * 60, row * 120, 7));
    const QPixmap sheet = QPixmap::fromImage(sheetImage);

    QImage target(60, 60, QImage::Format_RGB32);
    target.fill(Qt::white);
    {
        // The block ends the painter before the image's pixels are read.
        QPainter painter(&target);
        drawPartialPixmap(painter, QPoint(3, 1), sheet, QSize(4, 2));
    }
    // Without a position the frame lands at the origin and covers pixels 0 to 49 both ways, so
    // (50, 50) keeps the white fill.
    EXPECT_EQ(target.pixel(0, 0), qRgb(180, 120, 7));
    EXPECT_EQ(target.pixel(49, 49), qRgb(180, 120, 7));
    EXPECT_EQ(target.pixel(50, 50), qRgb(255, 255, 255));

    QImage untouched(60, 60, QImage::Format_RGB32);
    untouched.fill(Qt::white);
    {
        QPainter painter(&untouched);
        // Nothing may be drawn for a row past the last (2 of 0 to 1), a negative row, a grid with
        // no columns or a null sheet. Pixel (10, 10) lies inside a 50 x 50 frame placed at the
        // origin or at (5, 5), so a wrongly drawn frame would colour it.
        drawPartialPixmap(painter, QPoint(0, 2), sheet, QSize(4, 2));
        drawPartialPixmap(painter, QPoint(0, -1), sheet, QSize(4, 2));
        drawPartialPixmap(painter, QPoint(0, 0), sheet, QSize(0, 2));
        const QPoint at(5, 5);
        drawPartialPixmap(painter, QPoint(0, 0), QPixmap(), QSize(4, 2), &at);
    }
    EXPECT_EQ(untouched.pixel(10, 10), qRgb(255, 255, 255));
}

TEST(LoadPixmap, RegisteredFirstThenTheImagesFolder)
{
    QImage red(4, 4, QImage::Format_RGB32);
    red.fill(Qt::red);
    registerImage(QStringLiteral("fader_knob.png"), red);
    EXPECT_EQ(loadPixmap(QStringLiteral("fader_knob.png")).toImage().pixel(1, 1), qRgb(255, 0, 0));
    unregisterImage(QStringLiteral("fader_knob.png"));
    // Once unregistered, the name is looked up as a file; none exists, and the result is a null
    // pixmap.
    EXPECT_TRUE(loadPixmap(QStringLiteral("fader_knob.png")).isNull());

    const QString work = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("cwd"));
    QDir().mkpath(work + QStringLiteral("/images"));
    QImage blue(2, 2, QImage::Format_RGB32);
    blue.fill(Qt::blue);
    ASSERT_TRUE(blue.save(work + QStringLiteral("/images/meter.png")));
    const QString before = QDir::currentPath();
    // The images folder is found relative to the current directory, so the test moves there for
    // one load. It moves back before the check, which keeps later tests unaffected even when the
    // check fails.
    QDir::setCurrent(work);
    const QPixmap fromFile = loadPixmap(QStringLiteral("meter.png"));
    QDir::setCurrent(before);
    EXPECT_EQ(fromFile.toImage().pixel(0, 0), qRgb(0, 0, 255));
}

// Paints a cross through a ZPainter in its paint event.
class BufferedWidget : public QWidget {
protected:
    void paintEvent(QPaintEvent*) override
    {
        // A local, so it ends within the paint event, the only time a widget may be painted on.
        ZPainter painter(this);
        painter.fillRect(QRect(0, 0, 10, 10), Qt::green);
    }
};

TEST(ZPainter, TheBackBufferReachesTheWidget)
{
    BufferedWidget widget;
    QPalette p = widget.palette();
    p.setColor(QPalette::Window, Qt::black);
    widget.setPalette(p);
    widget.resize(20, 20);
    // Renders the widget, paint event included, without showing it on screen.
    const QImage shown = widget.grab().toImage();
    EXPECT_EQ(shown.pixel(5, 5), qRgb(0, 255, 0));
    EXPECT_EQ(shown.pixel(15, 15), qRgb(0, 0, 0));   // the buffer starts as the background
}

// The owner's pointer is passed by reference and becomes null. The guard is null right after the
// call, with no event processing between, so the deletion is immediate.
TEST(DeleteOwnedWidget, ClearsTheOwnerAndDeletes)
{
    QPointer<QWidget> guard = new QWidget;
    QWidget* owner = guard.data();
    deleteOwnedWidget(owner);
    EXPECT_EQ(owner, nullptr);
    EXPECT_TRUE(guard.isNull());
    deleteOwnedWidget(owner);   // null stays null
}

} // namespace
