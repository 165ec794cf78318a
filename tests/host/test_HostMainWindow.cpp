// The host's main window alone: where it opens the first time on screens of several sizes, the
// size and place it keeps for the next run, and Quit (Ctrl+Q) asking what closing asks.
#include "HostMainWindow.h"

#include "TestSupport.h"
#include "win/settingslocation.h"

#include <QAction>
#include <QSettings>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

struct PlaceCase {
    const char* what;
    QRect room; // the screen's available area
    QRect expected; // the window without its frame
};

void PrintTo(const PlaceCase& c, std::ostream* os)
{
    *os << c.what;
}

class FirstPlace : public ::testing::TestWithParam<PlaceCase> { };

// 9 pixels of edges and a 30-pixel title bar; a page of 996 x 757 with its bars.
TEST_P(FirstPlace, IsMostOfTheScreenAndAtLeastThePageWhereItFits)
{
    const PlaceCase& c = GetParam();
    const QSize frame(18, 39);
    const QRect place = HostMainWindow::firstPlace(c.room, frame, QSize(996, 757));
    EXPECT_EQ(place, c.expected);
    const QRect framed(place.topLeft(), place.size() + frame);
    EXPECT_TRUE(c.room.contains(framed));
}

INSTANTIATE_TEST_SUITE_P(Screens, FirstPlace,
    ::testing::Values(
        PlaceCase { "Screen1920x1200", QRect(0, 0, 1920, 1200), QRect(96, 60, 1710, 1041) },
        PlaceCase { "Screen1280x1024", QRect(0, 0, 1280, 1024), QRect(64, 51, 1134, 883) },
        PlaceCase { "ScreenTooSmall", QRect(0, 0, 800, 600), QRect(0, 0, 782, 561) },
        PlaceCase { "SecondScreenBesideTheFirst", QRect(1920, 30, 1920, 1170),
            QRect(2016, 88, 1710, 1014) }),
    [](const auto& info) { return std::string(info.param.what); });

// Each test starts without a kept place, as a first run does, and leaves none.
class HostWindow : public ::testing::Test {
protected:
    HostWindow() { forget(); }
    ~HostWindow() override { forget(); }
    static void forget()
    {
        QSettings(QLatin1String(kZt4rSettingsOrganization), QStringLiteral("zt4r"))
            .remove(QStringLiteral("host/mainWindowGeometry"));
    }
};

// A window moved and resized, kept, opens there in the next run.
TEST_F(HostWindow, OpensWhereItWasLastTime)
{
    QRect kept;
    {
        HostMainWindow window;
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.setGeometry(QRect(40, 50, 640, 480));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window.geometry() == QRect(40, 50, 640, 480); }));
        kept = window.geometry();
        window.storePlace();
    }
    HostMainWindow again;
    again.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&again));
    EXPECT_EQ(again.geometry(), kept);
}

// Quit in the host's menu, by its key too, asks what closing the window asks.
TEST_F(HostWindow, QuitAsksWhatClosingAsks)
{
    HostMainWindow window;
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QSignalSpy asked(&window, &HostMainWindow::closeRequested);
    auto* quit = window.findChild<QAction*>(QStringLiteral("quitAction"));
    ASSERT_NE(quit, nullptr);
    EXPECT_EQ(quit->shortcut(), QKeySequence(QStringLiteral("Ctrl+Q")));
    QTest::keyClick(&window, Qt::Key_Q, Qt::ControlModifier);
    EXPECT_EQ(asked.count(), 1);
    window.close();
    EXPECT_EQ(asked.count(), 2) << "as the close button does";
    EXPECT_TRUE(window.isVisible()) << "the host ends the component first";
}

} // namespace
