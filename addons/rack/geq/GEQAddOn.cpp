// The 31-band GEQ plug-in: its kind table, its export and its pictures.
#include "GEQAddOn.h"

#include "GEQIEditorExtensions.h"
#include "GEQKinds.h"
#include "Linking.h"

// No menu entries: the rack module window and the rack open these by class id.
const std::array<TWindowKind<GEQAddOn>, 10> GEQAddOn::kKinds
    = NSGEQ::geqKinds<GEQAddOn, GEQIEditorExtensions, LinkingIEditorExtensions>();

ZT4R_ADDON(GEQAddOn, NS_geq)
