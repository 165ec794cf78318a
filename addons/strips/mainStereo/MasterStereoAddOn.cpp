// MasterStereoAddOn: the STEREO/MONO window's kind, its export and its pictures.
#include "MasterStereoAddOn.h"

#include "LayerIEditorExtensions.h"

namespace {

QWidget* makeStereoWindow(MasterStereoAddOn& addOn, int)
{
    // One strip starting at channel 1. The kind argument is unused because the table below has a
    // single entry.
    auto* window = new LayerIEditorExtensions(
        &addOn, nullptr, nullptr, Qt::WindowFlags(), 1, QStringLiteral("ST/MONO"), 1);
    // No parent owns the window, so it frees itself on closing.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

// The single entry is kind 1, the value of kStereoView.
const TWindowKind<MasterStereoAddOn> MasterStereoAddOn::kKinds[1] = {
    { "STEREO/MONO", "&Windows[/]Overview[/]STEREO/MONO", "Ctrl+Alt+7", 300, 208,
        kWindowSingleInstance, "OVERVIEW", &makeStereoWindow },
};

ZT4R_ADDON(MasterStereoAddOn, NS_editor_MainStereo)
