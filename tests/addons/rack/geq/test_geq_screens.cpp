// Screenshots of the 31-band GEQ editor shaped, flat, and off with its link frame, and of the
// link dialog. The 200 % run repeats them.
#include "CFader.h"
#include "GEQTestSupport.h"
#include "Linking.h"
#include "Screenshots.h"
#include "TestSupport.h"

#include <QTest>
#include <QTimer>

namespace zt4r::test {
namespace {

// Brings an editor on a chosen rack into a given state through console messages, waits until the
// widgets show it and saves the picture, checking its size and that it is not blank. The helper
// expects two rebindings, the opening's and the rack change's, so it must not be given rack 0,
// where a new editor already stands. The link dialog is modal and is therefore photographed from a
// timer inside its own loop.
class GEQScreens : public GEQTest {
protected:
    GEQIEditorExtensions* shownEditor(int r)
    {
        GEQIEditorExtensions* w = editor(7);
        w->setChannel(r);
        waitForRebinding(w, 2);
        w->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(w));
        processEventsFor(150);
        return w;
    }
};

TEST_F(GEQScreens, ShapedFlatAndOffWithTheLinkFrame)
{
    consoleSets(125, 0, 2, 1);
    for (int band = 1; band <= 31; ++band)
        consoleSets(126, 8 + band, 2, 5 * (((band * 47) % 61) - 30));
    const auto [source, in1] = resolve("kPatchOutRackSrc/kRackIn1");
    consoleSets(source, in1, 2, 82);
    {
        GEQIEditorExtensions* w = shownEditor(2);
        // Rack 3, the partner of rack 2, has no 31-band GEQ yet; it gets one before the last
        // picture, where the frame must show.
        EXPECT_TRUE(w->linkBtnFrame->isHidden());
        shoot(*w, QStringLiteral("shaped"), QSize(836, 468));
        delete w;
    }
    for (int band = 1; band <= 31; ++band)
        consoleSets(126, 8 + band, 2, 0);
    {
        GEQIEditorExtensions* w = shownEditor(2);
        shoot(*w, QStringLiteral("flat"), QSize(836, 468));
        delete w;
    }
    consoleSets(125, 0, 3, 1);
    consoleSets(126, 3, 2, 0);
    for (int band = 1; band <= 31; band += 3)
        consoleSets(126, 8 + band, 2, 90);
    GEQIEditorExtensions* w = shownEditor(2);
    // The disabled look arrives with the off message, so a picture taken at once could still show
    // the faders as on.
    ASSERT_TRUE(waitUntil([&] { return w->bandFader(1)->usesDisabledImage(); }));
    EXPECT_FALSE(w->linkBtnFrame->isHidden());
    processEventsFor(50);
    shoot(*w, QStringLiteral("offLinked"), QSize(836, 468));
}

// Each band's frequency stands over its fader.
TEST_F(GEQScreens, EachBandShowsItsFrequency)
{
    GEQIEditorExtensions* w = shownEditor(2);
    const QPixmap grab = w->grab();
    const int scaleTop = w->fader_scale_bgnd->mapTo(w, QPoint()).y();
    for (int band = 1; band <= 31; ++band) {
        CFader* fader = w->bandFader(band);
        const int x = fader->mapTo(w, fader->rect().center()).x();
        // Looks at a strip 7 wide and 18 high, centred on the fader and ending just above the
        // scale. The rectangle is in widget units, so the pixel ratio goes along with it.
        EXPECT_TRUE(holdsLettering(
            grab.toImage(), QRect(x - 3, scaleTop - 19, 7, 18), grab.devicePixelRatio()))
            << band;
    }
}

TEST_F(GEQScreens, TheLinkDialog)
{
    consoleSets(125, 0, 6, 1);
    consoleSets(125, 0, 7, 1);
    GEQIEditorExtensions* w = shownEditor(7);
    bool shot = false;
    m_services.onDialog = [&](QWidget* window) {
        QTimer::singleShot(0, window, [&, window] {
            ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
            processEventsFor(50);
            shoot(*window, QStringLiteral("linkDialog"), window->size());
            EXPECT_EQ(window->windowTitle(), "CONFIRMATION");
            shot = true;
            // Ends the modal loop; without it the click below would not return.
            static_cast<QDialog*>(window)->reject();
        });
    };
    w->link_button->click();
    // Shows that the timer ran to its end, as its checks would otherwise be skipped unnoticed.
    EXPECT_TRUE(shot);
}

} // namespace
} // namespace zt4r::test
