// Loaded modules: the handle of the module holding an address, and the module's file path.
// A module handle is the address where the module's image is mapped.
#pragma once

#include "win/wintypes.h"

#include <QString>

// The module whose image holds address; null when none does.
HMODULE zt4rModuleFromAddress(const void* address);

// A null name gives the program's executable; otherwise the loaded module whose file name
// (without folder, compared case-insensitively, with or without its suffix) is name.
HMODULE GetModuleHandleW(LPCOLESTR name);

// Writes the module's full path (null module: the executable) into buffer, 0-terminated, and
// returns its length. A path that does not fit is cut to size - 1 units and size is returned;
// 0 for an unknown module.
DWORD GetModuleFileNameW(HMODULE module, LPOLESTR buffer, DWORD size);

// Whether path is a whole shared object of this build's class and machine: its header, its
// program and section tables and its segments lie within the file. A file cut short (an
// interrupted copy) would otherwise kill the process inside the dynamic loader. False with the
// reason in problem otherwise.
bool zt4rModuleFileLoadable(const QString& path, QString* problem);

namespace zt4r_detail {
// One anchor per module: internal linkage puts a copy in every module that uses it.
[[maybe_unused]] static const char s_thisModuleAnchor = 0;
} // namespace zt4r_detail

// The handle of the module (executable, library or plug-in) this code is compiled into.
#define ZT4R_THIS_MODULE() zt4rModuleFromAddress(&zt4r_detail::s_thisModuleAnchor)

// The file-name suffix of loadable modules (plug-ins, in-process servers) on this platform.
#define ZT4R_MODULE_SUFFIX ".so"
