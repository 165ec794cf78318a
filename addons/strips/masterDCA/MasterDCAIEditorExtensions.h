// MasterDCAIEditorExtensions: the DCA window, the eight DCA groups side by side; the strips have
// no layers, so nothing folds.
#pragma once

#include "CMasterDCA.h"
#include "IEditorExtensions.h"
#include "TLayerWindow.h"

#include <QList>
#include <QVariant>

class IMemAPI;
class MasterDCAAddOn;

class MasterDCAIEditorExtensions : public TLayerWindow<CMasterDCA>, public IEditorExtensions {
    Q_OBJECT
public:
    static constexpr int kStripCount = 8;

    MasterDCAIEditorExtensions(MasterDCAAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~MasterDCAIEditorExtensions() override;

    // The fold mask as an unsigned number, kept for the window layout although nothing folds.
    LONG savePrivateData(QVariant& data) override;
    // A number restores the fold mask (from any thread); anything else leaves it.
    LONG loadPrivateData(const QVariant& data) override;
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG execModal() override { return E_NOTIMPL; }
    LONG addOn(IGenericEditorPluginInterface** out) override;

    virtual IMemAPI* memAPI() const { return m_memApi; }
    QList<CMasterDCA*> dcaStrips() const;

private:
    IMemAPI* m_memApi = nullptr;
    MasterDCAAddOn* m_addOn;
};
