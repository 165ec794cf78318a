// The Vari15 GEQ plug-in: its kind table, its export and its pictures.
#include "Vari15GEQAddOn.h"

#include "Vari15GEQIEditorExtensions.h"
#include "Vari15GEQLinking.h"
#include "libHelper.h"

namespace {

// The library window's kind for GEQ entries.
constexpr int kGEQLibrary = 5;

QWidget* makeEditor(Vari15GEQAddOn& addOn, int kind)
{
    auto* window = new Vari15GEQIEditorExtensions(&addOn, kind != Vari15GEQAddOn::kFreeEditor);
    window->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(window->link_button, &QAbstractButton::clicked, window,
        &Vari15GEQIEditorExtensions::invokePairingDialog);
    NSLibraryCommon::createLibHelper(window, addOn.services(), window->library, kGEQLibrary);
    return window;
}

QWidget* makeLinking(Vari15GEQAddOn&, int)
{
    return new Vari15GEQLinkingIEditorExtensions;
}

constexpr unsigned short kDialog = kWindowSingleInstance | kWindowModalDialog | kWindowHandToCaller;

} // namespace

// No menu entries: the rack module window and the rack open these by class id.
const TWindowKind<Vari15GEQAddOn> Vari15GEQAddOn::kKinds[10] = {
    { "GEQ Editor - 1", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 2", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 3", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 4", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 5", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 6", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 7", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 8", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ Editor - 9", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeEditor },
    { "GEQ LINKING", nullptr, nullptr, 2100, 2100, kDialog, nullptr, &makeLinking },
};

ZT4R_ADDON(Vari15GEQAddOn, NS_vari15geq)
