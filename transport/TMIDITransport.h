// The device-independent part of the MIDI transport: reference count, readers, System
// Exclusive assembly, wake event and pusher thread.
#pragma once

#include "CutShortLog.h"
#include "IMIDIPortAccessor.h"
#include "TMIDIProxyInOut.h"
#include "TransportLog.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QRecursiveMutex>

#include <atomic>

class TMIDIEventPushThread;

// One System Exclusive message while it is assembled.
typedef QByteArray TMIDIEvent;

class TMIDITransport : public QObject, public TMIDIReaderRefConInterface {
public:
    // Adds 1 and returns the new count. The owner serialises AddRef and Release.
    unsigned AddRef();
    // Subtracts 1; at 0 the transport is terminated and deleted, and 0 is returned.
    unsigned Release();
    // From now on no bytes go to the readers.
    void terminate();
    // False for the stand-in that MIDITransportInstance returns when no transport could be
    // created.
    bool valid() const;

    // Appends reader unless it is registered already. Readers are not owned.
    void registerMIDIobserver(TMIDIReaderRefConInterface* reader);
    // System Exclusive assembly: complete messages and channel messages go to the readers,
    // pieces of a System Exclusive message are joined first. Returns length.
    int read(int length, const void* data, bool afterStatus, bool drop) override;
    // Hands the message's bytes to every reader in order, flags true and false.
    void doEvent(TMIDIEvent& event);
    // The messages cut short that the assembly dropped.
    const TCutShortLog& cutShort() const { return m_cutShort; }

    // The port's name without its direction suffix; the id's text when there is none.
    QString friendlyName(const QUuid& id) const;
    // The port number of id in the accessor's input (output) map; 0 when it is not there.
    int getInpDescriptorPort(const QUuid& id) const;
    int getOutDescriptorPort(const QUuid& id) const;
    // The byte count of a message by its status byte, from two tables of 16 entries.
    int midi_msg_length(unsigned char status) const;

    // Fills an empty port list record (MPPortList) with the accessor's ports of one direction,
    // in the order of their texts; does nothing to a record that has entries.
    static void MIDIPorts(IMIDIPortAccessor* accessor, bool output, void* list);

    virtual int numberOfInputs() const = 0;
    virtual int numberOfOutputs() const = 0;
    virtual QUuid getInpPortDescriptor(int number) const = 0;
    virtual QUuid getOutPortDescriptor(int number) const = 0;
    virtual void* openInput(int number) = 0;
    virtual int closeInput() = 0;
    virtual void* openOutput(int number) = 0;
    virtual int closeOutput() = 0;
    virtual bool outputData(int length, const void* data) = 0;

protected:
    explicit TMIDITransport(IMIDIPortAccessor* accessor);
    struct NoTransport { };
    // The stand-in for no transport: no event, no number taken.
    explicit TMIDITransport(NoTransport);
    ~TMIDITransport() override;

    void startPusherThread();
    void stopPusherThread();
    HANDLE wakeEvent() const { return m_wakeEvent; }
    IMIDIPortAccessor* accessor() const { return m_accessor; }
    // Forgets a message cut short, so that what comes next does not continue it.
    void discardPendingMessage();

private:
    void handOver(int length, const void* data, bool afterStatus);
    QString portText(const QUuid& id, bool output, bool* found) const;

    IMIDIPortAccessor* m_accessor = nullptr;
    unsigned m_refCount = 1;
    std::atomic<bool> m_terminated { false };
    bool m_valid = true;
    QList<TMIDIReaderRefConInterface*> m_readers;
    bool m_pending = false;
    TMIDIEvent m_message;
    TCutShortLog m_cutShort { lcTransport };
    TMIDIEventPushThread* m_pusher = nullptr;
    HANDLE m_wakeEvent = nullptr;
    QRecursiveMutex m_mutex;
};

// A new transport over the machine's MIDI devices with reference count 1; every call creates
// another. When none can be created the result is a stand-in whose valid() is false.
TMIDITransport& MIDITransportInstance(IMIDIPortAccessor* accessor);
