// The virtual console: a peer of the console link with a parameter memory of its own, for
// tests and demonstrations without a console.
#pragma once

#include "ConsoleSysEx.h"
#include "ConsoleWire.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QTimer>

#include <thread>
#include <vector>

namespace zt4r::consolesim {

// Speaks the console side of the link over a wire: sends a keep-alive every second while
// running, answers parameter requests from its memory, applies the parameter changes it
// receives and records every message it receives. Lives on the thread that creates it (its
// timer and its answers run there); the other operations may be called from any thread.
class ConsoleSimulator : public QObject {
    Q_OBJECT

public:
    static constexpr int kKeepAliveIntervalMs = 1000;

    explicit ConsoleSimulator(
        IConsoleWire* wire, uint8_t midiChannel = 0, QObject* parent = nullptr);
    ~ConsoleSimulator() override;

    // Keep-alive: start() sends one at once and then one every interval; stop() ends them.
    void start();
    void stop();
    bool running() const;
    void setKeepAliveInterval(int ms);
    // A silent console sends nothing at all (no keep-alive, no answers) until told otherwise;
    // it still records and applies what it receives.
    void setSilent(bool silent);
    bool silent() const;

    // The console's MIDI channel (0 to 15): the one it speaks and listens on.
    void setMidiChannel(uint8_t channel);
    uint8_t midiChannel() const;

    // The console memory. Addresses never written read as 0.
    void setValue(int element, int parameter, int channel, int32_t value);
    int32_t value(int element, int parameter, int channel) const;
    bool hasValue(int element, int parameter, int channel) const;

    // A change made at the console: stored, then sent to the editor.
    void sendParameterChange(int element, int parameter, int channel, int32_t value);
    // The broadcast form: one value per channel, channels 0 up.
    void sendParameterBroadcast(int element, int parameter, const QList<int32_t>& values);
    void sendKeepAlive();
    // Any bytes, as they stand, for tests of malformed input.
    void sendRaw(const QByteArray& bytes);

    // How the console answers the library functions that await a reply ("LibStr__",
    // "LibClr__", the protection attribute of "LibAtrbt" and "LibExist").
    struct LibraryReplies {
        int status = 0; // the status of "RLibStr_", "RLibClr_" and "RLibAtrb"
        int delayMs = 0; // answers leave after this long (from a thread of their own)
        bool silent = false; // no answer at all
        int entryOffset = 0; // added to the entry the answer names
        bool wrongName = false; // the answer names another block
    };
    void setLibraryReplies(const LibraryReplies& replies);
    // The entries of a block the console holds, as ranges (first, last); "LibExist" answers
    // the first range that ends at or after the asked index, or nothing found.
    void setUsedEntries(const QByteArray& block, const QList<QPair<int, int>>& ranges);

    // A function message as the console sends it (the argument forms of the link's function
    // table). keepBytes >= 0 sends only the first keepBytes bytes and an F7. Returns the bytes
    // sent (empty when the table does not know the function).
    QByteArray sendFunction(
        const char* first, const char* second, const QList<int32_t>& args, int keepBytes = -1);
    // The bytes of such a message, not sent.
    QByteArray functionMessage(
        const char* first, const char* second, const QList<int32_t>& args) const;

    // Every message received so far, in arrival order, each as the editor sent it.
    QList<QByteArray> received() const;
    QList<QByteArray> received(ConsoleSysEx::Kind kind) const;
    int receivedCount() const;
    int receivedCount(ConsoleSysEx::Kind kind) const;
    void clearReceived();

signals:
    // A message arrived (emitted on the receiving thread).
    void messageReceived();

protected:
    // One message from the editor, already recorded; runs on the editor's sending thread.
    virtual void handleMessage(const ConsoleSysEx::TMessage& message);
    virtual void handleParameterChange(const ConsoleSysEx::TParameterMessage& change);
    virtual void handleParameterRequest(const ConsoleSysEx::TParameterMessage& request);
    virtual void handleFunction(const ConsoleSysEx::TMessage& message);

    // Sends towards the editor unless silent. Answers go through post() so that they leave
    // after the editor's send has returned, as from a real console.
    void send(const QByteArray& message);
    void post(QByteArray message);

private:
    void receive(const uint8_t* data, size_t length);
    // Answers a library function: at once, or after the reply delay.
    void reply(QByteArray message);
    QByteArray replyFunction(const char* first, const char* block, const QList<int32_t>& args);
    static quint64 key(int element, int parameter, int channel);

    IConsoleWire* m_wire;
    mutable QMutex m_lock;
    uint8_t m_channel;
    bool m_silent = false;
    QHash<quint64, int32_t> m_memory;
    QList<QByteArray> m_received;
    LibraryReplies m_replies;
    QHash<QByteArray, QList<QPair<int, int>>> m_usedEntries;
    std::vector<std::thread> m_delayed; // delayed answers; joined at the end
    QTimer m_keepAlive;
};

} // namespace zt4r::consolesim
