// CompIMPServices: the part of the component through which the host starts and cancels a total
// recall with the console and asks for number texts, the status icons and the recall features.
// Texts are task-allocated and belong to the host.
#pragma once

#include "TComObject.h"

#include "hostapi/IMPServices.h"

class CompIMPServices : public TComInterfaceObject<CompIMPServices, IMPServices, IID_IMPServices> {
public:
    static constexpr char kClassName[] = "CompIMPServices";

    explicit CompIMPServices(IUnknown* outer)
        : TComInterfaceObject(outer)
    {
    }

    // IMPServices
    HRESULT STDMETHODCALLTYPE TotalRecall(
        bool direction, IMPClientProgressHandler* handler, uint32_t flags) override;
    HRESULT STDMETHODCALLTYPE NumberText(LONG number, OLECHAR** out) override;
    HRESULT STDMETHODCALLTYPE CancelTotalRecall() override;
    HRESULT STDMETHODCALLTYPE StatusIcons(OLECHAR** off, OLECHAR** on) override;
    HRESULT STDMETHODCALLTYPE RecallFeatureSet(
        ULONG* a, OLECHAR** text, ULONG* b, bool* flag, ULONG* c) override;
};
