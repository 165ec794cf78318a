// The input insert patch page's plug-in: its kind, its export and its pictures.
#include "InputInsertPatchAddOn.h"

#include "InputInsertPatchIEditorExtensions.h"

namespace {

QWidget* makeWindow(InputInsertPatchAddOn& addOn, int)
{
    auto* window = new InputInsertPatchIEditorExtensions(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<InputInsertPatchAddOn> InputInsertPatchAddOn::kKinds[1] = {
    { "InputInsert Editor", nullptr, nullptr, 0, 0, 0, nullptr, &makeWindow },
};

InputInsertPatchAddOn::InputInsertPatchAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

InputInsertPatchAddOn::~InputInsertPatchAddOn() = default;

ZT4R_ADDON(InputInsertPatchAddOn, NS_inputinsertpatch)
