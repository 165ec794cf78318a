// Loading a console file in the editor's setting (a GUI application, so with its progress
// dialog): the default file of a fresh model, and one with every scene and GEQ entry used.
#include "IMemAPI.h"
#include "PluvoIMemAPI.h"
#include "PluvoIMemAPIQObject.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QBuffer>
#include <QDataStream>

namespace {

constexpr int kConsoleFile = 1;
constexpr int kScene = 0;
constexpr int kGeq = 8;
constexpr int kCurrent = 512;

QApplication& application()
{
    static int argc = 1;
    static char name[] = "bench_console_file";
    static char* argv[] = { name, nullptr };
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Every user entry of the scene and GEQ libraries holds a copy of the current data.
void useEveryEntry(IMemAPI* api)
{
    for (int library : { kScene, kGeq }) {
        unsigned size = 0;
        api->MAPI_getBlockData(0, library, kCurrent, 0, nullptr, 0, &size);
        QByteArray image(int(size), '\0');
        auto* data = reinterpret_cast<unsigned char*>(image.data());
        if (api->MAPI_getBlockData(0, library, kCurrent, 0, data, size, nullptr) != 0)
            continue;
        for (int entry = 1; entry < 200; ++entry)
            api->MAPI_setBlockData(library, entry, 0, data, size, true);
    }
}

void BM_ConsoleFileLoad(benchmark::State& state)
{
    application();
    IUnknown* factory = MemAPI_Factory();
    IMemAPI* api = nullptr;
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&api));
    auto* document = dynamic_cast<PluvoIMemAPI*>(api)->companion();
    if (state.range(0))
        useEveryEntry(api);
    QByteArray file;
    {
        QBuffer buffer(&file);
        buffer.open(QIODevice::WriteOnly);
        QDataStream out(&buffer);
        out.setVersion(QDataStream::Qt_3_3);
        document->DSL_writeDocument(out, kConsoleFile);
    }
    for (auto _ : state) {
        QBuffer buffer(&file);
        buffer.open(QIODevice::ReadOnly);
        QDataStream in(&buffer);
        in.setVersion(QDataStream::Qt_3_3);
        if (document->DSL_readDocument(in, kConsoleFile) != 0)
            state.SkipWithError("the console file was refused");
    }
    state.counters["file_bytes"] = double(file.size());
    api->MAPI_closingDown(true);
    api->Release();
    factory->Release();
}
BENCHMARK(BM_ConsoleFileLoad)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace
