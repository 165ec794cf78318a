// The console link: encoding and decoding one parameter change, a burst of 10,000 local
// writes through the change sweep to a port, CPU time per message, and the sweep of one element
// that carries one marked value, by the element's size.
#include "ConsoleSysEx.h"
#include "IMemAPI.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPI.h"
#include "TMIDIProxyInOut.h"
#include "mem_desc_names.h"
#include "mem_element.h"

#include <benchmark/benchmark.h>

#include <QCoreApplication>

#include <atomic>

using namespace ConsoleSysEx;

namespace {

void BM_EncodeParameterChange(benchmark::State& state)
{
    uint8_t buf[kParameterChangeLength];
    int value = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(
            buildParameterChange(buf, sizeof buf, 0, kInputFader, kFader, value & 63, value));
        ++value;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EncodeParameterChange);

void BM_DecodeParameterChange(benchmark::State& state)
{
    uint8_t buf[kParameterChangeLength];
    const int n = buildParameterChange(buf, sizeof buf, 0, kInputFader, kFader, 5, 1023);
    for (auto _ : state) {
        const TMessage m = recognise(buf + 1, n - 1, true, 0);
        TParameterMessage p;
        benchmark::DoNotOptimize(readParameter(m, &p));
        benchmark::DoNotOptimize(parameterValue(p, 0));
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_DecodeParameterChange);

// A port that takes every message.
class CountingPort : public TMIDIProxyInOut {
public:
    std::atomic<int> sent { 0 };
    bool outputData(int, const void*) override
    {
        ++sent;
        return true;
    }
    QUuid portId(int) override { return {}; }
    LONG selectPorts(const QUuid*, int) override { return 0; }
    void setUserFlag(bool) override { }
    bool userFlag() override { return false; }
    int read(int length, const void*, bool, bool) override { return length; }
};

QCoreApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_console_link";
    static char* argv[] = { name, nullptr };
    static QCoreApplication app(argc, argv);
    return app;
}

void BM_LocalWriteBurst(benchmark::State& state)
{
    application();

    IUnknown* factory = MemAPI_Factory();
    IMemAPI* api = nullptr;
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&api));
    CountingPort port;
    api->MAPI_associate(&port, nullptr, 0, nullptr);
    api->MAPI_memAPITask(nullptr);
    // Measure the work, not the link's deliberate pauses: a clock on which every message is
    // far from the one before.
    qint64 now = 0;
    dynamic_cast<PluvoIMemAPI*>(api)->linkPacer().setClock(
        [&now] { return now += 100; }, [](int) {});
    constexpr int kBurst = 10000;
    int value = 0;
    for (auto _ : state) {
        for (int i = 0; i < kBurst; ++i) {
            ++value;
            api->MAPI_setValue(kInputFader, kFader, short(i % 56), value % 1024, 2047, 1);
        }
    }
    state.SetItemsProcessed(state.iterations() * kBurst);
    state.counters["sent"] = port.sent.load();
    api->MAPI_closingDown(true);
    api->Release();
    factory->Release();
}
BENCHMARK(BM_LocalWriteBurst)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime();

// One value of the element marked for the console and the observers, then the element swept:
// the mark is found, sent and cleared. The element's size is its parameters times channels.
void BM_SweepOneMarkedValue(benchmark::State& state)
{
    application();
    IUnknown* factory = MemAPI_Factory();
    IMemAPI* api = nullptr;
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&api));
    auto* model = dynamic_cast<PluvoIMemAPI*>(api);
    CountingPort port;
    api->MAPI_associate(&port, nullptr, 0, nullptr);
    qint64 now = 0;
    model->linkPacer().setClock([&now] { return now += 100; }, [](int) {});
    auto* task = static_cast<PluvoMemAPITask*>(api->MAPI_memAPITask(nullptr));
    const auto e = short(state.range(0));
    CElement* element = model->mixerMemory()->GetElement(uint32_t(e));
    const uint32_t size = element->GetParamCount() * element->GetChannelCount();
    const uint32_t last = element->GetParamCount() - 1;
    for (auto _ : state) {
        api->MAPI_lock(true);
        element->SetChanged(0, last, kMaskConsole | kMaskObservers);
        task->sweepElement(e);
        api->MAPI_lock(false);
    }
    state.counters["values"] = size;
    state.counters["sent"] = port.sent.load();
    api->MAPI_closingDown(true);
    api->Release();
    factory->Release();
}
// Elements of 56, 1,288, 2,856 and 4,000 values.
BENCHMARK(BM_SweepOneMarkedValue)
    ->Arg(kInputFader)
    ->Arg(kInputEQ)
    ->Arg(kInputToMix)
    ->Arg(kSetupTCEvent)
    ->Unit(benchmark::kMicrosecond);

} // namespace
