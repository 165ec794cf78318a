// The AMB-7 reverb windows: their shared zoom and panel behaviour, and each form's own set-up.
#include "ReverbForm.h"

#include "CAnimMenu.h"
#include "CPixmapSwitcher.h"
#include "CPullDownMenu.h"
#include "CReverbGraph.h"
#include "CSimpleNotifier.h"
#include "CTextSlider.h"
#include "FormProperties.h"

ReverbForm::ReverbForm(QWidget* parent)
    : QWidget(parent)
{
}

// Needs the controls that setupUi creates, so each form calls it at the end of its constructor.
// From then on the slots below reach the controls through m_roles and need not know which form
// they serve.
void ReverbForm::finishForm(const Roles& roles, int zoomStep)
{
    NSFormProperties::applyQt3Properties(this);
    m_roles = roles;
    const Roles& r = m_roles;
    connect(r.zoom, &CPullDownMenu::valueChanged, r.grid, &CPixmapSwitcher::setCurrentImage);
    connect(r.longerZoom, &QAbstractButton::pressed, r.zoom, &CPullDownMenu::incMenu);
    connect(r.shorterZoom, &QAbstractButton::pressed, r.zoom, &CPullDownMenu::decMenu);
    connect(r.panelDial, &QAbstractButton::pressed, r.panel, &CAnimMenu::startAnimation);
    connect(r.panel, &CAnimMenu::stateChanged, this, &ReverbForm::menuStateChanged);
    connect(r.panel, &CAnimMenu::showMenu, r.parameters, &QWidget::setVisible);
    connect(r.zoom, &CPullDownMenu::valueChanged, r.graph, &CReverbGraph::setZoom);
    connect(r.autoZoom, &QAbstractButton::toggled, r.graph, &CReverbGraph::setAutoZoom);
    // The way back: a zoom step reported by the graph is shown in the pull-down.
    connect(r.graph, &CReverbGraph::zoomUpdated, r.zoom, &CPullDownMenu::indexChanged);
    m_unitIndex = 0;
    // Takes the larger value for width and height separately: a 400 x 300 form with a 420 x 280
    // minimum becomes 420 x 300.
    setFixedSize(size().expandedTo(minimumSizeHint()));
    // Hidden until the panel's showMenu signal sets its visibility.
    r.parameters->hide();
    // The pull-down, the grid and the graph start at the same step.
    r.zoom->indexChanged(zoomStep);
    // Grid and graph are set directly, so the start does not rely on indexChanged making the
    // pull-down emit valueChanged.
    r.grid->setCurrentImage(zoomStep);
    r.graph->setZoom(zoomStep);
}

// The wrapper's setMemAPI calls this once it has found the extended model; the form itself does
// not keep the pointer.
void ReverbForm::postInitialize(IMemAPI* api)
{
    if (!api)
        return;
    CSimpleNotifier::Create(
        *api, this, QStringLiteral("FEkEffect/kEffectParam6"), -1, SLOT(RSizeChanged(int)));
    setMenuStatus(1);
}

void ReverbForm::RSizeChanged(int)
{
    // The reverb time's text depends on the room size.
    m_roles.reverbTime->forceUpdate();
}

void ReverbForm::setMenuStatus(int status)
{
    m_roles.panel->setOpen(status != 0);
}

void ReverbForm::menuStateChanged()
{
    // Only Closed selects picture 0; any other status of the panel shows picture 1.
    m_roles.panelLabel->setCurrentImage(m_roles.panel->status() == CAnimMenu::Closed ? 0 : 1);
}

reverbEffect::reverbEffect(QWidget* parent)
    : ReverbForm(parent)
{
    // Must come first, because the names passed to finishForm are pointers that setupUi fills. The
    // braces set Roles by position, so they have to follow its field order: two swapped controls
    // of the same class would still compile.
    setupUi(this);
    // The graph keeps the widget's own reverb type for the hall.
    finishForm(
        { largeHallGraph, largeHallReverbGraph, largeHallZoomPDMenu, largeHallIncZoomTgl,
            largeHallDecZoomTgl, largeHallAutoZoomButton, largeHallAnimMenu,
            largeHallOpenCloseLabel, largeHallAnimDial, largeHallParams, largeHallParamReverbTime },
        4);
}

reverbRoomEffect::reverbRoomEffect(QWidget* parent)
    : ReverbForm(parent)
{
    setupUi(this);
    // Set before finishForm, so the graph has its type when it gets its first zoom step.
    warmRoomReverbGraph->setReverbType(2);
    finishForm(
        { warmRoomGraph, warmRoomReverbGraph, warmRoomZoomPDMenu, warmRoomIncZoomTgl,
            warmRoomDecZomTgl, warmRoomAutoZoomButton, warmRoomAnimMenu, warmRoomOpenCloseLabel,
            warmRoomAnimDial, warmRoomParams, warmRoomParamReverbTime },
        1);
}

reverbPlateEffect::reverbPlateEffect(QWidget* parent)
    : ReverbForm(parent)
{
    setupUi(this);
    plate1ReverbGraph->setReverbType(4);
    finishForm({ plate1Graph, plate1ReverbGraph, plate1ZoomPDMenu, plate1IncZoomTgl,
                   plate1DecZoomTgl, plate1AutoZoomButton, plate1AnimMenu, plate1OpenCloseLabel,
                   plate1AnimDial, plate1Params, plate1ParamReverbTime },
        3);
}
