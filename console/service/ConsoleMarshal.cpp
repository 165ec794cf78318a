// Posted calls for the companion object, carried by a guard that notices the companion's end.
#include "ConsoleMarshal.h"

#include "PluvoIMemAPIQObject.h"
#include "qtoptserver/CAppServer.h"
#include "qtoptserver/TMarshallEvent.h"
#include "win/threadsan.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

// One posted call: a guarded pointer to the companion and the call itself.
class TCompanionCall : public QObject {
public:
    TCompanionCall(PluvoIMemAPIQObject* companion, std::function<void(PluvoIMemAPIQObject&)> call)
        : m_companion(companion)
        , m_call(std::move(call))
    {
    }

    void run()
    {
        PluvoIMemAPIQObject* companion = m_companion.data();
        if (companion && !companion->detached() && companion->model())
            m_call(*companion);
    }

private:
    QPointer<PluvoIMemAPIQObject> m_companion;
    std::function<void(PluvoIMemAPIQObject&)> m_call;
};

void runCompanionCall(QObject* object)
{
    ZT4R_HAPPENS_AFTER(object);
    auto* call = static_cast<TCompanionCall*>(object);
    call->run();
    delete call;
}

} // namespace

bool postToCompanion(PluvoIMemAPIQObject* companion, std::function<void(PluvoIMemAPIQObject&)> call)
{
    if (!companion || !CAppServer::s_marshallDispatcher)
        return false;
    auto* guard = new TCompanionCall(companion, std::move(call));
    ZT4R_HAPPENS_BEFORE(guard);
    QCoreApplication::postEvent(
        CAppServer::s_marshallDispatcher, new TMarshallEvent(guard, &runCompanionCall));
    return true;
}
