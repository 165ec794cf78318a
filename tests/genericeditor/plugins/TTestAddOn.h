// The object shape the test plug-ins share: a counted plug-in object that also answers the
// query for a probe interface through which the tests reach it.
#pragma once

#include "IGenericEditorPluginInterface.h"
#include "TComObject.h"

template <class Self, class Probe, const IID& ProbeId>
class TTestAddOn : public TComObject<IGenericEditorPluginInterface>, public Probe {
public:
    explicit TTestAddOn(const char* className)
        : TComObject(className, nullptr, &TTestAddOn::NonDelegatingQueryInterface)
    {
    }

    static HRESULT NonDelegatingQueryInterface(TComObjectBlock* object, REFIID iid, void** out)
    {
        auto* self = static_cast<Self*>(object);
        if (out && iid == ProbeId) {
            Probe* probe = self;
            probe->AddRef();
            *out = probe;
            return S_OK;
        }
        return answerOwnInterface<IGenericEditorPluginInterface>(
            self, iid, IID_IGenericEditorPluginInterface, out);
    }

    // IUnknown, for both bases.
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
    {
        return blockQueryInterface(iid, out);
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return blockAddRef(); }
    ULONG STDMETHODCALLTYPE Release() override { return blockRelease(); }
};
