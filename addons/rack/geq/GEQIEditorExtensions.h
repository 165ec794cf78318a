// The 31-band GEQ editor window: the rack it is told through "channel", its layout record and
// the link button with its dialog.
#pragma once

#include "GEQ.h"

class GEQAddOn;

class GEQIEditorExtensions final : public GEQ {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
public:
    GEQIEditorExtensions(GEQAddOn* addOn, bool locked);

    int channel() const { return rack(); }
    // A locked editor keeps its rack; a free one keeps nothing.
    LONG savePrivateData(QVariant& data) override { return selection()->save(data); }
    LONG loadPrivateData(const QVariant& data) override { return selection()->load(data); }
    LONG execModal() override { return E_NOTIMPL; }

public slots:
    void invokePairingDialog();
    void handle_linkModeChange(int value);
    // A rack index 0-7; other values are ignored.
    void setChannel(int ch) { selectRack(ch); }

protected:
    void prepareBinding() override;

private:
    CSimpleNotifier* m_linkNotifier = nullptr;
};
