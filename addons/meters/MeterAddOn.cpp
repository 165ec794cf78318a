// The meter tab window's plug-in: its kinds, its export and its pictures.
#include "MeterAddOn.h"

#include "MeterIEditorExtensions.h"

namespace {

QWidget* makeWindow(MeterAddOn& addOn, int kind)
{
    auto* window = new MeterIEditorExtensions(&addOn, addOn.services());
    window->setAttribute(Qt::WA_DeleteOnClose);
    window->showPage(kind - 1);
    return window;
}

} // namespace

// The caption is the fixed text "Meter - " before the kind's name.
const TWindowKind<MeterAddOn> MeterAddOn::kKinds[2] = {
    { "Meter - Input Meter", "&Windows[/]Meter[/]Input Meter", "Ctrl+7", 300, 901,
        kWindowSingleInstance, "METER___", &makeWindow },
    { "Meter - Output Meter", "&Windows[/]Meter[/]Output Meter", nullptr, 300, 902,
        kWindowSingleInstance, "METER___", &makeWindow },
};

MeterAddOn::MeterAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

MeterAddOn::~MeterAddOn() = default;

TEditorWindowDescriptor* MeterAddOn::windowDescriptor(int kind, LONG* result)
{
    TEditorWindowDescriptor* descriptor = TAddOn::windowDescriptor(kind, result);
    if (descriptor) {
        descriptor->controlIndex = kind - 1;
        descriptor->controlKind = kind - 1;
        descriptor->createKind = 1;
    }
    return descriptor;
}

LONG MeterAddOn::setWindowKind(QWidget* window, int kind)
{
    auto* meter = qobject_cast<MeterIEditorExtensions*>(window);
    if (!meter)
        return E_FAIL;
    meter->showPage(kind - 1);
    return 0;
}

IEditorExtensions* MeterAddOn::editorExtensions(QWidget* window, LONG* result)
{
    NSAddOn::setResult(result, 0);
    return qobject_cast<MeterIEditorExtensions*>(window);
}

ZT4R_ADDON(MeterAddOn, NS_meter)
