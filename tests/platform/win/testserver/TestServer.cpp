// A minimal in-process server: DllGetClassObject hands out a factory of ITestObject objects.
#include "ITestObject.h"

#include "win/interlocked.h"
#include "win/module.h"

namespace {

// Serves one class over COM: DllGetClassObject checks the class id and hands out a Factory, whose
// CreateInstance builds a TestObject. Both take their reference counting from Counted. The counter
// here follows TestObject instances alone, not factories, and is changed by their constructor and
// destructor.
volatile LONG s_live = 0;

// IUnknown for an object that answers IUnknown and its one interface Interface (id iid).
template <typename Interface, const IID& iid>
class Counted : public Interface {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID wanted, void** object) override
    {
        if (!object)
            return E_POINTER;
        if (wanted == IID_IUnknown || wanted == iid) {
            *object = static_cast<Interface*>(this);
            // This reference belongs to the caller, who has to release it.
            this->AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return InterlockedIncrement(&m_count); }
    ULONG STDMETHODCALLTYPE Release() override
    {
        // The result of the decrement is kept in a local because m_count is gone after the delete,
        // and another thread could change it before that.
        const LONG left = InterlockedDecrement(&m_count);
        if (left == 0)
            delete this;
        return left;
    }

protected:
    virtual ~Counted() = default;

private:
    // Starts at one, the reference of whoever called new.
    volatile LONG m_count = 1;
};

class TestObject final : public Counted<ITestObject, IID_ITestObject> {
public:
    TestObject() { InterlockedIncrement(&s_live); }

    LONG STDMETHODCALLTYPE liveObjects() override { return s_live; }
    DWORD STDMETHODCALLTYPE modulePath(LPOLESTR buffer, DWORD size) override
    {
        return GetModuleFileNameW(ZT4R_THIS_MODULE(), buffer, size);
    }

private:
    ~TestObject() override { InterlockedDecrement(&s_live); }
};

class Factory final : public Counted<IClassFactory, IID_IClassFactory> {
public:
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* created = new TestObject;
        const HRESULT hr = created->QueryInterface(iid, object);
        // Drops the creation reference. On success the count goes 1, 2, 1 and the caller holds the
        // last one; for an unknown interface it goes 1, 0 and the object is destroyed here.
        created->Release();
        return hr;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }
};

} // namespace

STDAPI DllGetClassObject(REFCLSID clsid, REFIID iid, LPVOID* object)
{
    if (clsid != CLSID_TestServerObject)
        return CLASS_E_CLASSNOTAVAILABLE;
    auto* factory = new Factory;
    const HRESULT hr = factory->QueryInterface(iid, object);
    factory->Release();
    return hr;
}
