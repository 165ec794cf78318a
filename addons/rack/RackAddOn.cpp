// The rack plug-in: its kind table, its export and its pictures.
#include "RackAddOn.h"

#include "ExternalHA.h"
#include "GEQEffect.h"
#include "GEQEffectRack.h"
#include "IClientServices.h"
#include "Rack.h"

namespace {

template <class Window> QWidget* make(RackAddOn& addOn, int)
{
    auto* window = new Window(&addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

// Kinds 3 and 5 are not single instance: every request opens a new slot or unit, one for each
// place of the one GEQ window and of the one external head amp window.
const TWindowKind<RackAddOn> RackAddOn::kKinds[5] = {
    { "Rack", "&Windows[/]Rack[/]RACK", "Ctrl+6", 300, 800, kWindowSingleInstance, "RACKEDIT",
        &make<RackIEditorExtensions> },
    { "Rack", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &make<GEQEffectIEditorExtensions> },
    { "Rack", nullptr, nullptr, 2100, 2100, 0, nullptr, &make<GEQEffectRackIEditorExtensions>,
        GEQEffect::kRackPlaces },
    { "Rack", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &make<ExternalHAIEditorExtensions> },
    { "Rack", nullptr, nullptr, 2100, 2100, 0, nullptr, &make<ExternalHARackIEditorExtensions>,
        ExternalHA::kUnitPlaces },
};

QWidget* RackAddOn::openOwnWindow(int kind) const
{
    QWidget* window = nullptr;
    if (!services()
        || services()->UI_openEditor(guidToQUuid(kClassId), kind, &window, nullptr, false) != 0)
        return nullptr;
    return window;
}

ZT4R_ADDON(RackAddOn, NS_rack)
