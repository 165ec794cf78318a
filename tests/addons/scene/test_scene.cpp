// The scene window over the real console model: its form on both frames, its pages, its
// layout record and the FADE TIME page's SET ALL, CLEAR ALL and bindings.
#include "ConsoleTestSupport.h"
#include "FormChecks.h"
#include "SceneAddOn.h"
#include "SceneIEditorExtensions.h"
#include "ScriptedDialogs.h"
#include "TestSupport.h"
#include "WidgetUtilities.h"

#include <QApplication>
#include <QDir>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QTest>

#include <gtest/gtest.h>

using namespace zt4r::test;

namespace {

// Drives the scene window through its add-on and reads the fade settings back from the model. open
// sets the frame, makes the window, binds it and then turns to the page of the kind; binding comes
// first because it visits page 0 by itself. The button tests switch buttons, call settle and look
// up channels by parameter name, while the undo tests flush the undo buffers to mark where a step
// ends. RecordingServices logs the requests for embedded windows, which the page tests count.
class SceneWindowTest : public LinkedConsole {
protected:
    SceneWindowTest()
    {
        // No window is made here, since each test picks its own page and frame through open.
        m_addOn = TComObjectBlock::create<SceneAddOn>(nullptr);
        m_addOn->setServices(api(), &m_services);
    }
    ~SceneWindowTest() override
    {
        // The pointer is null when a test has closed the window, and deleting null does nothing.
        delete m_window.data();
        m_addOn->Release();
    }
    // Returns nothing because the ASSERT macros need a void function. A failed one leaves open but
    // not the calling test.
    void open(int kind, bool is48 = true)
    {
        auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
        ASSERT_NE(xtnd, nullptr);
        // Set before createWindow, so that the form is built for this frame.
        xtnd->MAPI_setModelVariant(is48);
        // Kind 1 is created whatever page is wanted, as the three kinds share one window;
        // setWindowKind below turns to page kind - 1.
        m_window = static_cast<SceneIEditorExtensions*>(m_addOn->createWindow(1, nullptr));
        ASSERT_TRUE(m_window);
        Q_UNUSED(kind);
        m_window->setMemAPI(api());
        m_addOn->setWindowKind(m_window, kind);
        settle();
    }
    // Reads a parameter by name for one channel. A name that does not resolve gives -1, which
    // differs from both states of a switch.
    int value(const char* name, int channel) const
    {
        IMemAPI::TAddressList list;
        api()->MAPI_resolveNamedAddress(&list, QStringLiteral("00") + QLatin1String(name));
        int out = -1;
        if (list.count > 0 && list.entries)
            out = api()->MAPI_getValue(
                list.entries[0].element, list.entries[0].parameter, short(channel), 0, nullptr);
        // The entries belong to the caller once the name is resolved; deleting null is allowed.
        delete[] list.entries;
        return out;
    }
    // Counts the log entries that contain the word open, so it grows by one for each window asked
    // of the services.
    int opens() const { return int(m_services.calls.filter(QStringLiteral("open")).size()); }

    RecordingServices m_services;
    SceneAddOn* m_addOn;
    QPointer<SceneIEditorExtensions> m_window;
};

struct FrameCase {
    int kind;
    bool is48;
};

// Built on LinkedConsole directly, since formProblems makes its windows through the function it is
// given.
class SceneFormChecks : public LinkedConsole, public ::testing::WithParamInterface<FrameCase> { };

TEST_P(SceneFormChecks, FormIsSound)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    ASSERT_NE(xtnd, nullptr);
    xtnd->MAPI_setModelVariant(GetParam().is48);
    SceneAddOn* addOn = TComObjectBlock::create<SceneAddOn>(nullptr);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_SCENE_IMAGES);
    // The stack's pages share its place, one shown at a time.
    options.sharing = { { "page_SceneMemory", "page_RecallSafe" },
        { "page_SceneMemory", "page_FadeTime" }, { "page_RecallSafe", "page_FadeTime" } };
    const int kind = GetParam().kind;
    const QStringList problems = formProblems(
        [addOn, kind] { return addOn->createWindow(kind, nullptr); }, *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
    // Released only after formProblems has returned, because its function still calls the add-on.
    addOn->Release();
}

// Three pages on two frames give six cases.
INSTANTIATE_TEST_SUITE_P(KindsAndFrames, SceneFormChecks,
    ::testing::Values(FrameCase { 1, true }, FrameCase { 2, true }, FrameCase { 3, true },
        FrameCase { 1, false }, FrameCase { 2, false }, FrameCase { 3, false }),
    [](const ::testing::TestParamInfo<FrameCase>& info) {
        return "Kind" + std::to_string(info.param.kind) + (info.param.is48 ? "On48" : "On32");
    });

TEST_F(SceneWindowTest, KindsShareOneWindowKeyAndNameTheirPage)
{
    // Kind 2, for example, has control index 1 and menu order 102, but create kind 1 like the
    // others.
    for (int kind = 1; kind <= 3; ++kind) {
        TEditorWindowDescriptor* d = m_addOn->windowDescriptor(kind, nullptr);
        ASSERT_NE(d, nullptr);
        EXPECT_EQ(d->createKind, 1);
        EXPECT_EQ(d->controlIndex, kind - 1);
        EXPECT_EQ(d->menuGroup, 1100);
        EXPECT_EQ(d->menuOrder, 100 + kind);
        m_addOn->freeWindowDescriptor(d);
    }
    LONG result = 0;
    EXPECT_EQ(m_addOn->windowDescriptor(4, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    // A widget the add-on did not make must be refused by both calls.
    QWidget other;
    EXPECT_EQ(m_addOn->setWindowKind(&other, 2), E_FAIL);
    EXPECT_EQ(m_addOn->editorExtensions(&other, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
}

// Binding shows page 0 first, so the scene library is asked for even when another page was
// chosen; each page embeds its window once and FADE TIME embeds nothing.
TEST_F(SceneWindowTest, PagesEmbedTheirWindowsOnce)
{
    open(SceneAddOn::kFadeTime);
    EXPECT_EQ(m_window->currentPage(), 2);
    EXPECT_EQ(opens(), 1);
    QWidget* library = m_window->sceneMemoryWindow();
    ASSERT_NE(library, nullptr);
    EXPECT_EQ(library->parentWidget(), m_window->page_SceneMemory);
    m_addOn->setWindowKind(m_window, SceneAddOn::kSceneMemory);
    m_addOn->setWindowKind(m_window, SceneAddOn::kFadeTime);
    m_addOn->setWindowKind(m_window, SceneAddOn::kSceneMemory);
    // Two more visits to the page and still one request: the window embedded first is used again.
    EXPECT_EQ(opens(), 1);
    m_addOn->setWindowKind(m_window, SceneAddOn::kRecallSafe);
    EXPECT_EQ(opens(), 2);
    EXPECT_TRUE(m_services.calls.last().contains("6db05177", Qt::CaseInsensitive));
    EXPECT_EQ(m_window->recallSafeWindow()->parentWidget(), m_window->page_RecallSafe);
    EXPECT_EQ(m_window->widgetStack->visibleWidget(), m_window->page_RecallSafe);
    // An embedded window destroyed elsewhere is embedded anew on the next visit.
    delete m_window->recallSafeWindow();
    // The detour over FADE TIME makes the return a fresh visit, and only a visit asks for a
    // window.
    m_addOn->setWindowKind(m_window, SceneAddOn::kFadeTime);
    m_addOn->setWindowKind(m_window, SceneAddOn::kRecallSafe);
    // One request for the library and two for the recall safe window.
    EXPECT_EQ(opens(), 3);
    EXPECT_NE(m_window->recallSafeWindow(), nullptr);
}

TEST_F(SceneWindowTest, AMissingPlugInLeavesThePageEmptyAndIsAskedAgain)
{
    // Set before open, because binding asks for the scene library at once.
    m_services.refuseOpen = true;
    open(SceneAddOn::kSceneMemory);
    EXPECT_EQ(m_window->sceneMemoryWindow(), nullptr);
    // A refused request must leave no layout behind, so that the later embedding finds the page
    // untouched.
    EXPECT_EQ(m_window->page_SceneMemory->layout(), nullptr);
    m_services.refuseOpen = false;
    // The page is already current, so the test has to leave it and come back for the request to be
    // repeated.
    m_addOn->setWindowKind(m_window, SceneAddOn::kFadeTime);
    m_addOn->setWindowKind(m_window, SceneAddOn::kSceneMemory);
    EXPECT_NE(m_window->sceneMemoryWindow(), nullptr);
}

TEST_F(SceneWindowTest, TheLayoutRecordKeepsThePageAndIgnoresBadOnes)
{
    open(SceneAddOn::kRecallSafe);
    QVariant saved;
    ASSERT_EQ(m_window->savePrivateData(saved), 0);
    // The record holds the page index, not the kind: recall safe is kind 2 and page 1.
    EXPECT_EQ(saved.toInt(), 1);
    // Turns away first, so that loading has something to restore.
    m_addOn->setWindowKind(m_window, SceneAddOn::kFadeTime);
    m_window->loadPrivateData(saved);
    EXPECT_EQ(m_window->currentPage(), 1);
    // 3 is one past the last page and -1 one before the first. The text converts to 0 in Qt, which
    // would be a valid page, so the window has to notice the failed conversion.
    for (const QVariant& bad : { QVariant(3), QVariant(-1), QVariant(QStringLiteral("x")) }) {
        m_window->loadPrivateData(bad);
        EXPECT_EQ(m_window->currentPage(), 1) << bad.toString().toStdString();
        QVariant again;
        // Saving again shows that the rejected value was not kept for the next record.
        m_window->savePrivateData(again);
        EXPECT_EQ(again.toInt(), 1);
    }
}

TEST_F(SceneWindowTest, The32ChannelFrameHidesInputs33To48InPlace)
{
    open(SceneAddOn::kFadeTime, false);
    const QList<COnOffButton*> buttons
        = m_window->inputSideButtons() + m_window->outputSideButtons();
    // Checked before the loop, which would pass without testing anything on an empty list.
    EXPECT_EQ(buttons.size(), 91);
    for (COnOffButton* b : buttons) {
        // input_Fade has ten characters, so the rest of the name is the channel number:
        // input_Fade33 gives 33 and is the first one hidden. Buttons with other prefixes must
        // stay.
        const bool hidden
            = b->objectName().startsWith("input_Fade") && b->objectName().mid(10).toInt() >= 33;
        // isVisible could not tell the buttons apart here, because the window itself is not shown.
        EXPECT_EQ(b->isHidden(), hidden) << b->objectName().toStdString();
    }
    // A hidden button keeps its place in the form.
    EXPECT_EQ(m_window->input_Fade34->pos(), QPoint(41, 56));
}

TEST_F(SceneWindowTest, ClearAllOfTheInputSideIsOneUndoStep)
{
    open(SceneAddOn::kFadeTime, false);
    // An earlier mix on both sides, set without undo steps of its own.
    m_window->setAllOutput();
    m_window->setAllInput();
    api()->MAPI_flushUndoBuffers();
    // Channel 4 of the inputs and channel 1 of the DCAs go off, so the state before the clearing
    // is a mix. An undo that merely switched everything on would be noticed.
    m_window->input_Fade5->setOn(false);
    m_window->dca_Fade2->setOn(false);
    // Ends the step of these two edits, so that the undo below takes back the clearing alone.
    api()->MAPI_flushUndoBuffers();
    settle();
    m_window->clearAll_Input->click();
    settle();
    // Channels 0 to 47 are the inputs and the stin buttons follow from 48, so the loop covers the
    // whole input side, the hidden buttons included.
    for (int ch = 0; ch < 56; ++ch)
        EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", ch), 0) << ch;
    EXPECT_EQ(value("kDCAFadeTime/kFadeLevelOn", 0), 0);
    // The mix faders belong to the output side, which this button must leave alone.
    EXPECT_EQ(value("kMixFadeTime/kFadeLevelOn", 3), 1);
    api()->MAPI_performUndoRedo(true);
    settle();
    // The two switched off by hand come back off and the rest on, all with a single undo.
    EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", 4), 0);
    EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", 40), 1); // hidden, switched too
    EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", 50), 1);
    EXPECT_EQ(value("kDCAFadeTime/kFadeLevelOn", 1), 0);
    EXPECT_EQ(value("kDCAFadeTime/kFadeLevelOn", 7), 1);
    // The button follows the model when the undo changes the value, not only when it is clicked.
    EXPECT_TRUE(m_window->input_Fade1->isOn());
}

TEST_F(SceneWindowTest, SetAllWithEverythingOnStillMakesOneStep)
{
    open(SceneAddOn::kFadeTime);
    m_window->setAllOutput();
    api()->MAPI_flushUndoBuffers();
    // The click must record a step of its own, as the last undo below has to stop right after it.
    m_window->mix_Fade1->setUndoEnable(true);
    m_window->mix_Fade1->click(); // one step of its own: off
    settle();
    ASSERT_EQ(value("kMixFadeTime/kFadeLevelOn", 0), 0);
    m_window->setAll_Output->click(); // on again, one step
    m_window->setAll_Output->click(); // nothing changes, still one step
    settle();
    api()->MAPI_performUndoRedo(true); // the empty step
    settle();
    // Without a step for the second click, this undo would have taken back the first one and the
    // value would be 0.
    EXPECT_EQ(value("kMixFadeTime/kFadeLevelOn", 0), 1);
    api()->MAPI_performUndoRedo(true);
    settle();
    // The second undo takes back the first click of SET ALL and leaves the state made by the
    // button's own click.
    EXPECT_EQ(value("kMixFadeTime/kFadeLevelOn", 0), 0);
}

TEST_F(SceneWindowTest, ButtonsWriteTheirChannels)
{
    open(SceneAddOn::kFadeTime);
    // Starts from all off, so that a write to a neighbouring channel would show.
    m_window->clearAllInput();
    m_window->stin_Fade1_L->setOn(true);
    m_window->input_Fade48->setOn(true);
    settle();
    // The last input and the first stin button lie side by side: input_Fade48 writes channel 47
    // and stin_Fade1_L channel 48, while 46 and 49 stay off.
    EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", 48), 1);
    EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", 47), 1);
    EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", 49), 0);
    EXPECT_EQ(value("kInputFadeTime/kFadeLevelOn", 46), 0);
}

TEST_F(SceneWindowTest, KnobAndSliderFollowEachOtherAndThePressIsSwallowed)
{
    open(SceneAddOn::kFadeTime);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
    m_window->dialFadeTime->setFocus();
    QTest::keyClick(m_window->dialFadeTime, Qt::Key_Up);
    settle();
    const int afterKnob = value("kSceneFadeTimeEnable/kFadeTimeMaster", 0);
    EXPECT_GT(afterKnob, 0);
    // Only the knob was used; the slider gets the value because both show the same parameter.
    EXPECT_EQ(m_window->tsFadeTime->value(), afterKnob);
    QTest::mouseClick(m_window->tsFadeTime, Qt::LeftButton);
    settle();
    // The press must not move the slider to the place that was clicked.
    EXPECT_EQ(value("kSceneFadeTimeEnable/kFadeTimeMaster", 0), afterKnob);
    m_window->tsFadeTime->setFocus();
    QTest::keyClick(m_window->tsFadeTime, Qt::Key_Up);
    settle();
    const int afterSlider = value("kSceneFadeTimeEnable/kFadeTimeMaster", 0);
    // Only a change is asked for, not its direction; the knob must then show the same value.
    EXPECT_NE(afterSlider, afterKnob);
    EXPECT_EQ(m_window->dialFadeTime->value(), afterSlider);
}

// Closing warns once, with one OK button, while the scene library has unsaved changes; the
// window closes all the same.
TEST_F(SceneWindowTest, ClosingWithAnUnsavedSceneWarnsOnce)
{
    // Must exist before the first close: it answers the message boxes, which would otherwise wait
    // for a user.
    ScriptedDialogs dialogs;
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    open(SceneAddOn::kFadeTime);
    m_window->show();
    m_window->close();
    // Qt holds back deferred deletions until control returns to an event loop, so they are sent by
    // hand; without this the pointer would not be null yet.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window.isNull());
    EXPECT_TRUE(dialogs.messages().empty());

    // Library 0 is the scene library.
    xtnd->MAPI_setLibraryModified(0, true);
    open(SceneAddOn::kSceneMemory);
    m_window->show();
    m_window->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(m_window.isNull());
    // An ASSERT, because the lines below read the first message.
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("ZT4R"));
    EXPECT_EQ(dialogs.messages()[0].text, QStringLiteral("Scene is not saved yet !"));
    EXPECT_EQ(dialogs.messages()[0].buttons, QMessageBox::Ok);
    xtnd->MAPI_setLibraryModified(0, false);
}

// The FADE TIME picture is narrower than its page: beyond its right edge the page shows its
// ground, no part of the picture again.
TEST_F(SceneWindowTest, TheFadeTimePictureShowsOnce)
{
    open(SceneAddOn::kFadeTime);
    m_window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
    const QImage page = m_window->frame48->grab().toImage();
    const qreal scale = page.devicePixelRatio();
    const QImage picture = NS_Utilities::loadPixmap(QStringLiteral("zt4r_fade_bak_2.png")).toImage();
    // The loaded image counts device pixels; dividing by its own ratio makes it comparable with
    // the widget's width.
    const int pictureWidth = qRound(picture.width() / picture.devicePixelRatio());
    // Were the picture as wide as the frame, there would be no area beside it to look at.
    ASSERT_LT(pictureWidth, m_window->frame48->width());
    // Inside the frame's own edge.
    const QRect inside = m_window->frame48->contentsRect().adjusted(1, 1, -1, -1);
    // Gathers the different colours to the right of the picture. The edges are in widget units and
    // are scaled to the pixels of the grab: at scale 2, x = 100 is pixel 200.
    QSet<QRgb> beyond;
    for (int y = qRound(inside.top() * scale); y < qRound(inside.bottom() * scale); ++y)
        for (int x = qRound(pictureWidth * scale); x < qRound(inside.right() * scale); ++x)
            beyond.insert(page.pixel(x, y));
    // A repeated picture would bring more colours, and an area without pixels would give 0, so
    // both fail.
    EXPECT_EQ(beyond.size(), 1) << "one ground colour right of the picture";
}

// The window asks for the console's dot font; its size stays the system's.
TEST_F(SceneWindowTest, TheWindowAsksForTheDotFont)
{
    open(SceneAddOn::kFadeTime);
    // font names the family asked for, so this holds even where the font is not installed.
    EXPECT_EQ(m_window->font().family(), QStringLiteral("Tarvik Dot Font 1"));
    EXPECT_EQ(m_window->font().pointSize(), QApplication::font().pointSize());
}

TEST_F(SceneWindowTest, Screenshots)
{
    for (const bool is48 : { true, false }) {
        open(SceneAddOn::kFadeTime, is48);
        m_window->setAllInput();
        // One button off, so the picture shows both states.
        m_window->mix_Fade3->setOn(false);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.data()));
        processEventsFor(50);
        const qreal scale = qGuiApp->devicePixelRatio();
        QDir().mkpath(QStringLiteral(ZT4R_SCREENSHOT_DIR));
        const QImage shot = m_window->grab().toImage();
        // The grab counts device pixels: at scale 2 it is twice the window's size in each
        // direction.
        EXPECT_EQ(shot.size(), m_window->size() * scale);
        EXPECT_TRUE(
            m_window->grab().save(QStringLiteral(ZT4R_SCREENSHOT_DIR "/scene_fadetime_%1_%2x.png")
                                      .arg(is48 ? "enables48" : "enables32")
                                      .arg(qRound(scale))));
        // The fixture holds one window, so this one must go before the next open overwrites the
        // pointer.
        delete m_window.data();
    }
}

} // namespace
