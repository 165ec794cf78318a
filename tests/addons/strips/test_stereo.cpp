// The ST IN window over the real console model and the virtual console: its plug-in contract,
// its form on both frames, the channels of each half, the head-amp backgrounds, the surround
// and bus-type marks, the send switch and the first dynamics meters, and its keys.
#include "CMemProxyWidget.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "Screenshots.h"
#include "SendLevels.h"
#include "StereoAddOn.h"
#include "StereoIEditorExtensions.h"
#include "StripKeys.h"
#include "TestSupport.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Drives the window from both ends and compares what its widgets show with what the model holds.
// The fixture ties the memory proxy to the model before it creates the add-on; open() then makes a
// window, binds it to the model and lets the events settle. Values sent by the virtual console
// reach the widgets through the model, and clicks and typed keys are checked on the widgets and,
// for the select keys and the fader, in the model too. The add-on is reference counted, so its
// smart pointer gives it back with Release() instead of delete.
struct AddOnDeleter {
    void operator()(StereoAddOn* addOn) const { addOn->Release(); }
};

// Element numbers handed straight to consoleSets, without the lookup by name that the other
// settings go through.
constexpr short kPatchInInput = 138;
constexpr short kMixBusType = 34;

// Serves both TEST_F and TEST_P. The bool is the frame, true for the 48 variant, and exists only
// in the TEST_P runs, so a TEST_F body must not call GetParam().
class StInWindow : public LinkedConsole, public ::testing::WithParamInterface<bool> {
protected:
    StInWindow()
    {
        api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
        settle();
        m_addOn.reset(TComObjectBlock::create<StereoAddOn>(nullptr));
    }
    // Returns void because ASSERT_NE leaves the function with a plain return. Call it before the
    // window is created, as the form test does, so that the form is built for the chosen frame.
    void setFrame(bool is48)
    {
        auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
        ASSERT_NE(xtnd, nullptr);
        xtnd->MAPI_setModelVariant(is48);
    }
    // Returns a window already bound to the model. The caller owns it; the tests put it in a
    // unique_ptr at once.
    StereoIEditorExtensions* open()
    {
        auto* window = static_cast<StereoIEditorExtensions*>(m_addOn->createWindow(1, nullptr));
        window->setMemAPI(api());
        settle();
        processEventsFor(20);
        return window;
    }
    // Looks a parameter up by its path and returns the element of the first match, or -1 if there
    // is none. In that case *parameter is left as it was, so callers set it to 0 beforehand.
    short resolveElement(const char* name, short* parameter) const
    {
        IMemAPI::TAddressList list;
        api()->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + QLatin1String(name));
        short element = -1;
        if (list.count > 0) {
            element = list.entries[0].element;
            *parameter = list.entries[0].parameter;
        }
        // The entries array belongs to the caller of MAPI_resolveNamedAddress, so both fields have
        // to be copied out before this.
        delete[] list.entries;
        return element;
    }
    // Sends the change from the console's side and returns once the model holds the value, so a
    // test can check the widgets straight after the call.
    void consoleSets(short element, short parameter, short channel, int value)
    {
        m_console.sendParameterChange(element, parameter, channel, value);
        settle();
        ASSERT_TRUE(waitUntil([&] {
            return api()->MAPI_getValue(element, parameter, channel, 0, nullptr) == value;
        }));
        // The model has the value by now; this gives the window's widgets time to follow it.
        processEventsFor(30);
    }
    void consoleSets(const char* name, short channel, int value)
    {
        short parameter = 0;
        const short element = resolveElement(name, &parameter);
        // Stops a failed lookup here, before its -1 could be sent to the console as an element
        // number.
        ASSERT_GE(element, 0) << name;
        consoleSets(element, parameter, channel, value);
    }

    // Declared before the add-on, and so destroyed after it: the add-on is released while the
    // services that were passed to MAPI_associate still exist.
    RecordingServices m_services;
    std::unique_ptr<StereoAddOn, AddOnDeleter> m_addOn;
};

TEST_F(StInWindow, OneKindWithItsDescriptorAndWindow)
{
    LONG result = -1;
    EXPECT_EQ(m_addOn->windowCount(&result), 1);
    TEditorWindowDescriptor* d = m_addOn->windowDescriptor(1, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->classId, QUuid(QStringLiteral("{957F37B6-DC40-499B-8D9F-069D930BF602}")));
    EXPECT_EQ(*d->caption, "ST IN");
    EXPECT_EQ(*d->menuPath, "&Windows[/]Overview[/]ST IN");
    EXPECT_EQ(*d->shortcut, QKeySequence("Ctrl+Alt+4"));
    EXPECT_EQ(d->menuOrder, 204);
    EXPECT_EQ(d->controlIndex, 3);
    EXPECT_EQ(d->controlKind, 0);
    m_addOn->freeWindowDescriptor(d);
    // Kinds count from 1 and there is one, so 2 is the first number out of range, for the
    // descriptor as for createWindow.
    EXPECT_EQ(m_addOn->windowDescriptor(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    EXPECT_EQ(m_addOn->createWindow(2, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    std::unique_ptr<QWidget> window(m_addOn->createWindow(1, &result));
    ASSERT_TRUE(window);
    // result still held E_FAIL from the refused kind, so 0 here shows that a successful call
    // writes it too.
    EXPECT_EQ(result, 0);
    EXPECT_EQ(window->size(), QSize(432, 648));
    EXPECT_EQ(window->windowTitle(), "ST IN");
}

TEST_P(StInWindow, FormIsSoundAndThePatchListsFollowTheFrame)
{
    setFrame(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_STEREO_IMAGES);
    options.sharing = { { "onofLCR", "onofStereo" } };
    // The pattern matches an empty name as well as the scroll area's viewport, because the group
    // is optional.
    options.unplacedParents = QStringLiteral("^(qt_scrollarea_viewport)?$");
    const QStringList problems
        = formProblems([&] { return m_addOn->createWindow(1, nullptr); }, *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, StInWindow, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

TEST_F(StInWindow, EachHalfFollowsItsChannelOfThePair)
{
    std::unique_ptr<StereoIEditorExtensions> window(open());
    const QList<CStin1_4*> strips = window->stereoStrips();
    ASSERT_EQ(strips.size(), 4);
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(strips[k]->objectName(), QStringLiteral("ChannelStrip%1").arg(k + 1));
        // The four strips cover channels 48 to 55 in pairs, left even and right odd: k = 2 gives
        // 48 + 4 = 52 and 53, the numbers checked on the third strip below.
        EXPECT_EQ(strips[k]->popSourceL->channel, 48 + 2 * k);
        EXPECT_EQ(strips[k]->popSourceR->channel, 49 + 2 * k);
        EXPECT_EQ(strips[k]->fadFader->channel, 48 + 2 * k);
        EXPECT_EQ(strips[k]->CompositeAux->child(0)->channel, 48 + 2 * k);
    }
    CStin1_4* third = strips[2];
    EXPECT_EQ(third->dialHaGainL->channel, 52);
    EXPECT_EQ(third->dialHaGainR->channel, 53);
    EXPECT_EQ(third->threshGateL->channel, 52);
    EXPECT_EQ(third->threshGateR->channel, 53);
    EXPECT_EQ(third->threshGateL->stateBinding().channel, 52);
    EXPECT_EQ(third->threshGateL->thresholdBinding().channel, 52);
    // The select keys mark the pair's own channels.
    window->show();
    // The mouse clicks below go to a window that is really on the screen, so wait for it first.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    short parameter = 0;
    const short select = resolveElement("kBackupKeySelect/kKeySelectSelCh", &parameter);
    QTest::mouseClick(third->onofSelectL, Qt::LeftButton);
    EXPECT_TRUE(
        waitUntil([&] { return api()->MAPI_getValue(select, parameter, 0, 0, nullptr) == 52; }));
    QTest::mouseClick(third->onofSelectR, Qt::LeftButton);
    EXPECT_TRUE(
        waitUntil([&] { return api()->MAPI_getValue(select, parameter, 0, 0, nullptr) == 53; }));
    // Binding the same window again must reuse what the first binding made; the number of direct
    // children would grow if it created its objects twice.
    const QObjectList before = window->children();
    window->setMemAPI(api());
    EXPECT_EQ(window->children().size(), before.size()) << "a second binding adds nothing";
}

TEST_F(StInWindow, TheHeadAmpBackgroundFollowsBothHalves)
{
    std::unique_ptr<StereoIEditorExtensions> window(open());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CStin1_4* strip = window->stereoStrips().at(2);
    struct Row {
        int left, right, shown;
    };
    // 1: AD input 1, with a head amp; 0: no patch.
    for (const Row& row : { Row { 0, 0, 0 }, Row { 1, 0, 1 }, Row { 0, 1, 2 }, Row { 1, 1, 3 } }) {
        consoleSets(kPatchInInput, 0, 52, row.left);
        // A patched right half takes value 2 where the left takes 1, so the two halves are not
        // patched to the same input.
        consoleSets(kPatchInInput, 0, 53, row.right ? 2 : 0);
        EXPECT_EQ(strip->haBackgroundShown(), row.shown) << row.left << row.right;
        EXPECT_EQ(strip->onof48vL->isHidden(), !row.left);
        EXPECT_EQ(strip->labHaGainL->isHidden(), !row.left);
        EXPECT_EQ(strip->dialHaGainR->isHidden(), !row.right);
        EXPECT_EQ(strip->onof48vR->isHidden(), !row.right);
        // The phase keys stay visible in every row, patched or not, unlike the head-amp controls
        // above.
        EXPECT_FALSE(strip->onofPhaseL->isHidden());
        EXPECT_FALSE(strip->onofPhaseR->isHidden());
    }
    // The last row left both halves patched; clearing channel 53 gives the left-only state that
    // the picture is named after.
    consoleSets(kPatchInInput, 0, 53, 0);
    processEventsFor(30);
    const QImage image = window->grab().toImage();
    // The grab is in device pixels: at a ratio of 2 the 432 x 648 window gives an image of 864 x
    // 1296.
    EXPECT_EQ(image.size(), window->size() * qApp->devicePixelRatio());
    saveScreenshot(image, QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("input_stin_lonly_%1.png").arg(scaleTag()));
}

TEST_F(StInWindow, SurroundAndBusTypeMarksTheLatestDecides)
{
    std::unique_ptr<StereoIEditorExtensions> window(open());
    consoleSets("kSetupSurrBusGroup/kSurrBusGroup", 0, 1);
    consoleSets("kSceneSurroundMode/kSurroundMode", 0, 2);
    for (CStin1_4* strip : window->stereoStrips())
        for (int p = 0; p < 16; ++p)
            EXPECT_EQ(strip->CompositeAux->isFixed(p), p >= 8 && p < 14) << p;
    // The marks are replaced, not added to: a bus type set at index 2 marks the pair 2 and 3, and
    // 8 to 13 lose theirs.
    consoleSets(kMixBusType, 0, 2, 2);
    for (CStin1_4* strip : window->stereoStrips())
        for (int p = 0; p < 16; ++p)
            EXPECT_EQ(strip->CompositeAux->isFixed(p), p == 2 || p == 3) << p;
    // The group speaks last again and takes the marks back from the bus type, now on sends 0 to 5;
    // the mode is still the 2 set above.
    consoleSets("kSetupSurrBusGroup/kSurrBusGroup", 0, 0);
    for (int p = 0; p < 16; ++p)
        EXPECT_EQ(window->stereoStrips().at(0)->CompositeAux->isFixed(p), p < 6) << p;
}

TEST_F(StInWindow, TheSendSwitchKeepsTheLeftChannelAndTheMetersTheirLook)
{
    std::unique_ptr<StereoIEditorExtensions> window(open());
    // A click on one strip switches the sends of all four: the third strip takes them from sixteen
    // to eight, and the first one later brings them back.
    window->stereoStrips().at(2)->handle_clickSendStateDisp(0);
    for (CStin1_4* strip : window->stereoStrips()) {
        EXPECT_EQ(strip->CompositeAux->numChildren(), 8);
        // number() counts from 1, so strip 3 gives 48 + 2 * 2 = 52. The sends have to be on the
        // left channel after each switch.
        EXPECT_EQ(strip->CompositeAux->child(0)->channel, 48 + 2 * (strip->number() - 1));
        EXPECT_TRUE(strip->CompositeAux->child(7)->isBound());
    }
    window->stereoStrips().at(0)->handle_clickSendStateDisp(0);
    for (CStin1_4* strip : window->stereoStrips()) {
        EXPECT_EQ(strip->CompositeAux->numChildren(), 16);
        EXPECT_EQ(strip->CompositeAux->child(15)->channel, 48 + 2 * (strip->number() - 1));
    }
    CStin1_4* strip = window->stereoStrips().at(2);
    struct Look {
        int type, subImages, table;
    };
    // A type beyond 3 keeps the look before it.
    for (const Look& look : { Look { 2, 7, 6 }, Look { 0, 4, 0 }, Look { 7, 4, 0 } }) {
        const int type = look.type;
        strip->handle_Dynamics1(type);
        for (CThresholdMeter* meter : { strip->threshGateL, strip->threshGateR }) {
            EXPECT_EQ(meter->subImages(), look.subImages) << type;
            EXPECT_EQ(meter->thresholdTable(), look.table) << type;
            // Changing the look must not cost the meters their binding or their channels.
            EXPECT_TRUE(meter->isBound());
        }
        EXPECT_EQ(strip->threshGateL->channel, 52);
        EXPECT_EQ(strip->threshGateR->channel, 53);
    }
}

// A level typed into a strip's read-out moves its left channel's fader, Esc keeps it; the pan
// dial takes the keys; each name editor stops at eight characters; the strip number opens the
// Selected Channel window.
TEST_F(StInWindow, KeysTypedLevelPanNamesAndTheOpener)
{
    m_addOn->setServices(api(), nullptr);
    std::unique_ptr<StereoIEditorExtensions> window(open());
    ASSERT_TRUE(window);
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    CStin1_4* strip = window->stereoStrips().at(1);
    // The second strip's left channel: 48 + 2 * 1.
    const short left = 50;
    short parameter = 0;
    const short fader = resolveElement("kInputFader/kFader", &parameter);
    ASSERT_GE(fader, 0);

    typeInto(strip->labVol, "-10", Qt::Key_Return);
    EXPECT_TRUE(strip->labVol->text().startsWith("-10")) << strip->labVol->text().toStdString();
    // The expected value is read from the fader instead of being written down, then awaited in the
    // model; it also serves as the mark that Esc must not move.
    const int typed = strip->fadFader->value();
    ASSERT_TRUE(waitUntil(
        [&] { return api()->MAPI_getValue(fader, parameter, left, 0, nullptr) == typed; }));
    typeInto(strip->labVol, "-30", Qt::Key_Escape);
    EXPECT_EQ(strip->fadFader->value(), typed);

    CDial* pan = strip->dialPan;
    // The click puts the dial in reach of the keys. Stepping up from the bottom and down from the
    // top leaves room for each step, so neither can be swallowed by the end of the range.
    QTest::mouseClick(pan, Qt::LeftButton);
    QTest::keyClick(pan, Qt::Key_Home);
    const int low = pan->value();
    EXPECT_EQ(low, pan->minimumValue());
    QTest::keyClick(pan, Qt::Key_Up);
    EXPECT_EQ(pan->value(), low + 1);
    QTest::keyClick(pan, Qt::Key_End);
    const int high = pan->value();
    QTest::keyClick(pan, Qt::Key_Down);
    EXPECT_EQ(pan->value(), high - 1);

    for (CNameEditor* editor : { strip->edNameL, strip->edNameR }) {
        editor->setFocus();
        // Selecting the old name makes the typing replace it; of the nine letters the last is
        // dropped, and Return leaves the eight unchanged.
        editor->selectAll();
        QTest::keyClicks(editor, "ABCDEFGHI");
        EXPECT_EQ(editor->text(), "ABCDEFGH") << editor->objectName().toStdString();
        QTest::keyClick(editor, Qt::Key_Return);
        EXPECT_EQ(editor->text(), "ABCDEFGH");
    }

    // The strip number opens the Selected Channel window (Ctrl: its second kind) on the strip.
    m_services.calls.clear();
    QTest::mouseDClick(strip->hotChan, Qt::LeftButton);
    ASSERT_EQ(m_services.calls.size(), 1);
    EXPECT_TRUE(m_services.calls[0].startsWith("open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} 1"))
        << m_services.calls[0].toStdString();
    // Cleared again so that the count of one covers the Ctrl double-click alone.
    m_services.calls.clear();
    QTest::mouseDClick(strip->hotChan, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(m_services.calls.size(), 1);
    EXPECT_TRUE(m_services.calls[0].startsWith("open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} 2"))
        << m_services.calls[0].toStdString();
}

TEST_F(StInWindow, SendLevelScreens)
{
    std::unique_ptr<StereoIEditorExtensions> window(open());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Strips 1-3: -inf, half and full with the sends on; strip 4 at -inf, off.
    ASSERT_TRUE(
        showSendLevels(api(), window->stereoStrips(), [](CStin1_4* s) { return s->CompositeAux; }));
    processEventsFor(30);
    const QImage image = window->grab().toImage();
    // The scale is part of the file name, so pictures taken at different scales do not overwrite
    // each other.
    saveScreenshot(image, QStringLiteral(ZT4R_SCREENSHOT_DIR),
        QStringLiteral("input_stin_sends_%1.png").arg(scaleTag()));
}

} // namespace
