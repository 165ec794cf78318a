// Fuzzes meter data and time code: every input is meter data for the model's meter observer,
// with every meter in use, read by its length and as a message from the console, and time
// code for a counter that reads what it is given by the length it is told; then one update
// cycle hands every meter's reading to its window.
#include "IMemAPI.h"
#include "MapPrefs.h"
#include "MeterAddress.h"
#include "PluvoIMemAPI.h"
#include "TMemProxyBasic.h"
#include "TMeterObserverProxy.h"
#include "TMeterReading.h"
#include "mem_desc_names.h"

#include <QCoreApplication>
#include <QVariant>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace {

IMemAPI* g_model = nullptr;
TMeterObserverProxy* g_meters = nullptr;

// The meter stream starts active.
MapPrefs g_prefs { { 22, 1 } };

// A window that reads everything it is handed: a meter reading, or time code up to its F7.
class Reader : public QObject, public TMemProxyBasic {
    Q_OBJECT
public:
    explicit Reader(bool timeCode)
        : m_timeCode(timeCode)
    {
    }
    unsigned sum = 0;

public slots:
    void process(const quint8* data, int, quint32) override
    {
        if (!data)
            return;
        if (m_timeCode) {
            for (quint32 i = 0; data[i] != 0xF7; ++i)
                sum += data[i];
            return;
        }
        for (int i = 0; i < TMeterReading::kBytes; ++i)
            sum += data[i];
    }

private:
    bool m_timeCode;
};

Reader* g_window = nullptr;
Reader* g_counter = nullptr;

void useEveryMeter()
{
    using namespace MeterAddress;
    for (int g = 0; g < kIndicatorGroup; ++g) {
        const TGroup& t = group(g);
        for (int b = 0; b < t.blocks; ++b)
            for (int q = 0; q < t.positions; ++q)
                g_model->MAPI_reqMeterData(true, g_window, short(t.element), short(b), short(q));
    }
    for (int e : { int(kMeterInputSigma), int(kMeterMixSigma), int(kMeterMatrixSigma),
             int(kMeterStereoSigma) })
        for (int c = 0; c < 3 * kIndicatorBits; ++c)
            g_model->MAPI_reqMeterData(true, g_window, short(e), 0, short(c));
}

// F0 43 10 3E 11 <selector>, the input as it stands, F7.
std::vector<uint8_t> message(uint8_t selector, const uint8_t* data, size_t size)
{
    std::vector<uint8_t> m { 0xF0, 0x43, 0x10, 0x3E, 0x11, selector };
    m.insert(m.end(), data, data + size);
    m.push_back(0xF7);
    return m;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    IUnknown* factory = MemAPI_Factory();
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&g_model));
    g_model->MAPI_associate(nullptr, &g_prefs, 0, nullptr);
    g_window = new Reader(false);
    g_counter = new Reader(true);
    useEveryMeter();
    g_model->MAPI_reqTimeCodeCounter(true, g_counter);
    g_meters = dynamic_cast<PluvoIMemAPI*>(g_model)->meterProxy();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 8192)
        return 0;
    // A buffer of exactly the input's size, so that a read beyond it is caught.
    auto copy = std::make_unique<uint8_t[]>(size ? size : 1);
    std::copy(data, data + size, copy.get());
    g_meters->readMeterData(copy.get(), int(size));
    for (uint8_t selector : { uint8_t(0x21), uint8_t(0x2B) }) {
        const std::vector<uint8_t> m = message(selector, data, size);
        g_model->MAPI_readMIDI(m.data(), int(m.size()), false, false);
    }
    g_model->MAPI_setOnline(1);
    g_meters->updateMeter();
    return 0;
}

#include "fuzz_meter_data.moc"
