// The GEQ / EFFECT page: eight places that the host's rack slot windows cover, racks 1-8.
#pragma once

#include "TEditorWindow.h"
#include "ui_geqEffect.h"

class RackAddOn;

class GEQEffect : public TEditorWindow<Ui::GEQEffect> {
    Q_OBJECT
public:
    explicit GEQEffect(IGenericEditorPluginInterface* addOn);

    static constexpr unsigned short kRackPlaces = 8;
    // The kRackPlaces placeholders in rack order.
    QList<QFrame*> placeholders() const;

protected:
    // Each new binding opens eight slot windows, tells each its rack and moves it into place;
    // a window that is not a slot ends the loop.
    void postInitialize() override;
    RackAddOn* rackAddOn() const;
};

// Window kind 2.
class GEQEffectIEditorExtensions final : public GEQEffect {
public:
    using GEQEffect::GEQEffect;
};
