// The bulk phase of a synchronisation (TTotalRecallTask's block transfers): requesting and
// sending one block, the selection, the LibExist scan and the walk over the block directory.
#include "TTotalRecallTask.h"

#include "BulkBlockDirectory.h"
#include "ConsoleReplyWaiters.h"
#include "ConsoleSysEx.h"
#include "ConsoleTimeouts.h"
#include "IFastSyncCodec.h"
#include "TBulkRcvResponseHandler.h"
#include "ThreadUtilities.h"

#include <QBitArray>
#include <QVariant>

#include <algorithm>
#include <vector>

using namespace ConsoleSysEx;

namespace {

// Moves blocks between the model and the console. transferBlocks walks the protocol table twice,
// first for current data through currentDataPass, then for library entries through entryPass;
// these pick the blocks and call requestBlock or sendBlock, which wait for the console's answer
// and retry. passOver sorts each block's answer: *result stops the whole walk, while *bulkResult
// only records a refusal. With countOnly the same walk returns the number of steps without moving
// a block.
constexpr int kMessageBuffer = 4096;
constexpr int kMaxPackets = 127;
constexpr int kSmallestEncoded = 65; // shorter packets always travel plain
// Marks cover entries 0 to 511; a higher entry cannot be marked and so counts as used.
constexpr int kUsageMarks = 512;

// Success and an abort are final; a timeout, a bad checksum or a refusal is worth another try.
bool endsTries(LONG answer)
{
    return answer == S_OK || NS_Utilities::aborted(answer);
}

QString rowText(const char* verb, const TBulkBlockRow* row)
{
    // Only %1 and %2 are filled here. %3 to %5 stay open for index, packet and packet count, and
    // each later arg fills the lowest one left.
    return QStringLiteral("%1 %2... [%3:%4:%5]")
        .arg(QLatin1String(verb), QLatin1String(row->title));
}

QString skipText(const char* verb, const TBulkBlockRow* row, int index)
{
    return QStringLiteral("%1 %2... [%3]")
        .arg(QLatin1String(verb), QLatin1String(row->title))
        .arg(index);
}

// Marks the indexes first..last (as far as the array reaches).
void markRange(QBitArray* bits, int first, int last)
{
    first = std::max(first, 0);
    last = std::min<int>(last, int(bits->size()) - 1);
    // A range such as 4 to 3 is empty and marks nothing. The end given to fill is exclusive, hence
    // last + 1.
    if (first <= last)
        bits->fill(true, first, last + 1);
}

} // namespace

// Decides whether the run goes on after one block. A timeout or an abort goes to *result, which
// the loops here test before the next block. Another failure goes to *bulkResult, where a later
// one replaces an earlier one: after 9 and then 23 it holds 23, and a success does not reset it.
bool TTotalRecallTask::passOver(LONG code, LONG* bulkResult, LONG* result)
{
    if (code == S_OK)
        return true;
    if (code == TResponseHandler::kTimedOut || NS_Utilities::aborted(code)) {
        *result = code;
        return false;
    }
    // A refusal of one block: the others still travel; the run reports it at its end.
    *bulkResult = code;
    return true;
}

// Without a selection nothing is deselected. With one, a block must be chosen explicitly: an id
// that the selection lacks, or an index outside its bit array, counts as deselected.
bool TTotalRecallTask::isDeselected(int id, int index) const
{
    if (!m_selection)
        return false;
    const auto it = m_selection->constFind(id);
    if (it == m_selection->constEnd())
        return true;
    return index < 0 || index >= it->size() || !it->testBit(index);
}

// index names the block on the wire, modelIndex the place where the receiver stores it. The caller
// must first set a progress text from rowText, as it is taken over here as the template for the
// packet counts.
LONG TTotalRecallTask::requestBlock(int index, int modelIndex, const TBulkBlockRow* row)
{
    if (index < 0 || !row)
        return E_FAIL;
    uint8_t message[kBulkRequestLength];
    const int length = buildBulkRequest(message, sizeof message, m_channel, char(row->code), index);
    if (length <= 0)
        return E_FAIL;
    // Saved before the first try, because the receiver overwrites the progress text with filled-in
    // numbers, and a retry needs the open places again.
    const QString remembered = progressText();
    const bool fast = fastModeOn();
    bool dropped = false;
    LONG answer = E_FAIL;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (isCancelled()) {
            answer = E_ABORT;
            break;
        }
        if (attempt > 0) {
            // The block is asked for afresh: its index, and no packet of it yet.
            reportRetry(QString(remembered).arg(index).arg(0).arg(0), attempt);
            // After a failed try the block is asked for without fast mode; the codec is switched
            // on again after the last try, for the blocks that follow.
            if (fast)
                dropFastMode(&dropped);
        }
        // A new receiver is made for each try, since it holds the packets collected so far and the
        // next packet number; a used one would ignore packet 0 of the repeated block.
        answer = m_model->awaitReply(
            [&] {
                return new TBulkRcvResponseHandler(remembered, this, *m_model, short(index),
                    short(modelIndex), char(row->code), row->id);
            },
            message, length, ConsoleTimeouts::ms(ConsoleTimeouts::kBulkRequest));
        releaseWaiters();
        if (endsTries(answer))
            break;
    }
    if (dropped)
        setCodecActive(1);
    return answer;
}

// Sends a block packet by packet, waiting for an answer after each. buffer must hold at least
// kMessageBuffer bytes. index goes into the packets, while ackIndex is the index expected in the
// answer; the two differ for current data.
LONG TTotalRecallTask::sendBlock(uint8_t* buffer, int index, int ackIndex, const TBulkBlockRow* row,
    const unsigned char* data, int size)
{
    // Nothing to send counts as success, and is tested before the pointers because an empty block
    // may come without data.
    if (size <= 0)
        return S_OK;
    if (!buffer || !row || !data)
        return E_FAIL;
    // Rounds up: one byte more than kMaxPacketData takes two packets. The limit is tested before
    // the first packet, so a block that is too long is refused before any of it is sent.
    const int count = (size + kMaxPacketData - 1) / kMaxPacketData;
    if (count > kMaxPackets)
        return TBulkRcvResponseHandler::kBadLength; // a block this long cannot travel
    if (!row->name)
        return S_OK; // a block without a function name never travels

    const bool fast = fastModeOn();
    bool dropped = false;
    // Fast mode: the codec's form of a packet, when shorter, in a scratch area for the block.
    std::vector<unsigned char> scratch;
    if (fast && m_codec) {
        unsigned longest = kMaxPacketData;
        if (m_codec->maxEncodedSize(kMaxPacketData, &longest) != 0)
            longest = kMaxPacketData;
        scratch.resize(size_t(longest) + 8);
    }

    LONG answer = S_OK;
    for (int attempt = 0; attempt < kTries; ++attempt) {
        if (attempt > 0) {
            if (fast)
                dropFastMode(&dropped);
            QThread::msleep(ConsoleTimeouts::ms(ConsoleTimeouts::kBulkRetryPause));
        }
        // Each try starts again at the first byte and packet 0, not at the packet that failed.
        int offset = 0;
        for (int p = 0; p < count; ++p) {
            if (isCancelled()) {
                answer = E_ABORT;
                break;
            }
            const int chunk = std::min(size - offset, kMaxPacketData);
            int length;
            if (fast && !dropped && !scratch.empty()) {
                // The flag byte tells the console which form follows.
                unsigned encoded = unsigned(scratch.size());
                // encoded goes in as the room in scratch and comes out as the length used, so it
                // is compared only after encode has succeeded. A chunk of 64 bytes stays plain;
                // one of 100 is sent encoded at 80 bytes, but plain if encoding also gives 100.
                const bool shorter = chunk >= kSmallestEncoded
                    && m_codec->encode(data + offset, unsigned(chunk), scratch.data(), &encoded)
                        == 0
                    && encoded < unsigned(chunk);
                length = buildFastBulkPacket(buffer, kMessageBuffer, m_channel, char(row->code),
                    index, count, p, shorter, shorter ? scratch.data() : data + offset,
                    shorter ? int(encoded) : chunk);
            } else {
                length = buildBulkPacket(buffer, kMessageBuffer, m_channel, char(row->code), index,
                    count, p, data + offset, chunk);
            }
            offset += chunk;
            QString text = QStringLiteral("%1 %2... [%3:%4:%5]")
                               .arg(QStringLiteral("Sending"), QLatin1String(row->title))
                               .arg(index)
                               .arg(p + 1)
                               .arg(count);
            if (attempt > 0)
                text = retryText(text, attempt);
            // A block is one step of the run however many tries it takes: counted again, the
            // progress would reach its total while the run still goes on.
            step(p == 0 && attempt == 0 ? 1 : 0, &text, true);
            if (length <= 0 || length >= kMessageBuffer) {
                answer = E_FAIL;
                break;
            }
            const bool last = p == count - 1;
            // The next packet is not built until this one is answered. The waiter is told which
            // packet is the last of the block.
            answer = m_model->awaitReply(
                [&] {
                    return new TBulkResponseHandler(*m_model, row->name, short(ackIndex), last);
                },
                buffer, length, ConsoleTimeouts::ms(ConsoleTimeouts::kBulkSend));
            releaseWaiters();
            if (answer != S_OK)
                break;
        }
        if (endsTries(answer))
            break;
    }
    if (dropped)
        setCodecActive(1);
    return answer;
}

// Finds the unused entries by asking for the next used range from i on. With lastEntry 10, an
// answer of 1 to 3 marks 0, the next question at 4 answered by 7 to 7 marks 4 to 6, and no find
// from 8 on marks 8 to 10.
void TTotalRecallTask::scanUsage(const TBulkBlockRow* row, int lastEntry, QBitArray* empty)
{
    int i = 0;
    while (i <= lastEntry) {
        if (isCancelled())
            return;
        setProgressText(skipText("Requesting Usage for", row, i));
        uint8_t message[kMaxMessage];
        const int32_t args[] = { i };
        const int length = buildFunction(message, sizeof message, m_channel, Direction::Out,
            kTypeRequest, "LibExist", row->name, args, 1);
        bool found = false;
        short first = 0, last = 0;
        const LONG answer = length <= 0
            ? E_FAIL
            : m_model->awaitReply(
                [&] {
                    return new TLibExistsResponseHandler(
                        *m_model, row->name, &found, &first, &last);
                },
                message, length, ConsoleTimeouts::ms(ConsoleTimeouts::kLibraryReply));
        releaseWaiters();
        // No usable answer: every entry counts as used. An answer that does not move on
        // (its range before the asked index) would never end the scan.
        if (answer != S_OK || (found && (first < i || last < first))) {
            empty->fill(false);
            return;
        }
        if (!found)
            break;
        markRange(empty, i, first - 1);
        i = last + 1;
    }
    markRange(empty, i, lastEntry);
}

LONG TTotalRecallTask::clearConsoleEntry(const TBulkBlockRow* row, int entry)
{
    if (isCancelled())
        return E_ABORT;
    const LONG answer = m_model->sendLibraryEdit(2, entry, entry, entry, row->name); // "LibClr__"
    releaseWaiters();
    return answer;
}

int TTotalRecallTask::currentDataPass(const TBulkBlockRow* row,
    const TBlockDescription& description, LONG* bulkResult, bool send, LONG* result, bool countOnly)
{
    const int steps = row->count;
    if (countOnly)
        return steps;
    std::vector<uint8_t> message(kMessageBuffer);
    for (int i = 0; i < row->count && *result == 0 && !isCancelled(); ++i) {
        // The console names the block by its bulk index, the model by its own.
        const int wire = row->number + i;
        // With number 5 and first 1000, the block at i = 2 is 7 on the wire and 1002 in the model.
        // The selection is kept by model index.
        const int index = row->first + i;
        if (isDeselected(row->id, index)) {
            const QString text = skipText("Skipping Current", row, index);
            step(1, &text, true);
            continue;
        }
        LONG answer;
        if (!send) {
            setProgressText(rowText("Receiving Current", row));
            // No step is counted here: the receiver does that when the block's last packet
            // arrives.
            answer = requestBlock(wire, index, row);
        } else {
            setProgressText(rowText("Sending Current", row));
            std::vector<unsigned char> block(description.imageSize);
            answer = m_model->MAPI_getBlockData(
                0, row->id, index, 0, block.data(), unsigned(block.size()), nullptr);
            if (answer == S_OK)
                answer
                    = sendBlock(message.data(), wire, index, row, block.data(), int(block.size()));
        }
        passOver(answer, bulkResult, result);
    }
    return steps;
}

int TTotalRecallTask::entryPass(const TBulkBlockRow* row, const TBlockDescription& description,
    LONG* bulkResult, bool send, LONG* result, bool countOnly)
{
    // Entry 0 of a library that starts at 0 holds its initial data and never travels.
    const int start = description.lastReadOnlyEntry + description.firstEntry
        + (description.firstEntry == 0 ? 1 : 0);
    const int last = description.lastEntry;
    // With firstEntry 0, lastReadOnlyEntry 0 and lastEntry 99, entries 1 to 99 make 99 steps. A
    // library with no writable entry gives 0 rather than a negative count.
    const int steps = std::max(last - start + 1, 0);
    // Returning before the scan keeps a counting run from asking the console anything.
    if (countOnly)
        return steps;
    QBitArray empty(kUsageMarks);
    // When a selection is received there is no scan: no entry is marked empty, so each chosen
    // entry is requested.
    if (!m_selection || send)
        scanUsage(row, last, &empty);
    std::vector<uint8_t> message(kMessageBuffer);
    auto isEmpty = [&](int e) { return e >= 0 && e < empty.size() && empty.testBit(e); };
    for (int e = start; e <= last && *result == 0 && !isCancelled(); ++e) {
        if (isDeselected(row->id, e)) {
            const QString text = skipText("Skipping", row, e);
            step(1, &text, true);
            continue;
        }
        const QString text = rowText(send ? "Sending" : "Receiving", row);
        const QString emptyText = QString(text).arg(e).arg(1).arg(1);
        LONG answer = S_OK;
        if (!send) {
            setProgressText(text);
            if (isEmpty(e)) {
                // Known to be empty at the console: cleared here without asking.
                answer = m_model->MAPI_setBlockData(row->id, e, 0, nullptr, 0, true);
                step(1, &emptyText, true);
            } else {
                answer = requestBlock(e, e, row);
            }
        } else {
            setProgressText(text);
            // The entry's bytes as its library object gives them: none for an unused entry.
            QObject* info = nullptr;
            answer = m_model->MAPI_libraryInfo(row->id, e, &info, nullptr, false, 0);
            const QByteArray bytes
                = info ? info->property("lib_buffer").toByteArray() : QByteArray();
            if (answer == S_OK && bytes.isEmpty()) {
                step(1, &emptyText, true);
                // An entry that the scan found empty needs no clearing. After a failed scan no
                // marks are left, so the clear is sent for each unused entry.
                if (!isEmpty(e))
                    answer = clearConsoleEntry(row, e);
            } else if (answer == S_OK) {
                answer = sendBlock(message.data(), e, e, row,
                    reinterpret_cast<const unsigned char*>(bytes.constData()), int(bytes.size()));
            }
        }
        passOver(answer, bulkResult, result);
    }
    return steps;
}

int TTotalRecallTask::transferBlocks(LONG* bulkResult, bool send, LONG* result, bool countOnly)
{
    using namespace BulkBlocks;
    *result = 0;
    int steps = 0;
    // A full run takes a row's current data only if both bits are set, which is why the test below
    // compares with the whole mask; for entries a single bit decides.
    const unsigned currentFlags
        = m_selection ? kCurrentInSelectiveSync : (kEntriesInFullSync | kCurrentInFullSync);
    const unsigned entryFlags = m_selection ? kEntriesInSelectiveSync : kEntriesInFullSync;
    // The current data of all rows goes before the first library entry.
    for (int pass = 1; pass <= 2; ++pass) {
        for (const TBulkBlockRow* row = bulkBlockDirectory(kProtocol); row->kind != kEndKind;
             ++row) {
            // A stop inside a row's pass shows up here before the next row, and the steps gathered
            // so far are returned.
            if (*result != 0 || isCancelled())
                return steps;
            TBlockDescription description;
            *result
                = m_model->MAPI_libraryInfo(row->id, 0, nullptr, &description, false, row->kind);
            // Unlike a refused block, a row that cannot be described ends the run. The counting
            // run needs the description too, as the entry range comes from it.
            if (*result != 0)
                return steps;
            if (pass == 1 && row->count > 0 && (row->flags & currentFlags) == currentFlags)
                steps += currentDataPass(row, description, bulkResult, send, result, countOnly);
            if (pass == 2 && row->id >= 0 && (row->flags & entryFlags)
                && !(m_flags & kLeaveEntriesOut))
                steps += entryPass(row, description, bulkResult, send, result, countOnly);
        }
    }
    return steps;
}
