// TInputOutput: the console link's MIDI port proxy over the host's MIDI services. This holds
// what the component's start and end need (creation per proxy index, the model pointer, the
// selected port ids); the host port lists, connections and event records come with the console
// port proxy itself.
#pragma once

#include "TMIDIProxyInOut.h"

#include <QObject>

class CompIMPInitialise;
class IMemAPI;
class IUnknown;

class TInputOutput : public QObject, public TMIDIProxyInOut {
public:
    TInputOutput(CompIMPInitialise* owner, IUnknown* eventOutput, int index);
    ~TInputOutput() override;

    void setMemAPI(IMemAPI* memAPI) { m_memAPI = memAPI; }
    // Reads the host's port lists again.
    void refreshPorts();
    int index() const { return m_index; }

    // TMIDIProxyInOut
    int read(int length, const void* data, bool afterStatus, bool drop) override;
    bool outputData(int length, const void* data) override;
    QUuid portId(int direction) override;
    LONG selectPorts(const QUuid ports[2], int index) override;
    void setUserFlag(bool flag) override { m_userFlag = flag; }
    bool userFlag() override { return m_userFlag; }

private:
    CompIMPInitialise* m_owner;
    IUnknown* m_eventOutput;
    IMemAPI* m_memAPI = nullptr;
    int m_index;
    QUuid m_ports[2];
    bool m_userFlag = false;
};
