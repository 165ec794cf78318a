// MatrixAddOn: the MATRIX window's kind, its export and its pictures.
#include "MatrixAddOn.h"

#include "MatrixIEditorExtensions.h"

namespace {

QWidget* makeMatrixWindow(MatrixAddOn& addOn, int)
{
    auto* window = new MatrixIEditorExtensions(&addOn, nullptr, nullptr, Qt::WindowFlags(),
        MatrixIEditorExtensions::kStripCount, QStringLiteral("MATRIX"), 1);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

// The MATRIX entry's place among the overview windows' controls.
constexpr int kControlIndex = 5;

} // namespace

const TWindowKind<MatrixAddOn> MatrixAddOn::kKinds[1] = {
    { "MATRIX", "&Windows[/]Overview[/]MATRIX", "Ctrl+Alt+6", 300, 207, kWindowSingleInstance,
        "OVERVIEW", &makeMatrixWindow },
};

TEditorWindowDescriptor* MatrixAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor) {
        descriptor->controlIndex = kControlIndex;
        descriptor->controlKind = kind - 1;
    }
    return descriptor;
}

ZT4R_ADDON(MatrixAddOn, NS_matrix)
