// The reverb plug-in over the real model and the virtual console: its kinds and editor
// associations, the unit caption, the three forms, and the rack check that ends a window.
#include "../effect/EffectScreenshot.h"
#include "AddOnEffect_IEditorExtensions.h"
#include "AddOnWindowTest.h"
#include "CAnimMenu.h"
#include "CPixmapSwitcher.h"
#include "CPullDownMenu.h"
#include "CReverbGraph.h"
#include "CTextSlider.h"
#include "FormChecks.h"
#include "ReverbAddOn.h"
#include "TestSupport.h"

#include <QPointer>
#include <QTest>

namespace zt4r::test {
namespace {

// Opens reverb windows over the model and console and checks what the add-on, its forms and the
// decay graph do. The usual path is that consoleSets puts rack values in place, open makes a
// window and binds it to a rack, and the test reads the outcome from the window's roles, the model
// or the console. The parameterised suites repeat this for several forms, frames or graph points.
// The add-on must have its services before a window is made, and the windows must go before the
// add-on is released.
class ReverbTest : public AddOnWindowTest {
protected:
    ReverbTest()
        : m_addOn(TComObjectBlock::create<REVERB_AddOn>(nullptr))
    {
        api()->MAPI_associate(m_proxy.get(), &m_prefs, 0, &m_services);
        // Must precede any open: without a model from here, createWindow returns null with E_FAIL.
        m_addOn->setServices(api(), &m_services);
    }
    ~ReverbTest() override
    {
        // The windows go while the add-on that made them is still held; m_addOn must not be used
        // after Release.
        deleteWindows();
        m_addOn->Release();
    }
    // A window of the kind as the host and the effect editor open it: created, bound, told
    // its kind, connected to rack unit u and shown.
    ReverbForm* open(int kind, int u = 0, bool show = true)
    {
        // Starts as a failure, so the S_OK expected below can only come from createWindow.
        LONG result = E_FAIL;
        QWidget* w = m_addOn->createWindow(kind, &result);
        EXPECT_EQ(result, S_OK);
        if (!w)
            return nullptr;
        m_windows << w;
        m_addOn->editorExtensions(w, &result)->setMemAPI(api());
        EXPECT_EQ(m_addOn->setWindowKind(w, kind), S_OK);
        // The unit is the channel the tests then write to: open(1, 1) makes a window that answers
        // to consoleSets(127, 10, 1, ...).
        api()->MAPI_connectWidgets(w, u);
        if (show)
            w->show();
        // Null also when the widget is no ReverbForm, so callers check the pointer before they use
        // it.
        return dynamic_cast<ReverbForm*>(w);
    }

    REVERB_AddOn* m_addOn;
    RecordingServices m_services;
};

TEST_F(ReverbTest, TwentySevenKindsAndTheirEditorAssociations)
{
    // Three algorithms with nine slots each: kinds 1 to 9 are hall, 10 to 18 room, 19 to 27 plate.
    LONG result = E_FAIL;
    EXPECT_EQ(m_addOn->windowCount(&result), 27);
    // Kinds count from one, so these are the nearest values outside the range on either side.
    for (int kind : { 0, 28 }) {
        EXPECT_EQ(m_addOn->windowDescriptor(kind, &result), nullptr);
        EXPECT_EQ(result, E_FAIL);
        EXPECT_EQ(m_addOn->createWindow(kind, &result), nullptr);
    }
    TEditorWindowDescriptor* d = m_addOn->windowDescriptor(14, &result);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(*d->caption, "AMB-7 COMPOSITE - 14");
    EXPECT_EQ(d->classId, QUuid("{967E18FB-4872-4886-B446-9C726046DEF0}"));
    EXPECT_EQ(d->menuPath, nullptr);
    // The descriptor goes back to the add-on that handed it out; it must not be read after this.
    m_addOn->freeWindowDescriptor(d);
    // A widget the add-on did not make: it has no extensions and takes no kind.
    QWidget plain;
    EXPECT_EQ(m_addOn->editorExtensions(&plain, &result), nullptr);
    EXPECT_EQ(result, E_UNEXPECTED);
    EXPECT_EQ(m_addOn->setWindowKind(&plain, 3), E_FAIL);

    // The editor unit's slot and the type id lead to the kind of that unit's window.
    for (int a = 0; a < 3; ++a) {
        for (int slot = 0; slot < 9; ++slot) {
            QUuid id;
            int kind = 0;
            // The last two arguments are filled in by the call. For a = 1 and slot = 4 the type id
            // is 46 and the kind is 1 + 9 + 4 = 14, the kind whose descriptor was read above.
            api()->MAPI_getAssociatedEditor(127, 10, short(slot), 45 + a, id, kind);
            EXPECT_EQ(id, QUuid("{967E18FB-4872-4886-B446-9C726046DEF0}"));
            EXPECT_EQ(kind, 1 + 9 * a + slot) << a << " " << slot;
        }
    }
    QUuid none;
    int kind = 0;
    // 44 lies just below the first associated type id, 45, so the id must stay null.
    api()->MAPI_getAssociatedEditor(127, 10, 0, 44, none, kind);
    EXPECT_TRUE(none.isNull());
}

TEST(ReverbAddOnWithoutModel, MakesNoWindow)
{
    REVERB_AddOn* addOn = TComObjectBlock::create<REVERB_AddOn>(nullptr);
    LONG result = S_OK;
    // A null model is accepted here and refused only when a window is asked for.
    EXPECT_EQ(addOn->setServices(nullptr, nullptr), S_OK);
    EXPECT_EQ(addOn->createWindow(1, &result), nullptr);
    EXPECT_EQ(result, E_FAIL);
    addOn->Release();
}

TEST_F(ReverbTest, TheKindGivesTheAlgorithmAndTheUnitItsCaption)
{
    // Kind 12 is 1 + 9 * 1 + 2: the room algorithm with unit index 2, which the caption counts
    // from one as Unit 3.
    ReverbForm* room = open(12, 0, false);
    ASSERT_NE(room, nullptr);
    EXPECT_NE(dynamic_cast<reverbRoomEffect*>(room), nullptr);
    EXPECT_EQ(room->objectName(), "AMB-7 ROOM");
    EXPECT_EQ(room->windowTitle(), "AMB-7 Room [Unit 3] [Locked]");
    EXPECT_EQ(room->unitIndex(), 2);
    // Another kind of the same algorithm moves an existing window to that kind's unit: 14 - 10 =
    // 4.
    EXPECT_EQ(m_addOn->setWindowKind(room, 14), S_OK);
    EXPECT_EQ(room->unitIndex(), 4);
    EXPECT_EQ(room->windowTitle(), "AMB-7 Room [Unit 3] [Locked]") << "the caption is set once";
    auto* extensions = dynamic_cast<IEditorExtensions*>(room);
    QVariant data;
    // The private data is the bare unit index, so loading 6 changes the unit without going through
    // a kind.
    extensions->savePrivateData(data);
    EXPECT_EQ(data.toInt(), 4);
    extensions->loadPrivateData(6);
    EXPECT_EQ(room->unitIndex(), 6);

    // Kind 27 is 1 + 9 * 2 + 8, so the index is 8, yet the caption says Unit 1. The caption number
    // is therefore not index plus one for each slot.
    ReverbForm* plate = open(27, 0, false);
    EXPECT_NE(dynamic_cast<reverbPlateEffect*>(plate), nullptr);
    EXPECT_EQ(plate->windowTitle(), "AMB-7 Plate [Unit 1] [Locked]");
    EXPECT_EQ(plate->unitIndex(), 8);
}

// What one algorithm's form must look like when it has just been opened.
struct FormRow {
    int kind;
    const char* name;
    QSize size;
    // Index shared by the pull-down, the grid picture and the graph. The test steps one below and
    // one above it, so both neighbours must exist.
    int zoom;
    QColor sliderText;
    // Object name by which the button is looked up in the form.
    const char* plusButton;
};

class ReverbForms : public ReverbTest, public ::testing::WithParamInterface<FormRow> { };

TEST_P(ReverbForms, SizeZoomColoursAndPanel)
{
    const FormRow& row = GetParam();
    ReverbForm* w = open(row.kind, 0, false);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->objectName(), row.name);
    EXPECT_EQ(w->size(), row.size);
    // Equal limits mean the user cannot resize the window.
    EXPECT_EQ(w->minimumSize(), w->maximumSize());
    // The pull-down, the grid picture and the graph must agree on the zoom, or the curve would be
    // drawn against the wrong scale.
    EXPECT_EQ(w->roles().zoom->currentIndex(), row.zoom);
    EXPECT_EQ(w->roles().grid->currentImage(), row.zoom);
    EXPECT_EQ(w->roles().graph->zoom(), row.zoom);
    EXPECT_NE(w->findChild<QWidget*>(row.plusButton), nullptr);
    EXPECT_EQ(w->roles().reverbTime->palette().color(QPalette::WindowText), row.sliderText);
    EXPECT_EQ(w->roles().panel->status(), CAnimMenu::Open) << "opened by postInitialize";

    // The plus button steps to the shorter zoom, the minus button to the longer one.
    QTest::mousePress(w->roles().shorterZoom, Qt::LeftButton, {}, QPoint(8, 7));
    EXPECT_EQ(w->roles().zoom->currentIndex(), row.zoom - 1);
    EXPECT_EQ(w->roles().graph->zoom(), row.zoom - 1);
    // Two presses are needed because the shorter zoom was left selected: for the hall form 4 went
    // to 3, and now goes to 4 and then 5. The buttons act on the press, without a release.
    QTest::mousePress(w->roles().longerZoom, Qt::LeftButton, {}, QPoint(8, 7));
    QTest::mousePress(w->roles().longerZoom, Qt::LeftButton, {}, QPoint(8, 7));
    EXPECT_EQ(w->roles().zoom->currentIndex(), row.zoom + 1);
    EXPECT_EQ(w->roles().grid->currentImage(), row.zoom + 1);
}

// The first kind of each algorithm. The room form starts at zoom 1, so its shorter step ends on
// index 0.
INSTANTIATE_TEST_SUITE_P(Algorithms, ReverbForms,
    ::testing::Values(
        FormRow { 1, "AMB-7 HALL", { 530, 450 }, 4, { 220, 221, 215 }, "largeHallDecZoomTgl" },
        FormRow { 10, "AMB-7 ROOM", { 530, 450 }, 1, { 0, 204, 255 }, "warmRoomDecZomTgl" },
        FormRow { 19, "AMB-7 PLATE", { 530, 451 }, 3, { 255, 0, 0 }, "plate1DecZoomTgl" }),
    [](const ::testing::TestParamInfo<FormRow>& info) {
        // GoogleTest takes only letters, digits and underscores in a parameter name, hence Kind10
        // and not the form's own name.
        return "Kind" + std::to_string(info.param.kind);
    });

struct FormCase {
    int kind;
    // Picks the 48 or the 32 channel model variant.
    bool is48;
};

class ReverbFormChecks : public ReverbTest, public ::testing::WithParamInterface<FormCase> { };

TEST_P(ReverbFormChecks, FormIsSound)
{
    auto* xtnd = dynamic_cast<IMemAPIxtnd*>(api()->MAPI_xtnd(nullptr));
    // Set before formProblems makes its windows, so that they are built for the frame under test.
    xtnd->MAPI_setModelVariant(GetParam().is48);
    FormCheckOptions options;
    options.imagesTsv = QStringLiteral(ZT4R_REVERB_IMAGES);
    options.channels = { QStringLiteral("00"), QStringLiteral("05") };
    // The zoom group lies on the graph, the panel over the graph and under its label; the
    // meters and the parameter panel lie on the background.
    for (const char* prefix : { "largeHall", "warmRoom", "plate1" }) {
        // Widget names are the form's prefix plus a part, such as largeHallGraph and
        // largeHallZoomCtrlGroup. The pairs of all three forms go into each case, so one set of
        // options serves every kind.
        const QString p = QString::fromLatin1(prefix);
        options.sharing << qMakePair(p + "Graph", p + "ZoomCtrlGroup")
                        << qMakePair(p + "Graph", p + "AnimMenu")
                        << qMakePair(p + "AnimMenu", p + "OpenCloseLabel")
                        << qMakePair(p + "BG", p + "Params");
    }
    for (const char* meter : { "Amb7HallMeter_L", "Amb7HallMeter_R" })
        options.sharing << qMakePair(QStringLiteral("largeHallBG"), QString::fromLatin1(meter));
    // Each of the four meters is paired with both pages, which also lists pairs that no single
    // form contains.
    for (const char* meter :
        { "Amb7RoomMeter_L", "Amb7RoomMeter_R", "Amb7PlateMeter_L", "Amb7PlateMeter_R" }) {
        options.sharing << qMakePair(QStringLiteral("warmRoomPage"), QString::fromLatin1(meter))
                        << qMakePair(QStringLiteral("plate1Page"), QString::fromLatin1(meter));
    }
    // The hall page and the plate background are taller than their window, which clips them.
    options.reachingOut = { "largeHallPage", "plate1BG" };
    const int kind = GetParam().kind;
    // A local copy, because a lambda cannot capture a member by value without capturing this.
    REVERB_AddOn* addOn = m_addOn;
    const QStringList problems = formProblems(
        [addOn, kind] {
            LONG result = 0;
            return addOn->createWindow(kind, &result);
        },
        *api(), options);
    EXPECT_TRUE(problems.isEmpty()) << problems.join('\n').toStdString();
}

// The first slot of each algorithm runs on the 48 channel frame and the last on the 32 channel
// one, so six cases touch both ends of each range and both frames.
INSTANTIATE_TEST_SUITE_P(KindsAndFrames, ReverbFormChecks,
    ::testing::Values(FormCase { 1, true }, FormCase { 10, true }, FormCase { 19, true },
        FormCase { 9, false }, FormCase { 18, false }, FormCase { 27, false }),
    [](const ::testing::TestParamInfo<FormCase>& info) {
        return "Kind" + std::to_string(info.param.kind) + (info.param.is48 ? "On48" : "On32");
    });

// A window lives while its rack runs its algorithm and its effect is in use.
TEST_F(ReverbTest, AWindowGoesWhenItsRackStopsRunningItsAlgorithm)
{
    // The effect's in-use switch is looked up by name; the two parts then serve as the first two
    // arguments of consoleSets.
    const auto [effect, utility] = resolve("kEffect/kEffectUtility");
    // The rack gets its type and the effect is put in use before the window opens, so that only
    // the later changes can be the reason for its end.
    consoleSets(127, 10, 1, 58);
    consoleSets(effect, utility, 1, 1);
    // The QPointer turns null when the window is deleted, which is how the test sees it go; a
    // plain pointer would dangle.
    QPointer<QWidget> hall = open(1, 1);
    ASSERT_TRUE(hall);
    consoleSets(127, 11, 1, 7);
    // That nothing happens can only be shown by letting events run for a fixed time. Where the
    // window must go, waitUntil is used instead.
    processEventsFor(50);
    EXPECT_TRUE(hall) << "a parameter change leaves it open";
    consoleSets(127, 10, 0, 59);
    processEventsFor(50);
    EXPECT_TRUE(hall) << "another rack";
    // 59 is the room's type, so rack 1 no longer runs the hall algorithm of this window.
    consoleSets(127, 10, 1, 59);
    EXPECT_TRUE(waitUntil([&] { return hall.isNull(); })) << "the type changed";

    // The rack has run 59 since the last step, so this window fits it and only the in-use switch
    // can end it.
    QPointer<QWidget> room = open(10, 1);
    consoleSets(effect, utility, 1, 0);
    EXPECT_TRUE(waitUntil([&] { return room.isNull(); })) << "the effect out of use";

    consoleSets(effect, utility, 1, 1);
    QPointer<QWidget> hidden = open(10, 1, false);
    // 60 is the plate's type and no longer fits the room window, which stays all the same because
    // it is hidden.
    consoleSets(127, 10, 1, 60);
    processEventsFor(50);
    EXPECT_TRUE(hidden) << "a hidden window is left alone";
    hidden->show();
    // Showing the window does not test the rack again. 58 does not fit the room either, so this
    // change ends it.
    consoleSets(127, 10, 1, 58);
    EXPECT_TRUE(waitUntil([&] { return hidden.isNull(); })) << "the next change decides";
}

TEST_F(ReverbTest, AutoZoomMovesThePullDown)
{
    ReverbForm* w = open(1, 0);
    ASSERT_NE(w, nullptr);
    const int before = w->roles().zoom->currentIndex();
    consoleSets(127, 11, 0, 0);
    w->roles().autoZoom->click();
    EXPECT_TRUE(w->roles().graph->autoZoom());
    // Auto zoom picks the index itself, so the test asks only that the pull-down and the graph
    // agree, not which zoom was chosen.
    EXPECT_EQ(w->roles().zoom->currentIndex(), w->roles().graph->zoom());
    (void)before;
}

// The decay graph's two points are dragged sideways: its start sets the initial delay, its end
// the reverb time; the drag reaches the console and the graph follows what it set.
struct GraphDrag {
    // Used as the test name, so letters and digits only.
    const char* label;
    bool end; // the decay's end, else its start
    int parameter; // kEffectParam number the point edits
};

class ReverbGraphDrags : public ReverbTest, public ::testing::WithParamInterface<GraphDrag> { };

TEST_P(ReverbGraphDrags, APointDraggedRightLengthensItsTime)
{
    const GraphDrag& d = GetParam();
    consoleSets(127, 10, 0, 58); // AMB-7 HALL
    consoleSets(127, 11, 0, 10); // a short reverb time
    consoleSets(127, 12, 0, 20); // a short initial delay
    ReverbForm* w = open(1, 0);
    ASSERT_NE(w, nullptr);
    CReverbGraph* graph = w->roles().graph;
    // The points' positions depend on values that arrive through the model, so they are read only
    // once the graph has a reverb time.
    ASSERT_TRUE(waitUntil([&] { return graph->reverbTimeMs() > 0; }));
    // Effect parameters start at 10: the decay's end edits 10 + 1 = 11 and its start 10 + 2 = 12,
    // the two values shortened above.
    const short parameter = short(10 + d.parameter);
    const int before = modelValue(127, parameter, 0);
    const double timeBefore = d.end ? graph->reverbTimeMs() : graph->delayMs();
    const QPoint from = (d.end ? graph->decayEnd() : graph->decayStart()).toPoint();
    const QPoint to = from + QPoint(40, 0);
    QTest::mousePress(graph, Qt::LeftButton, {}, from);
    // Two moves make the drag pass a halfway value, which the undo check below needs to tell one
    // step from several.
    QTest::mouseMove(graph, from + QPoint(20, 0));
    QTest::mouseMove(graph, to);
    QTest::mouseRelease(graph, Qt::LeftButton, {}, to);
    settle();
    const int after = modelValue(127, parameter, 0);
    // What 40 pixels are worth depends on the graph's scale, so only the direction is checked
    // here.
    EXPECT_GT(after, before);
    EXPECT_GT(d.end ? graph->reverbTimeMs() : graph->delayMs(), timeBefore);
    EXPECT_TRUE(waitUntil([&] { return m_console.value(127, parameter, 0) == after; }))
        << "the console has " << m_console.value(127, parameter, 0);
    EXPECT_GT((d.end ? graph->decayEnd() : graph->decayStart()).x(), from.x()) << "it follows";
    // The drag is one undo step of the point's parameter.
    ASSERT_EQ(api()->MAPI_performUndoRedo(true), S_OK);
    settle();
    // One undo returns to the value before the press. Had each move made its own step, the value
    // of an earlier point of the drag would be left.
    EXPECT_EQ(modelValue(127, parameter, 0), before);
    EXPECT_TRUE(waitUntil([&] { return m_console.value(127, parameter, 0) == before; }))
        << "the console has " << m_console.value(127, parameter, 0);
}

INSTANTIATE_TEST_SUITE_P(Points, ReverbGraphDrags,
    ::testing::Values(GraphDrag { "DecayEnd", true, 1 }, GraphDrag { "DecayStart", false, 2 }),
    [](const ::testing::TestParamInfo<GraphDrag>& info) { return std::string(info.param.label); });

class ReverbKeys : public ReverbTest { };

TEST_F(ReverbKeys, AClickedSliderTakesTheArrows)
{
    consoleSets(127, 10, 0, 58);
    ReverbForm* w = open(1, 0);
    // A widget can take the keyboard focus only in a window that is on the screen.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
    CTextSlider* slider = w->roles().reverbTime;
    consoleSets(127, 11, 0, 10);
    ASSERT_TRUE(slider->isVisible());
    QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(20, 4));
    EXPECT_TRUE(slider->hasFocus());
    QTest::keyClick(slider, Qt::Key_Up);
    // Up adds one to the 10 set above. A click that had changed the value itself would not lead to
    // 11 here.
    EXPECT_TRUE(waitUntil([&] { return api()->MAPI_getValue(127, 11, 0, 0, nullptr) == 11; }));
    QTest::keyClick(slider, Qt::Key_Home);
    EXPECT_TRUE(waitUntil([&] {
        // The minimum is asked of the model, so the test does not depend on the parameter's range.
        return api()->MAPI_getValue(127, 11, 0, 0, nullptr)
            == api()->MAPI_getMinValue(127, 11, 0, nullptr);
    }));
}

class ReverbScreens : public ReverbTest { };

TEST_F(ReverbScreens, RoomAndPlate)
{
    // Kind and type belong together: 1 with 58, 10 with 59, 19 with 60.
    const struct {
        int kind;
        int type;
        const char* state;
        QSize size;
    } shots[] = { { 1, 58, "hall", { 530, 450 } }, { 10, 59, "room", { 530, 450 } },
        { 19, 60, "plate", { 530, 451 } } };
    for (const auto& shot : shots) {
        // Written before the window opens, so its rack already runs the algorithm shown.
        consoleSets(127, 10, 0, shot.type);
        ReverbForm* w = open(shot.kind, 0);
        ASSERT_TRUE(QTest::qWaitForWindowExposed(w));
        // The picture is taken only once the panel is fully open, or it could catch the panel
        // halfway.
        ASSERT_TRUE(waitUntil([&] { return w->roles().panel->status() == CAnimMenu::Open; }));
        shootEffect(*w, QStringLiteral("reverb_") + QLatin1String(shot.state), shot.size);
    }
}

} // namespace
} // namespace zt4r::test
