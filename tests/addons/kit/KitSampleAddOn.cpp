// The kit's sample plug-in: its kind table, its export and its pictures.
#include "KitSampleAddOn.h"

#include "KitSampleWindow.h"

namespace {

QWidget* makeSampleWindow(KitSampleAddOn& addOn, int)
{
    auto* window = new KitSampleWindow(&addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<KitSampleAddOn> KitSampleAddOn::kKinds[2] = {
    { "Kit Sample", "&Windows[/]Kit Sample[/]Sample View", "Ctrl+Shift+9", 900, 900,
        kWindowSingleInstance, "KITSAMPL", &makeSampleWindow },
    { "Kit Sample", nullptr, nullptr, 900, 901, 0, nullptr, nullptr },
};

ZT4R_ADDON(KitSampleAddOn, NS_kitSample)
