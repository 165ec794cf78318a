// MatrixAddOn: the MATRIX window's kind, its export and its pictures.
#include "MatrixAddOn.h"

#include "MatrixIEditorExtensions.h"

namespace {

// Supplies the MATRIX entry of the window table and the factory behind it, which builds the strip
// window without a parent, numbers it from 1 and has Qt delete it on close.
QWidget* makeMatrixWindow(MatrixAddOn& addOn, int)
{
    auto* window = new MatrixIEditorExtensions(&addOn, nullptr, nullptr, Qt::WindowFlags(),
        MatrixIEditorExtensions::kStripCount, QStringLiteral("MATRIX"), 1);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<MatrixAddOn> MatrixAddOn::kKinds[1] = {
    { "MATRIX", "&Windows[/]Overview[/]MATRIX", "Ctrl+Alt+6", 300, 207, kWindowSingleInstance,
        "OVERVIEW", &makeMatrixWindow },
};

ZT4R_ADDON(MatrixAddOn, NS_matrix)
