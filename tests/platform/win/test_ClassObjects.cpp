// Objects by class id: an in-process server found through the registry, classes registered in
// this process, and the failures in between.
#include "ITestObject.h"

#include "win/objbase.h"
#include "win/olestr.h"
#include "win/winreg.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Checks how CoCreateInstance and CoGetClassObject get from a class id to an object. On one route
// registerServer writes a file path under InprocServer32 and the call finds the server through it;
// on the other a LocalFactory registered in this process answers instead. The fixture removes the
// registry file before each test, so a test has to register its server before it asks for an
// object. The counts that Release returns, or that LocalFactory keeps, show which references are
// still held.
const QString kServerKey = QStringLiteral("CLSID\\{5D1B8E7A-40C2-4F4B-9E31-7C0A2B6F1D93}\\InprocServer32");

// Stores the path as the key's default value, which is what the null value name means. A failing
// ASSERT leaves only this helper, so the calling test carries on after it.
void registerServer(const QString& path)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CLASSES_ROOT, oleFromQString(kServerKey), 0, nullptr, 0,
                              KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    ASSERT_EQ(RegSetValueExW(key, nullptr, 0, REG_SZ,
                             reinterpret_cast<const BYTE*>(oleFromQString(path)),
                             DWORD((path.size() + 1) * sizeof(OLECHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

class ClassObjects : public ::testing::Test {
protected:
    // This clears only what is in the file. A class registered with CoRegisterClassObject stays
    // until the test that registered it revokes it.
    void SetUp() override { QFile::remove(zt4rRegistryFile()); }
};

TEST_F(ClassObjects, CreatesAnObjectOfARegisteredInProcessServer)
{
    registerServer(QStringLiteral(ZT4R_TEST_SERVER));
    ITestObject* object = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_INPROC, IID_ITestObject,
                               reinterpret_cast<void**>(&object)),
              S_OK);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->liveObjects(), 1);

    // The server's own module anchor names the server's file.
    OLECHAR path[520];
    ASSERT_GT(object->modulePath(path, 520), 0u);
    EXPECT_EQ(QFileInfo(qStringFromOle(path)).canonicalFilePath(),
              QFileInfo(QStringLiteral(ZT4R_TEST_SERVER)).canonicalFilePath());
    // A result of 0 shows that the test held the only reference.
    EXPECT_EQ(object->Release(), 0u);

    // The factory counts one reference after the call.
    IClassFactory* factory = nullptr;
    ASSERT_EQ(CoGetClassObject(CLSID_TestServerObject, CLSCTX_INPROC_SERVER, nullptr,
                               IID_IClassFactory, reinterpret_cast<void**>(&factory)),
              S_OK);
    EXPECT_EQ(factory->Release(), 0u);
}

TEST_F(ClassObjects, FailuresLeaveANullObject)
{
    struct Case {
        const char* name;
        QString serverPath;   // empty: not registered
        HRESULT expected;
    };
    const Case cases[] = {
        {"not registered", QString(), REGDB_E_CLASSNOTREG},
        {"file missing", QStringLiteral("/nonexistent/zt4r_missing.so"), CO_E_DLLNOTFOUND},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // SetUp runs once for the whole test, so each case clears the file again before it
        // registers its own path.
        QFile::remove(zt4rRegistryFile());
        if (!c.serverPath.isEmpty())
            registerServer(c.serverPath);
        // Starts as its own address, which is not null, so the check below proves that the failing
        // call wrote the pointer.
        void* object = &object;
        EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_INPROC,
                                   IID_ITestObject, &object),
                  c.expected);
        EXPECT_EQ(object, nullptr);
    }

    registerServer(QStringLiteral(ZT4R_TEST_SERVER));
    void* object = &object;
    // The class is registered only under InprocServer32, so a request for a local server finds no
    // class.
    EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_LOCAL_SERVER,
                               IID_ITestObject, &object),
              REGDB_E_CLASSNOTREG);
    // Here the class is found, but its object does not offer the interface asked for, which gives
    // a different code.
    EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_INPROC, IID_IClassFactory,
                               &object),
              E_NOINTERFACE);
    EXPECT_EQ(object, nullptr);
}

// A class factory of this process that counts what it makes.
class LocalFactory final : public IClassFactory {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override
    {
        if (iid == IID_IUnknown || iid == IID_IClassFactory) {
            *object = this;
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references; }
    // Never deletes, because the factory lives on the test's stack; the count is there to be
    // compared.
    ULONG STDMETHODCALLTYPE Release() override { return --references; }
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown*, REFIID, void** object) override
    {
        // Counted before the refusal, so the test can tell that the request came this far;
        // E_OUTOFMEMORY then marks the answer as this factory's.
        ++created;
        *object = nullptr;
        return E_OUTOFMEMORY;
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    // The 1 stands for the test's own reference; a registration raises it to 2 and the revoke
    // brings it back.
    ULONG references = 1;
    int created = 0;
};

TEST_F(ClassObjects, ClassesRegisteredInTheProcessComeFirstUntilRevoked)
{
    LocalFactory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(CLSID_TestServerObject, &factory, CLSCTX_INPROC_SERVER,
                                    REGCLS_MULTIPLEUSE, &cookie),
              S_OK);
    EXPECT_EQ(factory.references, 2u);
    void* object = nullptr;
    EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_INPROC, IID_ITestObject,
                               &object),
              E_OUTOFMEMORY);
    EXPECT_EQ(factory.created, 1);
    EXPECT_EQ(factory.references, 2u);   // the lookup's reference was given back

    // The registration refers to a local object, so it has to end before the test does. A cookie
    // works once: the second revoke is refused.
    ASSERT_EQ(CoRevokeClassObject(cookie), S_OK);
    EXPECT_EQ(factory.references, 1u);
    EXPECT_EQ(CoRevokeClassObject(cookie), E_INVALIDARG);
    EXPECT_EQ(CoCreateInstance(CLSID_TestServerObject, nullptr, CLSCTX_INPROC, IID_ITestObject,
                               &object),
              REGDB_E_CLASSNOTREG);
}

TEST(StringFromCLSID, BracedUpperCaseInTaskMemory)
{
    // The text is allocated for the caller, who must free it; equal counts before and after show
    // that one block was taken and given back.
    const long before = CoTaskMemLiveBlocks();
    LPOLESTR text = nullptr;
    ASSERT_EQ(StringFromCLSID(CLSID_TestServerObject, &text), S_OK);
    EXPECT_EQ(qStringFromOle(text), QStringLiteral("{5D1B8E7A-40C2-4F4B-9E31-7C0A2B6F1D93}"));
    CoTaskMemFree(text);
    EXPECT_EQ(CoTaskMemLiveBlocks(), before);
    EXPECT_EQ(StringFromCLSID(CLSID_TestServerObject, nullptr), E_INVALIDARG);
}

} // namespace
