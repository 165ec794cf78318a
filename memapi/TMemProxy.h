// The memory proxy of one console parameter: its address, its named address and the entries the
// model resolved from it, the connection with the observer registry, copy, paste and reset.
#pragma once

#include "IMemAPI.h"
#include "TMemProxyBasic.h"

#include <QString>

#include <atomic>
#include <memory>

class QDataStream;
class QMouseEvent;
class QWidget;

// Widgets, notifiers and console observers derive from it together with QObject or QWidget and
// declare process() as a slot. The address part (element, channel, parameter, first index,
// index count) is the one the proxy shows; -1 while unset.
class TMemProxy : public TMemProxyBasic, public IMemAPI::TSingleAddress {
public:
    TMemProxy();
    // Frees the resolved entries. Classes that register observers unregister in their own
    // destructors (see releaseRegistration()).
    ~TMemProxy() override;

    virtual TMemProxy* realMemoryProxy(QMouseEvent* event);
    // Registers the proxy with the observer registry for its address.
    virtual void connectMemAPI() = 0;
    // Unregisters the proxy's key when it is connected with a complete address and a model;
    // clears the connected flag in every case.
    virtual void disconnectMemAPI();
    virtual void copyParameters(QDataStream& stream, unsigned int n);
    virtual void pasteParameters(QDataStream& stream, unsigned int n);
    virtual void reset2defaults(unsigned int n);
    virtual void reset2AltDefaults(unsigned int n);
    // With a complete address: the value and its range from the model, valid true; false and
    // nothing touched otherwise.
    virtual bool getInformation(double& value, double& min, double& max, bool& valid);
    // With a complete address: writes the value (truncated) for the console; false otherwise.
    virtual bool setInformation(const double& value);
    // Called by the model after it has bound the proxy for a window index: a connected proxy
    // shows its widget and registers; an unconnected one with a named address hides it.
    virtual void applyConnection(int index);
    virtual bool disableAutoHide();
    virtual QString& namedAddress();
    // Stores the text, disconnects, drops the resolved entries and lets the model resolve the
    // text at once when the proxy already has one (else the model's connection resolves it).
    virtual void setNamedAddress(const QString& text);
    virtual bool isUndoEnable();
    virtual void setUndoEnable(bool enable);
    virtual int numDefaultKind();
    virtual void setNumDefaultKind(int kind);
    virtual bool disabledUI();
    virtual void setDisabledUI(bool disabled);

    // Disconnects, then stores element and parameter, and the channel unless it is -1. Does not
    // connect again.
    void setMemAPIaddress(short element, short parameter, short channel);
    // Element, parameter and channel are all 0 or above.
    bool memAPIReady() const;
    // Applies the model's shown and enabled state of the address to the widget, when the model
    // gives one.
    void setWidgetShowState(QWidget* widget);
    // The observer key of the proxy's address.
    quint32 observerKey() const;

    // Binds the proxy for a window index from its resolved entries: picks the entry that covers
    // the index (a fixed first entry covers every index, a "#" entry every index it is reached
    // at), takes it as the address with the channel and parameter worked out for the index and
    // sets the connected flag. With no resolved entries and no named address, a complete
    // address stands for every index. A placeholder entry (element 0) is picked but binds
    // nothing: the address becomes unset. Returns whether the proxy is now bound; when no entry
    // covers the index the address and flag are left as they were.
    bool selectResolvedEntry(int index);
    // Frees the resolved entries.
    void clearResolvedEntries();

    // The entries the model resolved from the named address; owned, freed with delete[].
    IMemAPI::TAddressList m_addresses;
    QString m_namedAddress;
    bool m_disabledUI = false;
    bool m_undoEnabled = true;
    // While above 0 the proxy does not write values back to the model. GUI thread only.
    quint8 m_silence = 0;
    int m_defaultKind = 1;

protected:
    // Notes the model that the proxy registers with, so that a destructor can tell whether the
    // model still exists.
    void noteRegistration();
    // For destructors: unregisters through disconnectMemAPI() while the model still exists, so
    // that no observer on another thread reaches a half-destroyed proxy.
    void releaseRegistration();

private:
    std::shared_ptr<std::atomic<bool>> m_modelAlive;
};

// Suppresses the write-back of a value just read from the model: raises the silence counter for
// its lifetime when the operation is a refresh (0); a reset or a paste writes through.
class TMemSilentHelper {
public:
    TMemSilentHelper(unsigned char& counter, int operation);
    ~TMemSilentHelper();
    TMemSilentHelper(const TMemSilentHelper&) = delete;
    TMemSilentHelper& operator=(const TMemSilentHelper&) = delete;

private:
    unsigned char& m_counter;
    bool m_raised;
};
