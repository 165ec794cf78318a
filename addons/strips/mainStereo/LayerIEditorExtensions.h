// LayerIEditorExtensions: the STEREO/MONO window, one strip with the stereo bus's L and R
// columns and the mono bus's column, whose send blocks fold together.
#pragma once

#include "CMastStereo.h"
#include "TStripWindow.h"

class IMemAPI;
class MasterStereoAddOn;

class LayerIEditorExtensions : public TStripWindow<CMastStereo> {
    Q_OBJECT
public:
    LayerIEditorExtensions(MasterStereoAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~LayerIEditorExtensions() override;

    LONG setMemAPI(IMemAPI* memApi) override;
    CMastStereo* stereoStrip() const { return strips().value(0); }
};
