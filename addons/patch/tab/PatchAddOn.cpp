// The patch tab window's plug-in: its kinds, its export and its pictures.
#include "PatchAddOn.h"

#include "PatchIEditorExtensions.h"

namespace {

QWidget* makeWindow(PatchAddOn& addOn, int kind)
{
    auto* window = new PatchIEditorExtensions(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showPage(kind - 1);
    return window;
}

} // namespace

// The caption is "Patch Editor -" before the page's name.
const TWindowKind<PatchAddOn> PatchAddOn::kKinds[6] = {
    { "Patch Editor -Input Patch", "&Windows[/]Patch Editor[/]Input Patch", "Ctrl+5", 300, 501,
        kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Output Patch", "&Windows[/]Patch Editor[/]Output Patch", nullptr, 300, 502,
        kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Input Insert Patch", "&Windows[/]Patch Editor[/]Input Insert Patch", nullptr,
        300, 503, kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Output Insert Patch", "&Windows[/]Patch Editor[/]Output Insert Patch", nullptr,
        300, 504, kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Direct Out Patch", "&Windows[/]Patch Editor[/]Direct Out Patch", nullptr, 300,
        505, kWindowSingleInstance, "PTCHEDIT", &makeWindow },
    { "Patch Editor -Patch List", "&Windows[/]Patch Editor[/]Patch List", nullptr, 300, 506,
        kWindowSingleInstance, "PTCHEDIT", &makeWindow },
};

PatchAddOn::PatchAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

PatchAddOn::~PatchAddOn() = default;

TEditorWindowDescriptor* PatchAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor) {
        descriptor->controlIndex = kind - 1;
        descriptor->controlKind = kind - 1;
        descriptor->createKind = 1;
    }
    return descriptor;
}

LONG PatchAddOn::setWindowKind(QWidget* window, int kind)
{
    auto* patch = qobject_cast<PatchIEditorExtensions*>(window);
    if (!patch)
        return E_FAIL;
    patch->showPage(kind - 1);
    return 0;
}

IEditorExtensions* PatchAddOn::editorExtensions(QWidget* window, LONG* result)
{
    NSAddOn::setResult(result, 0);
    return qobject_cast<PatchIEditorExtensions*>(window);
}

ZT4R_ADDON(PatchAddOn, NS_patch)
