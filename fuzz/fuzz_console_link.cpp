// Fuzzes the console model's way in: every input is handed to the model as a message from the
// console (with and without its F0) and to the readers of the SysEx codec.
#include "ConsoleReplyWaiters.h"
#include "ConsoleSysEx.h"
#include "IMemAPI.h"
#include "MapPrefs.h"
#include "PluvoIMemAPI.h"

#include <QCoreApplication>
#include <QEvent>
#include <QVariant>

#include <cstddef>
#include <cstdint>

namespace {

IMemAPI* g_model = nullptr;

// Window requests from the console are obeyed, so that they are read too.
MapPrefs g_prefs { { 10, true } };

// Every reply waiter reads the input as the reply it waits for, from the byte after 11 on.
void matchAll(const uint8_t* data, int size)
{
    bool found = false;
    short first = 0, last = 0;
    TResponseHandler* waiters[] = {
        new TBulkResponseHandler(*g_model, "MIXERSET", 512, false),
        new TBulkResponseHandler(*g_model, "MIXERSET", 512, true),
        new TLibExistsResponseHandler(*g_model, "INEQ____", &found, &first, &last),
        new TLibEditResponseHandler(*g_model, "SCENE___", 12, "RLibClr_"),
        new TLibAttrResponseHandler(*g_model, "SCENE___", 12),
        new TLibStoreRecallResponseHandler(*g_model, "SCENE___", 12),
    };
    for (TResponseHandler* w : waiters) {
        w->match(data, size);
        w->wait(nullptr, 0, 0); // unregisters it and ends it later
    }
}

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
    g_model->MAPI_associate(nullptr, &g_prefs, 0, nullptr);
    g_model->MAPI_registerWindowControl("SEL_CH__", QUuid(), 1, 0);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    const int n = int(size);
    readAll(data, n);
    matchAll(data, n);
    g_model->MAPI_readMIDIFromPort(0, data, n, true, false);
    g_model->MAPI_readMIDI(data, n, false, false);
    g_model->MAPI_setOnline(1); // a fuzzed keep-alive may have changed it; keep reading on
    QCoreApplication::processEvents();
    // The reply waiters end themselves later; outside an event loop only an explicit call
    // deletes them. Left over, every input would leave more allocated than it freed, and
    // libFuzzer would run its leak check after each one.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    return 0;
}
