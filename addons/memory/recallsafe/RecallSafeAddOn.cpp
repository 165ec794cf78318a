// The recall safe plug-in: its kind table, its export and its pictures.
#include "RecallSafeAddOn.h"

#include "RecallSafeIEditorExtensions.h"

namespace {

QWidget* makeRecallSafeWindow(RecallSafeAddOn& addOn, int)
{
    auto* window = new RecallSafeIEditorExtensions(&addOn);
    window->setAttribute(Qt::WA_DeleteOnClose);
    return window;
}

} // namespace

const TWindowKind<RecallSafeAddOn> RecallSafeAddOn::kKinds[1] = {
    { "RecallSafe Editor", nullptr, nullptr, 2100, 2100, kWindowSingleInstance, nullptr,
        &makeRecallSafeWindow },
};

ZT4R_ADDON(RecallSafeAddOn, NS_recallsafe)
