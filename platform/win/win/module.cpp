/*
 * Finds loaded modules by walking the dynamic loader's list of objects. The public functions share
 * that walk, findObject, and differ in the test they pass: an address range, a file name or a base
 * address. The lowest mapped address serves as the module handle, so a handle from one function
 * can be given to another.
 */
#include "win/module.h"

#include "win/olestr.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>
#include <link.h>

namespace {

// What dl_iterate_phdr tells of one loaded object: where its image lies and its file.
struct LoadedObject {
    uintptr_t base = 0;
    uintptr_t end = 0;
    QString path;   // empty for the executable
    bool isProgram = false;
};

template <typename Match>
bool findObject(Match match, LoadedObject& found)
{
    // The loader's callback is a plain function pointer and cannot capture, so match, result and
    // progress travel through its void pointer.
    struct Search {
        Match* match;
        LoadedObject* found;
        bool ok;
        bool first;
    } search{&match, &found, false, true};
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* data) -> int {
            auto* s = static_cast<Search*>(data);
            LoadedObject object;
            // dl_iterate_phdr visits the main program first; position is the only sign of it used
            // here.
            object.isProgram = s->first;
            s->first = false;
            object.base = UINTPTR_MAX;
            for (int i = 0; i < info->dlpi_phnum; ++i) {
                const ElfW(Phdr)& ph = info->dlpi_phdr[i];
                if (ph.p_type != PT_LOAD)
                    continue;
                // The image spans all its PT_LOAD segments. Loaded at 0x7000, segments at 0 (size
                // 0x500) and 0x1000 (size 0x800) give base 0x7000 and end 0x8800, one past the
                // last byte.
                object.base = std::min<uintptr_t>(object.base, info->dlpi_addr + ph.p_vaddr);
                object.end = std::max<uintptr_t>(object.end,
                                                 info->dlpi_addr + ph.p_vaddr + ph.p_memsz);
            }
            if (object.base == UINTPTR_MAX)
                return 0;
            if (!object.isProgram && info->dlpi_name)
                object.path = QString::fromLocal8Bit(info->dlpi_name);
            if (!(*s->match)(object))
                return 0;
            *s->found = object;
            s->ok = true;
            return 1;
        },
        &search);
    return search.ok;
}

QString executablePath()
{
    return QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
}

} // namespace

HMODULE zt4rModuleFromAddress(const void* address)
{
    const auto at = reinterpret_cast<uintptr_t>(address);
    LoadedObject object;
    if (!findObject([at](const LoadedObject& o) { return at >= o.base && at < o.end; }, object))
        return nullptr;
    return reinterpret_cast<HMODULE>(object.base);
}

HMODULE GetModuleHandleW(LPCOLESTR name)
{
    const QString wanted = qStringFromOle(name);
    LoadedObject object;
    const bool found = findObject(
        [&wanted](const LoadedObject& o) {
            if (wanted.isEmpty())
                return o.isProgram;
            const QFileInfo file(o.isProgram ? executablePath() : o.path);
            return file.fileName().compare(wanted, Qt::CaseInsensitive) == 0
                   || file.completeBaseName().compare(wanted, Qt::CaseInsensitive) == 0;
        },
        object);
    return found ? reinterpret_cast<HMODULE>(object.base) : nullptr;
}

DWORD GetModuleFileNameW(HMODULE module, LPOLESTR buffer, DWORD size)
{
    if (!buffer || size == 0)
        return 0;
    const auto base = reinterpret_cast<uintptr_t>(module);
    LoadedObject object;
    const bool found = findObject(
        [base](const LoadedObject& o) { return base ? o.base == base : o.isProgram; }, object);
    if (!found)
        return 0;
    const QString path = object.isProgram ? executablePath()
                                          : QFileInfo(object.path).absoluteFilePath();
    // One unit is kept for the terminator. A path of 10 units with size 8 is cut to 7 and returns
    // 8; with size 11 it fits and returns 10.
    const DWORD length = std::min<DWORD>(DWORD(path.size()), size - 1);
    std::memcpy(buffer, oleFromQString(path), length * sizeof(OLECHAR));
    buffer[length] = 0;
    return DWORD(path.size()) < size ? length : size;
}
