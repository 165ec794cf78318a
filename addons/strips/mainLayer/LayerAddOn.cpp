// LayerAddOn: the input windows' kinds, their menu helper, the export and the pictures.
#include "LayerAddOn.h"

#include "IClientServices.h"
#include "LayerIEditorExtensions.h"
#include "ThreadUtilities.h"

#include <QMenu>

namespace {

QWidget* makeInputWindow(LayerAddOn& addOn, int kind)
{
    // Kind k starts at channel (k - 1) * 16 + 1, so kinds 1, 2 and 3 start at 1, 17 and 33.
    const int first = kind >= 1 && kind <= LayerAddOn::kindCount()
        ? (kind - 1) * LayerAddOn::kStripsPerWindow + 1
        : 1;
    auto* window = new LayerIEditorExtensions(&addOn, nullptr, nullptr, Qt::WindowFlags(),
        LayerAddOn::kStripsPerWindow, QLatin1String(LayerAddOn::kKinds[kind - 1].caption), first);
    // The window is made without a parent that would delete it, so closing it has to free it.
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

constexpr int kThirdWindow = 3;

} // namespace

// The order counts: entry i is kind i + 1, from which makeInputWindow works out the first channel
// and createWindow recognises the third window.
const TWindowKind<LayerAddOn> LayerAddOn::kKinds[3] = {
    { "CH 1-16", "&Windows[/]Overview[/]CH 1-16", "Ctrl+Alt+1", 300, 101,
        kWindowSingleInstance | kOpenWithAll, "OVERVIEW", &makeInputWindow },
    { "CH17-32", "&Windows[/]Overview[/]CH17-32", "Ctrl+Alt+2", 300, 102, kWindowSingleInstance,
        "OVERVIEW", &makeInputWindow },
    { "CH33-48", "&Windows[/]Overview[/]CH33-48", "Ctrl+Alt+3", 300, 103, kWindowSingleInstance,
        "OVERVIEW", &makeInputWindow },
};

LayerAddOn::~LayerAddOn()
{
    // The stack only points at helpers that m_made also holds, so clearing it first leaves one
    // list to delete from. A helper that went with its menu reads as null here, and deleting null
    // does nothing.
    m_stack.clear();
    for (const QPointer<LayerMenuHelper>& helper : std::as_const(m_made))
        delete helper.data();
}

TEditorWindowDescriptor* LayerAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor) {
        // Kinds count from 1 but the control places from 0, so "CH17-32", kind 2, gets place 1.
        descriptor->controlIndex = kind - 1;
        descriptor->controlKind = kind - 1;
    }
    return descriptor;
}

QWidget* LayerAddOn::createWindow(int kind, LONG* result)
{
    // The model is tested first because is48ChannelModel answers true for a null one, which would
    // let the third window through.
    if (!memApi() || (kind == kThirdWindow && !NSLayer::is48ChannelModel(memApi()))) {
        NSAddOn::setResult(result, E_FAIL);
        return nullptr;
    }
    return TAddOn::createWindow(kind, result);
}

LONG LayerAddOn::hostMenusChanged(int phase)
{
    // The helpers are only forgotten here, not deleted: each still serves its menu until that menu
    // is destroyed, and m_made keeps track of it.
    if (phase == 0 || phase == 1)
        m_stack.clear();
    if (phase == 0 && NS_Utilities::mainThreadRunning() && services()) {
        QMenu* menu = nullptr;
        services()->UI_menu(QStringLiteral("Overview"), &menu);
        if (menu && memApi()) {
            auto* helper = new LayerMenuHelper(memApi(), menu, services());
            // Sets the entry at once; later changes follow from the menu's aboutToShow signal.
            helper->layerMenuActivated();
            m_stack << helper;
            // Entries whose helper has died have become null; dropping them keeps the list from
            // growing each time the menus are rebuilt.
            m_made.removeAll(nullptr);
            m_made << helper;
        }
    } else if (phase == 2 && !m_stack.isEmpty() && m_stack.last()) {
        m_stack.last()->layerMenuActivated();
    }
    return 0;
}

ZT4R_ADDON(LayerAddOn, NS_editor_mainLayer)
