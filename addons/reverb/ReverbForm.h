// ReverbForm: what the three AMB-7 reverb windows share: zoom, the sliding parameter panel,
// the room-size redraw and the rack check their wrapper gives; the three forms over it.
#pragma once

#include "IMemAPI.h"
#include "ui_reverbEffect.h"
#include "ui_reverbPlateEffect.h"
#include "ui_reverbRoomEffect.h"

#include <QWidget>

class CAnimMenu;
class COnOffButton;
class CPixmapSwitcher;
class CPullDownMenu;
class CReverbGraph;
class CTextSlider;

class ReverbForm : public QWidget {
    Q_OBJECT
public:
    // The controls of one window that play the same part in every form.
    struct Roles {
        CPixmapSwitcher* grid;
        CReverbGraph* graph;
        CPullDownMenu* zoom;
        COnOffButton* longerZoom; // the button with the minus picture
        COnOffButton* shorterZoom; // the button with the plus picture
        COnOffButton* autoZoom;
        CAnimMenu* panel;
        CPixmapSwitcher* panelLabel;
        COnOffButton* panelDial;
        QWidget* parameters;
        CTextSlider* reverbTime;
    };

    virtual int unitIndex() const { return m_unitIndex; }
    void setUnitIndex(int index) { m_unitIndex = index; }
    virtual IMemAPIxtnd* memAPI() const { return nullptr; }
    const Roles& roles() const { return m_roles; }

public slots:
    // Adds the room-size notifier and opens the sliding panel; nothing without a model.
    void postInitialize(IMemAPI* api);
    virtual void effectChanged() { }
    void effectTypeChanged(int) { effectChanged(); }
    void effectUtilityChanged(int) { effectChanged(); }
    void RSizeChanged(int);
    void setMenuStatus(int status);
    void menuStateChanged();

protected:
    explicit ReverbForm(QWidget* parent = nullptr);
    // After setupUi: the connections, the fixed size and the starting zoom step.
    void finishForm(const Roles& roles, int zoomStep);

private:
    Roles m_roles {};
    int m_unitIndex = 0;
};

// The hall window.
class reverbEffect : public ReverbForm, public Ui::reverbEffect {
    Q_OBJECT
public:
    explicit reverbEffect(QWidget* parent = nullptr);
};

// The room window.
class reverbRoomEffect : public ReverbForm, public Ui::reverbRoomEffect {
    Q_OBJECT
public:
    explicit reverbRoomEffect(QWidget* parent = nullptr);
};

// The plate window.
class reverbPlateEffect : public ReverbForm, public Ui::reverbPlateEffect {
    Q_OBJECT
public:
    explicit reverbPlateEffect(QWidget* parent = nullptr);
};
