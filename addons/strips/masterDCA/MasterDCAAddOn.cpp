// MasterDCAAddOn: the DCA window's kind, its export and its pictures.
#include "MasterDCAAddOn.h"

#include "MasterDCAIEditorExtensions.h"

namespace {

QWidget* makeDcaWindow(MasterDCAAddOn& addOn, int)
{
    auto* window = new MasterDCAIEditorExtensions(&addOn, nullptr, nullptr, Qt::WindowFlags(),
        MasterDCAIEditorExtensions::kStripCount, QStringLiteral("DCA"), 1);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// The DCA entry's place among the overview windows' controls.
constexpr int kControlIndex = 7;

} // namespace

const TWindowKind<MasterDCAAddOn> MasterDCAAddOn::kKinds[1] = {
    { "DCA", "&Windows[/]Overview[/]DCA", "Ctrl+Alt+8", 300, 209, kWindowSingleInstance, "OVERVIEW",
        &makeDcaWindow },
};

TEditorWindowDescriptor* MasterDCAAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor) {
        descriptor->controlIndex = kControlIndex;
        descriptor->controlKind = kind - 1;
    }
    return descriptor;
}

ZT4R_ADDON(MasterDCAAddOn, NS_masterDCA)
