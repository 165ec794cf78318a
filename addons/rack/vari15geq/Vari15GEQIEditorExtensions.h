// The Vari15 GEQ editor window: the rack it is told through "channel", its layout record and
// the link of its sections A and B.
#pragma once

#include "Vari15GEQ.h"

class Vari15GEQAddOn;

class Vari15GEQIEditorExtensions final : public Vari15GEQ {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
public:
    Vari15GEQIEditorExtensions(Vari15GEQAddOn* addOn, bool locked);

    int channel() const { return rack(); }
    LONG savePrivateData(QVariant& data) override { return selection()->save(data); }
    LONG loadPrivateData(const QVariant& data) override { return selection()->load(data); }
    LONG execModal() override { return E_NOTIMPL; }

public slots:
    void invokePairingDialog();
    void handle_linkModeChange(int value);
    void setChannel(int ch) { selectRack(ch); }

protected:
    void prepareBinding() override;

private:
    CSimpleNotifier* m_linkNotifier = nullptr;
};
