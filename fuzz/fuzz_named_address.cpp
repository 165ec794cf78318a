// Fuzzes the named-address parser: every input is resolved as a named address, bound to a
// notifier for a few window indexes, and resolved as an address table record.
#include "CSimpleNotifier.h"
#include "IMemAPI.h"
#include "PluvoIMemAPI.h"

#include <QCoreApplication>
#include <QLoggingCategory>

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {
IMemAPI* g_model = nullptr;
} // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    static QCoreApplication app(*argc, *argv);
    QLoggingCategory::setFilterRules(QStringLiteral("zt4r.console.warning=false"));
    IUnknown* factory = MemAPI_Factory();
    factory->QueryInterface(IID_IMemAPI, reinterpret_cast<void**>(&g_model));
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > 4096)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString text = QString::fromLatin1(bytes);

    IMemAPI::TAddressList list;
    g_model->MAPI_resolveNamedAddress(&list, text);
    std::unique_ptr<IMemAPI::TSingleAddress[]> entries(list.entries);
    if (list.count < 0 || list.count > 16 || (list.count > 0) != (list.entries != nullptr))
        __builtin_trap();

    CSimpleNotifier notifier;
    notifier.setNamedAddress(text);
    for (int index : { 0, 1, 47, 56, 83, 32767 })
        g_model->MAPI_connectProxy(&notifier, index);

    IMemAPI::TSymbolicAddress table[] = { { bytes.constData(), 0xFFFF, 0 }, { nullptr, 0, 0 } };
    g_model->MAPI_resolveAddressTable(table);
    return 0;
}
