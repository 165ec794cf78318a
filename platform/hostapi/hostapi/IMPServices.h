// The host's entry to a total recall and to the component's texts and icons.
#pragma once

#include "win/unknwn.h"

class IMPClientProgressHandler;

// {FF804522-7B40-44D4-8C42-BEB656A28101}
inline constexpr IID IID_IMPServices
    = { 0xFF804522, 0x7B40, 0x44D4, { 0x8C, 0x42, 0xBE, 0xB6, 0x56, 0xA2, 0x81, 0x01 } };

class IMPServices : public IUnknown {
public:
    // direction true sends the editor's memory to the console, false fetches the console's.
    virtual HRESULT STDMETHODCALLTYPE TotalRecall(
        bool direction, IMPClientProgressHandler* handler, uint32_t flags)
        = 0;
    // The number as decimal text, task-allocated and owned by the host.
    virtual HRESULT STDMETHODCALLTYPE NumberText(LONG number, OLECHAR** out) = 0;
    virtual HRESULT STDMETHODCALLTYPE CancelTotalRecall() = 0;
    // URLs of the off and on status icons, task-allocated.
    virtual HRESULT STDMETHODCALLTYPE StatusIcons(OLECHAR** off, OLECHAR** on) = 0;
    virtual HRESULT STDMETHODCALLTYPE RecallFeatureSet(
        ULONG* a, OLECHAR** text, ULONG* b, bool* flag, ULONG* c)
        = 0;

protected:
    ~IMPServices() = default;
};
