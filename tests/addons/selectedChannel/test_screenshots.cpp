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

#include <QSet>
#include <QTest>

using namespace zt4r::test;

namespace {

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

// The fader at its bottom reads minus infinity, drawn with the infinity sign.
TEST_F(SelectedChannelScreens, FaderAtTheBottomShowsMinusInfinity)
{
    bind();
    showWindow();
    m_console.sendParameterChange(kInputFader, kFader, 0, 0);
    m_console.sendParameterChange(kInputFader, kFader, 0, 1);
    ASSERT_TRUE(waitUntil([&] { return window().stereoFader->value() == 1; }));
    m_console.sendParameterChange(kInputFader, kFader, 0, 0);
    ASSERT_TRUE(waitUntil([&] { return window().stereoFader->value() == 0; }));
    const QString text = window().faderFaderDisplay->text();
    EXPECT_TRUE(text.contains(QChar(0x20AC)) || text.contains(QChar(0x221E))) << text.toStdString();
    shoot(window(), "fader_at_0");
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
