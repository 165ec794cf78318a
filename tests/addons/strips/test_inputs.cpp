// The input channel windows over the real console model and the virtual console: the plug-in
// contract on both frames, the form, the menu helper, the binding, the send switch, the
// head-amp section, the first dynamics meter and the fold of a send group.
#include "CCompositeAux.h"
#include "CMemProxyWidget.h"
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "LayerAddOn.h"
#include "LayerIEditorExtensions.h"
#include "Screenshots.h"
#include "SendLevels.h"
#include "StripKeys.h"
#include "TNameObserver.h"
#include "TestSupport.h"

#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Drives the three windows of sixteen input channels from the plug-in's descriptors down to single
// controls. A test sets the frame, gives the plug-in its services, opens a window that is bound to
// the model, and then either calls a strip's handlers directly or changes a value from the console
// and looks at the strips. The services have to come before the first window, because without the
// model the plug-in makes none. Opened windows belong to the test and are destroyed before the
// fixture lets go of the plug-in through this deleter.
struct AddOnDeleter {
    void operator()(LayerAddOn* addOn) const { addOn->Release(); }
};
using AddOnPtr = std::unique_ptr<LayerAddOn, AddOnDeleter>;

// The parameter is true for the frame of 48 channels and false for 32. Tests declared with TEST_F
// run once without a parameter, so they must not call GetParam() and have to set the frame
// themselves where it matters.
class InputWindows : public LinkedConsole, public ::testing::WithParamInterface<bool> {
protected:
    InputWindows()
    {
        api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
        settle();
        m_addOn.reset(TComObjectBlock::create<LayerAddOn>(nullptr));
    }
    void setFrame(bool is48)
    {
        auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
        ASSERT_NE(xtnd, nullptr);
        xtnd->MAPI_setModelVariant(is48);
    }
    LayerIEditorExtensions* open(int kind)
    {
        // The caller owns the window. It is null when the plug-in makes none, for example for kind
        // 3 on 32 channels, and then nothing is bound.
        auto* window = static_cast<LayerIEditorExtensions*>(m_addOn->createWindow(kind, nullptr));
        if (window) {
            window->setMemAPI(api());
            settle();
            processEventsFor(20);
        }
        return window;
    }
    // The window of a kind, with the plug-in's services, bound and shown.
    LayerIEditorExtensions* openShown(int kind)
    {
        m_addOn->setServices(api(), nullptr);
        LayerIEditorExtensions* window = open(kind);
        if (window) {
            window->show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
        }
        return window;
    }
    int modelValue(const char* name, int channel) const
    {
        IMemAPI::TAddressList list;
        api()->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + QLatin1String(name));
        // A name that does not resolve reads as -1. The value is fetched before the list it
        // depends on is deleted.
        const int value = list.count > 0 ? api()->MAPI_getValue(list.entries[0].element,
                              list.entries[0].parameter, channel, 0, nullptr)
                                         : -1;
        delete[] list.entries;
        return value;
    }

    // A value the console sends, once the model holds it and the windows have followed.
    void consoleSets(short element, short parameter, short channel, int value)
    {
        m_console.sendParameterChange(element, parameter, channel, value);
        settle();
        // The wait covers the model alone; the events processed after it let the open windows
        // catch up before a test reads their controls.
        ASSERT_TRUE(waitUntil([&] {
            return api()->MAPI_getValue(element, parameter, channel, 0, nullptr) == value;
        }));
        processEventsFor(30);
    }
    void shoot(QWidget& window, const QString& state)
    {
        const QImage image = window.grab().toImage();
        // A wrong size is reported but does not stop the picture from being saved.
        EXPECT_EQ(image.size(), window.size() * qApp->devicePixelRatio()) << state.toStdString();
        saveScreenshot(image, QStringLiteral(ZT4R_SCREENSHOT_DIR),
            QStringLiteral("input_%1_%2.png").arg(state, scaleTag()));
    }

    RecordingServices m_services;
    // Declared last, the plug-in is released first, while the services above and the console model
    // of the base class still exist.
    AddOnPtr m_addOn;
};

TEST_P(InputWindows, ThreeKindsOnEitherFrameAndTheThirdOnlyOn48)
{
    setFrame(GetParam());
    LONG result = -1;
    // Kind 1 exists on both frames, so it is the missing model that makes this call fail.
    EXPECT_EQ(m_addOn->createWindow(1, &result), nullptr) << "no window before the model";
    EXPECT_EQ(result, E_FAIL);
    m_addOn->setServices(api(), nullptr);
    // The count and the descriptors stay at three on either frame; the frame matters when a window
    // is created.
    EXPECT_EQ(m_addOn->windowCount(&result), 3);
    const char* captions[] = { "CH 1-16", "CH17-32", "CH33-48" };
    for (int kind = 1; kind <= 3; ++kind) {
        TEditorWindowDescriptor* d = m_addOn->windowDescriptor(kind, &result);
        ASSERT_NE(d, nullptr);
        // All three kinds carry one class id and are told apart by caption, shortcut, order and
        // control index.
        EXPECT_EQ(d->classId, QUuid(QStringLiteral("{26A83D06-6359-4AEE-BD8E-1E48D9A5BE6B}")));
        EXPECT_EQ(*d->caption, captions[kind - 1]);
        EXPECT_EQ(*d->menuPath, QStringLiteral("&Windows[/]Overview[/]%1").arg(captions[kind - 1]));
        EXPECT_EQ(*d->shortcut, QKeySequence(QStringLiteral("Ctrl+Alt+%1").arg(kind)));
        EXPECT_EQ(d->menuOrder, 100 + kind);
        EXPECT_EQ(d->flags, kind == 1 ? 0x41 : 0x1);
        EXPECT_EQ(d->controlIndex, kind - 1);
        m_addOn->freeWindowDescriptor(d);
    }
    EXPECT_EQ(m_addOn->windowDescriptor(4, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    for (int kind = 1; kind <= 3; ++kind) {
        QWidget* window = m_addOn->createWindow(kind, &result);
        // Kinds 1 and 2 can be made on both frames, kind 3 on 48 channels alone; on 32 it has to
        // give null and E_FAIL.
        const bool made = kind < 3 || GetParam();
        EXPECT_EQ(window != nullptr, made) << kind;
        EXPECT_EQ(result, made ? 0 : E_FAIL) << kind;
        if (window) {
            EXPECT_EQ(window->size(), QSize(864, 648));
            EXPECT_EQ(window->windowTitle(), captions[kind - 1]);
        }
        delete window;
    }
}

TEST_P(InputWindows, FormIsSound)
{
    setFrame(GetParam());
    m_addOn->setServices(api(), nullptr);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_MAINLAYER_IMAGES);
    options.sharing = { { "onofLCR", "onofStereo" } };
    options.unplacedParents = QStringLiteral("^(qt_scrollarea_viewport)?$");
    // Kind 3 is left out on 32 channels, where the plug-in has no window to check.
    for (int kind = 1; kind <= (GetParam() ? 3 : 2); ++kind) {
        const QStringList problems
            = formProblems([&] { return m_addOn->createWindow(kind, nullptr); }, *api(), options);
        EXPECT_TRUE(problems.isEmpty()) << kind << ":\n" << problems.join('\n').toStdString();
    }
}

TEST_P(InputWindows, TheMenuShowsTheThirdWindowOnlyOn48AndAShortMenuIsLeftAlone)
{
    setFrame(GetParam());
    QMenu menu;
    for (const char* text : { "CH 1-16", "CH17-32", "CH33-48", "MIX" })
        menu.addAction(QLatin1String(text));
    QPointer<LayerMenuHelper> helper = new LayerMenuHelper(api(), &menu, nullptr);
    // The signal is raised by hand, so the helper runs without a menu on the screen.
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    EXPECT_EQ(menu.actions().at(2)->isVisible(), GetParam());
    // The same helper has to follow the new frame, which shows that it asks the model at each
    // opening and does not keep the first answer.
    setFrame(!GetParam());
    QMetaObject::invokeMethod(&menu, "aboutToShow");
    EXPECT_EQ(menu.actions().at(2)->isVisible(), !GetParam()) << "after a frame switch";

    QMenu shortMenu;
    shortMenu.addAction(QStringLiteral("CH 1-16"));
    shortMenu.addAction(QStringLiteral("CH17-32"));
    LayerMenuHelper shortHelper(api(), &shortMenu, nullptr);
    // With two entries there is no third one to hide, so both must stay visible on either frame.
    shortHelper.layerMenuActivated();
    EXPECT_TRUE(shortMenu.actions().at(1)->isVisible());
    // The menu is a local object and goes after this, so the helper is deleted while its menu
    // still exists.
    delete helper.data();
}

TEST_F(InputWindows, AHelperGoesWithItsMenu)
{
    auto* menu = new QMenu;
    menu->addAction(QStringLiteral("a"));
    QPointer<LayerMenuHelper> helper = new LayerMenuHelper(api(), menu, nullptr);
    delete menu;
    // No event loop runs in between, so deletions that Qt has put off are carried out by hand
    // before the pointer is checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(helper.isNull());
}

// Services whose "Overview" menu is a menu of the test.
struct MenuServices : RecordingServices {
    // While this is null, UI_menu() fails for every title, which stands for a host without the
    // menu.
    QMenu* overview = nullptr;
    // On failure the out pointer is left untouched, so a caller has to look at the result first.
    LONG UI_menu(const QString& title, QMenu** out) override
    {
        if (title != "Overview" || !overview)
            return E_FAIL;
        *out = overview;
        return S_OK;
    }
};

TEST_F(InputWindows, MenuPhasesMakeRefreshAndDropHelpersThatGoWithMenuOrPlugIn)
{
    // The frame of 32 channels is set first, so that a working helper has something to hide as
    // soon as phase 0 runs.
    setFrame(false);
    MenuServices services;
    auto menu = std::make_unique<QMenu>();
    for (const char* text : { "CH 1-16", "CH17-32", "CH33-48" })
        menu->addAction(QLatin1String(text));
    services.overview = menu.get();
    m_addOn->setServices(api(), &services);
    EXPECT_EQ(m_addOn->hostMenusChanged(0), 0);
    ASSERT_EQ(m_addOn->menuHelpers().size(), 1);
    EXPECT_FALSE(menu->actions().at(2)->isVisible()) << "hidden at once on 32 channels";
    EXPECT_EQ(m_addOn->hostMenusChanged(0), 0);
    ASSERT_EQ(m_addOn->menuHelpers().size(), 1) << "each phase 0 starts a new stack";
    // The guarded pointer allows a later check that this helper is deleted with the plug-in, even
    // after phase 1 has emptied the list.
    QPointer<LayerMenuHelper> newest = m_addOn->menuHelpers().last();
    setFrame(true);
    // The frame has changed since the last run and the menu has not been opened, so the entry can
    // reappear only through phase 2.
    EXPECT_EQ(m_addOn->hostMenusChanged(2), 0);
    EXPECT_TRUE(menu->actions().at(2)->isVisible()) << "phase 2 refreshes the newest";
    EXPECT_EQ(m_addOn->hostMenusChanged(1), 0);
    EXPECT_TRUE(m_addOn->menuHelpers().isEmpty());
    setFrame(false);
    // Phase 1 drops the helpers from the list without deleting them; the menu's signal still
    // reaches them.
    QMetaObject::invokeMethod(menu.get(), "aboutToShow");
    EXPECT_FALSE(menu->actions().at(2)->isVisible()) << "a helper off the stack still serves";
    // A phase outside 0 to 2 is accepted with result 0.
    EXPECT_EQ(m_addOn->hostMenusChanged(7), 0);

    // The plug-in goes first: its helpers go with it, and the menu shows untouched.
    m_addOn.reset();
    EXPECT_TRUE(newest.isNull());
    setFrame(true);
    QMetaObject::invokeMethod(menu.get(), "aboutToShow");
    // The entry was hidden on 32 channels before. Had a helper survived, the switch to 48 would
    // have shown it again.
    EXPECT_FALSE(menu->actions().at(2)->isVisible());
    m_addOn.reset(TComObjectBlock::create<LayerAddOn>(nullptr));

    // The menu goes first: its helper goes, phase 2 finds nothing to run.
    m_addOn->setServices(api(), &services);
    m_addOn->hostMenusChanged(0);
    QPointer<LayerMenuHelper> helper = m_addOn->menuHelpers().value(0);
    ASSERT_FALSE(helper.isNull());
    menu.reset();
    // The services hold a plain pointer to the menu, so it is cleared before a later phase 0 could
    // be handed a deleted menu.
    services.overview = nullptr;
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(helper.isNull());
    EXPECT_EQ(m_addOn->hostMenusChanged(2), 0);
    EXPECT_EQ(m_addOn->hostMenusChanged(0), 0);
    EXPECT_TRUE(m_addOn->menuHelpers().isEmpty()) << "no menu, no helper";
}

TEST_P(InputWindows, StripsBindToTheirChannelsAndThePatchListFollowsTheFrame)
{
    setFrame(GetParam());
    m_addOn->setServices(api(), nullptr);
    // The last window of each frame is taken: kind 3 covers channels 32 to 47, kind 2 covers 16 to
    // 31.
    const int kind = GetParam() ? 3 : 2;
    std::unique_ptr<LayerIEditorExtensions> window(open(kind));
    ASSERT_TRUE(window);
    const QList<CLayerChannel*> strips = window->channelStrips();
    ASSERT_EQ(strips.size(), 16);
    for (int i = 0; i < 16; ++i) {
        // Channels count from 0 and labels from 1: strip 0 of kind 3 has channel 32 and is named
        // ChannelStrip33.
        const int channel = (kind - 1) * 16 + i;
        EXPECT_EQ(strips[i]->objectName(), QStringLiteral("ChannelStrip%1").arg(channel + 1));
        EXPECT_EQ(strips[i]->hotChannel->text(), QString::number(channel + 1));
        EXPECT_TRUE(strips[i]->fadFader->isBound());
        EXPECT_EQ(strips[i]->fadFader->channel, channel);
        EXPECT_EQ(strips[i]->CompositeAux->child(0)->channel, channel);
    }
    // The list is a copy, so it keeps the old count while the window is bound a second time.
    const QObjectList before = window->children();
    window->setMemAPI(api());
    EXPECT_EQ(window->children().size(), before.size()) << "a second binding adds nothing";
}

TEST_F(InputWindows, OneClickSwitchesEveryStripToMatrixSendsAndBack)
{
    m_addOn->setServices(api(), nullptr);
    std::unique_ptr<LayerIEditorExtensions> window(open(1));
    ASSERT_TRUE(window);
    // The click goes to one strip and the way back to another, which shows that the kind of sends
    // belongs to the whole window.
    window->channelStrips().at(5)->handle_clickSendStateDisp(0);
    for (CLayerChannel* strip : window->channelStrips()) {
        EXPECT_EQ(strip->CompositeAux->numChildren(), 8);
        EXPECT_EQ(strip->CompositeAux->namedAddress(), "FEkInputToMatrix/kMatrix%1Level");
        // The strip's channel() counts from 1 and the send's channel from 0, hence the 1 taken
        // off.
        EXPECT_EQ(strip->CompositeAux->child(7)->channel, strip->channel() - 1);
        EXPECT_TRUE(strip->CompositeAux->child(7)->isBound());
        EXPECT_EQ(strip->sendStateDisp->state(), 1);
    }
    window->channelStrips().at(0)->handle_clickSendStateDisp(0);
    for (CLayerChannel* strip : window->channelStrips()) {
        EXPECT_EQ(strip->CompositeAux->numChildren(), 16);
        EXPECT_EQ(strip->CompositeAux->child(15)->channel, strip->channel() - 1);
        EXPECT_EQ(strip->sendStateDisp->state(), 0);
    }
}

TEST_F(InputWindows, TheHeadAmpSectionFollowsThePatch)
{
    m_addOn->setServices(api(), nullptr);
    std::unique_ptr<LayerIEditorExtensions> window(open(1));
    ASSERT_TRUE(window);
    CLayerChannel* strip = window->channelStrips().at(0);
    // The handler is called directly, so this tests the hiding alone; the way from a console patch
    // to the handler has a test of its own.
    strip->changeEnabledStatus4gain(false);
    EXPECT_TRUE(strip->dialHaGain->isHidden());
    EXPECT_TRUE(strip->onof48v->isHidden());
    EXPECT_TRUE(strip->lblHaGain->isHidden());
    // The phase button is not part of the head amp and has to stay.
    EXPECT_FALSE(strip->OnOffPhase->isHidden());
    strip->changeEnabledStatus4gain(true);
    EXPECT_FALSE(strip->dialHaGain->isHidden());
    EXPECT_FALSE(strip->onof48v->isHidden());
}

TEST_F(InputWindows, TheFirstDynamicsMeterLooksAsGateOrCompressorOnTheSameChannel)
{
    m_addOn->setServices(api(), nullptr);
    std::unique_ptr<LayerIEditorExtensions> window(open(1));
    ASSERT_TRUE(window);
    CLayerChannel* strip = window->channelStrips().at(3);
    struct Row {
        int type;
        int subImages;
        int table;
    };
    // Type 0 comes second, so the meter has to change its look both ways: 7 images with table 6,
    // then 4 with table 0, then 7 with table 6 again.
    for (const Row& row : { Row { 1, 7, 6 }, Row { 0, 4, 0 }, Row { 3, 7, 6 }, Row { 7, 7, 6 } }) {
        strip->handle_Dyna1(row.type);
        EXPECT_EQ(strip->gate_meter->subImages(), row.subImages) << row.type;
        EXPECT_EQ(strip->gate_meter->thresholdTable(), row.table) << row.type;
        // Changing the look must not lose the address: the meter stays bound to channel 3, the
        // channel of its strip.
        EXPECT_EQ(strip->gate_meter->channel, 3) << row.type;
        EXPECT_TRUE(strip->gate_meter->isBound()) << row.type;
    }
}

TEST_F(InputWindows, FoldingSend5To8CollapsesTheSecondGroupAndPanMovesUp)
{
    m_addOn->setServices(api(), nullptr);
    std::unique_ptr<LayerIEditorExtensions> window(open(1));
    ASSERT_TRUE(window);
    CLayerChannel* strip = window->channelStrips().at(0);
    EXPECT_EQ(strip->Pan->y(), 390);
    EXPECT_EQ(window->height(), 648);
    window->setLayerHidden(8, true);
    // The mask has one bit for each send group; 0x2 is the second group, with the first still
    // open.
    EXPECT_EQ(strip->CompositeAux->collapsedLayers(), 0x2);
    // The folded group takes 30 pixels off the block, 175 to 145, and the pan control below moves
    // up by the same 30, from 390 to 360.
    EXPECT_EQ(strip->CompositeAux->height(), 175 - 30);
    EXPECT_EQ(strip->Pan->y(), 390 - 30);
    window->setLayerHidden(8, false);
    EXPECT_EQ(strip->Pan->y(), 390);
    EXPECT_EQ(window->height(), 648);
}

// The input patch (element, parameter) and the mix bus type element.
constexpr short kPatchInInput = 138;
constexpr short kMixBusType = 34;

TEST_F(InputWindows, AConsolePatchChangeMovesTheHeadAmpSectionAtOnce)
{
    std::unique_ptr<LayerIEditorExtensions> window(openShown(1));
    ASSERT_TRUE(window);
    CLayerChannel* strip = window->channelStrips().at(0);
    // A patch of 0 means that no input is connected. Setting it first gives the change to input 1
    // something to show.
    consoleSets(kPatchInInput, 0, 0, 0);
    EXPECT_TRUE(strip->dialHaGain->isHidden()) << "no head amp without a patch";
    EXPECT_TRUE(strip->onof48v->isHidden());
    shoot(*window, QStringLiteral("noheadamp"));
    consoleSets(kPatchInInput, 0, 0, 1); // AD input 1
    EXPECT_FALSE(strip->dialHaGain->isHidden());
    EXPECT_FALSE(strip->onof48v->isHidden());
    EXPECT_FALSE(strip->lblHaGain->isHidden());
    EXPECT_FALSE(strip->OnOffPhase->isHidden());
    // This has to be checked before the loop below patches the other channels, as their head amps
    // would then show too.
    EXPECT_TRUE(window->channelStrips().at(1)->dialHaGain->isHidden()) << "its own channel only";
    // Channel 0 already has input 1, so channel 1 gets input 2 and so on up to input 16 for
    // channel 15.
    for (int ch = 1; ch < 16; ++ch)
        consoleSets(kPatchInInput, 0, short(ch), ch + 1);
    shoot(*window, QStringLiteral("bound"));
    window->channelStrips().at(2)->handle_clickSendStateDisp(0);
    processEventsFor(30);
    shoot(*window, QStringLiteral("matrix"));
    // The patch is removed while the matrix sends show, so the head amp has to follow whichever
    // sends are in view.
    consoleSets(kPatchInInput, 0, 0, 0);
    EXPECT_TRUE(strip->dialHaGain->isHidden()) << "and back";
}

TEST_F(InputWindows, AFixedBusMarksItsSendPairInEveryOpenWindow)
{
    m_addOn->setServices(api(), nullptr);
    std::unique_ptr<LayerIEditorExtensions> first(open(1));
    std::unique_ptr<LayerIEditorExtensions> second(open(2));
    ASSERT_TRUE(first && second);
    // The channel here is the bus, counted from 0, and the value 2 makes it fixed. Buses work in
    // pairs, so bus 2 marks sends 2 and 3 and leaves send 0 alone.
    consoleSets(kMixBusType, 0, 2, 2);
    for (LayerIEditorExtensions* window : { first.get(), second.get() })
        for (CLayerChannel* strip : window->channelStrips()) {
            EXPECT_TRUE(strip->CompositeAux->isFixed(2));
            EXPECT_TRUE(strip->CompositeAux->isFixed(3));
            EXPECT_FALSE(strip->CompositeAux->isFixed(0));
        }
    // Through matrix sends and back, the mark comes again.
    first->handle_sendStateDispClicked();
    // The two clicks lead to the matrix sends and back, which sets up the mix sends anew; the mark
    // has to be taken from the model again.
    first->handle_sendStateDispClicked();
    EXPECT_TRUE(first->channelStrips().at(4)->CompositeAux->isFixed(2));
    // Type 1 lifts the mark. It is read in the second window, which took no part in the clicks.
    consoleSets(kMixBusType, 0, 2, 1);
    EXPECT_FALSE(second->channelStrips().at(0)->CompositeAux->isFixed(2));
}

TEST_F(InputWindows, MatrixSendsTakeNoMixBusFixedMarkAndADragReachesTheConsole)
{
    std::unique_ptr<LayerIEditorExtensions> window(openShown(1));
    ASSERT_TRUE(window);
    consoleSets(kMixBusType, 0, 2, 2); // mix bus 3 FIXED
    window->handle_sendStateDispClicked();
    CCompositeAux* sends = window->channelStrips().at(4)->CompositeAux;
    ASSERT_EQ(sends->numChildren(), 8);
    // This change arrives while no mix sends are on view. It must not mark a matrix send now, but
    // has to show once the mix sends return.
    consoleSets(kMixBusType, 0, 4, 2); // and mix bus 5, while the matrix sends show
    for (int i = 0; i < 8; ++i)
        EXPECT_FALSE(sends->child(i)->isFixedLevel()) << "matrix send " << i + 1;
    IMemAPI::TAddressList list;
    api()->MAPI_resolveNamedAddress(&list, QStringLiteral("04kInputToMatrix/kMatrix3Level"));
    ASSERT_GT(list.count, 0);
    // The channel is 4 because the sends belong to the strip at index 4, and child 2 is the third
    // matrix.
    const Address matrix3 { list.entries[0].element, list.entries[0].parameter, 4 };
    delete[] list.entries;
    m_console.clearReceived();
    CAuxChild* send = sends->child(2);
    ASSERT_TRUE(send->isVisible());
    const QPoint from(send->width() / 2, send->height() - 2);
    QTest::mousePress(send, Qt::LeftButton, {}, from);
    // The drag starts near the lower edge and goes 12 pixels up, which leads towards a higher
    // level.
    QTest::mouseMove(send, from - QPoint(0, 12));
    QTest::mouseRelease(send, Qt::LeftButton, {}, from - QPoint(0, 12));
    const std::vector<Address> sent = awaitChanges(1);
    // One drag may send several changes, so at least one is asked for and the address of the last
    // is compared.
    ASSERT_FALSE(sent.empty());
    EXPECT_EQ(sent.back(), matrix3);
    window->handle_sendStateDispClicked(); // back to the mix sends: both pairs fixed
    // Bus 2 fixes sends 2 and 3, and bus 4 fixes sends 4 and 5, so exactly the indices 2 to 5
    // carry the mark.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(sends->child(i)->isFixedLevel(), i >= 2 && i < 6) << "mix send " << i + 1;
}

TEST_F(InputWindows, ATouchedSendReadsOutItsLevelAsTheSelectedChannelDoes)
{
    std::unique_ptr<LayerIEditorExtensions> window(openShown(1));
    ASSERT_TRUE(window);
    CLayerChannel* strip = window->channelStrips().at(1);
    CAuxChild* send = strip->CompositeAux->child(0);
    // The level is set from the console first, so that the text expected after the press does not
    // depend on a default.
    consoleSets(send->element, send->parameter, send->channel, 1008);
    QTest::mousePress(send, Qt::LeftButton, {}, QPoint(3, 10));
    EXPECT_EQ(strip->lblPan->text(), "9.25dB"); // the Selected Channel's text of the level
    QTest::mouseRelease(send, Qt::LeftButton, {}, QPoint(3, 10));
    // The pan's label is borrowed for the send's level just while the button is down.
    EXPECT_EQ(strip->lblPan->text(), "Center") << "the pan's text again";
}

TEST_F(InputWindows, KeysTypedValuesNamesAndTheOpeners)
{
    std::unique_ptr<LayerIEditorExtensions> window(openShown(1));
    ASSERT_TRUE(window);
    // Channel 2 needs a patched input, as the head-amp dial is hidden without one and could not be
    // clicked.
    consoleSets(kPatchInInput, 0, 2, 1);
    CLayerChannel* strip = window->channelStrips().at(2);
    ASSERT_FALSE(strip->dialHaGain->isHidden());
    // The two dials have different static types, so the cast gives the list one common type.
    for (CDial* dial : { static_cast<CDial*>(strip->dialHaGain), strip->dialPan }) {
        QTest::mouseClick(dial, Qt::LeftButton);
        // The click gives the dial the focus and might move it; Home sets a known starting point
        // in any case.
        QTest::keyClick(dial, Qt::Key_Home);
        const int low = dial->value();
        EXPECT_EQ(low, dial->minimumValue()) << dial->objectName().toStdString();
        QTest::keyClick(dial, Qt::Key_Up);
        EXPECT_EQ(dial->value(), low + 1);
        QTest::keyClick(dial, Qt::Key_PageUp);
        const int paged = dial->value();
        EXPECT_GT(paged, low + 1);
        // Page down has to undo page up exactly, which holds because the dial is not near its
        // upper end here.
        QTest::keyClick(dial, Qt::Key_PageDown);
        EXPECT_EQ(dial->value(), low + 1);
        QTest::keyClick(dial, Qt::Key_End);
        const int high = dial->value();
        QTest::keyClick(dial, Qt::Key_Down);
        EXPECT_EQ(dial->value(), high - 1);
    }
    // The pan dial is last in the loop, so its final value, one below the maximum, is what the
    // model has to receive.
    ASSERT_TRUE(waitUntil(
        [&] { return modelValue("kInputPan/kChannelPan", 2) == strip->dialPan->value(); }));

    typeInto(strip->labelSliderValue, "-10", Qt::Key_Return);
    EXPECT_TRUE(strip->labelSliderValue->text().startsWith("-10"))
        << strip->labelSliderValue->text().toStdString();
    // The value is kept after Enter, so the later entry of -30 ended by Esc can be shown to change
    // nothing.
    const int typed = strip->fadFader->value();
    ASSERT_TRUE(waitUntil([&] { return modelValue("kInputFader/kFader", 2) == typed; }));
    typeInto(strip->labelSliderValue, "-30", Qt::Key_Escape);
    EXPECT_EQ(strip->fadFader->value(), typed);
    typeInto(strip->lblHaGain, "-20", Qt::Key_Return);
    EXPECT_TRUE(strip->lblHaGain->text().startsWith("-20"))
        << strip->lblHaGain->text().toStdString();
    const int gain = strip->dialHaGain->value();
    typeInto(strip->lblHaGain, "-40", Qt::Key_Escape);
    EXPECT_EQ(strip->dialHaGain->value(), gain);

    CNameEditor* editor = strip->nameEdName;
    editor->setFocus();
    editor->selectAll();
    QTest::keyClicks(editor, "ABCDEFGHI");
    EXPECT_EQ(editor->text(), "ABCDEFGH");
    QTest::keyClick(editor, Qt::Key_Return);
    ASSERT_TRUE(waitUntil([&] { return strip->nameObserver()->getName().startsWith("ABCD"); }));

    // Earlier steps may have left calls in the record, and the check below counts exactly one.
    m_services.calls.clear();
    QTest::mouseDClick(strip->hotChannel, Qt::LeftButton);
    ASSERT_EQ(m_services.calls.size(), 1);
    EXPECT_TRUE(m_services.calls[0].startsWith("open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} 1"));
    m_services.calls.clear();
    // The Control key changes the last number of the request from 1 to 2; the window asked for
    // stays the same.
    QTest::mouseDClick(strip->hotChannel, Qt::LeftButton, Qt::ControlModifier);
    ASSERT_EQ(m_services.calls.size(), 1);
    EXPECT_TRUE(m_services.calls[0].startsWith("open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} 2"));
}

// These names apply to the TEST_P tests, each of which runs once for either frame.
INSTANTIATE_TEST_SUITE_P(Frames, InputWindows, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

TEST_F(InputWindows, SendLevelScreens)
{
    std::unique_ptr<LayerIEditorExtensions> window(openShown(1));
    ASSERT_TRUE(window);
    // Strips 1-3: -inf, half and full with the sends on; strips 4-6 the same, off.
    ASSERT_TRUE(showSendLevels(
        api(), window->channelStrips(), [](CLayerChannel* s) { return s->CompositeAux; }));
    shoot(*window, QStringLiteral("sends"));
}

} // namespace
