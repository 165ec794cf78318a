// The matching of each reply waiter. data starts at the 00 byte after 11 of a function
// message (or at the second length byte of a bulk packet) and length counts it through F7;
// nothing beyond is read.
#include "ConsoleReplyWaiters.h"

#include "ConsoleSysEx.h"

#include <cstring>

using namespace ConsoleSysEx;

namespace {

// Reads a reply field by field; any field past the end fails the whole read.
class TReplyReader {
public:
    // Null data counts as length 0, so the first read fails without touching the pointer. As
    // failure is lasting, a matcher can run its reads in a row and test only end().
    TReplyReader(const quint8* data, int length)
        : m_p(data)
        , m_left(data ? length : 0)
    {
    }
    bool ok() const { return m_ok; }
    bool byte(quint8 expected)
    {
        // take() has already moved m_p on, so the byte just consumed lies at m_p[-1].
        if (!take(1) || m_p[-1] != expected)
            m_ok = false;
        return m_ok;
    }
    bool name(const char* expected)
    {
        // The start is kept before take() moves m_p. The comparison runs only once take() has
        // proved that eight bytes are there.
        const quint8* at = m_p;
        if (!take(kNameLength) || !expected || std::memcmp(at, expected, kNameLength) != 0)
            m_ok = false;
        return m_ok;
    }
    const quint8* nameBytes()
    {
        const quint8* at = m_p;
        return take(kNameLength) ? at : nullptr;
    }
    int number()
    {
        const quint8* at = m_p;
        return take(2) ? read14(at) : -1;
    }
    // A failed read gives 0, which is also a possible status, so the result counts only after
    // end() has returned true.
    int value()
    {
        const quint8* at = m_p;
        return take(5) ? readGroup32(at) : 0;
    }
    int raw() { return take(1) ? m_p[-1] : -1; }
    bool end() { return byte(kEnd); }

private:
    bool take(int n)
    {
        // One failure blocks the reads after it. With 3 bytes left, number() leaves 1, value()
        // fails, and a following byte() fails too although one byte remains.
        if (!m_ok || m_left < n) {
            m_ok = false;
            return false;
        }
        m_p += n;
        m_left -= n;
        return true;
    }
    const quint8* m_p;
    int m_left;
    bool m_ok = true;
};

bool sameName(const quint8* bytes, const char* name)
{
    return bytes && name && std::memcmp(bytes, name, kNameLength) == 0;
}

} // namespace

TParmResponseHandler::TParmResponseHandler(
    IMemAPI& model, short element, short parameter, short channel)
    : TResponseHandler(model)
    , m_element(element)
    , m_parameter(parameter)
    , m_channel(channel)
{
}

void TParmResponseHandler::match(short element, short parameter, short channel)
{
    // A parameter change carries no status, so the waiter is woken with 0.
    if (element == m_element && parameter == m_parameter && channel == m_channel)
        msgReceived(0);
}

TBulkResponseHandler::TBulkResponseHandler(
    IMemAPI& model, const char* blockName, short index, bool lastPacket)
    : TResponseHandler(model)
    , m_blockName(blockName)
    , m_index(index)
    , m_lastPacket(lastPacket)
{
}

void TBulkResponseHandler::match(const quint8* data, int length)
{
    TReplyReader r(data, length);
    r.byte(kSelFunction);
    r.name(m_lastPacket ? "RBulkRcv" : "RBulkPkt");
    const quint8* block = r.nameBytes();
    const int index = r.number();
    int status = 0;
    // The two acknowledgements differ in their tail: "RBulkRcv" has a five-byte status, "RBulkPkt"
    // two single bytes, and then 0 is reported.
    if (m_lastPacket) {
        status = r.value();
    } else {
        r.raw(); // two bytes whose meaning no console is known to agree on: not read
        r.raw();
    }
    // end() comes first because it is false after any failed field; the -1 index or null block of
    // a short reply then never takes part in the match.
    if (r.end() && index == m_index && sameName(block, m_blockName))
        msgReceived(status);
}

TLibExistsResponseHandler::TLibExistsResponseHandler(
    IMemAPI& model, const char* blockName, bool* found, short* first, short* last)
    : TResponseHandler(model)
    , m_blockName(blockName)
    , m_found(found)
    , m_first(first)
    , m_last(last)
{
    // Cleared at once, so a request that gets no matching reply reads as nothing found. The three
    // targets belong to the caller and must stay valid as long as match() can run.
    if (m_found)
        *m_found = false;
    if (m_first)
        *m_first = 0;
    if (m_last)
        *m_last = 0;
}

void TLibExistsResponseHandler::match(const quint8* data, int length)
{
    TReplyReader r(data, length);
    r.byte(kSelFunction);
    r.name("LibExist");
    const quint8* block = r.nameBytes();
    const int found = r.raw();
    // Read only to step over it; the two numbers after it are the ones handed out.
    r.number();
    const int first = r.number();
    const int last = r.number();
    if (!r.end() || !sameName(block, m_blockName))
        return;
    // Stored before the waiter is woken, so the caller reads the matching reply's numbers.
    if (m_found)
        *m_found = found != 0;
    if (m_first)
        *m_first = short(first);
    if (m_last)
        *m_last = short(last);
    msgReceived(0);
}

TLibEditResponseHandler::TLibEditResponseHandler(
    IMemAPI& model, const char* blockName, short index, const char* replyName)
    : TResponseHandler(model)
    , m_blockName(blockName)
    , m_index(index)
{
    // A name of another length leaves the buffer zeroed, which match() takes as "match nothing".
    // The ninth byte stays 0.
    if (replyName && std::strlen(replyName) == kNameLength)
        std::memcpy(m_replyName, replyName, kNameLength);
}

void TLibEditResponseHandler::match(const quint8* data, int length)
{
    if (!m_replyName[0])
        return;
    TReplyReader r(data, length);
    r.byte(kSelFunction);
    r.name(m_replyName);
    const quint8* block = r.nameBytes();
    const int index = r.number();
    // The count is virtual because the replies differ: with 1, as for a store, the whole reply is
    // 1 + 8 + 8 + 2 + 2 + 5 + 1 = 27 bytes.
    for (int i = 0; i < skippedNumbers(); ++i)
        r.number();
    const int status = r.value();
    if (r.end() && index == m_index && sameName(block, m_blockName))
        msgReceived(status);
}

TLibAttrResponseHandler::TLibAttrResponseHandler(IMemAPI& model, const char* blockName, short index,
    short element, short parameter, short channel)
    : TLibEditResponseHandler(model, blockName, index, "RLibAtrb")
    , m_element(element)
    , m_parameter(parameter)
    , m_channel(channel)
{
}

// This reply holds no index, so the block name alone ties it to the request.
void TLibAttrResponseHandler::match(const quint8* data, int length)
{
    TReplyReader r(data, length);
    r.byte(kSelFunction);
    r.name(m_replyName);
    const quint8* block = r.nameBytes();
    const int status = r.value();
    if (r.end() && sameName(block, m_blockName))
        msgReceived(status);
}

TLibStoreRecallResponseHandler::TLibStoreRecallResponseHandler(
    IMemAPI& model, const char* blockName, short index)
    : TLibEditResponseHandler(model, blockName, index, "RLibStr_")
{
}
