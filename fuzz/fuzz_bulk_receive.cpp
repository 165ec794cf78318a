// Fuzzes the receipt of a requested block: packet sequences go through the model's way in to a
// pending receiver. The input is a list of steps: send one of the block's true packets, send one
// with a byte changed, send one cut short, or send raw bytes. A block may change the model only
// when it arrived whole and intact: then it is exactly the block that was sent.
#include "ConsoleSysEx.h"
#include "IMemAPI.h"
#include "MapPrefs.h"
#include "PluvoIMemAPI.h"
#include "TBulkRcvResponseHandler.h"
#include "mem_desc_names.h"

#include <QByteArray>
#include <QCoreApplication>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;
using namespace ConsoleSysEx;

constexpr int kScene = 0;
constexpr int kCurrent = 512;

IMemAPI* g_model = nullptr;
MapPrefs g_prefs { { 0, 0 } };
Bytes g_before; // the model's current scene before any input
Bytes g_sent; // the scene the true packets carry
std::vector<Bytes> g_packets;

Bytes currentScene()
{
    unsigned size = 0;
    g_model->MAPI_getBlockData(0, kScene, kCurrent, 0, nullptr, 0, &size);
    Bytes out(size);
    g_model->MAPI_getBlockData(0, kScene, kCurrent, 0, out.data(), size, nullptr);
    return out;
}

void deliver(const Bytes& message)
{
    g_model->MAPI_readMIDI(message.data(), int(message.size()), false, false);
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    IUnknown* factory = MemAPI_Factory();
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&g_model));
    g_model->MAPI_associate(nullptr, &g_prefs, 0, nullptr);
    g_before = currentScene();
    // The block that travels: the scene with one fader moved.
    g_model->MAPI_setValue(kInputFader, kFader, 3, 600, 2031, 0);
    g_sent = currentScene();
    g_model->MAPI_setBlockData(
        kScene, kCurrent, 0, g_before.data(), unsigned(g_before.size()), true);
    const int count = int((g_sent.size() + kMaxPacketData - 1) / kMaxPacketData);
    for (int p = 0; p < count; ++p) {
        const size_t from = size_t(p) * kMaxPacketData;
        const int length = int(std::min(g_sent.size() - from, size_t(kMaxPacketData)));
        Bytes m(kMaxMessage);
        m.resize(size_t(buildBulkPacket(
            m.data(), kMaxMessage, 0, 'M', kCurrent, count, p, g_sent.data() + from, length)));
        g_packets.push_back(m);
    }
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 16384)
        return 0;
    auto* waiter = new TBulkRcvResponseHandler(
        QStringLiteral("%3:%4:%5"), nullptr, *g_model, kCurrent, kCurrent, 'M', kScene);
    size_t i = 0;
    auto next = [&]() -> uint8_t { return i < size ? data[i++] : 0; };
    while (i < size) {
        const uint8_t op = next();
        Bytes m = g_packets[next() % g_packets.size()];
        switch (op & 3) {
        case 0: // a true packet
            break;
        case 1: { // one byte changed (kept 7-bit inside the frame)
            const size_t at = (size_t(next()) << 8 | next()) % m.size();
            m[at] ^= uint8_t(next() & 0x7F);
            break;
        }
        case 2: { // cut short, closed with F7
            m.resize(std::min(m.size(), size_t(next()) * 16 + 1));
            m.push_back(kEnd);
            break;
        }
        default: { // raw bytes up to the next F7
            m.assign(1, kStart);
            while (i < size && data[i] != kEnd)
                m.push_back(data[i++]);
            m.push_back(kEnd);
            ++i;
            break;
        }
        }
        deliver(m);
    }
    const LONG answer = waiter->wait(nullptr, 0, 0);
    const Bytes after = currentScene();
    if (answer == 0 ? after != g_sent : after != g_before)
        std::abort(); // stored without being whole and intact, or stored something else
    if (answer == 0)
        g_model->MAPI_setBlockData(
            kScene, kCurrent, 0, g_before.data(), unsigned(g_before.size()), true);
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the ended waiter
    return 0;
}
