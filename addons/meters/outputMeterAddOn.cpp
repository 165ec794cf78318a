// The output meter page's plug-in: its one kind, its export and its pictures.
#include "outputMeterAddOn.h"

#include "outputMeterIEditorExtensions.h"

namespace {

// Offers the output meter page as a plug-in with a single window kind; makePage builds the page,
// and Qt deletes it once it has closed.
QWidget* makePage(outputMeterAddOn& addOn, int)
{
    auto* page = new outputMeterIEditorExtensions(&addOn);
    page->setAttribute(Qt::WA_DeleteOnClose);
    return page;
}

} // namespace

const TWindowKind<outputMeterAddOn> outputMeterAddOn::kKinds[1] = {
    { "output Meter", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makePage },
};

outputMeterAddOn::outputMeterAddOn(IUnknown* outer)
    : TAddOn(outer)
{
}

outputMeterAddOn::~outputMeterAddOn() = default;

QWidget* outputMeterAddOn::createWindow(int kind, LONG* result)
{
    // Checked before the base class is called, so kind 2 makes no page, and the failure has to be
    // reported here.
    if (kind != 1) {
        NSAddOn::setResult(result, E_FAIL);
        return nullptr;
    }
    return TAddOn::createWindow(kind, result);
}

IEditorExtensions* outputMeterAddOn::editorExtensions(QWidget* window, LONG* result)
{
    // A window of another class also gives result 0, with a null return.
    NSAddOn::setResult(result, 0);
    return qobject_cast<outputMeterIEditorExtensions*>(window);
}

ZT4R_ADDON(outputMeterAddOn, NS_outputMeter)
