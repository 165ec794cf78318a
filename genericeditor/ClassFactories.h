// The class factories of the component object and of its property page.
#pragma once

#include "TComObject.h"

#include "win/unknwn.h"

// What both factories share: QueryInterface, AddRef and LockServer, and the count that starts
// at 1. Factories are neither aggregated nor counted among the module's live objects.
class CompClassFactory : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    HRESULT STDMETHODCALLTYPE LockServer(BOOL lock) override;

protected:
    CompClassFactory() = default;
    virtual ~CompClassFactory() = default;

    volatile LONG m_count = 1;
};

// Release and CreateInstance of the factory of Product, an object of the reference-counted
// pattern that names itself in Product::kClassName.
template <class Product> class TCompClassFactory : public CompClassFactory {
public:
    // Created by DllGetClassObject with count 1.
    TCompClassFactory() { addOnTrace("%s : Constructing Class Factory", Product::kClassName); }

    ULONG STDMETHODCALLTYPE Release() override
    {
        const LONG count = InterlockedDecrement(&m_count);
        if (count == 0) {
            addOnTrace("%s : Destroying Class Factory", Product::kClassName);
            delete this;
        }
        return ULONG(count);
    }

    // A failed query leaves the new object at count zero, which ends it.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        Product* object = TComObjectBlock::create<Product>(outer);
        if (!object)
            return E_OUTOFMEMORY;
        addOnTrace("%s : Created Instance", Product::kClassName);
        const HRESULT result = object->QueryInterface(iid, out);
        object->Release();
        return result;
    }
};

class CompIMPInitialise;
class CompIPropertyPage;

// Aliases, not classes: a class derived here would make the compiler instantiate the factory's
// members while the products are still incomplete. They are instantiated where used.
using CompIMPInitialiseFactory = TCompClassFactory<CompIMPInitialise>;
using CompIPropertyPageFactory = TCompClassFactory<CompIPropertyPage>;
