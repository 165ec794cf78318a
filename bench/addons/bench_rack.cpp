// The rack's costs: opening RACK with its eight slots (goal 150 ms); eight 31-band GEQs
// flattened, until their miniatures are shown (goal 50 ms after the last change, one paint
// per miniature); and a patch change with RACK open and every output finder watching.
#include "GEQEffect.h"
#include "GEQEffectRack.h"
#include "IClientServices.h"
#include "IMemAPI.h"
#include "Rack.h"
#include "RackAddOn.h"
#include "WindowBench.h"

#include <QElapsedTimer>
#include <QEvent>

#include <benchmark/benchmark.h>

namespace {

using zt4r::bench::model;

// The host's part: the plug-in's own windows made, bound and placed.
class BenchServices : public IClientServices {
public:
    // Borrowed, not owned. UI_openEditor uses it unchecked, so it must be set before the add-on
    // can ask for a window.
    RackAddOn* addOn = nullptr;
    LONG UI_workspace(QWidget**) override { return E_FAIL; }
    LONG UI_addOnPath(IGenericEditorPluginInterface*, QString*) override { return E_FAIL; }
    LONG UI_addOn(const QUuid&, IGenericEditorPluginInterface**) override { return E_FAIL; }
    LONG UI_findEditor(const QUuid&, int, QWidget**) override { return E_FAIL; }
    // The order matters: setParent hides the widget and move counts from the new parent's corner,
    // so the visibility is set last.
    LONG UI_reparentEditor(QWidget* w, QWidget* parent, const QPoint& at, bool show) override
    {
        w->setParent(parent);
        w->move(at);
        w->setVisible(show);
        return 0;
    }
    // Makes the window through the add-on itself and binds it to the model before handing it over.
    // The id, the rectangle and the flag are ignored, and on failure the out pointer is left
    // untouched.
    LONG UI_openEditor(const QUuid&, int kind, QWidget** out, const QRect*, bool) override
    {
        QWidget* w = addOn->createWindow(kind, nullptr);
        if (!w)
            return E_FAIL;
        addOn->editorExtensions(w, nullptr)->setMemAPI(model());
        *out = w;
        return 0;
    }
    LONG UI_closeEditor(QWidget*) override { return 0; }
    LONG UI_restoreEditors(bool) override { return 0; }
    LONG UI_menu(const QString&, QMenu**) override { return E_FAIL; }
    LONG UI_menuById(int, QMenu**) override { return E_FAIL; }
    LONG UI_activeEditor(QWidget**) override { return E_FAIL; }
    LONG UI_refreshMIDIPorts() override { return 0; }
    LONG UI_closeMainWindow() override { return 0; }
    LONG UI_showHelp(const QString&) override { return 0; }
    LONG UI_saveLayout(QDataStream&) override { return 0; }
    LONG UI_restoreLayout(QDataStream&) override { return 0; }
    void* UI_owner() override { return nullptr; }
    LONG_PTR UI_notifyAddOns(const GUID*) override { return 0; }
};

// Keeps the add-on and its services together. The destructor body releases the add-on while
// services, a member, still exists, so the pointer given to setServices stays valid throughout. A
// rack from openRack belongs to the caller, who deletes it before the Setup goes.
struct Setup {
    RackAddOn* addOn = TComObjectBlock::create<RackAddOn>(nullptr);
    BenchServices services;
    Setup()
    {
        services.addOn = addOn;
        addOn->setServices(model(), &services);
    }
    ~Setup() { addOn->Release(); }
    Rack* openRack()
    {
        auto* rack = static_cast<Rack*>(addOn->createWindow(RackAddOn::kRack, nullptr));
        addOn->editorExtensions(rack, nullptr)->setMemAPI(model());
        rack->show();
        // Page editor 0 may appear only once events have run. Waiting here puts its creation
        // inside the timed opening and lets callers use pageEditor(0) straight away.
        while (!rack->pageEditor(0))
            QCoreApplication::processEvents();
        return rack;
    }
};

void write(short element, short parameter, short channel, int value)
{
    model()->MAPI_setValue(
        element, parameter, channel, value, model()->MAPI_allChangeMarks(nullptr), 0);
}

void BM_OpenRack(benchmark::State& state)
{
    Setup setup;
    for (auto _ : state) {
        Rack* rack = setup.openRack();
        // Closing is kept out of the timing. The deferred deletes are sent by hand, since no event
        // loop runs here to do it and leftovers would pile up over the iterations.
        state.PauseTiming();
        delete rack;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenRack)->Unit(benchmark::kMillisecond);

// Counts the paints of the miniatures.
class PaintCounter : public QObject {
public:
    int paints = 0;
    // Returning false passes the event on, so the miniature still paints and the count does not
    // alter what is measured.
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

void BM_FlattenEightGEQs(benchmark::State& state)
{
    Setup setup;
    // Type 1 goes into all eight slots before the rack opens, because the lookups below expect a
    // GEQEffectRack in each placeholder.
    for (short r = 0; r < 8; ++r)
        write(125, 0, r, 1);
    Rack* rack = setup.openRack();
    PaintCounter counter;
    auto* page = static_cast<GEQEffect*>(rack->pageEditor(0));
    for (QFrame* place : page->placeholders())
        place->findChild<GEQEffectRack*>()
            ->findChild<QWidget*>("pixmapSwitcher_31GEQ")
            ->installEventFilter(&counter);
    // Events left from the opening are handled here, outside the first timed round.
    QCoreApplication::processEvents();
    int value = 150;
    double paintsPerRound = 0;
    for (auto _ : state) {
        // Starting from 150, the rounds write 0, 150, 0 and so on, so each round after the first
        // changes every band.
        value = value == 0 ? 150 : 0;
        counter.paints = 0;
        // 8 racks of 31 bands make 248 writes a round, to parameters 9 to 39, with no event
        // handled in between.
        for (short r = 0; r < 8; ++r)
            for (short band = 0; band < 31; ++band)
                write(126, short(9 + band), r, value);
        // The second pass handles what the first one posted, such as a paint requested by an
        // update.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
        paintsPerRound += counter.paints;
    }
    // With 10 rounds and 80 paints this gives 80 / 10 / 8 = 1, the goal.
    state.counters["paintsPerMiniature"] = paintsPerRound / double(state.iterations()) / 8.0;
    delete rack;
}
BENCHMARK(BM_FlattenEightGEQs)->Unit(benchmark::kMillisecond);

void BM_PatchChangeWithEveryFinderWatching(benchmark::State& state)
{
    Setup setup;
    Rack* rack = setup.openRack();
    // Every mount type met once, so that every output finder watches.
    for (short r = 0; r < 8; ++r) {
        for (int type : { 1, 2, 3 }) {
            write(125, 0, r, type);
            // Run after each write, so that the rack meets this type before the next one replaces
            // it. Every slot ends on type 3.
            QCoreApplication::processEvents();
        }
    }
    int value = 105;
    for (auto _ : state) {
        value = value == 105 ? 0 : 105;
        write(139, 0, 5, value);
        QCoreApplication::processEvents();
    }
    delete rack;
}
BENCHMARK(BM_PatchChangeWithEveryFinderWatching)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
