// The patch tab window's plug-in: its kinds, its export and its pictures.
#include "PatchAddOn.h"

// The caption is "Patch Editor -" before the page's name.
const TWindowKind<PatchAddOn> PatchAddOn::kKinds[6] = {
    { "Patch Editor -Input Patch", "&Windows[/]Patch Editor[/]Input Patch", "Ctrl+5", 300, 501,
        kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Output Patch", "&Windows[/]Patch Editor[/]Output Patch", nullptr, 300, 502,
        kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Input Insert Patch", "&Windows[/]Patch Editor[/]Input Insert Patch", nullptr,
        300, 503, kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Output Insert Patch", "&Windows[/]Patch Editor[/]Output Insert Patch", nullptr,
        300, 504, kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Direct Out Patch", "&Windows[/]Patch Editor[/]Direct Out Patch", nullptr, 300,
        505, kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Patch List", "&Windows[/]Patch Editor[/]Patch List", nullptr, 300, 506,
        kWindowSingleInstance, "PTCHEDIT", &makeWindow },
};

// Only the outer object is passed on. What the plug-in offers stands in the kKinds table, whose
// six entries follow the order of PatchIEditorExtensions::Page; a new tab needs an entry in both,
// and one in that window's page table.
PatchAddOn::PatchAddOn(IUnknown* outer)
    : TTabAddOn(outer)
{
}

// The class adds no data members of its own, so there is nothing to release here.
PatchAddOn::~PatchAddOn() = default;

// The patch list page is a separate plug-in with its own entry, under NS_patchlist.
ZT4R_ADDON(PatchAddOn, NS_patch)
