// The rack module plug-in: its kind table, the "Rack" menu helper, its export and pictures.
#include "RackModuleAddOn.h"

#include "IClientServices.h"
#include "RackModule.h"
#include "ThreadUtilities.h"

namespace {

// Creates the rack module windows from a table of nine kinds and keeps the helper that names their
// menu entries. Kinds 1 to 8 are locked windows and kind 9 is the free one. For a locked kind,
// windowDescriptor supplies the control numbers and setWindowKind hands the kind to the window,
// which derives its rack from it. When the host changes its menus, hostMenusChanged drops the old
// helper and, in phase 0, makes one for the new menu.
QWidget* makeWindow(RackModuleAddOn& addOn, int kind)
{
    const bool locked = kind != RackModuleAddOn::kFreeWindow;
    // Locked windows are made only once the host gave both services.
    if (locked && (!addOn.memApi() || !addOn.services()))
        return nullptr;
    auto* window = new RackModuleEditorExtensions(&addOn, locked);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

constexpr unsigned short kFirstEntry = kWindowSingleInstance | kWindowSeparatorBefore;

} // namespace

// The entry texts stand until the menu helper names them after the racks.
const TWindowKind<RackModuleAddOn> RackModuleAddOn::kKinds[9] = {
    { "Rack Module - 1", "&Windows[/]Rack[/]1 - Rack Module", nullptr, 300, 801, kFirstEntry,
        "RACKEDIT", &makeWindow },
    { "Rack Module - 2", "&Windows[/]Rack[/]2 - Rack Module", nullptr, 300, 802,
        kWindowSingleInstance, "RACKEDIT", &makeWindow },
    { "Rack Module - 3", "&Windows[/]Rack[/]3 - Rack Module", nullptr, 300, 803,
        kWindowSingleInstance, "RACKEDIT", &makeWindow },
    { "Rack Module - 4", "&Windows[/]Rack[/]4 - Rack Module", nullptr, 300, 804,
        kWindowSingleInstance, "RACKEDIT", &makeWindow },
    { "Rack Module - 5", "&Windows[/]Rack[/]5 - Rack Module", nullptr, 300, 805,
        kWindowSingleInstance, "RACKEDIT", &makeWindow },
    { "Rack Module - 6", "&Windows[/]Rack[/]6 - Rack Module", nullptr, 300, 806,
        kWindowSingleInstance, "RACKEDIT", &makeWindow },
    { "Rack Module - 7", "&Windows[/]Rack[/]7 - Rack Module", nullptr, 300, 807,
        kWindowSingleInstance, "RACKEDIT", &makeWindow },
    { "Rack Module - 8", "&Windows[/]Rack[/]8 - Rack Module", nullptr, 300, 808,
        kWindowSingleInstance, "RACKEDIT", &makeWindow },
    { "Rack Module - 9", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeWindow },
};

RackModuleAddOn::~RackModuleAddOn()
{
    // The helpers are created without a parent object, so the plug-in has to delete those that are
    // left.
    emptyStack();
}

void RackModuleAddOn::emptyStack()
{
    // A helper may already be gone together with its menu; its QPointer is then null and the
    // delete does nothing.
    for (const QPointer<RackModuleMenuHelper>& helper : std::as_const(m_stack))
        delete helper.data();
    m_stack.clear();
}

LONG RackModuleAddOn::setServices(IMemAPI* memApi, IClientServices* services)
{
    TAddOn::setServices(memApi, services);
    return services ? 0 : E_FAIL;
}

TEditorWindowDescriptor* RackModuleAddOn::windowDescriptor(int kind, LONG* result)
{
    const int k = kind & kWindowKindMask;
    // For a locked kind any difference from the masked value means flags were set, which is
    // refused. The free window is accepted with or without flags.
    if (k != kFreeWindow && kind != k) {
        NSAddOn::setResult(result, E_FAIL);
        return nullptr;
    }
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(k, result);
    if (descriptor && k != kFreeWindow) {
        // Kind 3 gets control index 3 and control kind 2, the latter being its rack index.
        descriptor->controlIndex = k;
        descriptor->controlKind = k - 1;
    }
    return descriptor;
}

QWidget* RackModuleAddOn::createWindow(int kind, LONG* result)
{
    // Unlike windowDescriptor, this also accepts a locked kind that carries flags.
    return TAddOn::createWindow(kind & kWindowKindMask, result);
}

LONG RackModuleAddOn::setWindowKind(QWidget* window, int kind)
{
    auto* module = dynamic_cast<RackModuleEditorExtensions*>(window);
    // Kind 9 is refused too, so a free window keeps its initial number and the rack it has chosen.
    if (!module || kind < 1 || kind >= kFreeWindow)
        return E_FAIL;
    module->setWindowNumber(kind);
    return 0;
}

LONG RackModuleAddOn::hostMenusChanged(int phase)
{
    // Phase 0 clears as well, so the list holds no more than the one helper made below.
    if (phase == 0 || phase == 1)
        emptyStack();
    if (phase == 0 && NS_Utilities::mainThreadRunning() && services()) {
        QMenu* menu = nullptr;
        services()->UI_menu(QStringLiteral("Rack"), &menu);
        if (menu && memApi()) {
            auto* helper = new RackModuleMenuHelper(memApi(), menu, services());
            // Names the entries at once, so they are right before the menu is first about to show.
            helper->rackmoduleMenuActivated();
            m_stack << helper;
        }
    }
    return 0;
}

ZT4R_ADDON(RackModuleAddOn, NS_rackmodule)
