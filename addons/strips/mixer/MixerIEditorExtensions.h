// MixerIEditorExtensions: the MIX window, the sixteen mix buses side by side as foldable
// strips, with the bus-type and surround labels and the pan/balance switch of paired buses.
#pragma once

#include "IEditorExtensions.h"
#include "MixerChannelStrip.h"
#include "TCacheServer.h"
#include "TLayerWindow.h"

#include <QList>
#include <QTimer>
#include <QVariant>

class CSimpleNotifier;
class IMemAPI;
class MixerAddOn;

class MixerIEditorExtensions : public TLayerWindow<MixerChannelStrip>,
                               public IEditorExtensions,
                               public TCacheServer {
    Q_OBJECT
public:
    static constexpr int kStripCount = 16;
    // Surround notifications within this time refresh the labels once.
    static constexpr int kLabelDelayMs = 50;

    MixerIEditorExtensions(MixerAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~MixerIEditorExtensions() override;

    // The fold mask as an unsigned number.
    LONG savePrivateData(QVariant& data) override;
    // A number restores the fold mask (from any thread); anything else leaves it.
    LONG loadPrivateData(const QVariant& data) override;
    LONG setMemAPI(IMemAPI* memApi) override;
    LONG execModal() override { return E_NOTIMPL; }
    LONG addOn(IGenericEditorPluginInterface** out) override;

    virtual IMemAPI* memAPI() const { return m_memApi; }
    QList<MixerChannelStrip*> mixStrips() const;
    // Refreshes of the labels so far.
    int labelRefreshes() const { return m_labelRefreshes; }

public slots:
    void surrModeChanged(int value);
    void handle_surrModeChanged();
    void mixPairs();

private:
    int valueOf(CSimpleNotifier* notifier) const;

    IMemAPI* m_memApi = nullptr;
    MixerAddOn* m_addOn;
    int m_surroundChanges = 0;
    // The window's own: a pending refresh goes with the window, before its plug-in is unloaded.
    QTimer m_labelDelay;
    int m_labelRefreshes = 0;
    CSimpleNotifier* m_surroundMode = nullptr;
    CSimpleNotifier* m_surroundGroup = nullptr;
    QList<CSimpleNotifier*> m_pairs;
    QList<CSimpleNotifier*> m_busTypes;
    // The surround roles of buses p and p + 8 (p = 0-7) for 3-1, 5.1 and 6.1.
    QList<CSimpleNotifier*> m_roles[3];
};
