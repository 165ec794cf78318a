// TEditorWindow: an editor window made from a Designer form: a QWidget whose controls are the
// form's members, the window extensions the host calls, and binding when the model comes.
#pragma once

#include "FormProperties.h"
#include "IEditorExtensions.h"
#include "IMemAPI.h"

#include <QVariant>
#include <QWidget>

class IGenericEditorPluginInterface;

// Form is a uic class (Ui::name). setupUi runs in the constructor, followed by the pass that
// applies the form's Qt 3 settings; setMemAPI binds the controls, then calls postInitialize.
// A window class derives from it, adds Q_OBJECT and overrides what differs.
template <class Form> class TEditorWindow : public QWidget, public Form, public IEditorExtensions {
public:
    explicit TEditorWindow(
        IGenericEditorPluginInterface* addOn, QWidget* parent = nullptr, Qt::WindowFlags flags = {})
        : QWidget(parent, flags)
        , m_addOn(addOn)
    {
        Form::setupUi(this);
        NSFormProperties::applyQt3Properties(this);
    }

    LONG setMemAPI(IMemAPI* memApi) override
    {
        if (memApi == m_memApi)
            return 0;
        m_memApi = memApi;
        if (m_memApi) {
            connectControls();
            postInitialize();
        }
        return 0;
    }
    LONG savePrivateData(QVariant&) override { return 0; }
    LONG loadPrivateData(const QVariant&) override { return 0; }
    LONG addOn(IGenericEditorPluginInterface** out) override
    {
        if (!out)
            return E_FAIL;
        *out = m_addOn;
        return m_addOn ? 0 : E_FAIL;
    }

    IMemAPI* memAPI() const { return m_memApi; }

protected:
    // Binds the window's controls at index 0; a window whose set-up must come first binds them
    // in postInitialize instead.
    virtual void connectControls() { m_memApi->MAPI_connectWidgets(this, 0); }
    // Runs once the controls are bound.
    virtual void postInitialize() { }

private:
    IGenericEditorPluginInterface* const m_addOn;
    IMemAPI* m_memApi = nullptr;
};
