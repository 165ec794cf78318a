// The meter tab window's plug-in: its kinds, its export and its pictures.
#include "MeterAddOn.h"

// The caption is the fixed text "Meter - " before the kind's name.
const TWindowKind<MeterAddOn> MeterAddOn::kKinds[2] = {
    { "Meter - Input Meter", "&Windows[/]Meter[/]Input Meter", "Ctrl+7", 300, 901,
        kWindowSingleInstance, "METER___", &makeWindow },
    { "Meter - Output Meter", "&Windows[/]Meter[/]Output Meter", nullptr, 300, 902,
        kWindowSingleInstance, "METER___", &makeWindow },
};

MeterAddOn::MeterAddOn(IUnknown* outer)
    : TTabAddOn(outer)
{
}

MeterAddOn::~MeterAddOn() = default;

ZT4R_ADDON(MeterAddOn, NS_meter)
