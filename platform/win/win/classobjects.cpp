// Class objects by class id: registrations of this process, then in-process servers found
// through the registry.
#include "win/objbase.h"
#include "win/module.h"

#include "win/olestr.h"
#include "win/platformlog.h"
#include "win/winreg.h"

#include <QFile>
#include <QMutex>

#include <dlfcn.h>
#include <vector>

namespace {

// One CoRegisterClassObject call. The entry owns a reference to classObject from registration
// until CoRevokeClassObject removes it.
struct Registration {
    DWORD cookie;
    CLSID clsid;
    DWORD context;
    IUnknown* classObject;
};

QMutex s_registrationLock;
std::vector<Registration> s_registrations;
DWORD s_nextCookie = 1;

// A registered class object of clsid for context, with a reference for the caller.
IUnknown* registeredClassObject(REFCLSID clsid, DWORD context)
{
    QMutexLocker lock(&s_registrationLock);
    for (const Registration& r : s_registrations) {
        // Contexts are bit sets and one shared bit is enough: an entry with context 5 serves a
        // request for 4 but not for 2. With several matches the earliest registration wins.
        if (r.clsid == clsid && (r.context & context)) {
            // The reference is taken under the lock; otherwise a concurrent revoke could drop the
            // last one between the find and the AddRef.
            r.classObject->AddRef();
            return r.classObject;
        }
    }
    return nullptr;
}

// The default value of HKEY_CLASSES_ROOT\CLSID\{clsid}\<server>; empty when there is none.
QString serverPath(REFCLSID clsid, const char* server)
{
    const QString keyPath = QStringLiteral("CLSID\\") + guidToString(clsid) + QLatin1Char('\\')
                            + QLatin1String(server);
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_CLASSES_ROOT, oleFromQString(keyPath), 0, KEY_READ, &key)
        != ERROR_SUCCESS)
        return QString();
    QString path;
    DWORD type = 0;
    DWORD size = 0;
    // The first query fetches just the type and the size in bytes, the second the text itself.
    if (RegQueryValueExW(key, nullptr, nullptr, &type, nullptr, &size) == ERROR_SUCCESS
        && type == REG_SZ && size >= sizeof(OLECHAR)) {
        // The extra zero element ends the text even if the stored value lacks its terminator. With
        // a two-byte OLECHAR, a size of 10 gives 5 + 1 = 6 elements.
        std::vector<OLECHAR> text(size / sizeof(OLECHAR) + 1, 0);
        if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text.data()),
                             &size)
            == ERROR_SUCCESS)
            path = qStringFromOle(text.data());
    }
    RegCloseKey(key);
    return path;
}

HRESULT classObjectFromServer(const QString& path, REFCLSID clsid, REFIID iid, LPVOID* object)
{
    QString problem;
    if (!zt4rModuleFileLoadable(path, &problem)) {
        qCWarning(lcPlatform) << "cannot load in-process server" << path << problem;
        return CO_E_DLLNOTFOUND;
    }
    // Never unloaded: the server's objects and its exit routines live in it.
    void* module = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_LOCAL);
    // RTLD_NOW makes unresolved functions fail here, with a reason from dlerror, instead of at a
    // later call into the server.
    if (!module) {
        qCWarning(lcPlatform) << "cannot load in-process server" << path << dlerror();
        return CO_E_DLLNOTFOUND;
    }
    auto getClassObject = reinterpret_cast<LPFNGETCLASSOBJECT>(dlsym(module, "DllGetClassObject"));
    if (!getClassObject) {
        qCWarning(lcPlatform) << "in-process server without DllGetClassObject:" << path;
        return CO_E_ERRORINDLL;
    }
    return getClassObject(clsid, iid, object);
}

} // namespace

HRESULT CoGetClassObject(REFCLSID clsid, DWORD context, void*, REFIID iid, LPVOID* object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    // A registered object settles the request: if it lacks the interface, its error is returned
    // and the registry is not searched.
    if (IUnknown* registered = registeredClassObject(clsid, context)) {
        const HRESULT hr = registered->QueryInterface(iid, object);
        // Gives back the reference from registeredClassObject; the caller keeps the one
        // QueryInterface added.
        registered->Release();
        return hr;
    }
    const struct {
        DWORD context;
        const char* key;
    } servers[] = {{CLSCTX_INPROC_SERVER, "InprocServer32"},
                   {CLSCTX_INPROC_HANDLER, "InprocHandler32"}};
    // With both bits set, InprocServer32 is looked up first. The first path found decides the
    // result, so a server that fails to load does not lead on to the handler.
    for (const auto& server : servers) {
        if (!(context & server.context))
            continue;
        const QString path = serverPath(clsid, server.key);
        if (!path.isEmpty())
            return classObjectFromServer(path, clsid, iid, object);
    }
    return REGDB_E_CLASSNOTREG;
}

HRESULT CoCreateInstance(REFCLSID clsid, IUnknown* outer, DWORD context, REFIID iid,
                         LPVOID* object)
{
    if (!object)
        return E_INVALIDARG;
    *object = nullptr;
    IClassFactory* factory = nullptr;
    HRESULT hr = CoGetClassObject(clsid, context, nullptr, IID_IClassFactory,
                                  reinterpret_cast<LPVOID*>(&factory));
    if (FAILED(hr))
        return hr;
    // A server may report success and still leave the pointer null.
    if (!factory)
        return E_UNEXPECTED;
    hr = factory->CreateInstance(outer, iid, object);
    // The factory is needed for this one call; the new object carries its own reference.
    factory->Release();
    if (FAILED(hr))
        *object = nullptr;
    return hr;
}

HRESULT CoRegisterClassObject(REFCLSID clsid, IUnknown* classObject, DWORD context, DWORD,
                              DWORD* cookie)
{
    if (!classObject || !cookie)
        return E_INVALIDARG;
    // Called before locking, so that the object's own code does not run under the mutex.
    classObject->AddRef();
    QMutexLocker lock(&s_registrationLock);
    *cookie = s_nextCookie++;
    s_registrations.push_back({*cookie, clsid, context, classObject});
    return S_OK;
}

HRESULT CoRevokeClassObject(DWORD cookie)
{
    // The entry is removed under the lock but released after it: the last Release may run a
    // destructor that registers or revokes, which would deadlock on this mutex. A cookie revoked
    // twice finds no entry and gives E_INVALIDARG.
    IUnknown* released = nullptr;
    {
        QMutexLocker lock(&s_registrationLock);
        for (auto it = s_registrations.begin(); it != s_registrations.end(); ++it) {
            if (it->cookie == cookie) {
                released = it->classObject;
                s_registrations.erase(it);
                break;
            }
        }
    }
    if (!released)
        return E_INVALIDARG;
    released->Release();
    return S_OK;
}
