// The window kinds both GEQ plug-ins offer: editors 1 to 8 locked to a rack, the free editor 9
// and the link dialog 10, none with a menu entry.
#pragma once

#include "TAddOn.h"
#include "libHelper.h"

#include <QAbstractButton>

#include <array>

namespace NSGEQ {

// The library window's kind for GEQ entries.
inline constexpr int kGEQLibrary = 5;
inline constexpr int kFreeEditor = 9;

template <class AddOn, class Editor> QWidget* makeEditor(AddOn& addOn, int kind)
{
    auto* window = new Editor(&addOn, kind != kFreeEditor);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(
        window->link_button, &QAbstractButton::clicked, window, &Editor::invokePairingDialog);
    NSLibraryCommon::createLibHelper(window, addOn.services(), window->library, kGEQLibrary);
    return window;
}

template <class AddOn, class Dialog> QWidget* makeDialog(AddOn&, int)
{
    return new Dialog;
}

// The kind table of AddOn, whose editors are Editor and whose link dialog is Dialog.
template <class AddOn, class Editor, class Dialog> std::array<TWindowKind<AddOn>, 10> geqKinds()
{
    constexpr unsigned short kDialog
        = kWindowSingleInstance | kWindowModalDialog | kWindowHandToCaller;
    static const char* const captions[] = { "GEQ Editor - 1", "GEQ Editor - 2", "GEQ Editor - 3",
        "GEQ Editor - 4", "GEQ Editor - 5", "GEQ Editor - 6", "GEQ Editor - 7", "GEQ Editor - 8",
        "GEQ Editor - 9" };
    std::array<TWindowKind<AddOn>, 10> kinds {};
    for (int k = 0; k < kFreeEditor; ++k) {
        kinds[k] = { captions[k], nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
            &makeEditor<AddOn, Editor> };
    }
    kinds[kFreeEditor] = { "GEQ LINKING", nullptr, nullptr, 2100, 2100, kDialog, nullptr,
        &makeDialog<AddOn, Dialog> };
    return kinds;
}

} // namespace NSGEQ
