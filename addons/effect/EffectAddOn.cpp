// The effect editor plug-in: its kind table, its export and its pictures.
#include "EffectAddOn.h"

#include "EFFECTIEditorExtensions.h"
#include "libHelper.h"

namespace {

// Kind 9 can be made before the host gave its services; the locked kinds need both.
QWidget* makeEditor(EFFECTAddOn& addOn, int kind)
{
    const bool locked = kind != EFFECTAddOn::kFreeKind;
    if (locked && (!addOn.memApi() || !addOn.services()))
        return nullptr;
    auto* window = new EFFECTIEditorExtensions(&addOn, locked);
    window->setAttribute(Qt::WA_DeleteOnClose);
    NSLibraryCommon::createLibHelper(window, addOn.services(), window->library_button,
        locked ? kind : EFFECTAddOn::kFreeLibraryKind);
    return window;
}

} // namespace

const TWindowKind<EFFECTAddOn> EFFECTAddOn::kKinds[9] = {
    { "Effect Editor - 1", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 2", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 3", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 4", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 5", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 6", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 7", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 8", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
    { "Effect Editor - 9", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeEditor },
};

LONG EFFECTAddOn::setServices(IMemAPI* memApi, IClientServices* services)
{
    TAddOn::setServices(memApi, services);
    return services ? S_OK : E_FAIL;
}

TEditorWindowDescriptor* EFFECTAddOn::windowDescriptor(int kind, LONG* result)
{
    return TAddOn::windowDescriptor(kind & kWindowKindMask, result);
}

QWidget* EFFECTAddOn::createWindow(int kind, LONG* result)
{
    return TAddOn::createWindow(kind & kWindowKindMask, result);
}

LONG EFFECTAddOn::setWindowKind(QWidget* window, int kind)
{
    auto* editor = dynamic_cast<EFFECTIEditorExtensions*>(window);
    if (!editor || kind < 1 || kind > kLastLockedKind)
        return E_FAIL;
    editor->setWindowNumber(kind);
    return S_OK;
}

ZT4R_ADDON(EFFECTAddOn, NS_effect)
