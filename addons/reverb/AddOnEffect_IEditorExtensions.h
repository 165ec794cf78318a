// AddOnEffect_IEditorExtensions: a reverb form as the host and the effect editor use it: its
// unit, its caption, and its end as soon as its rack stops running its algorithm.
#pragma once

#include "CSimpleNotifier.h"
#include "IEditorExtensions.h"
#include "ReverbForm.h"
#include "ThreadUtilities.h"

#include <QPointer>
#include <QVariant>

class REVERB_AddOn;

// The wrapper's part that does not depend on the form: the unit caption.
class ReverbWindowExtensions : public IEditorExtensions {
public:
    virtual ReverbForm* form() = 0;
    // The caption names the unit once; later calls change the unit index only.
    void setUnit(int unit);

protected:
    bool m_captionSet = false;
};

template <class Form>
class AddOnEffect_IEditorExtensions final : public Form, public ReverbWindowExtensions {
public:
    explicit AddOnEffect_IEditorExtensions(IGenericEditorPluginInterface* addOn)
        : m_addOn(addOn)
    {
    }
    ~AddOnEffect_IEditorExtensions() override
    {
        delete m_typeNotifier.data();
        delete m_utilityNotifier.data();
    }

    ReverbForm* form() override { return this; }
    IMemAPIxtnd* memAPI() const override { return m_memApi; }

    LONG savePrivateData(QVariant& data) override
    {
        data = Form::unitIndex();
        return S_OK;
    }
    LONG loadPrivateData(const QVariant& data) override
    {
        bool ok = false;
        const int index = data.toInt(&ok);
        if (ok && index >= 0 && index < 9)
            Form::setUnitIndex(index);
        return S_OK;
    }
    LONG setMemAPI(IMemAPI* api) override
    {
        if (m_memApi && static_cast<IMemAPI*>(m_memApi) == api)
            return S_OK;
        m_memApi = api ? dynamic_cast<IMemAPIxtnd*>(api->MAPI_xtnd(nullptr)) : nullptr;
        if (!m_memApi)
            return S_OK;
        const QByteArray name = Form::objectName().toLatin1();
        m_ownType = m_memApi->MAPI_effectTypeFromName(name.constData(), nullptr, nullptr);
        m_typeNotifier = CSimpleNotifier::Create(
            *api, this, QStringLiteral("FEkEffect/kEffectType"), -1, SLOT(effectTypeChanged(int)));
        m_utilityNotifier = CSimpleNotifier::Create(*api, this,
            QStringLiteral("FEkEffect/kEffectUtility"), -1, SLOT(effectUtilityChanged(int)));
        Form::postInitialize(api);
        return S_OK;
    }
    LONG addOn(IGenericEditorPluginInterface** out) override
    {
        if (!out || !m_addOn)
            return E_FAIL;
        *out = m_addOn;
        return S_OK;
    }

    // The rack check: a window whose rack no longer runs its algorithm (or whose effect is
    // out of use) goes. Off the GUI thread it only posts itself there; a window gone by then
    // is not touched.
    void effectChanged() override
    {
        if (!m_memApi || !m_typeNotifier || !m_utilityNotifier)
            return;
        if (!NS_Utilities::mainThreadRunning()) {
            QMetaObject::invokeMethod(
                this, [this] { effectChanged(); }, Qt::QueuedConnection);
            return;
        }
        if (Form::isHidden())
            return;
        const int type = m_typeNotifier->getValue() & 0xFF;
        if (type != m_ownType || m_utilityNotifier->getValue() == 0)
            Form::deleteLater();
    }

private:
    IGenericEditorPluginInterface* const m_addOn;
    IMemAPIxtnd* m_memApi = nullptr;
    int m_ownType = -1;
    QPointer<CSimpleNotifier> m_typeNotifier;
    QPointer<CSimpleNotifier> m_utilityNotifier;
};
