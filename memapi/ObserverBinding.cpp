#include "ObserverBinding.h"

#include "IMemAPI.h"
#include "TMemProxyBasic.h"

#include <QMetaMethod>

namespace NS_ObserverBinding {

void bindProcess(TObserverProxy* observer, TMemProxyBasic* proxy, QObject* object)
{
    QObject::connect(
        observer, &TObserverProxy::trigger, object,
        [proxy](const quint8* data, int operation, quint32 extra) {
            proxy->process(data, operation, extra);
        },
        Qt::DirectConnection);
}

void unbindProcess(TObserverProxy* observer, QObject* object)
{
    static const QMetaMethod trigger = QMetaMethod::fromSignal(&TObserverProxy::trigger);
    // An invalid method stands for every connection of the signal to object.
    QObject::disconnect(observer, trigger, object, QMetaMethod());
}

} // namespace NS_ObserverBinding
