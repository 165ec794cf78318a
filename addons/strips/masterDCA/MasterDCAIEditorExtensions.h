// MasterDCAIEditorExtensions: the DCA window, the eight DCA groups side by side; the strips have
// no layers, so nothing folds.
#pragma once

#include "CMasterDCA.h"
#include "TStripWindow.h"

class IMemAPI;
class MasterDCAAddOn;

// The fold mask is kept with the window layout as for every strip window, although nothing
// folds.
class MasterDCAIEditorExtensions : public TStripWindow<CMasterDCA> {
    Q_OBJECT
public:
    static constexpr int kStripCount = 8;

    MasterDCAIEditorExtensions(MasterDCAAddOn* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel);
    ~MasterDCAIEditorExtensions() override;

    LONG setMemAPI(IMemAPI* memApi) override;
    QList<CMasterDCA*> dcaStrips() const { return strips(); }
};
