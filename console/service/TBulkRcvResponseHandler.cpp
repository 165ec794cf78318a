// The receiving side of one requested block: packet checks, collection and storing.
#include "TBulkRcvResponseHandler.h"

#include "ConsoleSysEx.h"
#include "IFastSyncCodec.h"
#include "IMemAPI.h"
#include "TTotalRecallTask.h"

using namespace ConsoleSysEx;

namespace {

// Offsets from the second byte of the length field: 11, code, index, K, S, then the data.
constexpr int kLinkAt = 1;
constexpr int kCodeAt = 2;
constexpr int kIndexAt = 3;
constexpr int kCountAt = 5;
constexpr int kNumberAt = 6;
constexpr int kDataAt = 7;
constexpr int kHeaderBytes = 6; // 11 through S, counted in the length field
constexpr int kFlagPlain = 0;
constexpr int kFlagEncoded = 1;
constexpr int kScratch = 4096;

} // namespace

TBulkRcvResponseHandler::TBulkRcvResponseHandler(const QString& text, TTotalRecallTask* task,
    IMemAPI& model, short index, short modelIndex, char code, short id)
    : TResponseHandler(model)
    , m_text(text)
    , m_task(task)
    , m_index(index)
    , m_modelIndex(modelIndex)
    , m_code(code)
    , m_id(id)
{
}

void TBulkRcvResponseHandler::match(const quint8* data, int length)
{
    if (m_answered)
        return; // the try has ended; what comes later is the next try's
    if (!data) {
        answer(E_POINTER);
        return;
    }
    // Only bulk dump packets (type 0, the console family) are looked at; the dispatcher hands
    // every message to the pending waiter.
    if ((data[-3] & 0xF0) != kTypeBulkDump || data[-2] != kFamily)
        return;
    if (length < kDataAt) {
        answer(E_POINTER);
        return;
    }
    // The length field covers 11 through the last data byte; the checksum and F7 follow.
    const int covered = (data[-1] << 7) | data[0];
    if (data[kLinkAt] != kLink || covered < kHeaderBytes || length != covered + 3) {
        answer(kBadLength);
        return;
    }
    const int index = read14(data + kIndexAt);
    const int last = data[kCountAt];
    const int number = data[kNumberAt];
    if (index != m_index || char(data[kCodeAt]) != m_code || number != m_nextPacket || number > last
        || (m_lastPacket >= 0 && last != m_lastPacket))
        return;
    m_lastPacket = last;
    if (m_task)
        m_task->setProgressText(m_text.arg(index).arg(number + 1).arg(last + 1));
    if (checksum(data + kLinkAt, covered) != data[kLinkAt + covered]) {
        answer(kBadChecksum);
        return;
    }
    if (!collect(data + kDataAt, covered - kHeaderBytes)) {
        answer(kBadChecksum);
        return;
    }
    ++m_nextPacket;
    const bool complete = number == last;
    if (m_task)
        m_task->step(complete ? 1 : 0, nullptr, true);
    if (!complete)
        return;
    auto* bytes = reinterpret_cast<unsigned char*>(m_bytes.isEmpty() ? nullptr : m_bytes.data());
    const LONG stored
        = m_model.MAPI_setBlockData(m_id, m_modelIndex, 0, bytes, unsigned(m_bytes.size()), true);
    m_bytes = QByteArray(); // the waiter itself lives on until its thread deletes it
    answer(stored);
}

void TBulkRcvResponseHandler::answer(LONG result)
{
    m_answered = true;
    msgReceived(result);
}

bool TBulkRcvResponseHandler::collect(const quint8* packed, int length)
{
    if (length <= 0)
        return true;
    const qsizetype at = m_bytes.size();
    m_bytes.resize(at + length); // unpacking never produces more than it reads
    auto* out = reinterpret_cast<uint8_t*>(m_bytes.data() + at);
    const int plain = unpack8to7(packed, length, out);
    m_bytes.resize(at + plain);
    if (!m_task || !m_task->fastModeOn())
        return true;
    // Fast mode: a flag byte before the packet's data tells its form.
    if (plain < 1)
        return false;
    const int flag = out[0];
    if (flag == kFlagPlain) {
        m_bytes.remove(at, 1);
        return true;
    }
    IFastSyncCodec* codec = m_task->codec();
    if (flag != kFlagEncoded || !codec)
        return false;
    QByteArray decoded(kScratch, '\0');
    unsigned size = kScratch;
    const LONG result = codec->decode(
        out + 1, unsigned(plain - 1), reinterpret_cast<unsigned char*>(decoded.data()), &size);
    if (result != 0 || size > unsigned(kScratch))
        return false;
    m_bytes.resize(at);
    m_bytes.append(decoded.constData(), qsizetype(size));
    return true;
}
