// The Selected Channel plug-in: its kind table, the window with its library buttons, its
// export and its pictures.
#include "selectedChannelAddOn.h"

#include "COnOffButton.h"
#include "libHelper.h"
#include "libHelper_setProp.h"
#include "selectedChannelIEditorExtensions.h"

namespace {

// Both window kinds are built here; kind only decides the constructor's first argument, which is
// true for kAdditionalView (2) and false for any other value, such as kMainView (1).
QWidget* makeWindow(selectedChannelAddOn& addOn, int kind)
{
    auto* window = new selectedChannelIEditorExtensions(
        kind == selectedChannelAddOn::kAdditionalView, &addOn);
    // Qt destroys the window once a close is accepted, so a pointer to it must not be used after
    // that.
    window->setAttribute(Qt::WA_DeleteOnClose);

    IClientServices* services = addOn.services();
    const QString dynamicsList = QStringLiteral("page_Dynamics/Library list window");
    const QString dynamicsId = QStringLiteral("dynamicsId");
    // The gate and compressor buttons open the same dynamics list; only the dynamicsId value tells
    // them apart, 0 for the gate and 1 for the compressor.
    createLibHelper_setProp(
        window, services, window->gateLibraryButton, 1, dynamicsList, dynamicsId, QVariant(0));
    createLibHelper_setProp(
        window, services, window->compLibraryButton, 1, dynamicsList, dynamicsId, QVariant(1));
    // Unlike the two dynamics helpers, whose results are not kept here, the EQ helper is handed to
    // the window.
    window->setEqLibraryHelper(
        NSLibraryCommon::createLibHelper(window, services, window->eqLibraryButton, 2));
    return window;
}

} // namespace

// Both rows share makeWindow, so a difference between the views belongs in its kind test or in
// these fields; only the first has a shortcut and the single-instance flag.
const TWindowKind<selectedChannelAddOn> selectedChannelAddOn::kKinds[2] = {
    { "Selected Channel", "&Windows[/]Selected Channel[/]Main View", "Ctrl+3", 300, 300,
        kWindowSingleInstance, "SEL_CH__", &makeWindow },
    { "Selected Channel", "&Windows[/]Selected Channel[/]Additional View", nullptr, 300, 301,
        kWindowSeparatorBefore, nullptr, &makeWindow },
};

selectedChannelAddOn::selectedChannelAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

selectedChannelAddOn::~selectedChannelAddOn() = default;

ZT4R_ADDON(selectedChannelAddOn, NS_selectedChannel)
