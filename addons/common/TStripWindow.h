// TStripWindow: what the strip windows' extensions share: the layer window of their strips,
// the fold mask as the window's private data, the memory API it was bound to and its plug-in.
#pragma once

#include "IEditorExtensions.h"
#include "TLayerWindow.h"

#include <QList>
#include <QVariant>

class IGenericEditorPluginInterface;
class IMemAPI;

template <class Strip> class TStripWindow : public TLayerWindow<Strip>, public IEditorExtensions {
public:
    // addOn: the plug-in object that made the window.
    TStripWindow(IGenericEditorPluginInterface* addOn, QWidget* parent, const char* name,
        Qt::WindowFlags flags, int stripCount, const QString& caption, int firstChannel)
        : TLayerWindow<Strip>(parent, name, flags, stripCount, caption, firstChannel)
        , m_addOn(addOn)
    {
    }

    // The fold mask as an unsigned number.
    LONG savePrivateData(QVariant& data) override
    {
        data = QVariant(uint(this->getBitMask()));
        return 0;
    }
    // A number restores the fold mask (from any thread); anything else leaves it: folding
    // everything away for an empty or foreign record would lose the window's contents.
    LONG loadPrivateData(const QVariant& data) override
    {
        bool ok = false;
        const uint mask = data.isValid() ? data.toUInt(&ok) : 0;
        if (ok)
            this->marshalSetBitMask(mask);
        return 0;
    }
    LONG execModal() override { return E_NOTIMPL; }
    LONG addOn(IGenericEditorPluginInterface** out) override
    {
        if (!out || !m_addOn)
            return E_FAIL;
        *out = m_addOn;
        return 0;
    }

    virtual IMemAPI* memAPI() const { return m_memApi; }
    // The strips from left to right.
    QList<Strip*> strips() const
    {
        return this->stripGroup() ? this->stripGroup()->strips() : QList<Strip*>();
    }

protected:
    // Keeps a memory API other than the one held; false for the one held, which is bound.
    bool takeMemAPI(IMemAPI* memApi)
    {
        if (memApi == m_memApi)
            return false;
        m_memApi = memApi;
        return true;
    }

    IMemAPI* m_memApi = nullptr;

private:
    IGenericEditorPluginInterface* m_addOn;
};
