// The MIDI port proxy contract: the reader interface and the port pair the console model
// reads from and writes to.
#pragma once

#include "win/wintypes.h"

#include <QUuid>

// The one reader interface of the system. read() hands length bytes to the reader, on the
// byte source's thread, and returns the number of bytes taken.
class TMIDIReaderRefConInterface {
public:
    virtual int read(int length, const void* data, bool afterStatus, bool drop) = 0;

protected:
    ~TMIDIReaderRefConInterface() = default;
};

// A MIDI input and output port pair as the console model sees it. Direction 0 is input
// (from the console), 1 is output (to the console).
class TMIDIProxyInOut : public TMIDIReaderRefConInterface {
public:
    virtual ~TMIDIProxyInOut();

    // Sends one complete MIDI message, a SysEx from its F0 through its F7; true when sent
    // or accepted.
    virtual bool outputData(int length, const void* data) = 0;
    // The port selected for direction 0 or 1; null for none and for any other direction.
    virtual QUuid portId(int direction) = 0;
    // Selects ports[1] for direction 1, then ports[0] for direction 0; a null id deselects.
    // index is the proxy's position among its owner's proxies. Always 0.
    virtual LONG selectPorts(const QUuid ports[2], int index) = 0;
    virtual void setUserFlag(bool flag) = 0;
    virtual bool userFlag() = 0;
};
