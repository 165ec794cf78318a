// The 31-band GEQ editor window: its rack property, its layout record and the link dialog.
#include "GEQIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "GEQAddOn.h"
#include "GEQShared.h"

GEQIEditorExtensions::GEQIEditorExtensions(GEQAddOn* addOn, bool locked)
    : GEQ(addOn, locked)
{
}

void GEQIEditorExtensions::prepareBinding()
{
    if (!m_linkNotifier && memAPI()) {
        m_linkNotifier = CSimpleNotifier::Create(*memAPI(), this, QStringLiteral("FEkGEQ/kGEQLink"),
            -1, SLOT(handle_linkModeChange(int)));
    }
}

void GEQIEditorExtensions::handle_linkModeChange(int value)
{
    link_button->setOn(value > 0);
}

void GEQIEditorExtensions::invokePairingDialog()
{
    const QPointer<GEQIEditorExtensions> self(this);
    auto showLink = [this] {
        if (m_linkNotifier)
            handle_linkModeChange(m_linkNotifier->getValue());
    };
    // The click changes nothing by itself: the button shows the link state.
    showLink();
    const int even = rack() - rack() % 2;
    NSGEQ::runLinkDialog(
        services(), guidToQUuid(GEQAddOn::kClassId), memAPI(), selection(), { even, even + 1 });
    if (self)
        showLink();
}
