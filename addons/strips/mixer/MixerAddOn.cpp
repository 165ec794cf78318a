// MixerAddOn: the MIX window's kind, its export and its pictures.
#include "MixerAddOn.h"

#include "MixerIEditorExtensions.h"

namespace {

QWidget* makeMixWindow(MixerAddOn& addOn, int)
{
    auto* window = new MixerIEditorExtensions(&addOn, nullptr, nullptr, Qt::WindowFlags(),
        MixerIEditorExtensions::kStripCount, QStringLiteral("MIX"), 1);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// The MIX entry's place among the overview windows' controls.
constexpr int kControlIndex = 4;

} // namespace

const TWindowKind<MixerAddOn> MixerAddOn::kKinds[1] = {
    { "MIX", "&Windows[/]Overview[/]MIX", "Ctrl+Alt+5", 300, 206, kWindowSingleInstance, "OVERVIEW",
        &makeMixWindow },
};

TEditorWindowDescriptor* MixerAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor) {
        descriptor->controlIndex = kControlIndex;
        descriptor->controlKind = kind - 1;
    }
    return descriptor;
}

ZT4R_ADDON(MixerAddOn, NS_mixer)
