// The patch list page's plug-in: its one kind, its export and its pictures.
#include "PatchListAddOn.h"

#include "PatchListIEditorExtensions.h"

namespace {

QWidget* makePage(PatchListAddOn& addOn, int)
{
    auto* page = new PatchListIEditorExtensions(&addOn);
    page->setAttribute(Qt::WA_DeleteOnClose);
    return page;
}

} // namespace

const TWindowKind<PatchListAddOn> PatchListAddOn::kKinds[1] = {
    { "PatchList Editor", nullptr, nullptr, 0, 0, 0, nullptr, &makePage },
};

PatchListAddOn::PatchListAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

PatchListAddOn::~PatchListAddOn() = default;

ZT4R_ADDON(PatchListAddOn, NS_patchlist)
