// CompIMPEventFilter: the part of the component on which the host delivers incoming MIDI
// events. This holds the component's side of it (proxy table, switch); the intake that queues
// events for the console model comes with the MIDI event intake.
#pragma once

#include "TComObject.h"

#include "hostapi/IMPEventFilter.h"

#include <QList>

#include <mutex>

class TInputOutput;

class CompIMPEventFilter : public TComObject<IMPEventFilter> {
public:
    static constexpr char kClassName[] = "CompIMPEventFilter";

    explicit CompIMPEventFilter(IUnknown* outer);

    static HRESULT NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out);

    // IMPEventFilter
    HRESULT STDMETHODCALLTYPE ProcessEvents(IMPEventQueue* queue, void* context) override;
    HRESULT STDMETHODCALLTYPE FilterInfo(int* a, int* b, int* c) override;
    HRESULT STDMETHODCALLTYPE CheckKinds(int kinds) override;

    // The component switches the filter on after a successful Initialise and off at Terminate.
    void setEnabled(bool on);
    bool isEnabled() const;

    // One entry per console port proxy, set at Initialise, emptied at Terminate; not owned.
    void setProxyCount(int count);
    void setProxy(int index, TInputOutput* proxy);
    void clearProxies();
    TInputOutput* proxyAt(int index) const;

private:
    mutable std::mutex m_lock;
    bool m_enabled = false;
    QList<TInputOutput*> m_proxies;
};
