// EFFECTIEditorExtensions: the effect editor as the host opens it, free or locked to a unit.
#pragma once

#include "Effect.h"

class EFFECTAddOn;

class EFFECTIEditorExtensions final : public EFFECT {
    Q_OBJECT
    Q_PROPERTY(int channel READ channel WRITE setChannel)
public:
    EFFECTIEditorExtensions(EFFECTAddOn* addOn, bool locked);

    bool isLocked() const override { return m_locked; }
    int channel() const { return unit(); }

    // A locked window keeps its unit in the layout record; a free one keeps nothing.
    LONG savePrivateData(QVariant& data) override;
    LONG loadPrivateData(const QVariant& data) override;

public slots:
    // Units 0 to 3, once the window is bound; others are ignored.
    void setChannel(int ch);

private:
    const bool m_locked;
};
