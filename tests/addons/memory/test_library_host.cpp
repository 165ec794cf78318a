// The library tab window in the editor host: the built component loads the library plug-in
// (and, in one tree, the library template plug-in) with the real loader; the Windows menu
// entries open the one window on their pages.
#include "EditorHostFixture.h"
#include "TestSupport.h"

#include "win/streams.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using zt4r::test::EditorHostFixture;
using zt4r::test::waitUntil;

namespace {

// Each test runs once per plug-in tree, whose path is the parameter. The constructor starts the
// host on that tree, and the tests then work through the menu entries and look the windows up by
// object name.
class LibraryInTheHost : public ::testing::TestWithParam<const char*>, protected EditorHostFixture {
protected:
    LibraryInTheHost()
    {
        // These trees are not checked for references the host still holds at the end.
        m_expectReferencesReleased = false;
        startHost(QString::fromUtf8(GetParam()), [&] { return entry("GEQ Library"); });
    }

    QAction* entry(const char* text) const { return menuEntry("Library", QLatin1String(text)); }
    QList<QWidget*> libraryWindows() const { return windowsNamed("Library Window"); }
    QWidget* pageOf(const char* page) const
    {
        // The window is looked up afresh on each call, so no pointer outlives a closed window. The
        // result is null both without a window and without a page of that name.
        const QList<QWidget*> windows = libraryWindows();
        return windows.isEmpty() ? nullptr : windows.first()->findChild<QWidget*>(page);
    }
};

bool withTemplate()
{
    // The parameter is read back as the text the test framework prints for it, which may hold more
    // than the path, hence a search and not a comparison. The slash belongs to the match: a folder
    // whose name merely begins with runtime_library does not count. It works only while a
    // parameterised test is running.
    return QString::fromUtf8(::testing::UnitTest::GetInstance()->current_test_info()->value_param())
        .contains("runtime_library/");
}

TEST_P(LibraryInTheHost, FiveEntriesOpenOneWindowOnTheirPages)
{
    const char* entries[] = { "Dynamics Library", "Input EQ Library", "Output EQ Library",
        "Effect Library", "GEQ Library" };
    for (const char* e : entries)
        ASSERT_NE(entry(e), nullptr) << e;
    EXPECT_EQ(entry("Dynamics Library")->shortcut(), QKeySequence("Ctrl+4"));

    entry("GEQ Library")->trigger();
    ASSERT_TRUE(waitUntil([&] { return libraryWindows().size() == 1; }));
    QWidget* window = libraryWindows().first();
    EXPECT_EQ(window->windowTitle(), "Library");
    QWidget* geq = pageOf("page_Geq");
    ASSERT_NE(geq, nullptr);
    auto direct = [](QWidget* page) {
        // Only a list window placed directly on the page counts, not one nested deeper in it.
        return page->findChild<QWidget*>("Library list window", Qt::FindDirectChildrenOnly);
    };
    if (withTemplate()) {
        ASSERT_TRUE(waitUntil([&] { return direct(geq) != nullptr; }));
        EXPECT_TRUE(direct(geq)->isVisible());
    } else {
        EXPECT_EQ(direct(geq), nullptr) << "a missing template plug-in leaves the page empty";
    }

    // The shortcut is sent as a key press to the main window, which is made active first because
    // Qt matches shortcuts against the active window.
    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_4, Qt::ControlModifier);
    QWidget* dynamics = pageOf("page_Dynamics");
    if (withTemplate()) {
        ASSERT_TRUE(waitUntil([&] { return direct(dynamics) != nullptr; }));
    }
    EXPECT_EQ(libraryWindows().size(), 1) << "the same window, another page";
    EXPECT_EQ(libraryWindows().first(), window);
    // The page shown again embeds nothing new.
    QPointer<QWidget> kept = direct(geq);
    entry("GEQ Library")->trigger();
    QCoreApplication::processEvents();
    if (withTemplate()) {
        // A list that was replaced would differ from the kept pointer. One that was deleted
        // without a replacement would leave both sides null, which the count of 1 below catches.
        EXPECT_EQ(direct(geq), kept.data());
        EXPECT_EQ(
            geq->findChildren<QWidget*>("Library list window", Qt::FindDirectChildrenOnly).size(),
            1);
    }
}

// The library tab window on each of its pages, as the host shows it.
TEST_P(LibraryInTheHost, PageScreens)
{
    if (!withTemplate())
        GTEST_SKIP() << "the pages are empty without the template plug-in";
    const struct {
        const char* entry;
        const char* page;
        const char* state;
    } pages[] = { { "Dynamics Library", "page_Dynamics", "dynamics" },
        { "Input EQ Library", "page_InputEq", "inputEq" },
        { "Output EQ Library", "page_OutputEq", "outputEq" },
        { "Effect Library", "page_Effect", "effect" }, { "GEQ Library", "page_Geq", "geq" } };
    for (const auto& p : pages) {
        entry(p.entry)->trigger();
        // Waits for the page to be both in front and filled, since a grab taken earlier could show
        // the previous page or an empty one.
        ASSERT_TRUE(waitUntil([&] {
            QWidget* page = pageOf(p.page);
            return page && page->isVisible()
                && page->findChild<QWidget*>("Library list window", Qt::FindDirectChildrenOnly);
        }));
        QWidget* window = libraryWindows().first();
        QCoreApplication::processEvents();
        const QPixmap grab = window->grab();
        EXPECT_EQ(grab.size(), window->size() * grab.devicePixelRatio());
        const QImage image = grab.toImage();
        QSet<QRgb> colours;
        // Every fifth pixel in both directions is enough to tell a drawn page from a blank one; at
        // least 13 different colours must turn up.
        for (int y = 0; y < image.height(); y += 5)
            for (int x = 0; x < image.width(); x += 5)
                colours.insert(image.pixel(x, y));
        EXPECT_GT(colours.size(), 12) << p.state;
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        const QString scale
            = QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
        EXPECT_TRUE(image.save(
            QStringLiteral(ZT4R_SCREENSHOT_DIR "/library_tab_%1_%2.png").arg(p.state, scale)));
    }
}

// A session opened again and again starts each time from a closed workspace: the library
// window and its pages come back as often as the session is opened, and no more windows.
TEST_P(LibraryInTheHost, TheSameSessionOpenedAgainGivesTheSameWindows)
{
    // Two pages are visited so that, with the template plug-in, the session is saved while more
    // than one page holds a list window.
    for (const char* e : { "GEQ Library", "Dynamics Library" })
        entry(e)->trigger();
    ASSERT_TRUE(waitUntil([&] { return libraryWindows().size() == 1; }));
    // Lets the work posted by opening the window run out before the session is saved.
    zt4r::test::processEventsFor(300);
    IStream* stream = CreateStreamOnByteArray();
    ASSERT_EQ(m_host->session()->Save(stream, FALSE), S_OK);
    qsizetype frames = -1;
    qsizetype widgets = -1;
    for (int load = 1; load <= 4; ++load) {
        // Saving and loading both move the stream's position, so it goes back to the start before
        // each load.
        ASSERT_EQ(stream->Seek(LARGE_INTEGER { 0 }, STREAM_SEEK_SET, nullptr), S_OK);
        ASSERT_EQ(m_host->session()->Load(stream), S_OK) << load;
        zt4r::test::processEventsFor(500);
        ASSERT_TRUE(waitUntil([&] { return libraryWindows().size() == 1; })) << load;
        // The first load sets the figures to compare with, because the state before it came from
        // menu clicks and not from a session. Loads 2 to 4 must match it exactly.
        if (load == 1) {
            frames = workspace()->subWindowList().size();
            // This counts all widgets of the application, hidden ones too, so a window left behind
            // by an earlier load shows up even when it has no frame in the workspace.
            widgets = QApplication::allWidgets().size();
            continue;
        }
        EXPECT_EQ(workspace()->subWindowList().size(), frames) << "load " << load;
        EXPECT_EQ(QApplication::allWidgets().size(), widgets) << "load " << load;
    }
    stream->Release();
}

INSTANTIATE_TEST_SUITE_P(Trees, LibraryInTheHost,
    ::testing::Values(ZT4R_RUNTIME_LIBRARY, ZT4R_RUNTIME_LIBRARY_ALONE),
    [](const ::testing::TestParamInfo<const char*>& info) {
        // Test names may hold only letters, digits and underscores, so the path itself cannot
        // serve. The same folder match as in withTemplate picks the name, and the two names must
        // differ.
        return std::string(QString::fromUtf8(info.param).contains("runtime_library/")
                ? "WithTemplate"
                : "WithoutTemplate");
    });

} // namespace
