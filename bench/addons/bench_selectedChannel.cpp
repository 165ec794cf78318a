// The Selected Channel window's costs: opening it (creating the window and binding it to the
// console model), the first use of its pictures, and re-binding it for a channel, the core of
// a channel switch. Goals: open within 150 ms, one re-bind within 16 ms (a frame).
#include "CEmbeddedImageCollection.h"
#include "IMemAPI.h"
#include "selectedChannelAddOn.h"
#include "selectedChannelIEditorExtensions.h"

#include <QApplication>

#include <benchmark/benchmark.h>

extern "C" IUnknown* MemAPI_Factory();

namespace NS_selectedChannel {
extern const TEmbeddedImage embeddedImageTable[];
}

namespace {

// One console model for the whole run.
IMemAPI* model()
{
    static IMemAPI* api = [] {
        IMemAPI* out = nullptr;
        IUnknown* factory = MemAPI_Factory();
        factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&out));
        return out;
    }();
    return api;
}

void BM_OpenWindow(benchmark::State& state)
{
    selectedChannelAddOn* addOn = TComObjectBlock::create<selectedChannelAddOn>(nullptr);
    IMemAPI* api = model();
    for (auto _ : state) {
        QWidget* window = addOn->createWindow(selectedChannelAddOn::kMainView, nullptr);
        addOn->editorExtensions(window, nullptr)->setMemAPI(api);
        state.PauseTiming();
        delete window;
        state.ResumeTiming();
    }
    addOn->Release();
}
BENCHMARK(BM_OpenWindow)->Unit(benchmark::kMillisecond);

// Every picture inflated once, as the first window does.
void BM_FirstImageUse(benchmark::State& state)
{
    for (auto _ : state) {
        NSEmbeddedImages::CEmbeddedImageCollection collection(
            NS_selectedChannel::embeddedImageTable);
        for (const TEmbeddedImage* e = NS_selectedChannel::embeddedImageTable; e->data; ++e)
            benchmark::DoNotOptimize(collection.image(QString::fromUtf8(e->name)));
    }
}
BENCHMARK(BM_FirstImageUse)->Unit(benchmark::kMillisecond);

// The whole window bound for each channel 0 to 82 in turn; one iteration is one re-bind.
void BM_Rebind(benchmark::State& state)
{
    selectedChannelAddOn* addOn = TComObjectBlock::create<selectedChannelAddOn>(nullptr);
    QWidget* window = addOn->createWindow(selectedChannelAddOn::kMainView, nullptr);
    IMemAPI* api = model();
    addOn->editorExtensions(window, nullptr)->setMemAPI(api);
    int channel = 0;
    for (auto _ : state) {
        api->MAPI_connectWidgets(window, channel);
        channel = (channel + 1) % 83;
    }
    delete window;
    addOn->Release();
}
BENCHMARK(BM_Rebind)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
