// The output insert patch page's plug-in: its kind, its export and its pictures.
#include "OutputInsertPatchAddOn.h"

#include "OutputInsertPatchIEditorExtensions.h"

namespace {

QWidget* makeWindow(OutputInsertPatchAddOn& addOn, int)
{
    auto* window = new OutputInsertPatchIEditorExtensions(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<OutputInsertPatchAddOn> OutputInsertPatchAddOn::kKinds[1] = {
    { "OutputInsert Editor", nullptr, nullptr, 0, 0, 0, nullptr, &makeWindow },
};

OutputInsertPatchAddOn::OutputInsertPatchAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

OutputInsertPatchAddOn::~OutputInsertPatchAddOn() = default;

ZT4R_ADDON(OutputInsertPatchAddOn, NS_outputinsertpatch)
