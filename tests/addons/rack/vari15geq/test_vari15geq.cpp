// The Vari15 GEQ plug-in over the real model and the virtual console: its kinds and forms,
// the bands left of each section and the disabled band look, the coalesced section refreshes,
// the output finder of section B, the link of A and B, and screenshots.
#include "AddOnWindowTest.h"
#include "BoxAnswerer.h"
#include "CFader.h"
#include "CLabelDisplay.h"
#include "CSearchablePopup.h"
#include "FormChecks.h"
#include "Screenshots.h"
#include "TestSupport.h"
#include "Vari15GEQAddOn.h"
#include "Vari15GEQIEditorExtensions.h"
#include "Vari15GEQLinking.h"

#include <QPointer>
#include <QTest>
#include <QTimer>

#include <algorithm>

namespace zt4r::test {
namespace {

// The first argument of consoleSets and modelValue, followed by the parameter and the rack counted
// from 0. Mount type 2, written to parameter 0 of this element, puts a Vari15 GEQ on the rack.
constexpr short kRackMount = 125;
constexpr short kGEQ = 126;
constexpr short kGEQLRLink = 2;
constexpr short kGEQOnR = 4;
constexpr short kAvailableBandsL = 7;
// Gains lie one after another: section A's 31 bands take 9 to 39, so section B starts at 40. Band
// faders count from 1, so the fader of band 2 in A belongs to parameter 10.
constexpr short kGainL1 = 9;
constexpr short kGainR1 = 40;

// Client services that open the plug-in's own windows as the host does.
class Vari15Services : public RecordingServices {
public:
    // Both pointers are borrowed. The fixture fills them in before it opens a window through these
    // services.
    Vari15GEQAddOn* addOn = nullptr;
    IMemAPI* model = nullptr;
    // Runs on the link dialog once it has its model and before the caller receives it. When empty
    // it is skipped.
    std::function<void(QWidget*)> onDialog;

    // The plug-in's own windows are created here, with neither the rectangle nor the show flag
    // applied, so a test shows the window itself. Other class ids go on to the recording base
    // class, with a null rectangle.
    LONG UI_openEditor(const QUuid& id, int kind, QWidget** out, const QRect*, bool show) override
    {
        if (id != guidToQUuid(Vari15GEQAddOn::kClassId))
            return RecordingServices::UI_openEditor(id, kind, out, nullptr, show);
        LONG result = 0;
        QWidget* window = addOn->createWindow(kind, &result);
        if (!window)
            return E_FAIL;
        // The model is attached before the hook runs and before the window is handed out, so both
        // find it already connected.
        addOn->editorExtensions(window, &result)->setMemAPI(model);
        if (kind == Vari15GEQAddOn::kLinkDialog && onDialog)
            onDialog(window);
        *out = window;
        return S_OK;
    }
};

class Vari15Test : public AddOnWindowTest {
protected:
    Vari15Test()
        : m_addOn(TComObjectBlock::create<Vari15GEQAddOn>(nullptr))
    {
        // The services get their add-on and model before they are registered with either side, as
        // a request to open an editor uses both.
        m_services.addOn = m_addOn;
        m_services.model = api();
        api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
        m_addOn->setServices(api(), &m_services);
    }
    ~Vari15Test() override
    {
        // The windows go first, while the add-on that created them is still referenced and
        // m_services still exists. The base class destructor would run only after m_services is
        // gone.
        deleteWindows();
        m_addOn->Release();
    }
    // An editor on rack r holding a Vari15 GEQ, rebound to it.
    Vari15GEQIEditorExtensions* editorOn(int r)
    {
        // The mount comes before the editor, so that the rack already holds a Vari15 GEQ when the
        // window binds to it.
        consoleSets(kRackMount, 0, r, 2);
        QWidget* window = nullptr;
        m_services.UI_openEditor(guidToQUuid(Vari15GEQAddOn::kClassId), 5, &window, nullptr, false);
        // Listed for deleteWindows in the destructor.
        m_windows << window;
        auto* w = dynamic_cast<Vari15GEQIEditorExtensions*>(window);
        // The same window kind serves for every rack; this call is what points it at rack r.
        w->setChannel(r);
        EXPECT_TRUE(
            waitUntil([&] { return w->rebindings() >= 1 && w->bandFader(0, 1)->channel == r; }));
        // Leaves time for refreshes still pending after the rebinding, so that they don't mix with
        // what the test does next.
        processEventsFor(150);
        return w;
    }
    // Uses n bands of section A of rack r (0-7): the model counts them.
    void useBandsA(int r, int n)
    {
        // Takes every other band: n = 3 sets parameters 9, 11 and 13, which are bands 1, 3 and 5.
        // n must stay at 16 or below, since a 17th step would write parameter 41, in section B.
        for (int band = 0; band < n; ++band)
            consoleSets(kGEQ, kGainL1 + 2 * band, r, 30);
    }

    Vari15GEQAddOn* m_addOn;
    Vari15Services m_services;
};

TEST(Vari15GEQAddOnKinds, TenKindsAndTheLinkDialogHandedOutUnrun)
{
    Vari15GEQAddOn* addOn = TComObjectBlock::create<Vari15GEQAddOn>(nullptr);
    LONG result = 0;
    EXPECT_EQ(addOn->windowCount(&result), 10);
    TEditorWindowDescriptor* d = addOn->windowDescriptor(10, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->classId, QUuid("{466FCA50-BDE3-49E0-8840-6FAFA7A2CBA2}"));
    EXPECT_EQ(*d->caption, "GEQ LINKING");
    EXPECT_EQ(d->flags, 0x29);
    addOn->freeWindowDescriptor(d);
    d = addOn->windowDescriptor(3, &result);
    EXPECT_EQ(*d->caption, "GEQ Editor - 3");
    EXPECT_EQ(d->menuPath, nullptr);
    addOn->freeWindowDescriptor(d);
    // Kinds run from 1 to 10, so 11 is the first one past the end: no window, and the failure is
    // reported through result.
    EXPECT_EQ(addOn->createWindow(11, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    addOn->Release();
}

class Vari15Forms : public Vari15Test, public ::testing::WithParamInterface<bool> { };

TEST_P(Vari15Forms, FormIsSound)
{
    // The frame is chosen before any form is created; true stands for the 48-channel one, as the
    // test suffixes show.
    dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr))->MAPI_setModelVariant(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_VARI15_IMAGES);
    options.channels = { QStringLiteral("00"), QStringLiteral("05") };
    // A local copy, because a lambda can't capture a data member by name.
    Vari15GEQAddOn* addOn = m_addOn;
    for (int kind : { 1, 9, 10 }) {
        const QStringList problems = formProblems(
            [addOn, kind] {
                LONG result = 0;
                return addOn->createWindow(kind, &result);
            },
            *api(), options);
        EXPECT_TRUE(problems.isEmpty()) << kind << problems.join('\n').toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Frames, Vari15Forms, ::testing::Bool(),
    [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "On48" : "On32"; });

TEST_F(Vari15Test, TheCounterShowsTheBandsLeftInWhiteOrAmber)
{
    Vari15GEQIEditorExtensions* w = editorOn(2);
    const struct {
        int used;
        int left;
        bool amber;
    } steps[] = { { 0, 15, false }, { 11, 4, false }, { 12, 3, true }, { 15, 0, true } };
    // Carries on across the steps, so each one adds only the missing bands: the step to 12 sets
    // just one more after 11. Used and left always add up to 15, and amber starts at 3 left.
    int used = 0;
    for (const auto& s : steps) {
        SCOPED_TRACE(s.left);
        for (; used < s.used; ++used)
            consoleSets(kGEQ, kGainL1 + 2 * used, 2, 30);
        // Checks the model's own count first, so a wrong count is told apart from a wrong display.
        ASSERT_EQ(modelValue(kGEQ, kAvailableBandsL, 2), s.left);
        CLabelDisplay* counter = w->availableBands(Vari15GEQ::kA);
        EXPECT_TRUE(waitUntil([&] {
            return counter->text() == QStringLiteral(" %1 ").arg(s.left);
        })) << counter->text().toStdString();
        EXPECT_EQ(counter->palette().color(QPalette::WindowText),
            s.amber ? QColor(255, 204, 0) : QColor(255, 255, 255));
    }
    // None left: the unused bands are drawn disabled, the used ones normally.
    EXPECT_TRUE(waitUntil([&] { return w->bandFader(Vari15GEQ::kA, 2)->usesDisabledImage(); }));
    // The used bands are the odd ones, 1 to 29, so fader 1 is in use and fader 2 is not. Section
    // B's fader 2 stays normal because the shortage is A's alone.
    EXPECT_FALSE(w->bandFader(Vari15GEQ::kA, 1)->usesDisabledImage());
    EXPECT_FALSE(w->bandFader(Vari15GEQ::kB, 2)->usesDisabledImage());

    // End to end: at 0 the model refuses a new band and the fader shows its value again.
    CFader* unused = w->bandFader(Vari15GEQ::kA, 2);
    unused->setFocus();
    QTest::keyClick(unused, Qt::Key_PageUp);
    // The gain is 0 before the key press too, so the check means something only after the key has
    // had time to take effect.
    processEventsFor(150);
    EXPECT_EQ(modelValue(kGEQ, kGainL1 + 1, 2), 0);
    EXPECT_TRUE(waitUntil([&] { return unused->value() == 0; }));
    // A band back to 0 dB gives one back: every fader of A drawn normally.
    consoleSets(kGEQ, kGainL1, 2, 0);
    EXPECT_TRUE(waitUntil([&] { return !unused->usesDisabledImage(); }));
    EXPECT_TRUE(waitUntil([&] { return w->availableBands(Vari15GEQ::kA)->text() == " 1 "; }));
}

TEST_F(Vari15Test, SectionBOffDisablesOnlyItsFadersAndBurstsRefreshOncePerSection)
{
    Vari15GEQIEditorExtensions* w = editorOn(1);
    consoleSets(kGEQ, kGEQOnR, 1, 0);
    EXPECT_TRUE(waitUntil([&] {
        for (int band = 1; band <= 31; ++band)
            if (!w->bandFader(Vari15GEQ::kB, band)->usesDisabledImage())
                return false;
        return true;
    }));
    EXPECT_FALSE(w->bandFader(Vari15GEQ::kA, 1)->usesDisabledImage());

    // Lets the refreshes caused by switching B off finish before the counters are read as a
    // baseline.
    processEventsFor(150);
    const int a = w->refreshes(Vari15GEQ::kA);
    const int b = w->refreshes(Vari15GEQ::kB);
    // Twenty changes of A's band count in one go.
    for (int n = 0; n < 20; ++n)
        w->updateAvailableFadersA(n % 15);
    // The argument differs from call to call (0 to 14, then 0 to 4), yet one refresh must cover
    // all twenty. The wait catches that refresh, and the pause after it gives any surplus one time
    // to show up.
    EXPECT_TRUE(waitUntil([&] { return w->refreshes(Vari15GEQ::kA) == a + 1; }));
    processEventsFor(150);
    EXPECT_EQ(w->refreshes(Vari15GEQ::kA), a + 1);
    EXPECT_EQ(w->refreshes(Vari15GEQ::kB), b);
}

// EQ FLAT A and B are triggers: a Yes flattens the section and reaches the console also
// while its flag reads the 1 a console left in it.
TEST_F(Vari15Test, EachFlatFlattensAlsoWhileItsFlagReadsOne)
{
    constexpr short kGEQFlatL = 5;
    constexpr short kGEQFlatR = 6;
    const struct {
        const char* button;
        short flag;
        short firstGain;
    } sections[] = { { "eqflat_A", kGEQFlatL, kGainL1 }, { "eqflat_B", kGEQFlatR, kGainR1 } };
    Vari15GEQIEditorExtensions* w = editorOn(3);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    for (const auto& s : sections) {
        SCOPED_TRACE(s.button);
        consoleSets(kGEQ, s.firstGain, 3, 30);
        // With the flag already at 1, writing 1 again changes no value, so a path that forwards
        // only changed values would send nothing to the console.
        storeWithTheRulesOff({ kGEQ, s.flag, 3 }, 1);
        ASSERT_EQ(modelValue(kGEQ, s.flag, 3), 1);
        // Earlier traffic is drained and cleared, so that what is found below comes from the
        // click.
        settle();
        m_console.clearReceived();
        // Must exist before the click, because the box is answered while the click is still being
        // handled.
        BoxAnswerer answerer([](QMessageBox* box) { clickYes(box); });
        QTest::mouseClick(w->findChild<QAbstractButton*>(s.button), Qt::LeftButton);
        EXPECT_EQ(answerer.shown, 1);
        EXPECT_TRUE(waitUntil([&] { return modelValue(kGEQ, s.firstGain, 3) == 0; }));
        EXPECT_TRUE(waitUntil([&] {
            settle();
            const auto sent = changesReceived();
            // Compares the address only, not the value sent.
            return std::find(sent.begin(), sent.end(), Address { kGEQ, s.flag, 3 }) != sent.end();
        }));
    }
}

TEST_F(Vari15Test, OutputFinderBShowsTheDestinationFedBySectionB)
{
    const auto insert = 139; // kPatchInInsertInput
    // Channel 6 is input 7, as channels count from 0; in the same way the editor below is opened
    // on rack 1 for rack 2.
    consoleSets(insert, 0, 6, 108); // rack 2's B feeds input 7's insert
    Vari15GEQIEditorExtensions* w = editorOn(1);
    EXPECT_EQ(w->outputFinder(Vari15GEQ::kB)->sourceValue(), 3);
    EXPECT_TRUE(waitUntil([&] { return w->outputB_Menu->currentRawSelection() == 63; }))
        << w->outputB_Menu->currentRawSelection();
    EXPECT_NE(w->outputA_Menu->currentRawSelection(), 63);
}

TEST_F(Vari15Test, LinkingBToAAndBreakingItAgain)
{
    Vari15GEQIEditorExtensions* w = editorOn(2);
    m_services.onDialog = [](QWidget* window) {
        // The hook runs before the dialog is shown, so the click is put off to the event loop.
        // Using the window as context drops the timer if the window is deleted first.
        QTimer::singleShot(0, window, [window] {
            ASSERT_TRUE(waitUntil([&] { return window->isVisible(); }));
            auto* dialog = static_cast<Vari15GEQLinkingIEditorExtensions*>(window);
            EXPECT_EQ(dialog->right2left_button->text(), "B -> A");
            dialog->right2left_button->click();
        });
    };
    w->link_button->click();
    // A link value of 2 means B to A; 0 means not linked.
    EXPECT_TRUE(waitUntil([&] { return modelValue(kGEQ, kGEQLRLink, 2) == 2; }));
    EXPECT_TRUE(w->link_button->isOn());
    // Linked: the question comes in place of the dialog.
    m_services.onDialog = nullptr;
    // No comes first because it leaves the link at 2, which the Yes round then needs in order to
    // break it to 0.
    for (bool yes : { false, true }) {
        SCOPED_TRACE(yes);
        BoxAnswerer answerer([yes](QMessageBox* box) {
            box->button(yes ? QMessageBox::Yes : QMessageBox::No)->click();
        });
        w->link_button->click();
        EXPECT_EQ(answerer.text, "Break Link? (A-B)");
        EXPECT_TRUE(waitUntil([&] { return modelValue(kGEQ, kGEQLRLink, 2) == (yes ? 0 : 2); }));
    }
}

// Each band of both sections shows its frequency over its fader.
TEST_F(Vari15Test, ScreensShowEachBandsFrequency)
{
    Vari15GEQIEditorExtensions* w = editorOn(0);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    const QPixmap grab = w->grab();
    for (int section : { Vari15GEQ::kA, Vari15GEQ::kB }) {
        QWidget* scale = w->bandFader(section, 1)->parentWidget();
        const int scaleTop = scale->mapTo(w, QPoint()).y();
        for (int band = 1; band <= 31; ++band) {
            CFader* fader = w->bandFader(section, band);
            const int x = fader->mapTo(w, fader->rect().center()).x();
            // The strip is 7 pixels wide, from x - 3 to x + 3, and 18 high, ending one row short
            // of the scale's top edge. It is given in logical pixels, hence the ratio passed
            // along.
            EXPECT_TRUE(holdsLettering(
                grab.toImage(), QRect(x - 3, scaleTop - 19, 7, 18), grab.devicePixelRatio()))
                << section << " " << band;
        }
    }
}

TEST_F(Vari15Test, ScreensOfSectionAWithThreeBandsLeft)
{
    Vari15GEQIEditorExtensions* w = editorOn(3);
    // 12 of the 15 bands used leaves the 3 that the counter is awaited to show.
    useBandsA(3, 12);
    // Section B gets cuts on every fifth band: 1, 6, 11, 16, 21 and 26.
    for (int band = 0; band < 6; ++band)
        consoleSets(kGEQ, kGainR1 + 5 * band, 3, -60);
    w->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    ASSERT_TRUE(waitUntil([&] { return w->availableBands(Vari15GEQ::kA)->text() == " 3 "; }));
    processEventsFor(150);
    const QPixmap grab = w->grab();
    const qreal ratio = grab.devicePixelRatio();
    // The form is 836 x 468 logical pixels; the grab is larger by the screen's ratio, which also
    // goes into the file name to keep runs at different scales apart.
    EXPECT_EQ(grab.size(), devicePixels(QSize(836, 468), ratio));
    saveScreenshot(grab.toImage(), QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("geq_vari15ThreeLeft_%1.png").arg(scaleTag(ratio)));
}

} // namespace
} // namespace zt4r::test
