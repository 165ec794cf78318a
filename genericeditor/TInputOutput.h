// TInputOutput: the console link's MIDI port proxy over the host's MIDI services: the host's
// port lists, its port connections and its event output.
#pragma once

#include "IMIDIPortAccessor.h"
#include "MPPortList.h"
#include "TMIDIProxyInOut.h"

#include <QObject>

#include <atomic>

class CompIMPInitialise;
class IMemAPI;
class IMPEventOutput;
class IMPPortConnection;
class IMPPortList;
class IUnknown;

class TInputOutput : public QObject, public TMIDIProxyInOut, public IMIDIPortAccessor {
public:
    // owner: the component, through which the host object is reached and which is the client
    // of the host's port connections. eventOutput: the host's event output service (the second
    // interface the host hands to Initialise); not counted. Reads the host's port lists.
    TInputOutput(CompIMPInitialise* owner, IUnknown* eventOutput, int index);
    // Closes both ports, frees the host lists and releases the host services.
    ~TInputOutput() override;

    void setMemAPI(IMemAPI* memAPI) { m_memAPI.store(memAPI); }
    int index() const { return m_index; }
    // Reads the host's port lists again and rebuilds the port maps; afterwards no port number
    // is selected until the next selectPorts.
    void refreshPorts();
    // Opens, changes or closes the host port of one direction.
    void selectPort(const QUuid& id, int direction, int index);
    // The port number of id in the host list of direction (0 when not listed).
    bool findPortNumber(const QUuid& id, int direction, unsigned* number) const;
    // The host port number of a direction's selection, 0 for none; safe from any thread.
    uint32_t inputPortNumber() const { return m_selections[0].number.load(); }
    uint32_t outputPortNumber() const { return m_selections[1].number.load(); }
    // Whether the host opened the port of a direction.
    bool isOpen(int direction) const;

    // TMIDIProxyInOut
    // Hands received bytes to the console model: IMemAPI::MAPI_readMIDIFromPort.
    int read(int length, const void* data, bool afterStatus, bool drop) override;
    // Sends a SysEx message as one host event record, without its F0; other messages are
    // accepted and not sent.
    bool outputData(int length, const void* data) override;
    QUuid portId(int direction) override;
    LONG selectPorts(const QUuid ports[2], int index) override;
    void setUserFlag(bool flag) override { m_userFlag = flag; }
    bool userFlag() override { return m_userFlag; }

    // IMIDIPortAccessor
    // Deletes the proxy: how the component ends it.
    void Release() override;
    // The id whose whole port text ("number;name") in the direction asked equals text.
    QUuid portIdentity(const QString& text, bool output) override;
    QString portName(const QUuid& id) override;
    int numberOfPlugs(bool output) override;
    const TSystemMIDIMap& plugs(bool output) override;

private:
    struct Selection {
        std::atomic<uint32_t> number { 0 }; // 0: none
        QUuid id;
        bool open = false;
    };

    // The host's slot of a connection: (direction + 2 * index) / 2 - 1.
    static int hostSlot(int direction, int index);
    void closePort(int direction);
    HRESULT connect(int action, const QUuid& id, int slot);
    IUnknown* hostObject() const;
    IUnknown* client() const;

    CompIMPInitialise* m_owner;
    IMPEventOutput* m_eventOutput;
    IMPPortList* m_portList = nullptr;
    IMPPortConnection* m_portConnection = nullptr;
    std::atomic<IMemAPI*> m_memAPI { nullptr }; // read by the model's and the intake's threads
    MPPortList m_hostLists[2] = {};
    Selection m_selections[2];
    int m_index;
    bool m_userFlag = false;
    TSystemMIDIMap m_maps[2];
};
