// LayerIEditorExtensions: an input channel overview window, sixteen input channels side by side
// as foldable strips that switch together between their mix and their matrix sends.
#pragma once

#include "CLayerChannel.h"
#include "IEditorExtensions.h"
#include "TCacheServer.h"
#include "TLayerWindow.h"

#include <QList>
#include <QVariant>

class CSimpleNotifier;
class IMemAPI;
class LayerAddOn;

class LayerIEditorExtensions : public TLayerWindow<CLayerChannel>,
                               public IEditorExtensions,
                               public TCacheServer {
    Q_OBJECT
public:
    static constexpr int kMixBuses = 16;

    LayerIEditorExtensions(LayerAddOn* addOn, QWidget* parent, const char* name,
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
    QList<CLayerChannel*> channelStrips() const;
    int sendState() const { return m_sendState; }
    int firstChannel() const { return m_firstChannel; }

public slots:
    void handle_sendStateDispClicked();
    void handle_busTypeChanged(int);

private:
    IMemAPI* m_memApi = nullptr;
    LayerAddOn* m_addOn;
    int m_firstChannel;
    int m_sendState = 0;
    QList<CSimpleNotifier*> m_busTypes;
};
