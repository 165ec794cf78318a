// TPatchGridWindow: the base of the patch editor windows: a form window with the behaviour the
// patch windows share (CPatchWindowCommon) and no private data.
#pragma once

#include "CPatchWindowCommon.h"
#include "TEditorWindow.h"

class QGridLayout;

// Gives site the 1 x 1 grid layout a patch page is built into.
QGridLayout* preparePatchSite(QWidget* site);

template <class Form> class TPatchGridWindow : public TEditorWindow<Form> {
public:
    TPatchGridWindow(IGenericEditorPluginInterface* addOn, IClientServices* services,
        bool inputSide, QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : TEditorWindow<Form>(addOn, parent, flags)
        , m_common(new CPatchWindowCommon(this, services, inputSide))
    {
    }

    LONG savePrivateData(QVariant&) override { return E_NOTIMPL; }
    LONG loadPrivateData(const QVariant&) override { return E_NOTIMPL; }

    CPatchWindowCommon* common() const { return m_common; }
    IMemAPI* boundMemAPI() const { return m_common->memAPI(); }

protected:
    CPatchWindowCommon* const m_common;
};
