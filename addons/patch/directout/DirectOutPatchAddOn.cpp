// The direct out patch page's plug-in: its kind, its export and its pictures.
#include "DirectOutPatchAddOn.h"

#include "DirectOutPatchIEditorExtensions.h"

namespace {

QWidget* makeWindow(DirectOutPatchAddOn& addOn, int)
{
    auto* window = new DirectOutPatchIEditorExtensions(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<DirectOutPatchAddOn> DirectOutPatchAddOn::kKinds[1] = {
    { "DirectOutPatch Editor", nullptr, nullptr, 0, 0, 0, nullptr, &makeWindow },
};

DirectOutPatchAddOn::DirectOutPatchAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

DirectOutPatchAddOn::~DirectOutPatchAddOn() = default;

ZT4R_ADDON(DirectOutPatchAddOn, NS_directoutpatch)
