// The registry entries of the component: its two classes under HKEY_CLASSES_ROOT and its entry
// among the host's plug-ins under HKEY_LOCAL_MACHINE.
#pragma once

#include "win/winreg.h"

#include <QString>

namespace ServerRegistration {

// Where the host finds its plug-ins, and the values of the component's entry there.
inline constexpr char16_t kHostPluginsKey[] = u"Software\\Korvel\\QK2\\Plugins";
inline constexpr char16_t kHostPluginTypeValue[] = u"QK2_KEY_TYPE";
inline constexpr char16_t kHostPluginNameValue[] = u"QK2_KEY_PLUGIN_NAME";
inline constexpr DWORD kHostPluginType = 6146;
inline constexpr char16_t kHostPluginName[] = u"ZT4R";

// Writes the entries with serverPath as the file of both classes; S_OK or SELFREG_E_CLASS at
// the first step that fails (what earlier steps wrote stays).
HRESULT registerServer(const QString& serverPath);
// Removes the three trees; SELFREG_E_CLASS at the first one that cannot be removed, which
// includes one that is not there.
HRESULT unregisterServer();

// Deletes key path below root with all its sub-keys; a Win32 error code, 0 on success.
LONG deleteTree(HKEY root, const QString& path);

} // namespace ServerRegistration
