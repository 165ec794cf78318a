/*
 * Loads a component file with dlopen, keeps its four entry points as function pointers and
 * forwards calls to them. Before any load the forwarding calls answer with fixed results instead
 * of reaching a file. The registry search is static and touches no loaded state: it goes from the
 * plug-in entries to the class entry of a matching one, and yields a class id and a path that can
 * then be given to load and getClassObject.
 */
#include "ComponentLibrary.h"

#include "win/module.h"
#include "win/olestr.h"
#include "win/winreg.h"

#include <QFile>
#include <QFileInfo>

#include <dlfcn.h>

namespace {

// Where the host keeps its plug-ins, and the type of an editor component among them.
const char16_t kPluginsKey[] = u"Software\\Korvel\\QK2\\Plugins";
const char16_t kPluginTypeValue[] = u"QK2_KEY_TYPE";
constexpr DWORD kEditorComponentType = 6146;

// The open key path below root, or null.
HKEY openKey(HKEY root, const QString& path)
{
    HKEY key = nullptr;
    return RegOpenKeyExW(root, oleFromQString(path), 0, KEY_READ, &key) == ERROR_SUCCESS ? key
                                                                                         : nullptr;
}

// True only for a REG_DWORD. On false, value may already hold the bytes of a value of another
// type.
bool readNumber(HKEY key, const char16_t* name, DWORD* value)
{
    DWORD type = 0;
    DWORD size = sizeof *value;
    return RegQueryValueExW(
               key, oleLiteral(name), nullptr, &type, reinterpret_cast<BYTE*>(value), &size)
        == ERROR_SUCCESS
        && type == REG_DWORD;
}

QString readDefaultText(HKEY key)
{
    OLECHAR text[1024] = {};
    DWORD type = 0;
    // One character is held back from the size, so at most 1023 of the 1024 are filled and the
    // zeroed last one still ends a text stored without its terminator.
    DWORD size = sizeof text - sizeof(OLECHAR);
    if (RegQueryValueExW(key, nullptr, nullptr, &type, reinterpret_cast<BYTE*>(text), &size)
            != ERROR_SUCCESS
        || type != REG_SZ)
        return QString();
    return qStringFromOle(text);
}

} // namespace

bool ComponentLibrary::load(const QString& path, QString* error)
{
    const QString absolute = QFileInfo(path).absoluteFilePath();
    QString problem;
    if (!zt4rModuleFileLoadable(absolute, &problem)) {
        *error = QStringLiteral("cannot load %1: %2").arg(absolute, problem);
        return false;
    }
    // RTLD_NOW makes an unresolved symbol fail here instead of at its first call; RTLD_LOCAL keeps
    // the file's symbols out of the lookups of libraries loaded later.
    void* module = dlopen(QFile::encodeName(absolute).constData(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        *error
            = QStringLiteral("cannot load %1: %2").arg(absolute, QString::fromLocal8Bit(dlerror()));
        return false;
    }
    m_getClassObject = reinterpret_cast<GetClassObject>(dlsym(module, "DllGetClassObject"));
    m_canUnloadNow = reinterpret_cast<Entry>(dlsym(module, "DllCanUnloadNow"));
    m_registerServer = reinterpret_cast<Entry>(dlsym(module, "DllRegisterServer"));
    m_unregisterServer = reinterpret_cast<Entry>(dlsym(module, "DllUnregisterServer"));
    if (!m_getClassObject || !m_canUnloadNow || !m_registerServer || !m_unregisterServer) {
        // isLoaded tests this pointer alone, so clearing it marks a file that lacks any of the
        // four as not loaded.
        m_getClassObject = nullptr;
        *error = QStringLiteral("%1 is no in-process component").arg(absolute);
        return false;
    }
    m_path = absolute;
    return true;
}

HRESULT ComponentLibrary::getClassObject(REFCLSID clsid, REFIID iid, void** out) const
{
    return m_getClassObject ? m_getClassObject(clsid, iid, out) : E_UNEXPECTED;
}

HRESULT ComponentLibrary::canUnloadNow() const
{
    // Without an entry point nothing asks to stay loaded, hence S_OK where the other three report
    // E_UNEXPECTED.
    return m_canUnloadNow ? m_canUnloadNow() : S_OK;
}

HRESULT ComponentLibrary::registerServer() const
{
    return m_registerServer ? m_registerServer() : E_UNEXPECTED;
}

HRESULT ComponentLibrary::unregisterServer() const
{
    return m_unregisterServer ? m_unregisterServer() : E_UNEXPECTED;
}

bool ComponentLibrary::findRegistered(GUID* clsid, QString* path, QString* error)
{
    HKEY plugins = openKey(HKEY_LOCAL_MACHINE, QString::fromUtf16(kPluginsKey));
    if (!plugins) {
        *error = QStringLiteral("no component is registered (register one with --regsvr, or "
                                "name it with --component)");
        return false;
    }
    bool found = false;
    for (DWORD index = 0; !found; ++index) {
        OLECHAR name[256];
        // The enumeration overwrites length with the length of the name found, so it is set anew
        // for each key.
        DWORD length = 256;
        if (RegEnumKeyExW(plugins, index, name, &length, nullptr, nullptr, nullptr, nullptr)
            != ERROR_SUCCESS)
            break;
        HKEY entry = openKey(plugins, qStringFromOle(name));
        DWORD type = 0;
        const bool isEditor
            = entry && readNumber(entry, kPluginTypeValue, &type) && type == kEditorComponentType;
        if (entry)
            RegCloseKey(entry);
        // The key's name is itself the class id; a name that is no GUID parses to a null id and is
        // passed over.
        const QUuid id = QUuid::fromString(qStringFromOle(name));
        if (!isEditor || id.isNull())
            continue;
        HKEY server = openKey(HKEY_CLASSES_ROOT,
            QStringLiteral("CLSID\\") + qStringFromOle(name) + QStringLiteral("\\InprocServer32"));
        if (!server)
            continue;
        *path = readDefaultText(server);
        RegCloseKey(server);
        *clsid = guidFromQUuid(id);
        // An empty path keeps the search going, so the first editor component with a file wins.
        // When the search fails, the outputs may hold a rejected candidate.
        found = !path->isEmpty();
    }
    RegCloseKey(plugins);
    if (!found)
        *error = QStringLiteral("no registered editor component has a file");
    return found;
}
