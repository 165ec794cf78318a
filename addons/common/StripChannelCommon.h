#pragma once

// The parts the input channel strips of the overview windows share: their layers, the pan
// read-out, the name editor's look, the mix/matrix send switch, the first dynamics meter's look
// and the LCR buttons. Each strip keeps its own widgets, addresses and images.

class CCompositeAux;
class CLabelDisplay;
class CLayerData;
class CNameEditor;
class CThresholdMeter;
class CValueControl;
class IMemAPI;
class QWidget;
class StateDisplayWidget;

namespace NSStripChannel {

// The strip's sections, top to bottom; the pan section's name differs between strips.
struct ChannelLayers {
    QWidget* patch;
    QWidget* headAmp;
    QWidget* highPass;
    QWidget* insert;
    QWidget* equaliser;
    QWidget* gate;
    QWidget* compressor;
    QWidget* sends;
    QWidget* pan;
    const char* panName;
    QWidget* fader;
};
void appendChannelLayers(CLayerData& layers, const ChannelLayers& widgets);

// The pan's text and the sends' alternative display share one label.
void connectPanReadOut(CValueControl* pan, CCompositeAux* sends, CLabelDisplay* label);
// The label shows the value of the send being touched, while it is touched.
void connectSendReadOut(CCompositeAux* sends, CLabelDisplay* label);

// A channel name of eight characters, white on grey, accepted when the focus leaves.
void styleNameEditor(CNameEditor* editor);

// The send images of one strip.
struct SendImages {
    const char* mix;
    const char* matrix;
};
// Switches the sends between the mixes (state 0) and the matrices and reconnects them on the
// channel their first child resolved; the matrix sends show no mix bus's fixed mark. Does
// nothing while the sends are unconnected.
void switchSends(CCompositeAux* sends, StateDisplayWidget* display, int state, int& sendState,
    const SendImages& images);

// The gate look and the compressor look of a dynamics meter.
struct MeterLook {
    const char* image;
    int subImages;
    int table;
};
// Gives the meter the look of dynamics type `type` (0 gate, 1-3 compressor, others unchanged)
// and reconnects it on `channel`.
void applyMeterLook(CThresholdMeter* meter, IMemAPI* api, int channel, int type,
    const MeterLook& gate, const MeterLook& compressor);

// LCR mode shows the LCR button, otherwise the stereo and mono buttons.
void showLcrButtons(QWidget* lcr, QWidget* stereo, QWidget* mono, int mode);

} // namespace NSStripChannel
