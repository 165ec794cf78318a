// The input meter page's plug-in: its one kind, its export and its pictures.
#include "inputMeterAddOn.h"

#include "inputMeterIEditorExtensions.h"

namespace {

// Offers the input meter page as a plug-in with a single window kind; makePage builds the page,
// and Qt deletes it once it has closed.
QWidget* makePage(inputMeterAddOn& addOn, int)
{
    auto* page = new inputMeterIEditorExtensions(&addOn);
    page->setAttribute(Qt::WA_DeleteOnClose);
    return page;
}

} // namespace

const TWindowKind<inputMeterAddOn> inputMeterAddOn::kKinds[1] = {
    { "input Meter", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makePage },
};

inputMeterAddOn::inputMeterAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

inputMeterAddOn::~inputMeterAddOn() = default;

TEditorWindowDescriptor* inputMeterAddOn::windowDescriptor(int, LONG* result)
{
    // The requested kind is dropped: asking for kind 5 gives the same descriptor as kind 1.
    return TAddOn::windowDescriptor(1, result);
}

QWidget* inputMeterAddOn::createWindow(int, LONG* result)
{
    return TAddOn::createWindow(1, result);
}

IEditorExtensions* inputMeterAddOn::editorExtensions(QWidget* window, LONG* result)
{
    // The result is 0 even for a window of another class; only the null return shows that case.
    NSAddOn::setResult(result, 0);
    auto* page = qobject_cast<inputMeterIEditorExtensions*>(window);
    return page;
}

ZT4R_ADDON(inputMeterAddOn, NS_inputMeter)
