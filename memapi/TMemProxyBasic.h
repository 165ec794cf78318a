// The minimal memory proxy that the observer registry knows: it receives process() calls.
#pragma once

#include <QtGlobal>

#include <atomic>

class IMemAPI;

// Operation codes of process().
enum TMemProxyOperation : int {
    kProxyRefresh = 0, // the observed parameter changed: re-read and show it
    kProxyReset = 1, // reset to the default value
    kProxyPaste = 2, // rawData is a QDataStream* holding one parameter record
    kProxyCopy = 3, // rawData is a QDataStream* to write one parameter record to
    kProxyResetAlt = 4 // reset to the alternative default value
};

// The registry connects an observer proxy's trigger signal to process() of the classes that also
// derive from QObject; the connection goes with the object.
class TMemProxyBasic {
public:
    TMemProxyBasic();
    virtual ~TMemProxyBasic();

    virtual void process(const quint8* rawData, int operation, quint32 extra) = 0;
    virtual bool autoUndoDisabled();

    // The model; null until the model connects the proxy.
    IMemAPI* m_memAPI = nullptr;
    // Updates posted to the GUI thread and not yet run; changed only atomically.
    std::atomic<qint32> m_pendingUpdates { 0 };
    // Set by the model when an address was found for the proxy's index; cleared on disconnect.
    quint8 m_connected = 0;
    // Set by the model once it has installed its event filter on the proxy's object.
    quint8 m_filterInstalled = 0;
};
