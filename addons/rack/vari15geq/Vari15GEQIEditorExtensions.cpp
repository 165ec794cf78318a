// The Vari15 GEQ editor window: its rack property, its layout record and the link dialog.
#include "Vari15GEQIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "GEQShared.h"
#include "Vari15GEQAddOn.h"

Vari15GEQIEditorExtensions::Vari15GEQIEditorExtensions(Vari15GEQAddOn* addOn, bool locked)
    : Vari15GEQ(addOn, locked)
{
}

void Vari15GEQIEditorExtensions::prepareBinding()
{
    if (!m_linkNotifier && memAPI()) {
        m_linkNotifier = CSimpleNotifier::Create(*memAPI(), this,
            QStringLiteral("FEkGEQ/kGEQLRLink"), -1, SLOT(handle_linkModeChange(int)));
    }
}

void Vari15GEQIEditorExtensions::handle_linkModeChange(int value)
{
    // Linked in either direction.
    link_button->setOn(value > 0);
}

void Vari15GEQIEditorExtensions::invokePairingDialog()
{
    const QPointer<Vari15GEQIEditorExtensions> self(this);
    auto showLink = [this] {
        if (m_linkNotifier)
            handle_linkModeChange(m_linkNotifier->getValue());
    };
    // The click changes nothing by itself: the button shows the link state.
    showLink();
    NSGEQ::runLinkDialog(
        services(), guidToQUuid(Vari15GEQAddOn::kClassId), memAPI(), selection(), { rack() });
    if (self)
        showLink();
}
