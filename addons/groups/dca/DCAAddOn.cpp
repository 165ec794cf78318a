// The DCA group plug-in: its kind table, its export and its pictures.
#include "DCAAddOn.h"

#include "DCAIEditorExtensions.h"

namespace {

QWidget* makeDCAWindow(DCAAddOn& addOn, int)
{
    auto* window = new DCAIEditorExtensions(&addOn);
    window->setObjectName(QStringLiteral("DCAMuteGroupAssign"));
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<DCAAddOn> DCAAddOn::kKinds[1] = {
    { "DCA Group", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr, &makeDCAWindow },
};

ZT4R_ADDON(DCAAddOn, NS_dca)
