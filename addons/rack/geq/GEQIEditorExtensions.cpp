// The 31-band GEQ editor window: its rack property, its layout record and the link dialog.
#include "GEQIEditorExtensions.h"

#include "CSimpleNotifier.h"
#include "GEQAddOn.h"
#include "IClientServices.h"

#include <QDialog>

GEQIEditorExtensions::GEQIEditorExtensions(GEQAddOn* addOn, bool locked)
    : GEQ(addOn, locked)
{
}

LONG GEQIEditorExtensions::savePrivateData(QVariant& data)
{
    if (isLocked())
        data = rack();
    return 0;
}

LONG GEQIEditorExtensions::loadPrivateData(const QVariant& data)
{
    bool ok = false;
    const int r = data.toInt(&ok);
    if (isLocked() && ok && r >= 0)
        selectRack(r);
    return 0;
}

void GEQIEditorExtensions::prepareBinding()
{
    if (!m_linkNotifier && memAPI()) {
        m_linkNotifier = CSimpleNotifier::Create(*memAPI(), this,
            QStringLiteral("FEkGEQ/kGEQLink"), -1, SLOT(handle_linkModeChange(int)));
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
    IClientServices* host = services();
    QWidget* window = nullptr;
    if (!host
        || host->UI_openEditor(
               guidToQUuid(GEQAddOn::kClassId), GEQAddOn::kLinkDialog, &window, nullptr, false)
            != 0
        || !window)
        return;
    auto* dialog = qobject_cast<QDialog*>(window);
    auto* extensions = dynamic_cast<IEditorExtensions*>(window);
    if (dialog && extensions) {
        const int r = rack();
        const int even = r - r % 2;
        closeOnMountChange(dialog, even);
        closeOnMountChange(dialog, even + 1);
        connect(this, &GEQ::rackNoChanged, dialog, &QDialog::reject);
        dialog->setProperty("channel", r);
        extensions->execModal();
    }
    if (self)
        showLink();
}
