// The output patch page's plug-in: its kind, its export and its pictures.
#include "OutputPatchAddOn.h"

#include "OutputPatchIEditorExtensions.h"

namespace {

QWidget* makeWindow(OutputPatchAddOn& addOn, int)
{
    auto* window = new OutputPatchIEditorExtensions(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<OutputPatchAddOn> OutputPatchAddOn::kKinds[1] = {
    { "OutputPatch Editor", nullptr, nullptr, 0, 0, 0, nullptr, &makeWindow },
};

OutputPatchAddOn::OutputPatchAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

OutputPatchAddOn::~OutputPatchAddOn() = default;

ZT4R_ADDON(OutputPatchAddOn, NS_outputpatch)
