// The input patch page's plug-in: its kind, its export and its pictures.
#include "InputPatchAddOn.h"

#include "InputPatchIEditorExtensions.h"

namespace {

QWidget* makeWindow(InputPatchAddOn& addOn, int)
{
    auto* window = new InputPatchIEditorExtensions(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<InputPatchAddOn> InputPatchAddOn::kKinds[1] = {
    { "InputPatch Editor", nullptr, nullptr, 0, 0, 0, nullptr, &makeWindow },
};

InputPatchAddOn::InputPatchAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

InputPatchAddOn::~InputPatchAddOn() = default;

ZT4R_ADDON(InputPatchAddOn, NS_inputpatch)
