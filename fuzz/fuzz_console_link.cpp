// Fuzzes the console model's way in: every input is handed to the model as a message from the
// console (with and without its F0) and to the readers of the SysEx codec.
#include "ConsoleSysEx.h"
#include "IMemAPI.h"
#include "PluvoIMemAPI.h"

#include <QCoreApplication>

#include <cstddef>
#include <cstdint>

namespace {

IMemAPI* g_model = nullptr;

void readAll(const uint8_t* data, int size)
{
    using namespace ConsoleSysEx;
    for (uint8_t channel : { uint8_t(0), uint8_t(5) }) {
        const TMessage m = recognise(data, size, false, channel);
        TParameterMessage p;
        if (readParameter(m, &p))
            for (int i = 0; i < p.valueCount; ++i)
                (void)parameterValue(p, i);
        TFunctionMessage f;
        readFunction(m, Direction::In, &f);
        readFunction(m, Direction::Out, &f);
        static uint8_t packet[kMaxPacketData];
        TBulkPacket b;
        readBulkPacket(m, packet, sizeof packet, &b);
        TBulkRequest br;
        readBulkRequest(m, &br);
        TMeterRequest mr;
        readMeterRequest(m, &mr);
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    IUnknown* factory = MemAPI_Factory();
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&g_model));
    // Changes go in while the user works online; the sweep task makes them leave at once
    // (to no port: nothing is associated).
    g_model->MAPI_memAPITask(nullptr);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const int n = int(size);
    readAll(data, n);
    g_model->MAPI_readMIDIFromPort(0, data, n, true, false);
    g_model->MAPI_readMIDI(data, n, false, false);
    g_model->MAPI_setOnline(1); // a fuzzed keep-alive may have changed it; keep reading on
    QCoreApplication::processEvents();
    return 0;
}
