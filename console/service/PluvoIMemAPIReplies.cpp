// Library functions sent to the console and the waits for their replies: the model lock's
// levels, one wait at a time, the senders, the last result of each library entry, the
// console's refusals taken back and told to the user, and the status texts.
#include "PluvoIMemAPI.h"

#include "BulkBlockDirectory.h"
#include "ConsoleLibraries.h"
#include "ConsoleLog.h"
#include "ConsoleMarshal.h"
#include "ConsoleReplyWaiters.h"
#include "ConsoleStatusText.h"
#include "ConsoleSysEx.h"
#include "ConsoleTimeouts.h"
#include "ModelLock.h"
#include "PluvoCMixerMemory.h"
#include "PluvoIMemAPIQObject.h"
#include "UserDialogs.h"
#include "mem_desc_names.h"

#include <QMdiArea>
#include <QThread>

#include <cstring>
#include <limits>

using namespace ConsoleSysEx;

// ---- Levels of the model lock -------------------------------------------------------------
// A wait for the console gives back exactly the levels its thread holds.

int PluvoIMemAPI::releaseHeldLocks() const
{
    // The count is read once, before the loop, because every MAPI_lock(false) lowers what the
    // thread holds. It is returned so that retakeLocks() can restore the same depth: a thread
    // three levels deep gives back three and later takes three.
    const int levels = heldLockLevels();
    for (int i = 0; i < levels; ++i)
        MAPI_lock(false);
    return levels;
}

// Must run on the thread that gave the levels back, with the number releaseHeldLocks() returned.
// Zero takes nothing.
void PluvoIMemAPI::retakeLocks(int levels) const
{
    for (int i = 0; i < levels; ++i)
        MAPI_lock(true);
}

// A null model counts as zero levels. A thread that holds no lock also gets zero, so releases may
// nest: the inner one finds nothing to give back and its destructor retakes nothing.
TModelLockRelease::TModelLockRelease(const PluvoIMemAPI* model)
    : m_model(model)
    , m_levels(model ? model->releaseHeldLocks() : 0)
{
}

TModelLockRelease::~TModelLockRelease()
{
    if (m_model)
        m_model->retakeLocks(m_levels);
}

// ---- Library operations ----------------------------------------------------------------------

IConsoleLibraries* PluvoIMemAPI::libraries()
{
    // The set is built on first use and built anew when m_memory is another object than the one it
    // was made for. The returned pointer stays owned by the model and may be replaced by a later
    // call, so a caller keeps its own ModelLock while using it, as sendEntryValue() does.
    ModelLock lock(this);
    if (!m_memory)
        return nullptr;
    if (!m_libraries || m_librariesFor != m_memory) {
        m_libraries.reset(createEngineLibraries(m_memory));
        m_librariesFor = m_memory;
    }
    return m_libraries.get();
}

// Takes ownership of the given set and ties it to the present memory, so libraries() hands it out
// until the memory changes and then replaces it with the engine's own.
void PluvoIMemAPI::useLibraries(std::unique_ptr<IConsoleLibraries> libraries)
{
    ModelLock lock(this);
    m_libraries = std::move(libraries);
    m_librariesFor = m_memory;
}

// ---- Waiting for a reply ---------------------------------------------------------------------

LONG PluvoIMemAPI::awaitReply(const std::function<TResponseHandler*()>& makeWaiter,
    const uint8_t* message, int length, int timeoutMs)
{
    // Refused before any lock is given back, so a message that was never built costs no wait.
    if (length <= 0)
        return E_FAIL;
    // Without the model lock, so that the reply can be dispatched; then one waiter at a time,
    // so that no waiter replaces another whose reply is still to come.
    TModelLockRelease release(this);
    // Declared after the release, so it is destroyed first: the gate is open again before this
    // thread queues for the model lock. In the other order a thread could block on the model lock
    // while keeping every other wait out.
    std::lock_guard gate(m_replyGate);
    // Made under the lock under which replies are matched: a waiter registers itself while its
    // base is built, and no reply may reach it before the whole waiter is.
    TResponseHandler* waiter = nullptr;
    {
        ModelLock lock(this);
        waiter = makeWaiter();
    }
    // Waits with the gate held but without the model lock, which the block above has left. A
    // factory that yields no waiter fails without sending.
    return waiter ? waiter->wait(message, length, timeoutMs) : E_FAIL;
}

// ---- Library function senders ----------------------------------------------------------------

namespace {

constexpr int kMaxNumber = 16383; // what a 14-bit number carries

// Indexed by the kind given to sendLibraryEdit(), so the order is fixed. kLibraryEditClear has to
// stay the index of LibClr__, the one edit whose reply is awaited.
const char* const kLibraryEditNames[]
    = { "LibCpy__", "LibPst__", "LibClr__", "LibCut__", "LibIns__", "LibMov__", "LibEdtUd" };
constexpr int kLibraryEditClear = 2;

// Both ends are included: 0 and 16383 pass, -1 and 16384 do not.
bool carried(int value)
{
    return value >= 0 && value <= kMaxNumber;
}

} // namespace

// The buffer must hold kMaxMessage bytes. The result is the message's length, and the senders take
// zero or less as a failure to build.
int PluvoIMemAPI::buildLibraryFunction(
    uint8_t* out, const char* first, const char* second, std::initializer_list<int32_t> args)
{
    return buildFunction(out, kMaxMessage, midiCommunicationChannel(), Direction::Out, kTypeChange,
        first, second, args.begin(), int(args.size()));
}

// Only a store waits for the console. Any other name is written and the result of the write
// returned, so S_OK then says nothing about whether the console accepted it, and libraryResult()
// is left unchanged.
LONG PluvoIMemAPI::sendLibraryStoreRecall(const TStoreRecallRecord& record, const char* name)
{
    const TBulkBlockRow* row = findBulkBlockById(short(record.library));
    if (!row || !row->name || !m_memory || !carried(record.entry) || !carried(record.channel)
        || !name)
        return E_FAIL;
    const int object = partToConsoleObject(record.library, record.part, record.channel);
    uint8_t msg[kMaxMessage];
    const int n = buildLibraryFunction(msg, name, row->name, { record.entry, object });
    if (n <= 0)
        return E_FAIL;
    if (std::strncmp(name, "LibStr__", kNameLength) != 0)
        return MAPI_writeMIDI(msg, n);
    // The factory captures these locals by reference, which holds because awaitReply() calls it
    // before returning.
    const char* block = row->name;
    const short entry = short(record.entry);
    const LONG result
        = awaitReply([&] { return new TLibStoreRecallResponseHandler(*this, block, entry); }, msg,
            n, ConsoleTimeouts::ms(ConsoleTimeouts::kLibraryReply));
    // Whatever the wait returned is recorded, a time-out included, and replaces the entry's
    // earlier result.
    noteLibraryResult(record.library, record.entry, result);
    return result;
}

// The meaning of a, b and c depends on the kind. For a clear, a is the entry: the waiter matches
// it and the result is filed under it.
LONG PluvoIMemAPI::sendLibraryEdit(int kind, int a, int b, int c, const char* blockName)
{
    if (kind < 0 || kind >= int(std::size(kLibraryEditNames)) || !blockName || !carried(a)
        || !carried(b) || !carried(c))
        return E_FAIL;
    uint8_t msg[kMaxMessage];
    const int n = buildLibraryFunction(msg, kLibraryEditNames[kind], blockName, { a, b, c });
    if (n <= 0)
        return E_FAIL;
    if (kind != kLibraryEditClear)
        return MAPI_writeMIDI(msg, n);
    const LONG result = awaitReply(
        [&] { return new TLibEditResponseHandler(*this, blockName, short(a), "RLibClr_"); }, msg, n,
        ConsoleTimeouts::ms(ConsoleTimeouts::kLibraryReply));
    // Results are keyed by library id, so the block name is looked up again. A name without a row
    // still returns its result but leaves no record.
    if (const TBulkBlockRow* row = findBulkBlockByName(blockName))
        noteLibraryResult(row->id, a, result);
    return result;
}

// Here which selects the function: 1 undoes a store, 2 a recall, and other values are refused.
// Nothing is awaited.
LONG PluvoIMemAPI::sendLibraryUndo(int library, int which)
{
    const TBulkBlockRow* row = findBulkBlockById(short(library));
    if (!row || !row->name || (which != 1 && which != 2))
        return E_FAIL;
    uint8_t msg[kMaxMessage];
    const int n
        = buildLibraryFunction(msg, which == 1 ? "LibStrUd" : "LibRclUd", row->name, { 0, 0 });
    return n > 0 ? MAPI_writeMIDI(msg, n) : E_FAIL;
}

// The operation travels in the message's second name, where the library senders put the block
// name.
LONG PluvoIMemAPI::sendChannelPair(int a, int b, const char* operation)
{
    if (!carried(a) || !carried(b) || !operation)
        return E_FAIL;
    uint8_t msg[kMaxMessage];
    const int n = buildLibraryFunction(msg, "ChlPirCp", operation, { a, b });
    return n > 0 ? MAPI_writeMIDI(msg, n) : E_FAIL;
}

// The four address numbers must fit 14 bits; the value itself is not held to that range.
LONG PluvoIMemAPI::sendLibraryAttribute(const TEntryAttributeRecord& record)
{
    const TBulkBlockRow* row = findBulkBlockById(short(record.library));
    if (!row || !row->name || !carried(record.entry) || !carried(record.element)
        || !carried(record.parameter) || !carried(record.channel))
        return E_FAIL;
    uint8_t msg[kMaxMessage];
    const int n = buildLibraryFunction(msg, "LibAtrbt", row->name,
        { record.entry, record.element, record.parameter, record.channel, record.value });
    if (n <= 0)
        return E_FAIL;
    // Only parameter 0 of the attribute element gets a reply. Waiting on another one would hold up
    // the caller until the time-out.
    if (record.element != kBackupLibraryAttribute || record.parameter != 0)
        return MAPI_writeMIDI(msg, n);
    // The protection attribute: the console answers whether it took it.
    const char* block = row->name;
    const LONG result = awaitReply(
        [&] {
            return new TLibAttrResponseHandler(*this, block, short(record.entry),
                short(record.element), short(record.parameter), short(record.channel));
        },
        msg, n, ConsoleTimeouts::ms(ConsoleTimeouts::kLibraryReply));
    noteLibraryResult(record.library, record.entry, result);
    return result;
}

// Reads the value from the editor's memory and sends it, so the memory has to be up to date before
// the call.
LONG PluvoIMemAPI::sendEntryValue(int library, int entry, int element, int parameter, int channel)
{
    if (library < 0 || library >= 11 || !m_memory)
        return E_FAIL;
    int value = 0;
    {
        // Held only for the read, and it also keeps the pointer from libraries() valid. Note the
        // order: getEntryValue() takes the channel before the parameter, while the record below
        // has the parameter first.
        ModelLock lock(this);
        IConsoleLibraries* ops = libraries();
        if (!ops
            || ops->getEntryValue(library, entry, element, channel, parameter, &value) != kMemOK)
            return E_FAIL;
    }
    return sendLibraryAttribute({ library, entry, value, element, parameter, channel });
}

// Both ranges include their last number, and the channel runs fastest. The first failure ends the
// loop, but values already sent stay sent. An empty range, with last below first, sends nothing
// and returns S_OK.
LONG PluvoIMemAPI::sendEntryValues(const TEntryEventRecord& record, int element, int firstParameter,
    int lastParameter, int firstChannel, int lastChannel)
{
    LONG result = S_OK;
    for (int p = firstParameter; p <= lastParameter; ++p) {
        for (int c = firstChannel; c <= lastChannel; ++c) {
            result = sendEntryValue(record.library, record.entry, element, p, c);
            if (result != S_OK)
                return result;
        }
    }
    return result;
}

// Parameters 0 to 3 on channel 0 make four messages.
LONG PluvoIMemAPI::sendEntryTitle(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kBackupLibraryTitle, 0, 3, 0, 0);
}

// The single message is attribute parameter 0, the one sendLibraryAttribute() waits for, so this
// call can block and its result is the console's answer.
LONG PluvoIMemAPI::sendEntryProtect(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kBackupLibraryAttribute, 0, 0, 0, 0);
}

LONG PluvoIMemAPI::sendEntryInPatchLink(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneInPatchLink, 0, 1, 0, 0);
}

LONG PluvoIMemAPI::sendEntryOutPatchLink(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneOutPatchLink, 0, 1, 0, 0);
}

LONG PluvoIMemAPI::sendEntryHALink(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneHALink, 0, 1, 0, 0);
}

LONG PluvoIMemAPI::sendEntryComment(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneComment, 0, 7, 0, 0);
}

// The channels run from 0 to r.count inclusive, so a count of 5 sends six messages. The returned
// result is that of the transmit flag alone.
LONG PluvoIMemAPI::sendEntryMidiMessage(const TEntryEventRecord& r)
{
    // The transmit flag follows even when a message byte could not be sent.
    sendEntryValues(r, kSceneMIDIMessage, 0, 0, 0, r.count);
    return sendEntryValues(r, kSceneMIDITx, 0, 0, 0, 0);
}

LONG PluvoIMemAPI::sendEntryDateTime(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneDateTime, 0, 0, 0, 5);
}

// Here r.count is the one channel to send, not the end of a range.
LONG PluvoIMemAPI::sendEntryGpi(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneGPIOut, 0, 0, r.count, r.count);
}

LONG PluvoIMemAPI::sendEntryTransport(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneRemoteTransport, 0, 1, 0, 0);
}

LONG PluvoIMemAPI::sendEntryFocusRecall(const TEntryEventRecord& r)
{
    return sendEntryValues(r, kSceneFocusRecallMaster, 0, 1, 0, 0);
}

// ---- Results of library functions --------------------------------------------------------------

void PluvoIMemAPI::noteLibraryResult(int library, int entry, LONG result)
{
    QString text;
    if (result != S_OK) {
        MAPI_translateErrorCode(result, &text);
        qCWarning(lcConsole) << "library" << library << "entry" << entry
                             << "not taken by the console:" << text;
    }
    ModelLock lock(this);
    // A later S_OK overwrites an earlier failure, so the map holds the latest result of each
    // entry.
    m_libraryResults.insert(libraryResultKey(library, entry), result);
}

LONG PluvoIMemAPI::libraryResult(int library, int entry, QString* text)
{
    LONG result;
    {
        ModelLock lock(this);
        // An entry with no recorded result reads as S_OK, the same as one that succeeded.
        result = m_libraryResults.value(libraryResultKey(library, entry), S_OK);
    }
    if (text) {
        if (result == S_OK)
            text->clear();
        else
            MAPI_translateErrorCode(result, text);
    }
    return result;
}

namespace {

// The console answers a library function with the engine's 16-bit result codes; a time-out,
// an abort and a message that could not leave are the link's own.
bool isConsoleRefusal(LONG answer)
{
    // Refusals lie from -32768 to -1. E_FAIL, for example, is -2147467259 as a signed number and
    // so falls below the range; S_OK is not negative.
    return answer < 0 && answer >= std::numeric_limits<int16_t>::min();
}

// The words are fitted into "refused to ... name entry", which is why the protection text ends in
// "of".
const char* verbOf(PluvoIMemAPI::TAnsweredFunction function)
{
    switch (function) {
    case PluvoIMemAPI::TAnsweredFunction::Store:
        return "store";
    case PluvoIMemAPI::TAnsweredFunction::Clear:
        return "clear";
    case PluvoIMemAPI::TAnsweredFunction::Protect:
        return "change the protection of";
    }
    return "change";
}

} // namespace

// Called with the answer to a function already sent. Success and the link's own failures change
// nothing here; only a refusal discards the editor's version and queues a message.
void PluvoIMemAPI::takeConsolesAnswer(
    TAnsweredFunction function, int library, int entry, LONG answer)
{
    if (!isConsoleRefusal(answer))
        return;
    const TBulkBlockRow* row = findBulkBlockById(short(library));
    const QString name = row ? QString::fromLatin1(row->title) : QStringLiteral("Library");
    const QString text = QStringLiteral("The console refused to %1 %2 %3: %4")
                             .arg(QLatin1String(verbOf(function)), name)
                             .arg(entry)
                             .arg(consoleStatusText(answer));
    // The console keeps its entry: the editor's becomes that one again.
    markLibraryEntryToFetch(library, short(entry), false);
    bool first = false;
    {
        ModelLock lock(this);
        // A list that already has entries means a call to showRefusals() is on its way and will
        // take this text too, so several refusals in one operation share a single warning.
        first = m_refusals.isEmpty();
        m_refusals << text;
    }
    // Shown once the operation has ended: the function is answered within it, under the
    // model lock.
    if (first)
        postToCompanion(companion(), [](PluvoIMemAPIQObject& c) {
            // The model is asked for when the posted call runs, because it may be gone from the
            // companion by then.
            if (PluvoIMemAPI* model = c.model())
                model->showRefusals();
        });
}

void PluvoIMemAPI::showRefusals()
{
    QStringList texts;
    {
        ModelLock lock(this);
        // Emptying the list under the lock lets the next refusal post a new call, and the warning
        // can then stay open without holding the model lock.
        texts.swap(m_refusals);
    }
    if (texts.isEmpty())
        return;
    // The size is read before the closing line is added, so it counts refusals only.
    texts << (texts.size() == 1
            ? QStringLiteral("The entry is fetched again from the console.")
            : QStringLiteral("The entries are fetched again from the console."));
    NS_Utilities::showWarning(
        MAPI_workspace(nullptr), QStringLiteral("ZT4R Editor"), texts.join(QLatin1Char('\n')));
}

// ---- Status texts
// ---------------------------------------------------------------------------------

LONG PluvoIMemAPI::MAPI_translateErrorCode(LONG code, QString* text)
{
    // The only failure is a missing target; any code, known or not, returns S_OK.
    if (!text)
        return E_FAIL;
    *text = consoleStatusText(code);
    return S_OK;
}
