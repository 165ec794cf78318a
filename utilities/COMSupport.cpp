/*
 * Copies text into zero-terminated blocks of the COM task allocator through one shared helper, and
 * creates COM objects by class id.
 */
#include "COMSupport.h"

#include "win/objbase.h"
#include "win/olestr.h"

#include <cstring>

namespace {

unsigned short* copyOleUnits(const unsigned short* units, qsizetype length)
{
    auto* copy = static_cast<unsigned short*>(CoTaskMemAlloc((length + 1) * sizeof(OLECHAR)));
    if (!copy)
        return nullptr;
    // A null text arrives here with length 0, and memcpy must not be given a null pointer even for
    // 0 bytes.
    if (length > 0)
        std::memcpy(copy, units, length * sizeof(OLECHAR));
    copy[length] = 0;
    return copy;
}

} // namespace

unsigned short* CreateOLEString(const QString& text)
{
    return copyOleUnits(oleFromQString(text), text.size());
}

unsigned short* CreateOLEString(const unsigned short* text)
{
    qsizetype length = 0;
    if (text)
        while (text[length])
            ++length;
    return copyOleUnits(text, length);
}

IUnknown* CreateIUnknown(const GUID& iid, const GUID& clsid)
{
    void* object = nullptr;
    if (FAILED(CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER | CLSCTX_INPROC_HANDLER, iid,
                                &object)))
        return nullptr;
    return static_cast<IUnknown*>(object);
}
