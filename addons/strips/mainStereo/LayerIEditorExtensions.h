// LayerIEditorExtensions: the STEREO/MONO window, one strip with the stereo bus's L and R
// columns and the mono bus's column, whose send blocks fold together.
#pragma once

#include "CMastStereo.h"
#include "IEditorExtensions.h"
#include "TLayerWindow.h"

#include <QVariant>

class IMemAPI;
class MasterStereoAddOn;

class LayerIEditorExtensions : public TLayerWindow<CMastStereo>, public IEditorExtensions {
    Q_OBJECT
public:
    LayerIEditorExtensions(MasterStereoAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~LayerIEditorExtensions() override;

    // The fold mask as an unsigned number.
    LONG savePrivateData(QVariant& data) override;
    // A number restores the fold mask (from any thread); anything else leaves it.
    LONG loadPrivateData(const QVariant& data) override;
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG execModal() override { return E_NOTIMPL; }
    LONG addOn(IGenericEditorPluginInterface** out) override;

    virtual IMemAPI* memAPI() const { return m_memApi; }
    CMastStereo* stereoStrip() const;

private:
    IMemAPI* m_memApi = nullptr;
    MasterStereoAddOn* m_addOn;
};
