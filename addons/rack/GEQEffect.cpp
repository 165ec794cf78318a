// The GEQ / EFFECT page: its eight rack slots opened through the host.
#include "GEQEffect.h"

#include "GEQEffectRack.h"
#include "IClientServices.h"
#include "RackAddOn.h"

// Opens a window for each rack slot and has the host place it on the page. On binding,
// postInitialize gets the rack plug-in from the base class, opens the slots one by one, tells each
// its rack from 0 and moves it onto the placeholder with the same index. It stops at the first
// window that is not a rack slot.
GEQEffect::GEQEffect(IGenericEditorPluginInterface* addOn)
    : TEditorWindow(addOn)
{
}

QList<QFrame*> GEQEffect::placeholders() const
{
    return { rack1MounterPlaceHolder, rack2MounterPlaceHolder, rack3MounterPlaceHolder,
        rack4MounterPlaceHolder, rack5MounterPlaceHolder, rack6MounterPlaceHolder,
        rack7MounterPlaceHolder, rack8MounterPlaceHolder };
}

RackAddOn* GEQEffect::rackAddOn() const
{
    // addOn is not callable on a const object, hence the cast; the result is null when the plug-in
    // is of another type.
    IGenericEditorPluginInterface* plugin = nullptr;
    const_cast<GEQEffect*>(this)->addOn(&plugin);
    return dynamic_cast<RackAddOn*>(plugin);
}

void GEQEffect::postInitialize()
{
    RackAddOn* plugin = rackAddOn();
    if (!plugin || !plugin->services())
        return;
    const QList<QFrame*> places = placeholders();
    for (int rack = 0; rack < int(places.size()); ++rack) {
        auto* slot = dynamic_cast<GEQEffectRackIEditorExtensions*>(
            plugin->openOwnWindow(RackAddOn::kGEQEffectRack));
        if (!slot)
            break;
        // The slot is bound to its rack before it is moved into view.
        slot->setRack(rack);
        plugin->services()->UI_reparentEditor(slot, places.at(rack), QPoint(0, 0), true);
    }
}
