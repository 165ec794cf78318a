// The widget library's costs over the console model: one cell change of a 56 x 120 patch grid
// (and how many pixels it paints again: only the cells that change), and a 16-send block fed
// 10,000 level changes; the graphic equaliser curve and the reverb graph redrawn after one
// change; a library list of 128 rows filled and drawn. Goal: a change on screen within 16 ms.
// The binding of a window's controls to the model and its end, as a window opens and closes.
#include "../addons/WindowBench.h"
#include "CCompositeAux.h"
#include "CGEQCurve.h"
#include "CGrid.h"
#include "CListWidge.h"
#include "COnOffButton.h"
#include "CReverbGraph.h"
#include "IMemAPI.h"

#include <QPaintEvent>

#include <benchmark/benchmark.h>

namespace {

using zt4r::bench::model;

// A console-side change, as the link delivers it.
void consoleChange(short element, short parameter, short channel, int value)
{
    IMemAPI* api = model();
    api->MAPI_setValue(element, parameter, channel, value, api->MAPI_consoleChangeMark(nullptr), 0);
}

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

class CountingGrid : public CGrid {
public:
    using CGrid::CGrid;
    qint64 paintedPixels = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        for (const QRect& r : event->region())
            paintedPixels += qint64(r.width()) * r.height();
        CGrid::paintEvent(event);
    }
};

void BM_GridCellChange(benchmark::State& state)
{
    QWidget window;
    auto* grid = new CountingGrid(&window);
    grid->setHorCount(56);
    grid->setVerCount(120);
    grid->setOrientation(1);
    grid->setNamedAddress("FEkPatchInInput/kPatchIn");
    grid->resize(grid->sizeHint());
    window.resize(grid->size());
    window.show();
    model()->MAPI_connectWidgets(&window, 0);
    for (short channel = 0; channel < 56; ++channel)
        grid->appendAddress(138, 0, channel, 1, 0);
    settle();
    grid->paintedPixels = 0;
    int value = 5;
    for (auto _ : state) {
        value = value == 5 ? 6 : 5;
        consoleChange(138, 0, 20, value);
        settle();
    }
    state.counters["painted_px_per_change"] = benchmark::Counter(
        double(grid->paintedPixels) / double(std::max<int64_t>(1, state.iterations())));
    state.counters["grid_px"] = double(grid->width()) * grid->height();
}
BENCHMARK(BM_GridCellChange)->Unit(benchmark::kMicrosecond);

void BM_CompositeTenThousandChanges(benchmark::State& state)
{
    QWidget window;
    auto* composite = new CCompositeAux(&window);
    composite->setGeometry(0, 0, 54, 161);
    composite->setNamedAddress("FEkInputToMix/kMix%1Level");
    composite->setAddressingMode(1);
    composite->setNumChildren(16);
    composite->setHeaderList("4;4;4;4");
    composite->setLayerList("40;40;40;41");
    window.show();
    model()->MAPI_connectWidgets(&window, 3);
    settle();
    for (auto _ : state) {
        for (int i = 0; i < 10000; ++i)
            consoleChange(66, short(5 + 3 * (i % 16)), 3, i % 100);
        settle();
    }
}
BENCHMARK(BM_CompositeTenThousandChanges)->Unit(benchmark::kMillisecond);

// One band changed at the console, the curve drawn again at once.
void BM_GeqCurveAfterOneChange(benchmark::State& state)
{
    QWidget window;
    auto* curve = new CGEQCurve(&window);
    curve->setGeometry(0, 0, 571, 81);
    curve->setNamedAddress("FEkGEQ/kGEQGainL1");
    window.resize(571, 81);
    window.show();
    model()->MAPI_connectWidgets(&window, 0);
    settle();
    int value = 0;
    for (auto _ : state) {
        value = value == 0 ? 10 : 0;
        consoleChange(126, 20, 0, value);
        curve->repaint();
        settle();
    }
}
BENCHMARK(BM_GeqCurveAfterOneChange)->Unit(benchmark::kMicrosecond);

void BM_ReverbGraphAfterOneChange(benchmark::State& state)
{
    QWidget window;
    auto* graph = new CReverbGraph(&window);
    graph->setGeometry(0, 0, 504, 372);
    graph->setNamedAddress("FEkEffect/");
    graph->setAutoZoom(true);
    window.resize(504, 372);
    window.show();
    model()->MAPI_connectWidgets(&window, 0);
    settle();
    int value = 10;
    for (auto _ : state) {
        value = value == 10 ? 40 : 10;
        consoleChange(127, 11, 0, value);
        graph->repaint();
        settle();
    }
}
BENCHMARK(BM_ReverbGraphAfterOneChange)->Unit(benchmark::kMicrosecond);

void BM_ListOf128Rows(benchmark::State& state)
{
    for (auto _ : state) {
        QWidget window;
        auto* list = new CListWidge(&window);
        list->setGeometry(0, 0, 300, 600);
        list->setColTitles("No.;TITLE;FOCUS: : : ;TIME STAMP");
        list->setColSizes("35.3;115.0;20:20:20:20;130");
        for (int i = 0; i < 128; ++i) {
            auto* row = new CListWidgeItem(list, i);
            row->setCellNumber(0, i, 0);
            row->setCellText(1, QStringLiteral("Entry %1").arg(i));
            row->setCellText(6, QStringLiteral("2026-12-27 04:%1").arg(i % 60));
            list->insertItem(row);
        }
        window.resize(300, 600);
        window.show();
        list->repaint();
        settle();
    }
}
BENCHMARK(BM_ListOf128Rows)->Unit(benchmark::kMillisecond);

// One round: 48 channel ON buttons bound to the model (each registers its observer) and
// unbound again (each unregisters it).
void BM_BindAndUnbindControls(benchmark::State& state)
{
    constexpr int kButtons = 48;
    QWidget window;
    std::vector<COnOffButton*> buttons;
    for (int channel = 0; channel < kButtons; ++channel) {
        auto* button = new COnOffButton(&window);
        button->setNamedAddress(
            QStringLiteral("%1kInputOn/kChannelOn").arg(channel, 2, 16, QLatin1Char('0')));
        buttons.push_back(button);
    }
    for (auto _ : state) {
        model()->MAPI_connectWidgets(&window, 0);
        for (COnOffButton* button : buttons)
            button->disconnectMemAPI();
    }
    state.counters["per_control"] = benchmark::Counter(
        double(state.iterations()) * kButtons, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_BindAndUnbindControls)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
