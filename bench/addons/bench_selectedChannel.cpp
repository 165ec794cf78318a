// The Selected Channel window's costs: opening it (creating the window, binding it to the
// console model and its first re-shaping), the first use of its pictures, re-binding it for a
// channel, and a channel switch as the user makes it (the channel proxy set, the posted
// re-shaping run) on either frame. Goals: open within 150 ms, a switch within 16 ms (a frame).
#include "CEmbeddedImageCollection.h"
#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "WindowBench.h"
#include "selectedChannelAddOn.h"
#include "selectedChannelIEditorExtensions.h"

#include <benchmark/benchmark.h>

namespace NS_selectedChannel {
extern const TEmbeddedImage embeddedImageTable[];
}

namespace {

using zt4r::bench::model;

void setFrame(bool is48)
{
    if (auto* xtnd = dynamic_cast<IMemAPIxtnd*>(model()->MAPI_xtnd(nullptr)))
        xtnd->MAPI_setModelVariant(is48);
}

// The posted re-shaping run, as the host's event loop runs it.
void runReshaping(selectedChannel* window)
{
    while (window->pendingChannelChanges > 0)
        QCoreApplication::sendPostedEvents();
}

void BM_OpenWindow(benchmark::State& state)
{
    selectedChannelAddOn* addOn = TComObjectBlock::create<selectedChannelAddOn>(nullptr);
    IMemAPI* api = model();
    setFrame(true);
    for (auto _ : state) {
        QWidget* window = addOn->createWindow(selectedChannelAddOn::kMainView, nullptr);
        addOn->editorExtensions(window, nullptr)->setMemAPI(api);
        runReshaping(static_cast<selectedChannelIEditorExtensions*>(window));
        state.PauseTiming();
        delete window;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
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

// A switch to each channel 0 to 82 in turn, on a 48-channel (argument 1) or 32-channel frame
// (0); one iteration is one switch.
void BM_SwitchChannel(benchmark::State& state)
{
    setFrame(state.range(0) != 0);
    selectedChannelAddOn* addOn = TComObjectBlock::create<selectedChannelAddOn>(nullptr);
    QWidget* widget = addOn->createWindow(selectedChannelAddOn::kMainView, nullptr);
    auto* window = static_cast<selectedChannelIEditorExtensions*>(widget);
    window->setMemAPI(model());
    runReshaping(window);
    int channel = 0;
    for (auto _ : state) {
        channel = (channel + 1) % 83;
        window->channelProxy->setValue(channel);
        runReshaping(window);
    }
    delete widget;
    addOn->Release();
}
BENCHMARK(BM_SwitchChannel)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv)
{
    return zt4r::bench::runBenchmarks(argc, argv);
}
