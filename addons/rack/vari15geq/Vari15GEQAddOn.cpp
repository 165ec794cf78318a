// The Vari15 GEQ plug-in: its kind table, its export and its pictures.
#include "Vari15GEQAddOn.h"

#include "GEQKinds.h"
#include "Vari15GEQIEditorExtensions.h"
#include "Vari15GEQLinking.h"

// No menu entries: the rack module window and the rack open these by class id.
const std::array<TWindowKind<Vari15GEQAddOn>, 10> Vari15GEQAddOn::kKinds
    = NSGEQ::geqKinds<Vari15GEQAddOn, Vari15GEQIEditorExtensions,
        Vari15GEQLinkingIEditorExtensions>();

ZT4R_ADDON(Vari15GEQAddOn, NS_vari15geq)
