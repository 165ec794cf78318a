// MasterDCAAddOn: the DCA window's kind, its export and its pictures.
#include "MasterDCAAddOn.h"

#include "MasterDCAIEditorExtensions.h"

namespace {

// Registers the DCA window as a single-instance kind and builds it on request: the factory in the
// kind table creates a parentless strip window, numbered from 1, which Qt deletes when it closes.
QWidget* makeDcaWindow(MasterDCAAddOn& addOn, int)
{
    auto* window = new MasterDCAIEditorExtensions(&addOn, nullptr, nullptr, Qt::WindowFlags(),
        MasterDCAIEditorExtensions::kStripCount, QStringLiteral("DCA"), 1);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<MasterDCAAddOn> MasterDCAAddOn::kKinds[1] = {
    { "DCA", "&Windows[/]Overview[/]DCA", "Ctrl+Alt+8", 300, 209, kWindowSingleInstance, "OVERVIEW",
        &makeDcaWindow },
};

ZT4R_ADDON(MasterDCAAddOn, NS_masterDCA)
