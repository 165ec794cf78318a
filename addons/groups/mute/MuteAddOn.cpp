// The mute group plug-in: its kind table, its export and its pictures.
#include "MuteAddOn.h"

#include "MuteIEditorExtensions.h"

namespace {

QWidget* makeMuteWindow(MuteAddOn& addOn, int)
{
    auto* window = new MuteIEditorExtensions(&addOn);
    window->setObjectName(QStringLiteral("MuteGroupAssign"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<MuteAddOn> MuteAddOn::kKinds[1] = {
    { "Mute Group", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeMuteWindow },
};

ZT4R_ADDON(MuteAddOn, NS_mute)
