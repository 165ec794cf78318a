// The binding of an observer's trigger signal to memory proxies' process().
#pragma once

class QObject;
class TMemProxyBasic;
class TObserverProxy;

namespace NS_ObserverBinding {

// Connects the observer's trigger to the memory proxy's process(), directly: it runs on the
// thread that activates the observer. object is the proxy as a QObject, and the connection goes
// with it. Each call adds one connection. Bound by function, not looked up by its signature.
void bindProcess(TObserverProxy* observer, TMemProxyBasic* proxy, QObject* object);
// Removes every connection of the observer's trigger to object.
void unbindProcess(TObserverProxy* observer, QObject* object);

} // namespace NS_ObserverBinding
