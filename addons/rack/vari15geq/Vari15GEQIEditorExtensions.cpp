// The Vari15 GEQ editor window: its rack property, its layout record and the link dialog.
#include "Vari15GEQIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "GEQShared.h"
#include "IClientServices.h"
#include "Vari15GEQAddOn.h"

#include <QDialog>

Vari15GEQIEditorExtensions::Vari15GEQIEditorExtensions(Vari15GEQAddOn* addOn, bool locked)
    : Vari15GEQ(addOn, locked)
{
}

LONG Vari15GEQIEditorExtensions::savePrivateData(QVariant& data)
{
    if (isLocked())
        data = rack();
    return 0;
}

LONG Vari15GEQIEditorExtensions::loadPrivateData(const QVariant& data)
{
    bool ok = false;
    const int r = data.toInt(&ok);
    if (isLocked() && ok && r >= 0)
        selectRack(r);
    return 0;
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
    showLink();
    IClientServices* host = services();
    QWidget* window = nullptr;
    if (!host
        || host->UI_openEditor(guidToQUuid(Vari15GEQAddOn::kClassId), Vari15GEQAddOn::kLinkDialog,
               &window, nullptr, false)
            != 0
        || !window)
        return;
    auto* dialog = qobject_cast<QDialog*>(window);
    auto* extensions = dynamic_cast<IEditorExtensions*>(window);
    if (dialog && extensions) {
        NSGEQ::rejectOnMountChange(memAPI(), dialog, rack());
        connect(this, &Vari15GEQ::rackNoChanged, dialog, &QDialog::reject);
        dialog->setProperty("channel", rack());
        extensions->execModal();
    }
    if (self)
        showLink();
}
