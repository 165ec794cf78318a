#include "CompIMPEventFilter.h"

CompIMPEventFilter::CompIMPEventFilter(IUnknown* outer)
    : TComObject(kClassName, outer, &CompIMPEventFilter::NonDelegatingQueryInterface)
{
}

HRESULT CompIMPEventFilter::NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid,
    void** out)
{
    return answerOwnInterface<IMPEventFilter>(static_cast<CompIMPEventFilter*>(object), iid,
        IID_IMPEventFilter, out);
}

// Until the intake exists no event is taken.
HRESULT CompIMPEventFilter::ProcessEvents(IMPEventQueue*, void*)
{
    return E_NOTIMPL;
}

HRESULT CompIMPEventFilter::FilterInfo(int*, int*, int*)
{
    return E_NOTIMPL;
}

HRESULT CompIMPEventFilter::CheckKinds(int)
{
    return E_NOTIMPL;
}

void CompIMPEventFilter::setEnabled(bool on)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_enabled = on;
}

bool CompIMPEventFilter::isEnabled() const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_enabled;
}

void CompIMPEventFilter::setProxyCount(int count)
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_proxies.fill(nullptr, count);
}

void CompIMPEventFilter::setProxy(int index, TInputOutput* proxy)
{
    std::lock_guard<std::mutex> lock(m_lock);
    if (index >= 0 && index < m_proxies.size())
        m_proxies[index] = proxy;
}

void CompIMPEventFilter::clearProxies()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_proxies.fill(nullptr);
}

TInputOutput* CompIMPEventFilter::proxyAt(int index) const
{
    std::lock_guard<std::mutex> lock(m_lock);
    return index >= 0 && index < m_proxies.size() ? m_proxies.at(index) : nullptr;
}
