// StereoAddOn: the ST IN window's kind, its export and its pictures.
#include "StereoAddOn.h"

#include "StereoIEditorExtensions.h"

namespace {

QWidget* makeStInWindow(StereoAddOn& addOn, int)
{
    auto* window = new StereoIEditorExtensions(&addOn, nullptr, nullptr, Qt::WindowFlags(),
        StereoIEditorExtensions::kStripCount, QStringLiteral("ST IN"), 1);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// The ST IN entry's place among the overview windows' controls.
constexpr int kControlIndex = 3;

} // namespace

const TWindowKind<StereoAddOn> StereoAddOn::kKinds[1] = {
    { "ST IN", "&Windows[/]Overview[/]ST IN", "Ctrl+Alt+4", 300, 204, kWindowSingleInstance,
        "OVERVIEW", &makeStInWindow },
};

TEditorWindowDescriptor* StereoAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor) {
        descriptor->controlIndex = kControlIndex;
        descriptor->controlKind = kind - 1;
    }
    return descriptor;
}

ZT4R_ADDON(StereoAddOn, NS_stereo)
