// The EXTERNAL HA page and its six head-amp units, one under the other.
#pragma once

#include "TEditorWindow.h"
#include "ui_externalHA.h"
#include "ui_externalHARack.h"

class CDial;
class CLabelDisplay;
class COnOffButton;
class RackAddOn;

// The page: six places that the host's unit windows cover, units 1-6 from the top.
class ExternalHA : public TEditorWindow<Ui::ExternalHA> {
    Q_OBJECT
public:
    using TEditorWindow::TEditorWindow;
    static constexpr unsigned short kUnitPlaces = 6;
    // The kUnitPlaces placeholders from the top.
    QList<QLabel*> placeholders() const;

protected:
    // Each new binding opens the six unit windows; one that is not a unit ends the loop.
    void postInitialize() override;
};

// One unit: where it is connected, its model, its phantom master and eight channels.
class ExternalHARack : public TEditorWindow<Ui::ExternalHARack> {
    Q_OBJECT
public:
    struct Channel {
        CDial* gain;
        CLabelDisplay* gainLabel;
        COnOffButton* phantom;
        COnOffButton* hpf;
    };

    explicit ExternalHARack(IGenericEditorPluginInterface* addOn);

    // Binds the unit's controls; once per window.
    void setUnit(int unit);
    int unit() const { return m_unit; }
    const QList<Channel>& channels() const { return m_channels; }

protected slots:
    void updateWidgets();

private:
    int m_unit = -1;
    QList<Channel> m_channels;
};

// Window kinds 4 and 5.
class ExternalHAIEditorExtensions final : public ExternalHA {
public:
    using ExternalHA::ExternalHA;
};
class ExternalHARackIEditorExtensions final : public ExternalHARack {
public:
    using ExternalHARack::ExternalHARack;
};
