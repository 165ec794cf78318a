/*
 * Sets up and switches widgets that the channel strips own and pass in; nothing here keeps state
 * of its own, and the send state lives in the caller's variable. The layer, read-out and name
 * editor functions prepare a strip once. The send switch and the meter look change a widget's
 * configuration first and then connect it to the model again, so the sends must have been
 * connected once before they can be switched.
 */
#include "StripChannelCommon.h"

#include "CCompositeAux.h"
#include "CLabelDisplay.h"
#include "CLayerData.h"
#include "CNameEditor.h"
#include "CThresholdMeter.h"
#include "CValueControl.h"
#include "IMemAPI.h"
#include "StateDisplayWidget.h"

#include <QPalette>

namespace NSStripChannel {

namespace {

const char kMixSendAddress[] = "FEkInputToMix/kMix%1Level";
const char kMatrixSendAddress[] = "FEkInputToMatrix/kMatrix%1Level";
constexpr int kMixSends = 16;
constexpr int kMatrixSends = 8;
constexpr int kNameLength = 8;

} // namespace

void appendChannelLayers(CLayerData& layers, const ChannelLayers& widgets)
{
    layers.appendUILayer(widgets.patch, true, "Patch");
    layers.appendUILayer(widgets.headAmp, true, "HA");
    layers.appendUILayer(widgets.highPass, true, "HPF");
    layers.appendUILayer(widgets.insert, true, "Insert/D.Out");
    layers.appendUILayer(widgets.equaliser, true, "EQ");
    layers.appendUILayer(widgets.gate, true, "Dynamics 1");
    layers.appendUILayer(widgets.compressor, true, "Dynamics 2");
    // One sends widget stands behind four layers, so each group of four sends has its own name
    // without a widget of its own.
    layers.appendUILayer(widgets.sends, true, "Send 1-4");
    layers.appendUILayer(widgets.sends, true, "Send 5-8");
    layers.appendUILayer(widgets.sends, true, "Send 9-12");
    layers.appendUILayer(widgets.sends, true, "Send 13-16");
    layers.appendUILayer(widgets.pan, true, widgets.panName);
    layers.appendUILayer(widgets.fader, false, nullptr);
}

// Call this once per strip: Qt allows duplicate connections, and a second call would run each slot
// twice per signal.
void connectPanReadOut(CValueControl* pan, CCompositeAux* sends, CLabelDisplay* label)
{
    QObject::connect(pan, &CValueControl::textualValueChange, label, &CLabelDisplay::setText);
    connectSendReadOut(sends, label);
}

void connectSendReadOut(CCompositeAux* sends, CLabelDisplay* label)
{
    QObject::connect(
        sends, &CCompositeAux::alternativeDisplayBegin, label, &CLabelDisplay::altDisplayBegin);
    QObject::connect(
        sends, &CCompositeAux::alternativeDisplayEnd, label, &CLabelDisplay::altDisplayEnd);
    QObject::connect(sends, &CCompositeAux::textualValueChange, label, &CLabelDisplay::setText);
}

void styleNameEditor(CNameEditor* editor)
{
    editor->setMaxLength(kNameLength);
    QPalette palette = editor->palette();
    palette.setColor(QPalette::Base, QColor(102, 102, 102));
    palette.setColor(QPalette::Text, Qt::white);
    editor->setPalette(palette);
    editor->setAlignment(Qt::AlignCenter);
    editor->setDragEnabled(false);
    editor->setAcceptDrops(false);
    // Focus comes by mouse click only, so tabbing through the window does not land in a name.
    editor->setFocusPolicy(Qt::ClickFocus);
    editor->acceptOnFocusOut = true;
}

void switchSends(CCompositeAux* sends, StateDisplayWidget* display, int state, int& sendState,
    const SendImages& images)
{
    // The first child stands for the whole composite: its API pointer shows whether the sends are
    // connected, and its channel is read before the address changes so that the reconnect returns
    // to the same one.
    CAuxChild* first = sends->child(0);
    IMemAPI* api = first ? first->m_memAPI : nullptr;
    if (!api)
        return;
    // The channel the composite's address resolved; under an FE address it is the index.
    const int channel = first->channel;
    // Any non-zero state is stored as 1, so the display at the end receives 0 or 1 as well.
    sendState = state ? 1 : 0;
    // The fixed marks are the mix buses': matrix sends never take them.
    sends->setFixedMarksApply(sendState == 0);
    // Eight matrix sends exist: the count shrinks before the address changes and grows after.
    if (state)
        sends->setNumChildren(kMatrixSends);
    sends->setNamedAddress(QLatin1String(state ? kMatrixSendAddress : kMixSendAddress));
    if (!state)
        sends->setNumChildren(kMixSends);
    sends->setPixmapName(QLatin1String(state ? images.matrix : images.mix));
    api->MAPI_connectWidgets(sends, channel);
    display->setValue(sendState);
}

void applyMeterLook(CThresholdMeter* meter, IMemAPI* api, int channel, int type,
    const MeterLook& gate, const MeterLook& compressor)
{
    meter->disconnectMemAPI();
    // Type 0 picks the gate look and 2 the compressor look; type 4 picks none, so the meter keeps
    // its present images and table but is still reconnected.
    const MeterLook* look = type == 0 ? &gate : type >= 1 && type <= 3 ? &compressor : nullptr;
    if (look) {
        meter->setCombinedImage(QLatin1String(look->image));
        meter->setSubImages(look->subImages);
        meter->setThresholdTable(look->table);
    }
    api->MAPI_connectWidgets(meter, channel);
    meter->updateErasePixmap(nullptr);
    meter->update();
}

// Any non-zero mode counts as LCR, and the two sets of buttons are never shown together.
void showLcrButtons(QWidget* lcr, QWidget* stereo, QWidget* mono, int mode)
{
    lcr->setVisible(mode != 0);
    stereo->setVisible(mode == 0);
    mono->setVisible(mode == 0);
}

} // namespace NSStripChannel
