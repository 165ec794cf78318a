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

#define EFFECT_KIND(n)                                                                             \
    {                                                                                              \
        "Effect Editor - " #n, nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,       \
            &makeEditor                                                                            \
    }

// Kinds 1 to 8 are locked to a unit, kind 9 follows the console's selection.
const TWindowKind<EFFECTAddOn> EFFECTAddOn::kKinds[9]
    = { EFFECT_KIND(1), EFFECT_KIND(2), EFFECT_KIND(3), EFFECT_KIND(4), EFFECT_KIND(5),
          EFFECT_KIND(6), EFFECT_KIND(7), EFFECT_KIND(8), EFFECT_KIND(9) };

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
