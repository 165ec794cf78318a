// CompISpecifyPropertyPages: the part of the component that names its property page.
#pragma once

#include "TComObject.h"

#include "win/ocidl.h"

class CompISpecifyPropertyPages : public TComInterfaceObject<CompISpecifyPropertyPages,
                                      ISpecifyPropertyPages, IID_ISpecifyPropertyPages> {
public:
    static constexpr char kClassName[] = "CompISpecifyPropertyPages";

    explicit CompISpecifyPropertyPages(IUnknown* outer)
        : TComInterfaceObject(outer)
    {
    }

    // ISpecifyPropertyPages
    HRESULT STDMETHODCALLTYPE GetPages(CAUUID* pages) override;
};
