#include "ConsoleModelDouble.h"

#include "IMemAPI.h"
#include "ThreadUtilities.h"

namespace {

std::mutex s_logLock;
QStringList s_log;

// The process-wide factory: created on the first call, one more reference on every later one.
class FactoryDouble final : public IUnknown {
public:
    HRESULT QueryInterface(REFIID iid, void** out) override
    {
        if (!out)
            return E_NOINTERFACE;
        *out = nullptr;
        if (iid != IID_IMemAPI)
            return E_NOINTERFACE;
        if (HRESULT refusal = ConsoleFactorySettings::refusal.load())
            return refusal;
        *out = static_cast<IMemAPI*>(new ConsoleModelDouble);
        return S_OK;
    }
    ULONG AddRef() override { return ++m_count; }
    ULONG Release() override;

    std::atomic<ULONG> m_count { 1 };
};

std::mutex s_factoryLock;
FactoryDouble* s_factory = nullptr;

ULONG FactoryDouble::Release()
{
    std::lock_guard<std::mutex> lock(s_factoryLock);
    const ULONG count = --m_count;
    if (count == 0) {
        s_factory = nullptr;
        EventLog::add(QStringLiteral("factory released"));
        delete this;
    }
    return count;
}

} // namespace

extern "C" IUnknown* MemAPI_Factory()
{
    if (!ConsoleFactorySettings::available)
        return nullptr;
    std::lock_guard<std::mutex> lock(s_factoryLock);
    if (s_factory)
        s_factory->AddRef();
    else
        s_factory = new FactoryDouble;
    return s_factory;
}

void EventLog::add(const QString& event)
{
    std::lock_guard<std::mutex> lock(s_logLock);
    s_log.append(event);
}

QStringList EventLog::take()
{
    std::lock_guard<std::mutex> lock(s_logLock);
    return std::exchange(s_log, {});
}

QStringList EventLog::events()
{
    std::lock_guard<std::mutex> lock(s_logLock);
    return s_log;
}

ConsoleModelDouble::ConsoleModelDouble()
{
    delete m_qself;
    m_qself = new DocumentDouble;
    document()->DSL_setDocumentDirty(true);
}

ULONG ConsoleModelDouble::AddRef()
{
    return ++m_count;
}

ULONG ConsoleModelDouble::Release()
{
    const ULONG count = --m_count;
    if (count == 0) {
        EventLog::add(NS_Utilities::mainThreadRunning()
                ? QStringLiteral("model released")
                : QStringLiteral("model released off the GUI thread"));
        delete this;
    }
    return count;
}

LONG ConsoleModelDouble::MAPI_registerWindowControl(
    const char* tag, const QUuid&, int kind, unsigned short index)
{
    EventLog::add(QStringLiteral("window control %1 %2 %3")
                      .arg(QString::fromLatin1(tag))
                      .arg(kind)
                      .arg(index));
    return S_OK;
}
