// The reverb windows' costs: opening a hall window over the model and embedding it in a page
// of the effect editor's size, bound to a rack and drawn.
#include "ReverbAddOn.h"
#include "WindowBench.h"

#include <QApplication>
#include <QWidget>

namespace {

using zt4r::bench::model;

void BM_OpenAndEmbedReverbWindow(benchmark::State& state)
{
    REVERB_AddOn* addOn = TComObjectBlock::create<REVERB_AddOn>(nullptr);
    addOn->setServices(model(), nullptr);
    QWidget page;
    page.resize(546, 468);
    page.show();
    for (auto _ : state) {
        QWidget* w = addOn->createWindow(1, nullptr);
        addOn->editorExtensions(w, nullptr)->setMemAPI(model());
        addOn->setWindowKind(w, 1);
        w->setParent(&page);
        w->move(8, 9);
        w->show();
        model()->MAPI_connectWidgets(w, 0);
        page.repaint();
        state.PauseTiming();
        delete w;
        QApplication::processEvents();
        state.ResumeTiming();
    }
    addOn->Release();
}
BENCHMARK(BM_OpenAndEmbedReverbWindow)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
