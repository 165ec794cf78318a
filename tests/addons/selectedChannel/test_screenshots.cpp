// Pictures of the window for a person to look at (build/screenshots/), at the scale the run
// has (QT_SCALE_FACTOR): unbound, bound at one channel of each kind, and a locked window; and
// the send cells, whose numbers show and whose on and pre buttons take clicks on their
// pictures.
#include "SelectedChannelTestSupport.h"

#include "CFader.h"
#include "CLabelDisplay.h"
#include "COnOffButton.h"
#include "TestSupport.h"
#include "mem_desc_names.h"

#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QScreen>
#include <QSet>
#include <QTest>

using namespace zt4r::test;

namespace {

QString scaleTag()
{
    return QStringLiteral("%1x").arg(qRound(qApp->devicePixelRatio() * 100) / 100.0);
}

// Saves the window and checks that it is the whole window and not blank.
void shoot(QWidget& window, const QString& state)
{
    const QPixmap grab = window.grab();
    const qreal ratio = grab.devicePixelRatio();
    EXPECT_EQ(grab.size(), QSize(qRound(825 * ratio), qRound(615 * ratio))) << state.toStdString();
    const QImage image = grab.toImage();
    QSet<QRgb> colours;
    for (int y = 0; y < image.height(); y += 7)
        for (int x = 0; x < image.width(); x += 7)
            colours.insert(image.pixel(x, y));
    EXPECT_GT(colours.size(), 50) << state.toStdString();
    QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
    const QString file
        = QStringLiteral(ZT4R_SCREENSHOT_DIR "/selectedChannel_%1_%2.png").arg(state, scaleTag());
    EXPECT_TRUE(image.save(file)) << file.toStdString();
}

class SelectedChannelScreens : public SelectedChannelWindowTest { };

TEST_F(SelectedChannelScreens, UnboundAndAtEachKind)
{
    showWindow();
    shoot(window(), "unbound");
    bind();
    const struct {
        int index;
        const char* name;
    } kinds[] = { { 0, "ch1" }, { 48, "stin1l" }, { 56, "mix1" }, { 72, "matrix1" }, { 80, "stl" },
        { 82, "mono" } };
    for (const auto& k : kinds) {
        api()->MAPI_connectWidgets(&window(), k.index);
        processEventsFor(50);
        shoot(window(), QStringLiteral("bound_%1").arg(QLatin1String(k.name)));
    }
}

class SelectedChannelLockedScreens : public SelectedChannelWindowTest {
protected:
    SelectedChannelLockedScreens()
        : SelectedChannelWindowTest(selectedChannelAddOn::kAdditionalView)
    {
    }
};

TEST_F(SelectedChannelLockedScreens, LockedWindow)
{
    bind();
    showWindow();
    EXPECT_EQ(window().windowTitle(), "Selected Channel [Locked]");
    shoot(window(), "locked");
}

// In every cell of the three grids the number shows and the on and pre buttons take a click
// on their pictures, through the window as a user's click comes.
TEST(SendCells, NumbersShowAndButtonsTakeClicksOnTheirPictures)
{
    selectedChannel form;
    form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
    int cells = 0;
    for (const QList<QWidget*>* grid :
        { &form.mixSendWidgets, &form.matrixSendWidgets, &form.stMonoSendWidgets }) {
        // The matrix-send and the stereo/mono grid lie at one place and show one at a time.
        form.stMonoSendGroup->setVisible(grid == &form.stMonoSendWidgets);
        form.matrixSendGroup->setVisible(grid != &form.stMonoSendWidgets);
        for (QWidget* cell : *grid) {
            ++cells;
            const QString n = cell->objectName().section(QLatin1Char('_'), 1);
            QWidget* number
                = cell->findChildren<QFrame*>(QRegularExpression("DialNumber_")).value(0);
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(form.childAt(centreIn(number, &form)), number)
                << cell->objectName().toStdString();
            for (const char* name : { "onButton_", "preButton_" }) {
                auto* button = cell->findChild<COnOffButton*>(QLatin1String(name) + n);
                ASSERT_NE(button, nullptr);
                const QPoint at = centreIn(button, &form, button->pictureRect().center());
                EXPECT_EQ(form.childAt(at), button)
                    << cell->objectName().toStdString() << " " << name;
                const bool before = button->isOn();
                QTest::mouseClick(form.windowHandle(), Qt::LeftButton, {}, at);
                EXPECT_NE(button->isOn(), before)
                    << cell->objectName().toStdString() << " " << name;
            }
        }
    }
    EXPECT_EQ(cells, 27);
}

} // namespace
