// The meter plug-ins in the editor host: the built component loads the three from its plug-in
// folder, Windows > Meter offers the two tabs of the one "Meter" window, Ctrl+7 opens it on
// INPUT METER; online the virtual console's levels move the bars and PEAK HOLD reaches it; and
// the pictures of the window's states at the run's scale.
#include "CMeter.h"
#include "COnOffButton.h"
#include "CPopup.h"
#include "CQKTabWidget.h"
#include "EditorHostFixture.h"
#include "Screenshots.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QAction>
#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QPainter>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>

using zt4r::test::devicePixels;
using zt4r::test::distinctColours;
using zt4r::test::EditorHostFixture;
using zt4r::test::processEventsFor;
using zt4r::test::saveScreenshot;
using zt4r::test::scaleTag;
using zt4r::test::waitUntil;

namespace {

// Saves build/screenshots/meter_<state>_<scale>.png after checking it is the whole window and
// not blank.
void shoot(QWidget& window, const QString& state)
{
    const QPixmap grab = window.grab();
    const qreal ratio = grab.devicePixelRatio();
    EXPECT_EQ(grab.size(), devicePixels(QSize(1000, 602), ratio)) << state.toStdString();
    const QImage image = grab.toImage();
    EXPECT_GT(distinctColours(image, 5), 20) << state.toStdString();
    saveScreenshot(image, QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("meter_%1_%2.png").arg(state, scaleTag()));
}

class MeterInTheHost : public ::testing::Test, protected EditorHostFixture {
protected:
    explicit MeterInTheHost(bool online = false, bool frame48 = true)
    {
        if (online) {
            createOnlineHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT), frame48);
            // Channels on with their faders up at different heights, so their meters move.
            for (int channel = 0; channel < 56; ++channel) {
                console().setValue(kInputOn, kChannelOn, channel, 1);
                console().setValue(kInputFader, kFader, channel, 560 + 8 * channel);
            }
        } else {
            createHost(QStringLiteral(ZT4R_RUNTIME_COMPONENT));
        }
        showHost([&] { return meterMenu() != nullptr; });
    }

    QMenu* meterMenu() const
    {
        for (QMenu* menu : m_window.pageContainer()->findChildren<QMenu*>()) {
            if (menu->title() == "Meter")
                return menu;
        }
        return nullptr;
    }
    QAction* entry(const char* text) const
    {
        for (QAction* action : meterMenu()->actions()) {
            if (action->text() == QLatin1String(text))
                return action;
        }
        return nullptr;
    }
    QList<QWidget*> meterWindows() const { return windowsNamed("Meter"); }
    QWidget* meterWindow() const
    {
        const QList<QWidget*> found = meterWindows();
        return found.isEmpty() ? nullptr : found.first();
    }
    int shownTab() const
    {
        auto* tabs = meterWindow()->findChild<CQKTabWidget*>("TabWidget");
        return tabs ? tabs->tabId() : -2;
    }
    QWidget* page(const char* name) const { return meterWindow()->findChild<QWidget*>(name); }
    // Opens the window from the menu entry and waits for its tab's page.
    void open(const char* text, int tab, const char* pageName)
    {
        entry(text)->trigger();
        ASSERT_TRUE(waitUntil([&] {
            return meterWindow() != nullptr && shownTab() == tab && page(pageName) != nullptr;
        }));
    }
    static QList<CMeter*> bars(QWidget* page)
    {
        QList<CMeter*> out;
        for (CMeter* meter : page->findChildren<CMeter*>()) {
            if (!meter->isLamp())
                out << meter;
        }
        return out;
    }
};

TEST_F(MeterInTheHost, OneWindowWithTwoTabs)
{
    ASSERT_NE(entry("Input Meter"), nullptr);
    ASSERT_NE(entry("Output Meter"), nullptr);
    EXPECT_EQ(entry("Input Meter")->shortcut(), QKeySequence("Ctrl+7"));

    open("Output Meter", 1, "OutputMeter");
    EXPECT_EQ(meterWindow()->windowTitle(), "Meter");
    EXPECT_EQ(meterWindow()->size(), QSize(1000, 602));
    // The window is made as kind 1 and then switched: its input page is made on the way.
    EXPECT_NE(page("InputMeter"), nullptr);

    m_window.activateWindow();
    QTest::keyClick(&m_window, Qt::Key_7, Qt::ControlModifier);
    ASSERT_TRUE(waitUntil([&] { return shownTab() == 0 && page("InputMeter") != nullptr; }));
    EXPECT_EQ(meterWindows().size(), 1);
    open("Output Meter", 1, "OutputMeter");
    EXPECT_EQ(meterWindow()->findChildren<QWidget*>("OutputMeter").size(), 1);
    EXPECT_EQ(meterWindow()->findChildren<QWidget*>("InputMeter").size(), 1);
    EXPECT_EQ(meterWindows().size(), 1);
    EXPECT_EQ(bars(page("InputMeter")).size(), 56);
    EXPECT_EQ(bars(page("OutputMeter")).size(), 32);
}

class MeterOnlineInTheHost : public MeterInTheHost {
protected:
    explicit MeterOnlineInTheHost(bool frame48 = true)
        : MeterInTheHost(true, frame48)
    {
    }
    void goOnline() { waitUntilOnline(); }
    static void debugLevels(QWidget* page)
    {
        int requesting = 0, visible = 0, ready = 0;
        for (CMeter* meter : bars(page)) {
            requesting += meter->requesting();
            visible += meter->isVisible();
            ready += meter->memAPIReady();
        }
        ADD_FAILURE() << "requesting " << requesting << " visible " << visible << " ready "
                      << ready;
    }
    // Waits until some bars of the page show a level.
    bool levelsMove(QWidget* page)
    {
        return waitUntil(
                   [&] {
                       int moving = 0;
                       for (CMeter* meter : bars(page))
                           moving += meter->isVisible() && meter->level() > 0 ? 1 : 0;
                       return moving > 8;
                   },
                   10000)
            || (debugLevels(page), false);
    }
};

TEST_F(MeterOnlineInTheHost, LevelsMoveTheBarsAndPeakHoldReachesTheConsole)
{
    goOnline();
    open("Input Meter", 0, "InputMeter");
    ASSERT_TRUE(levelsMove(page("InputMeter")));
    processEventsFor(200);
    shoot(*meterWindow(), "input_levels_48");

    // The point set at the console re-targets every bar and sigma lamp of the page.
    console().sendParameterChange(kSetupMeterSetup, kMeterSetupInpPoint, 0, 2);
    EXPECT_TRUE(waitUntil([&] {
        for (CMeter* meter : page("InputMeter")->findChildren<CMeter*>()) {
            if (meter->element != (meter->isLamp() ? kMeterInputSigma : kMeterInput)
                || meter->parameter != kMeterInPostOn)
                return false;
        }
        return true;
    }));

    open("Output Meter", 1, "OutputMeter");
    ASSERT_TRUE(levelsMove(page("OutputMeter")));
    auto* peakHold = page("OutputMeter")->findChild<COnOffButton*>("onoff_peakhold2");
    ASSERT_NE(peakHold, nullptr);
    QTest::mouseClick(peakHold, Qt::LeftButton, {}, peakHold->rect().center());
    EXPECT_TRUE(
        waitUntil([&] { return console().value(kSetupMeterSetup, kMeterSetupPeakHold, 0) == 1; }));
    // The hold reaches the meters through the model a few turns later: once it holds, the peak
    // stays above the level as the test signal (a 4 s swing) falls.
    CMeter* mix1 = bars(page("OutputMeter")).first();
    EXPECT_TRUE(waitUntil([&] { return mix1->peak() > mix1->level(); }, 10000));
    // Held, a bar's peak never falls while the test signal swings down and up again.
    int held = mix1->peak();
    bool fell = false;
    for (int i = 0; i < 20; ++i) {
        processEventsFor(100);
        fell = fell || mix1->peak() < held;
        held = std::max(held, mix1->peak());
    }
    EXPECT_FALSE(fell);
    EXPECT_GE(held, mix1->level());
    EXPECT_GT(held, 0);
    shoot(*meterWindow(), "output_peakhold");
}

// A console that falls silent takes the link offline after its time-out; the model then resets
// every level and peak, and with no meter data coming they stay at the floor.
TEST_F(MeterOnlineInTheHost, GoingOfflineResetsTheLevels)
{
    goOnline();
    open("Input Meter", 0, "InputMeter");
    ASSERT_TRUE(levelsMove(page("InputMeter")));
    const auto allAtTheFloor = [&] {
        for (CMeter* meter : page("InputMeter")->findChildren<CMeter*>()) {
            if (meter->level() != 0 || meter->peak() != 0)
                return false;
        }
        return true;
    };
    ASSERT_FALSE(allAtTheFloor());
    console().setSilent(true);
    ASSERT_TRUE(waitUntil(allAtTheFloor, 20000));
    processEventsFor(500);
    EXPECT_TRUE(allAtTheFloor());
}

TEST_F(MeterOnlineInTheHost, TheMeterPointPopUpsOfferThreePointsAndAClickPicksOne)
{
    goOnline();
    const struct {
        const char* entry;
        int tab;
        const char* page;
        const char* popup;
        int parameter;
        QStringList points;
        const char* state;
    } pages[] = {
        { "Input Meter", 0, "InputMeter", "popup_inpoint", kMeterSetupInpPoint,
            { "PRE HPF", "PRE FADER", "POST ON" }, "meterpoint_input" },
        { "Output Meter", 1, "OutputMeter", "popup_meterpoint", kMeterSetupOutPoint,
            { "PRE EQ", "PRE FADER", "POST ON" }, "meterpoint_output" },
    };
    for (const auto& p : pages) {
        open(p.entry, p.tab, p.page);
        auto* popup = page(p.page)->findChild<CPopup*>(QLatin1String(p.popup));
        ASSERT_NE(popup, nullptr) << p.popup;
        QStringList texts;
        for (const CPopup::Entry& e : popup->entries())
            texts << e.text;
        EXPECT_EQ(texts, p.points) << "no blank entry after the last point";
        QTest::mouseClick(popup, Qt::LeftButton, {}, popup->rect().center());
        ASSERT_TRUE(waitUntil([&] { return popup->openList() != nullptr; }));
        CPopupList* list = popup->openList();
        processEventsFor(50);
        // The open list is a window of its own: the picture shows the window with it on top.
        QPixmap shot = meterWindow()->grab();
        QPainter painter(&shot);
        painter.drawPixmap(
            meterWindow()->mapFromGlobal(list->mapToGlobal(QPoint(0, 0))), list->grab());
        painter.end();
        shoot(*meterWindow(), QLatin1String(p.state)); // the checks of a whole window
        saveScreenshot(shot.toImage(), QStringLiteral(ZT4R_SCREENSHOT_DIR),
            QStringLiteral("meter_%1_open_%2.png").arg(QLatin1String(p.state), scaleTag()));
        QTest::mouseClick(list, Qt::LeftButton, {}, list->cellRect(2).center());
        EXPECT_TRUE(waitUntil([&] { return popup->openList() == nullptr; }));
        EXPECT_TRUE(waitUntil([&] {
            return console().value(kSetupMeterSetup, p.parameter, 0) == 2;
        })) << p.entry;
    }
}

class MeterOnline32InTheHost : public MeterOnlineInTheHost {
protected:
    MeterOnline32InTheHost()
        : MeterOnlineInTheHost(false)
    {
    }
};

TEST_F(MeterOnline32InTheHost, TheThirtyTwoChannelFrameHidesInputs33To48)
{
    goOnline();
    open("Input Meter", 0, "InputMeter");
    ASSERT_TRUE(levelsMove(page("InputMeter")));
    const QList<CMeter*> all = bars(page("InputMeter"));
    int hidden = 0;
    for (CMeter* meter : all)
        hidden += meter->isVisible() ? 0 : 1;
    EXPECT_EQ(hidden, 16);
    processEventsFor(200);
    shoot(*meterWindow(), "input_levels_32");
}

} // namespace
