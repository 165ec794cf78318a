// The MATRIX window over the real console model and the virtual console: its plug-in contract,
// its form on both frames, the send sources of a strip, the source shared by all eight strips,
// the stereo sends, the binding, the openers, the keys and the screenshots.
#include "CMemProxyWidget.h"
#include "FormChecks.h"
#include "MatrixAddOn.h"
#include "MatrixIEditorExtensions.h"
#include "SendLevels.h"
#include "StripWindowTest.h"

#include <QApplication>
#include <QKeySequence>

using namespace zt4r::test;

namespace {

// Gives back the reference with Release instead of delete, so a unique_ptr can hold an add-on made
// by TComObjectBlock::create. A failed ASSERT leaves the test early, and the reference is still
// returned then.
struct AddOnDeleter {
    void operator()(MatrixAddOn* addOn) const { addOn->Release(); }
};

TEST(MatrixAddOnContract, OneKindWithItsDescriptorWindowAndResults)
{
    std::unique_ptr<MatrixAddOn, AddOnDeleter> addOn(TComObjectBlock::create<MatrixAddOn>(nullptr));
    expectOverviewKind(
        *addOn, { "{A10B8F09-8960-4E7F-998D-EC4BE8E35FC5}", "MATRIX", "Ctrl+Alt+6", 207, 5 });
    // Starts at a value other than 0, so that the check for 0 after createWindow shows that the
    // call wrote its result. The window is declared after the add-on, and locals go in reverse
    // order, so the window is destroyed before the add-on is released.
    LONG result = -1;
    std::unique_ptr<QWidget> window(addOn->createWindow(1, &result));
    ASSERT_TRUE(window);
    EXPECT_EQ(result, 0);
    EXPECT_TRUE(window->testAttribute(Qt::WA_DeleteOnClose));
    EXPECT_EQ(window->windowTitle(), "MATRIX");
    // Eight strips of 54 pixels make 432 across. The height is where the fader section ends, 341 +
    // 220 = 561, as the geometry checks below confirm.
    EXPECT_EQ(window->size(), QSize(8 * 54, 561));
    IEditorExtensions* extensions = addOn->editorExtensions(window.get(), &result);
    ASSERT_NE(extensions, nullptr);
    IGenericEditorPluginInterface* owner = nullptr;
    EXPECT_EQ(extensions->addOn(&owner), 0);
    EXPECT_EQ(owner, addOn.get());
    EXPECT_EQ(extensions->execModal(), E_NOTIMPL);
    // Another plug-in object's window is not this one's.
    std::unique_ptr<MatrixAddOn, AddOnDeleter> other(TComObjectBlock::create<MatrixAddOn>(nullptr));
    EXPECT_EQ(other->editorExtensions(window.get(), &result), nullptr);
    EXPECT_EQ(result, 0);
    const QList<MatrixChannelStrip*> strips
        = static_cast<MatrixIEditorExtensions*>(window.get())->matrixStrips();
    ASSERT_EQ(strips.size(), 8);
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(strips[i]->objectName(), QStringLiteral("ChannelStrip%1").arg(i + 1));
        EXPECT_EQ(strips[i]->chIndex_Display->text(), QString::number(i + 1));
    }
    // Sends 173 (the pop-up's band, four layers), stereo sends 59, then EQ, dynamics, insert
    // and the fader section.
    MatrixChannelStrip* s = strips[0];
    EXPECT_EQ(s->CompositeAux->geometry(), QRect(0, 0, 54, 173));
    EXPECT_EQ(s->CompositeAux->layersHeight(), 173);
    EXPECT_EQ(s->Stereo->geometry(), QRect(0, 173, 54, 59));
    EXPECT_EQ(s->Stereo->layersHeight(), 59);
    // The stereo sends end at 173 + 59 = 232, which leaves the 109 pixels up to 341 to EQ,
    // dynamics and insert.
    EXPECT_EQ(s->MatrixFader->geometry(), QRect(0, 341, 54, 220));
}

class MatrixWindow : public StripWindowTest<MatrixAddOn, MatrixIEditorExtensions> {
protected:
    // Counts from 0, so strip(2) is the strip labelled 3. QList::value gives a null pointer for an
    // index out of range instead of asserting.
    MatrixChannelStrip* strip(int i) const { return m_window->matrixStrips().value(i); }
    // The user picks a source in strip i's pop-up.
    void pick(int i, int source)
    {
        CPopup* popup = strip(i)->sendStatePopup;
        // The pop-up is chosen from by position, and the position of a source differs between
        // frames, so the raw value is looked up first. A source that is not offered fails here,
        // before choose is called; the ASSERT leaves only this helper, and the calling test goes
        // on.
        ASSERT_GE(popup->positionOfRaw(source), 0) << source;
        popup->choose(popup->positionOfRaw(source));
        processEventsFor(10);
    }
    // Checks that one source holds everywhere: in the state, the pop-up's value and image and the
    // background of each strip, and in the window's own sendSource. The first send must be bound
    // as well, so a switch that changes the picture but leaves the sends unconnected fails.
    void expectSource(int source, const char* pixmap)
    {
        for (MatrixChannelStrip* s : m_window->matrixStrips()) {
            EXPECT_EQ(s->sendState(), source) << s->objectName().toStdString();
            EXPECT_EQ(s->sendStatePopup->currentRawSelection(), source);
            EXPECT_EQ(s->sendStatePopup->currentImage(), source);
            EXPECT_EQ(s->CompositeAux->pixmapName(), QLatin1String(pixmap));
            EXPECT_TRUE(s->CompositeAux->child(0)->isBound());
        }
        EXPECT_EQ(m_window->sendSource(), source);
    }
};

class MatrixFrames : public MatrixWindow, public ::testing::WithParamInterface<bool> { };

TEST_P(MatrixFrames, FormIsSound)
{
    setFrame(GetParam());
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_MATRIX_IMAGES);
    options.unplacedParents = QStringLiteral("^(qt_scrollarea_viewport)?$");
    const QStringList problems
        = formProblems([&] { return m_addOn->createWindow(1, nullptr); }, *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Frames, MatrixFrames, ::testing::Values(true, false),
    [](const ::testing::TestParamInfo<bool>& info) {
        return std::string(info.param ? "On48" : "On32");
    });

struct SourceCase {
    int state;
    int children;
    // Numbered from 1, while the channels below count from 0: state 2 starts at index 17 and runs
    // over channels 16 to 31.
    int indexStart;
    const char* element; // the sends' element
    int firstChannel;
    int lastChannel;
};

class MatrixSources : public MatrixWindow, public ::testing::WithParamInterface<SourceCase> { };

TEST_P(MatrixSources, StripThreeShowsTheSendsOfTheSourceIntoMatrixThree)
{
    const SourceCase& c = GetParam();
    open();
    MatrixChannelStrip* third = strip(2);
    // This first call comes before the binding and must have no effect, whatever the case asks
    // for; the same call after bind() must switch the sends.
    third->setSendState(c.state);
    EXPECT_EQ(third->sendState(), 0) << "not bound: nothing changes";
    EXPECT_EQ(third->CompositeAux->numChildren(), 16);
    bind();
    third->setSendState(c.state);
    CCompositeAux* sends = third->CompositeAux;
    ASSERT_EQ(sends->numChildren(), c.children);
    EXPECT_EQ(sends->childIndexStart(), c.indexStart);
    // Three parameters per matrix bus: matrix 3 is the sixth after the first.
    const Address first = resolve((std::string(c.element) + "/kMatrix1Level").c_str(), 0);
    const Address level = { first.element, short(first.parameter + 6), 0 };
    // A send's parameter picks the matrix bus and its channel picks the source. For state 2 the
    // first child sits on channel 16 and the last, child 15, on channel 31, both with the level
    // parameter of matrix 3.
    EXPECT_EQ(boundTo(sends->child(0)),
        (Address { level.element, level.parameter, short(c.firstChannel) }));
    EXPECT_EQ(boundTo(sends->child(c.children - 1)),
        (Address { level.element, level.parameter, short(c.lastChannel) }));
    // The strip's own controls stay on matrix 3.
    EXPECT_EQ(third->fader->channel, 2);
}

// States 0 and 1 agree in count, index and channels, so only the element tells MIX from CH 1-16.
// State 4 has just eight sends, numbered 49 to 56.
INSTANTIATE_TEST_SUITE_P(States, MatrixSources,
    ::testing::Values(SourceCase { 0, 16, 1, "kMixToMatrix", 0, 15 },
        SourceCase { 1, 16, 1, "kInputToMatrix", 0, 15 },
        SourceCase { 2, 16, 17, "kInputToMatrix", 16, 31 },
        SourceCase { 3, 16, 33, "kInputToMatrix", 32, 47 },
        SourceCase { 4, 8, 49, "kInputToMatrix", 48, 55 }),
    [](const ::testing::TestParamInfo<SourceCase>& info) {
        return "State" + std::to_string(info.param.state);
    });

TEST_F(MatrixWindow, APickInOneStripMovesAllEightAndAnotherPickMovesThemBack)
{
    bind();
    pick(4, MatrixChannelStrip::kInputs17To32);
    expectSource(MatrixChannelStrip::kInputs17To32, "zt4r_mtrx_bak_ch1_send_ch17_32.png");
    for (MatrixChannelStrip* s : m_window->matrixStrips())
        EXPECT_EQ(s->CompositeAux->child(15)->channel, 31);
    // Strip 1's pop-up was not used, and still its pick of MIX is a change.
    pick(0, MatrixChannelStrip::kMixBuses);
    expectSource(MatrixChannelStrip::kMixBuses, "zt4r_mtrx_bak_ch1_send_mix.png");
}

TEST_F(MatrixWindow, ASourcePickedBeforeTheBindingShowsOnceBoundUnlessTheFrameLacksIt)
{
    open();
    pick(6, MatrixChannelStrip::kInputs1To16);
    bind();
    expectSource(MatrixChannelStrip::kInputs1To16, "zt4r_mtrx_bak_ch1_send_ch1_16.png");
    delete m_window.data();
    setFrame(false);
    open();
    // The unbound pop-up still offers CH 33-48 although the frame is the small one, or pick would
    // fail. Binding finds no such channels and falls back to MIX.
    pick(2, MatrixChannelStrip::kInputs33To48);
    bind();
    expectSource(MatrixChannelStrip::kMixBuses, "zt4r_mtrx_bak_ch1_send_mix.png");
}

TEST_F(MatrixWindow, OnThe32ChannelFrameThereIsNoCh33To48AndStinKeepsItsState)
{
    setFrame(false);
    bind();
    for (MatrixChannelStrip* s : m_window->matrixStrips()) {
        QStringList texts;
        for (const CPopup::Entry& e : s->sendStatePopup->entries())
            texts << e.text;
        EXPECT_EQ(texts.join(';'), "MIX;CH 1-16;CH17-32;STIN 1-4");
        // The raw value of STIN stays the same while its position moves up, since CH 33-48 is
        // absent. Code that took the position for the source would choose wrongly here.
        EXPECT_EQ(s->sendStatePopup->positionOfRaw(MatrixChannelStrip::kStereoInputs), 3);
    }
    pick(1, MatrixChannelStrip::kStereoInputs);
    expectSource(MatrixChannelStrip::kStereoInputs, "zt4r_mtrx_bak_ch1_send_stin.png");
    EXPECT_EQ(strip(6)->CompositeAux->numChildren(), 8);
    pick(5, MatrixChannelStrip::kMixBuses);
    expectSource(MatrixChannelStrip::kMixBuses, "zt4r_mtrx_bak_ch1_send_mix.png");
}

TEST_F(MatrixWindow, TheStereoSendsAreTheThreeFromTheStereoBusWhateverTheSource)
{
    bind();
    const Address first = resolve("kStereoToMatrix/kMatrix1Level", 0);
    for (int source : { 0, 4, 2 }) {
        pick(3, source);
        for (MatrixChannelStrip* s : m_window->matrixStrips()) {
            ASSERT_EQ(s->Stereo->numChildren(), 3);
            // layerNumber counts from 1 and each matrix takes three parameters: strip 8 is 3 * 7 =
            // 21 after the first. The channel runs over the three channels of the stereo bus.
            const short parameter = short(first.parameter + 3 * (s->layerNumber() - 1));
            for (short c = 0; c < 3; ++c)
                EXPECT_EQ(boundTo(s->Stereo->child(c)), (Address { first.element, parameter, c }))
                    << source << " strip " << s->layerNumber();
        }
    }
}

TEST_F(MatrixWindow, BindingResolvesEveryAddressEditsOnceAndFollowsTheConsole)
{
    bind();
    showWindow();
    const QStringList unbound = unboundControls(*m_window);
    EXPECT_TRUE(unbound.isEmpty()) << unbound.join('\n').toStdString();
    for (int k = 0; k < 8; ++k)
        EXPECT_EQ(strip(k)->fader->channel, k);
    expectOneEditAndTheConsolesChange(strip(7)->fader, resolve("kMatrixFader/kFader", 7));
    expectOneEditAndTheConsolesChange(strip(2)->onButton, resolve("kMatrixOn/kChannelOn", 2));
    expectOneEditAndTheConsolesChange(strip(0)->cueButton, resolve("kSetupCueMatrix/kCueOn", 0));
    const Address select = resolve("kBackupKeySelect/kKeySelectSelCh", 0);
    QTest::mouseClick(strip(4)->selectButton, Qt::LeftButton);
    // In the selected-channel parameter the matrices start at 72, so strip 5 gives 76.
    EXPECT_TRUE(waitUntil([&] { return modelValue(select) == 72 + 4; }));
    // Binding again to the same model must be free of effects: the object count shows that no
    // second set of helpers was made, and the cleared receive list, read after 50 ms, that nothing
    // was sent to the console.
    const int objects = int(m_window->findChildren<QObject*>().size());
    m_console.clearReceived();
    m_window->setMemAPI(api());
    processEventsFor(50);
    EXPECT_EQ(int(m_window->findChildren<QObject*>().size()), objects);
    EXPECT_TRUE(changesReceived().empty());
}

TEST_F(MatrixWindow, StripKsNumberOpensSelectedChannelOnMatrixChannel72PlusK)
{
    bind();
    showWindow();
    for (int k : { 1, 8 }) {
        for (bool ctrl : { false, true }) {
            QWidget probe;
            // The services hand out this plain widget as the opened window. The strip leaves the
            // channel in its "channel" property, which is read back below: 72 for strip 1 and 79
            // for strip 8.
            m_services.nextWindow = &probe;
            m_services.calls.clear();
            QTest::mouseDClick(strip(k - 1)->chIndex_Display, Qt::LeftButton,
                ctrl ? Qt::ControlModifier : Qt::KeyboardModifiers());
            ASSERT_EQ(m_services.calls.size(), 1);
            EXPECT_EQ(m_services.calls[0],
                QStringLiteral("open {95304b36-33f5-4803-b8d7-8dffc9e2c22b} %1 1")
                    .arg(ctrl ? 2 : 1));
            EXPECT_EQ(probe.property("channel").toInt(), 72 + k - 1);
            // probe dies at the end of this pass, so the services must not keep its address.
            m_services.nextWindow = nullptr;
        }
    }
}

TEST_F(MatrixWindow, KeysTypeTheLevelAndTheNameTakesEightCharacters)
{
    bind();
    showWindow();
    expectTypedLevel(strip(3)->faderDisplay, strip(3)->fader);
    expectNameEditing(strip(3)->nameEdName, strip(3)->nameObserver());
    EXPECT_NE(modelValue(resolve("kNameMatrixModule/kNameShort1", 3)), 0);
}

TEST_F(MatrixWindow, Screens)
{
    bind();
    showWindow();
    processEventsFor(50);
    shootAs(*m_window, "matrix", "mix");
    pick(2, MatrixChannelStrip::kStereoInputs);
    processEventsFor(50);
    shootAs(*m_window, "matrix", "stin");
}

TEST_F(MatrixWindow, SendLevelScreens)
{
    bind();
    showWindow();
    // Strips 1-3: -inf, half and full with the sends on; strips 4-6 the same, off.
    const QList<MatrixChannelStrip*> strips = m_window->matrixStrips();
    // Both kinds of sends are set before the single picture is taken; the lambda tells the helper
    // which of a strip's two send groups to fill.
    ASSERT_TRUE(
        showSendLevels(api(), strips, [](MatrixChannelStrip* s) { return s->CompositeAux; }));
    ASSERT_TRUE(showSendLevels(api(), strips, [](MatrixChannelStrip* s) { return s->Stereo; }));
    shootAs(*m_window, "matrix", "sends");
}

} // namespace
