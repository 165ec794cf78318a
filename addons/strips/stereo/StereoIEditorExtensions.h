// StereoIEditorExtensions: the ST IN window, the four stereo inputs side by side as foldable
// double strips with the surround and bus-type marks of their mix sends.
#pragma once

#include "CStin1_4.h"
#include "IEditorExtensions.h"
#include "TLayerWindow.h"

#include <QVariant>

class CSimpleNotifier;
class IMemAPI;
class StereoAddOn;

class StereoIEditorExtensions : public TLayerWindow<CStin1_4>, public IEditorExtensions {
    Q_OBJECT
public:
    static constexpr int kStripCount = 4;
    static constexpr int kMixBuses = 16;

    StereoIEditorExtensions(StereoAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~StereoIEditorExtensions() override;

    // The fold mask as an unsigned number.
    LONG savePrivateData(QVariant& data) override;
    // A number restores the fold mask (from any thread); anything else leaves it.
    LONG loadPrivateData(const QVariant& data) override;
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG execModal() override { return E_NOTIMPL; }
    LONG addOn(IGenericEditorPluginInterface** out) override;

    virtual IMemAPI* memAPI() const { return m_memApi; }
    QList<CStin1_4*> stereoStrips() const;
    int sendState() const { return m_sendState; }

public slots:
    void handle_surrModeChange(int mode);
    void handle_surrBusAllocChange(int group);
    void handle_sendStateDispClicked();
    void handle_busTypeChanged(int);

private:
    void markSurround(int mode, int group);

    IMemAPI* m_memApi = nullptr;
    StereoAddOn* m_addOn;
    CSimpleNotifier* m_surroundMode = nullptr;
    CSimpleNotifier* m_surroundGroup = nullptr;
    int m_sendState = 0;
};
