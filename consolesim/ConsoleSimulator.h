// The virtual console: a peer of the console link with an engine memory of its own, for
// tests and demonstrations without a console.
#pragma once

#include "ConsoleFaults.h"
#include "ConsoleMemory.h"
#include "ConsoleMeters.h"
#include "ConsolePowerOn.h"
#include "ConsoleSysEx.h"
#include "ConsoleWire.h"

#include <QByteArray>
#include <QList>
#include <QMutex>
#include <QObject>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <thread>
#include <tuple>

struct TBulkBlockRow;

namespace zt4r::consolesim {

// Speaks the console side of the link over a wire: a keep-alive every second while running,
// parameter requests answered from its memory, the changes, library functions and channel pairs
// the editor sends applied there through the console's rules, with every value the rules changed
// beyond what the editor sent told back (ConsoleMemory), meter requests and the time code switch
// answered with their streams when told so (ConsoleMeters), bulk requests answered with dump
// packets, bulk dumps taken in and acknowledged, and the replies the editor awaits. It starts as
// the 48-channel frame with its head-amp units (ConsolePowerOn). It works on a thread of its
// own: what arrives is logged at once, in order, then handled there; answers leave from there.
// The other operations may be called from any thread. Fault switches make it misbehave in the
// ways a link can.
class ConsoleSimulator : public QObject {
    Q_OBJECT

public:
    using Clock = std::chrono::steady_clock;
    static constexpr int kKeepAliveIntervalMs = 1000;
    static constexpr int kWireBytesPerSecond = 3125;
    static constexpr int kForGood = ConsoleFaults::kForGood;

    explicit ConsoleSimulator(
        IConsoleWire* wire, uint8_t midiChannel = 0, QObject* parent = nullptr);
    ~ConsoleSimulator() override;

    // Keep-alive: start() sends one at once and then one every interval, and one more as soon
    // as the editor starts listening on the wire; stop() ends them.
    void start();
    void stop();
    bool running() const;
    void setKeepAliveInterval(int ms);
    // A silent console sends nothing at all (no keep-alive, no answers) until told otherwise;
    // it still records and applies what it receives.
    void setSilent(bool silent);
    bool silent() const;

    // Whether meter requests and the time code switch are answered with their streams
    // (ConsoleMeters); off, they are only recorded, for tests that send meter data themselves.
    void setStreams(bool on);

    // The console's MIDI channel (0 to 15): the one it speaks and listens on.
    void setMidiChannel(uint8_t channel);
    uint8_t midiChannel() const;

    // The frame the console reports in its model name, and whether its external head-amp
    // units are plugged in (in its memory only; nothing is sent).
    void setFrame(ConsoleFrame frame);
    void setHeadAmpsConnected(bool connected);

    // ---- The console memory ----------------------------------------------------------------
    // Reads see every message received before them. setValue stores a value as the console's
    // memory holds it (in the parameter's width, no rules), for tests that set the console up.
    // An address the memory lacks reads 0, takes nothing and is not answered.
    void setValue(int element, int parameter, int channel, int32_t value);
    int32_t value(int element, int parameter, int channel) const;
    bool hasValue(int element, int parameter, int channel) const; // the memory has the address
    // Block images by block id and model index, as the bulk block directory names them
    // (library entries from 0, current data from 512): empty for an unused entry.
    QByteArray blockImage(int block, int index) const;
    int blockImageSize(int block) const;
    // Checked as a received dump is; an empty image clears an entry. 0 or the refusal.
    int setBlockImage(int block, int index, const QByteArray& image);
    // A library entry made from the current data of a part and channel, or cleared.
    int storeLibraryEntry(int library, int entry, int part = 0, int channel = 0);
    int clearLibraryEntry(int library, int entry);
    bool libraryEntryUsed(int library, int entry) const;
    ConsoleMemory& memory() { return m_memory; }

    // ---- What the console sends of its own ------------------------------------------------
    // A change made at the console's surface: applied through the console's rules, then every
    // value that changed (the address first) is sent to the editor. 0 or the engine's refusal.
    int changeAtConsole(int element, int parameter, int channel, int32_t value);
    // A parameter change message as it stands, for tests of what the editor does with one: the
    // value is stored without rules, then sent.
    void sendParameterChange(int element, int parameter, int channel, int32_t value);
    // A store or a recall made at the console, of a library entry and the current data of a
    // console object (512 for the current scene; consoleObjectToPart): done in its
    // memory and, when that succeeds, sent to the editor as "LibStr__" or "LibRcl__". 0 or the
    // console's status.
    int storeAtConsole(int library, int entry, int object);
    int recallAtConsole(int library, int entry, int object);
    // The broadcast form: one value per channel, channels 0 up.
    void sendParameterBroadcast(int element, int parameter, const QList<int32_t>& values);
    void sendKeepAlive();
    // Any bytes, as they stand, for tests of malformed input.
    void sendRaw(const QByteArray& bytes);
    // Meter data as the console sends it: group, block (127 all), first position (127 from
    // the start) and the data bytes (7 bits each are kept). Returns the bytes sent.
    QByteArray sendMeterData(int group, int block, int first, const QByteArray& levels);
    // Time code data: the bytes after 2B (7 bits each are kept). Returns the bytes sent.
    QByteArray sendTimeCode(const QByteArray& data);

    // How the console answers the library functions that await a reply ("LibStr__",
    // "LibClr__", the protection attribute of "LibAtrbt" and "LibExist").
    struct LibraryReplies {
        // Not 0: the status of every "RLibStr_", "RLibClr_" and "RLibAtrb", and nothing is
        // stored, cleared or protected; 0: the status of what the memory did.
        int status = 0;
        int delayMs = 0; // answers leave after this long
        bool silent = false; // no answer at all
        int entryOffset = 0; // added to the entry the answer names
        bool wrongName = false; // the answer names another block
    };
    void setLibraryReplies(const LibraryReplies& replies);

    // A function message as the console sends it (the argument forms of the link's function
    // table). keepBytes >= 0 sends only the first keepBytes bytes and an F7. Returns the bytes
    // sent (empty when the table does not know the function).
    QByteArray sendFunction(
        const char* first, const char* second, const QList<int32_t>& args, int keepBytes = -1);
    // The bytes of such a message, not sent.
    QByteArray functionMessage(
        const char* first, const char* second, const QList<int32_t>& args) const;

    // Fast synchronisation: while the console's kCodec/kCodecActive (channel 0) is not 0, the
    // data of its packets is preceded by the flag byte. With a codec, a packet of more than 64
    // bytes leaves encoded when that is shorter, and encoded packets that arrive are decoded;
    // without one it sends plain packets and drops encoded ones unanswered.
    struct FastSyncCodec {
        std::function<bool(const QByteArray& in, QByteArray* out)> encode;
        std::function<bool(const QByteArray& in, QByteArray* out)> decode;
    };
    void setFastSyncCodec(const FastSyncCodec& codec);

    // ---- Faults ----------------------------------------------------------------------------
    // Switches a fault on for the next `times` times it applies (kForGood: until cleared, 0:
    // off); value is the delay in ms (Slow), the rate in bytes per second (Wire, 0 for
    // kWireBytesPerSecond) or the status (Refusal).
    void setFault(Fault fault, int times = kForGood, int value = 0);
    // Switches the fault on once the console has handled the first message for which after
    // answers true: the messages after it meet the fault, however fast they follow.
    void setFaultAfter(std::function<bool(const QByteArray&)> after, Fault fault,
        int times = kForGood, int value = 0);
    // Holds every answer back from the first message for which from answers true (its own
    // answer included) until releaseAnswers(): a test can act while the editor waits at that
    // message, however late its own thread runs. clearFaults() drops the hold and what it held.
    void holdAnswersFrom(std::function<bool(const QByteArray&)> from);
    // The held answers leave now, in order, and the console answers again as it comes.
    void releaseAnswers();
    bool holdingAnswers() const;
    void clearFault(Fault fault);
    void clearFaults();
    int faultTimesLeft(Fault fault) const;

    // ---- The log -----------------------------------------------------------------------------
    // Every message received so far, in arrival order, each as the editor sent it.
    QList<QByteArray> received() const;
    QList<QByteArray> received(ConsoleSysEx::Kind kind) const;
    int receivedCount() const;
    int receivedCount(ConsoleSysEx::Kind kind) const;
    void clearReceived();
    // Every message the console put on the wire, in order; the meter and time code streams
    // are left out (they run for as long as the editor asks).
    QList<QByteArray> sent() const;
    void clearSent();
    // Waits until every message received so far has been handled and every answer queued has
    // left (answers held back by a fault excepted); false when that takes longer than
    // timeoutMs.
    bool waitIdle(int timeoutMs = 10000);

signals:
    // A message arrived (emitted on the receiving thread).
    void messageReceived();

private:
    struct Inbound {
        QByteArray bytes;
        Clock::time_point due;
    };
    // Where a bulk block of the wire lives in the memory.
    struct BlockPlace {
        const TBulkBlockRow* row = nullptr;
        int modelIndex = 0;
    };
    struct PendingDump {
        char code = 0;
        int index = -1;
        int packets = 0;
        int next = 0;
        QByteArray data;
    };

    void receive(const uint8_t* data, size_t length);
    // The next keep-alive leaves now (while they run); from any thread, never blocks long.
    void keepAliveNow();
    // Waits (a while at most) until what has arrived by now is handled, so that a read sees
    // every message received before it. Nothing to wait for on the worker itself.
    void catchUp() const;
    static constexpr int kCatchUpMs = 10000;
    // What the console's rules moved with the editor's changes is told once the editor has
    // paused this long, as the values then stand: a report of an older state would overwrite
    // what the editor changed since (a fader dragged on, a linked channel with it).
    static constexpr int kReportQuietMs = 100;
    // Tells the values at these addresses as they stand now; on the worker.
    void reportRuleChanges(const std::set<std::tuple<int, int, int>>& addresses);
    void workLoop();
    void handle(const QByteArray& bytes);
    void armFaultAfter(const QByteArray& handled);
    // Queues one answer, or keeps it while answers are held.
    void enqueueAnswer(QByteArray message, Clock::time_point at);
    void handleParameterChange(const ConsoleSysEx::TParameterMessage& change);
    void handleParameterRequest(const ConsoleSysEx::TParameterMessage& request);
    void handleFunction(const ConsoleSysEx::TMessage& message);
    // The list edits and the store and recall undo of a library, as the editor asks for them.
    void libraryEdit(
        const ConsoleSysEx::TFunctionMessage& f, int library, ConsoleMemory::Values* changed);
    // The channel pair messages: pairing made in the editor, made here too.
    void pairChannels(const ConsoleSysEx::TFunctionMessage& f, ConsoleMemory::Values* changed);
    // Parameter change messages of values of the memory.
    QList<QByteArray> changeMessages(const ConsoleMemory::Values& values) const;
    // A store (or recall) key pressed at the console.
    int libraryKeyAtConsole(bool store, int library, int entry, int object);
    void handleBulkRequest(const ConsoleSysEx::TMessage& message);
    void handleBulkPacket(const ConsoleSysEx::TMessage& message);
    BlockPlace placeOf(char code, int index) const;
    bool fastMode() const;
    // One packet of a dump the console sends, in the form the mode asks for.
    QByteArray packet(char code, int index, int count, int number, const QByteArray& data);
    QByteArray replyFunction(const char* first, const char* block, const QList<int32_t>& args,
        const LibraryReplies& replies) const;
    // The status of a reply: a refusal when that fault applies, else `status`.
    int replyStatus(int status);

    // An answer to what was just handled: the faults applied, then queued to leave
    // extraDelayMs (and the Slow delay) after that message arrived.
    void answer(QList<QByteArray> messages, int extraDelayMs = 0);
    // Queues a message to leave at `at` (later when the wire emulation holds it).
    void enqueue(QByteArray message, Clock::time_point at);
    void enqueueLocked(QByteArray message, Clock::time_point at); // m_queueLock held
    // Sends now, or through the queue while the wire emulation is on.
    void send(const QByteArray& message);
    // Puts a message on the wire (and any held back by a reorder after it); logged in sent().
    void transmit(const QByteArray& message);
    // The messages of the meter and time code streams due now; on the worker.
    void sendStreams(Clock::time_point now);
    bool streams() const;
    Clock::duration wireTime(int bytes);

    IConsoleWire* m_wire;
    ConsoleMemory m_memory;
    ConsoleFaults m_faults;
    ConsoleMeters m_meters { m_memory }; // the worker's only
    struct ArmedFault {
        std::function<bool(const QByteArray&)> after;
        Fault fault;
        int times;
        int value;
    };
    std::optional<ArmedFault> m_armedFault; // under m_lock

    mutable QMutex m_lock; // the settings and logs below
    uint8_t m_channel;
    bool m_silent = false;
    bool m_streams = false;
    LibraryReplies m_replies;
    FastSyncCodec m_codec;
    QList<QByteArray> m_received;
    QList<QByteArray> m_sent;
    QList<QByteArray> m_reordered; // held back until the next message leaves
    PendingDump m_dump; // the worker's only
    Clock::time_point m_arrived {}; // the worker's only: when the message handled arrived

    std::mutex m_sendLock; // one message on the wire at a time
    mutable std::mutex m_queueLock; // the queues and the worker's state
    std::condition_variable m_wake;
    mutable std::condition_variable m_idle;
    std::deque<Inbound> m_inbound;
    std::multimap<Clock::time_point, QByteArray> m_outbound;
    QList<QByteArray> m_stale; // held until the next message arrives
    std::function<bool(const QByteArray&)> m_holdFrom; // under m_queueLock, as the two below
    bool m_holding = false;
    QList<QByteArray> m_held; // answers kept while m_holding
    Clock::time_point m_inFree {}; // when the wire towards the console is free
    Clock::time_point m_outFree {}; // when the wire towards the editor is free
    bool m_keepAliveOn = false;
    int m_keepAliveMs = kKeepAliveIntervalMs;
    Clock::time_point m_nextKeepAlive {};
    // Addresses the rules moved with the editor's changes, not told yet, and when to tell them.
    std::set<std::tuple<int, int, int>> m_unreported;
    Clock::time_point m_reportDue {};
    bool m_busy = false;
    bool m_stopping = false;
    std::thread m_worker;
};

} // namespace zt4r::consolesim
