/*
 * Writes the registry entries through which COM and the host find the component, and takes them
 * out again. Both directions get their key paths from classKey and hostPluginKey, so removal
 * addresses the very keys that registration wrote. Each step reports success or failure, and the
 * first failure ends the run. Removal needs a recursive delete, because RegDeleteKeyW refuses a
 * key that still has sub-keys.
 */
#include "ServerRegistration.h"

#include "ComponentIds.h"

#include "win/olestr.h"
#include "win/winreg.h"

namespace ServerRegistration {

namespace {

// The classes the file serves, as the registry names them.
struct ServerClass {
    const GUID& clsid;
    const char16_t* description;
    const char16_t* threadingModel;
};

// registerServer walks this table, but unregisterServer lists its trees itself, so a class added
// here needs a row there too.
const ServerClass kServerClasses[] = {
    { CLSID_CompIMPInitialise, u"ZT4R Editor", u"Both" },
    { CLSID_CompIPropertyPage, u"Property Page for ZT4R", u"Apartment" },
};

QString classKey(const GUID& clsid)
{
    return QStringLiteral("CLSID\\") + guidToString(clsid);
}

QString hostPluginKey()
{
    return QString::fromUtf16(kHostPluginsKey) + QLatin1Char('\\')
        + guidToString(CLSID_CompIMPInitialise);
}

// A key below root opened with full access, created when missing; null when that fails.
HKEY createKey(HKEY root, const QString& path)
{
    HKEY key = nullptr;
    // A key that already exists is opened with its values kept, so registering again overwrites in
    // place. The caller closes the handle.
    if (RegCreateKeyExW(root, oleFromQString(path), 0, nullptr, REG_OPTION_NON_VOLATILE,
            KEY_ALL_ACCESS, nullptr, &key, nullptr)
        != ERROR_SUCCESS)
        return nullptr;
    return key;
}

bool setText(HKEY key, const char16_t* name, const QString& text)
{
    // The byte count includes the terminating null: the four characters of "ZT4R" give (4 + 1) * 2
    // = 10 bytes.
    return RegSetValueExW(key, oleLiteral(name), 0, REG_SZ,
               reinterpret_cast<const BYTE*>(text.utf16()), DWORD((text.size() + 1) * 2))
        == ERROR_SUCCESS;
}

bool setNumber(HKEY key, const char16_t* name, DWORD number)
{
    return RegSetValueExW(key, oleLiteral(name), 0, REG_DWORD,
               reinterpret_cast<const BYTE*>(&number), sizeof number)
        == ERROR_SUCCESS;
}

// CLSID\{id} with its description, and InprocServer32 with the file and threading model. A
// value that cannot be written fails the step as a key does.
bool registerClass(const ServerClass& serverClass, const QString& serverPath)
{
    HKEY key = createKey(HKEY_CLASSES_ROOT, classKey(serverClass.clsid));
    if (!key)
        return false;
    bool ok = setText(key, nullptr, QString::fromUtf16(serverClass.description));
    // server is null when the description failed, in which case the sub-key is not tried, and also
    // when the sub-key could not be created. Both end in the else branch.
    if (HKEY server = ok ? createKey(key, QStringLiteral("InprocServer32")) : nullptr) {
        ok = setText(server, nullptr, serverPath)
            && setText(server, u"ThreadingModel", QString::fromUtf16(serverClass.threadingModel));
        RegCloseKey(server);
    } else {
        ok = false;
    }
    RegCloseKey(key);
    return ok;
}

bool registerHostPlugin()
{
    HKEY key = createKey(HKEY_LOCAL_MACHINE, hostPluginKey());
    if (!key)
        return false;
    const bool ok = setNumber(key, kHostPluginTypeValue, kHostPluginType)
        && setText(key, kHostPluginNameValue, QString::fromUtf16(kHostPluginName));
    RegCloseKey(key);
    return ok;
}

} // namespace

HRESULT registerServer(const QString& serverPath)
{
    // The host entry is written only once both classes are registered.
    for (const ServerClass& serverClass : kServerClasses)
        if (!registerClass(serverClass, serverPath))
            return SELFREG_E_CLASS;
    return registerHostPlugin() ? S_OK : SELFREG_E_CLASS;
}

LONG deleteTree(HKEY root, const QString& path)
{
    HKEY key = nullptr;
    LONG result = RegOpenKeyExW(root, oleFromQString(path), 0, KEY_ALL_ACCESS, &key);
    if (result != ERROR_SUCCESS)
        return result;
    // Sub-keys go first, always the first one left, until none remains.
    OLECHAR name[256];
    for (;;) {
        // RegEnumKeyExW overwrites length with the length of the name it found, so the full buffer
        // size is set again each round.
        DWORD length = 256;
        result = RegEnumKeyExW(key, 0, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (result != ERROR_SUCCESS)
            break;
        result = deleteTree(key, qStringFromOle(name));
        if (result != ERROR_SUCCESS)
            break;
    }
    // Running out of sub-keys is the normal end of the loop. Other errors, except ERROR_BADKEY, go
    // back to the caller without an attempt to delete this key.
    if (result == ERROR_NO_MORE_ITEMS || result == ERROR_BADKEY)
        result = RegDeleteKeyW(root, oleFromQString(path));
    RegCloseKey(key);
    return result;
}

HRESULT unregisterServer()
{
    // The host entry goes first, so a failure among the classes leaves no host entry that names a
    // removed class.
    const struct {
        HKEY root;
        QString path;
    } trees[] = {
        { HKEY_LOCAL_MACHINE, hostPluginKey() },
        { HKEY_CLASSES_ROOT, classKey(CLSID_CompIMPInitialise) },
        { HKEY_CLASSES_ROOT, classKey(CLSID_CompIPropertyPage) },
    };
    for (const auto& tree : trees)
        if (deleteTree(tree.root, tree.path) != ERROR_SUCCESS)
            return SELFREG_E_CLASS;
    return S_OK;
}

} // namespace ServerRegistration
