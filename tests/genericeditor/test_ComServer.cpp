// The component's in-process server: class objects for exactly two class ids, the registry
// entries written and removed, the module's unload answer, and the object pattern's counting
// and traces.
#include "ClassFactories.h"
#include "CompIMPInitialise.h"
#include "ComponentExports.h"
#include "ComponentIds.h"
#include "ComponentModule.h"

#include "TestSupport.h"
#include "hostapi/IMPEventFilter.h"
#include "hostapi/IMPNotificationSink.h"
#include "hostapi/IMPServices.h"
#include "qtoptserver/CAppServer.h"
#include "win/objidl.h"
#include "win/ocidl.h"
#include "win/olestr.h"
#include "win/winreg.h"

#include <QFile>
#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <optional>

namespace {

// Matches neither of the component's classes, so a request for it must be turned down as an
// unavailable class.
const GUID kUnrelatedId = { 0x12345678, 0x1111, 0x2222, { 1, 2, 3, 4, 5, 6, 7, 8 } };

// One request to DllGetClassObject and the result expected from it.
struct ClassObjectCase {
    // Becomes the last part of the test's name, where googletest accepts letters, digits and
    // underscores but no spaces.
    const char* name;
    const GUID* clsid;
    const IID* iid;
    HRESULT expected;
};

// Found by googletest through the argument's type. Without it a failing row would be printed as
// the raw bytes of the struct.
void PrintTo(const ClassObjectCase& c, std::ostream* os)
{
    *os << c.name;
}

class ClassObjects : public ::testing::TestWithParam<ClassObjectCase> { };

TEST_P(ClassObjects, OnlyTheTwoClassesHaveFactories)
{
    const ClassObjectCase& c = GetParam();
    // An address that is neither null nor a real object. It separates a pointer set to null from
    // one that was not written at all.
    void* sentinel = reinterpret_cast<void*>(0x1);
    void* out = sentinel;
    EXPECT_EQ(DllGetClassObject(*c.clsid, *c.iid, &out), c.expected);
    if (c.expected == S_OK) {
        // Created at 1, raised by the query, lowered by the creation reference's release.
        auto* factory = static_cast<IClassFactory*>(out);
        EXPECT_EQ(factory->AddRef(), 2u);
        EXPECT_EQ(factory->Release(), 1u);
        // The reference handed out by the call is the last one, so this release ends the factory
        // and the pointer must not be used afterwards.
        EXPECT_EQ(factory->Release(), 0u);
    } else if (c.expected == E_NOINTERFACE) {
        // The class is known but the interface is not: the query runs and clears the pointer. An
        // unknown class is turned down before that, which is why the next branch expects the
        // sentinel to be still in place.
        EXPECT_EQ(out, nullptr);
    } else {
        EXPECT_EQ(out, sentinel); // the out pointer is not written
    }
}

INSTANTIATE_TEST_SUITE_P(DllGetClassObject, ClassObjects,
    ::testing::Values(
        ClassObjectCase { "ComponentFactory", &CLSID_CompIMPInitialise, &IID_IClassFactory, S_OK },
        ClassObjectCase { "ComponentUnknown", &CLSID_CompIMPInitialise, &IID_IUnknown, S_OK },
        ClassObjectCase { "PageFactory", &CLSID_CompIPropertyPage, &IID_IClassFactory, S_OK },
        ClassObjectCase { "ComponentOtherInterface", &CLSID_CompIMPInitialise, &IID_IMPInitialise,
            E_NOINTERFACE },
        ClassObjectCase {
            "PageOtherInterface", &CLSID_CompIPropertyPage, &IID_IStream, E_NOINTERFACE },
        ClassObjectCase {
            "UnrelatedClass", &kUnrelatedId, &IID_IClassFactory, CLASS_E_CLASSNOTAVAILABLE },
        ClassObjectCase { "InterfaceIdAsClass", &IID_IClassFactory, &IID_IClassFactory,
            CLASS_E_CLASSNOTAVAILABLE }),
    [](const auto& info) { return std::string(info.param.name); });

// The returned factory carries one reference, which the caller has to release.
IClassFactory* factoryOf(const GUID& clsid)
{
    void* out = nullptr;
    EXPECT_EQ(DllGetClassObject(clsid, IID_IClassFactory, &out), S_OK);
    return static_cast<IClassFactory*>(out);
}

// Makes an object through its factory and returns it with one reference owned by the caller. The
// pointer travels as void*, so the compiler can't check that Interface is the type that iid names;
// the two have to be given as a matching pair.
template <class Interface> Interface* create(const GUID& clsid, const IID& iid)
{
    IClassFactory* factory = factoryOf(clsid);
    void* out = nullptr;
    EXPECT_EQ(factory->CreateInstance(nullptr, iid, &out), S_OK);
    // The object does not need its factory any longer, so the factory goes before the object is
    // used.
    factory->Release();
    return static_cast<Interface*>(out);
}

// ---- unloading

TEST(CanUnloadNow, FreeUntilAServerLockIsTaken)
{
    // Holds as long as no component or page has been made in the process, since the next test
    // shows that such an object stays counted after its release. The factories made by the tests
    // above do not disturb it.
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    IClassFactory* factory = factoryOf(CLSID_CompIMPInitialise);
    EXPECT_EQ(DllCanUnloadNow(), S_OK) << "factories do not count";
    EXPECT_EQ(factory->LockServer(TRUE), S_OK);
    // A server lock is what a client uses to keep the module loaded while it holds no objects;
    // giving the lock back restores the earlier answer.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    EXPECT_EQ(factory->LockServer(FALSE), S_OK);
    EXPECT_EQ(DllCanUnloadNow(), S_OK);
    factory->Release();
}

TEST(CanUnloadNow, AnObjectKeepsTheFileUntilTheApplicationEnds)
{
    // Taken as a baseline, so that the test looks at the change and not at an absolute count.
    const int serverReferences = CAppServer::referenceCount();
    auto* component = create<IMPInitialise>(CLSID_CompIMPInitialise, IID_IMPInitialise);
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
    // Zero means the last reference is gone, yet the object's cleanup is not complete at this
    // point.
    EXPECT_EQ(component->Release(), 0u);
    // The disposal ends on a zero-delay timer and gives the application server back ...
    EXPECT_TRUE(
        zt4r::test::waitUntil([&] { return CAppServer::referenceCount() == serverReferences; }));
    // ... but the live object is only given back when the application object goes.
    EXPECT_EQ(ComponentModule::liveObjects(), 1);
    // The answer follows the live objects and not the references: the component was released to 0
    // above and still counts as 1, so the module must stay loaded.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
}

TEST(CanUnloadNow, APropertyPageCountsToo)
{
    const int serverReferences = CAppServer::referenceCount();
    auto* page = create<IPropertyPage>(CLSID_CompIPropertyPage, IID_IPropertyPage);
    ASSERT_NE(page, nullptr);
    // A page takes a reference on the application server for as long as it lives.
    EXPECT_EQ(CAppServer::referenceCount(), serverReferences + 1);
    // The refused query must clear the pointer, so it starts out with a value other than null.
    void* other = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(page->QueryInterface(IID_IPersistStream, &other), E_NOINTERFACE);
    EXPECT_EQ(other, nullptr);
    EXPECT_EQ(page->Release(), 0u);
    // Unlike the component, the page gives the server back within its release, so there is no
    // waiting here.
    EXPECT_EQ(CAppServer::referenceCount(), serverReferences);
    // The page is gone by now, but like the component it keeps the module loaded after its
    // release.
    EXPECT_EQ(DllCanUnloadNow(), S_FALSE);
}

TEST(CreateInstance, AFailedQueryEndsTheNewObject)
{
    const int serverReferences = CAppServer::referenceCount();
    IClassFactory* factory = factoryOf(CLSID_CompIPropertyPage);
    void* out = reinterpret_cast<void*>(0x1);
    // The page is built first and queried second. When the query fails, no caller holds the new
    // object, so the factory has to end it.
    EXPECT_EQ(factory->CreateInstance(nullptr, IID_IStream, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // A living page holds a reference on the application server, so an unchanged count shows that
    // the half-delivered page was destroyed and not leaked.
    EXPECT_EQ(CAppServer::referenceCount(), serverReferences);
    factory->Release();
}

// ---- the object pattern

TEST(ObjectPattern, PartsCountOnTheirComponent)
{
    auto* component = create<IMPInitialise>(CLSID_CompIMPInitialise, IID_IMPInitialise);
    // The cast to the concrete class gives access to the count without calling AddRef and Release,
    // which would alter it.
    auto* self = static_cast<CompIMPInitialise*>(component);
    EXPECT_EQ(self->useCount(), 1) << "the parts hold no reference on the component";

    IPersistStream* stream = nullptr;
    ASSERT_EQ(
        component->QueryInterface(IID_IPersistStream, reinterpret_cast<void**>(&stream)), S_OK);
    EXPECT_EQ(self->useCount(), 2);
    // Crosses from the interface to the counting base of the same part, so that the part's own
    // count can be set against the component's.
    auto* part = dynamic_cast<TComObjectBlock*>(stream);
    ASSERT_NE(part, nullptr);
    EXPECT_EQ(part->useCount(), 1);
    // The returned 3 is the component's count: one reference from the creation, one from the query
    // and this one. The part's own count stays at 1, so a part can't outlive its component or end
    // before it.
    EXPECT_EQ(stream->AddRef(), 3u);
    EXPECT_EQ(part->useCount(), 1);

    // A part answers for the whole component.
    IMPServices* services = nullptr;
    ASSERT_EQ(stream->QueryInterface(IID_IMPServices, reinterpret_cast<void**>(&services)), S_OK);
    // Four references: one from the creation, two through the stream and one through the services,
    // which were reached from the stream and not from the component.
    EXPECT_EQ(self->useCount(), 4);
    // The three releases go through two different parts and still bring the one shared count from
    // 4 back to 1.
    services->Release();
    stream->Release();
    stream->Release();
    EXPECT_EQ(self->useCount(), 1);
    EXPECT_EQ(component->Release(), 0u);
    // The component finishes its disposal on a zero-delay timer, so the event loop has to run
    // before the test ends.
    zt4r::test::processEventsFor(20);
}

TEST(ObjectPattern, ComponentAnswersItsPartsInterfaces)
{
    auto* component = create<IUnknown>(CLSID_CompIMPInitialise, IID_IUnknown);
    const IID* answered[]
        = { &IID_IUnknown, &IID_IMPInitialise, &IID_IMPServices, &IID_IMPEventFilter,
              &IID_IPersistStream, &IID_IMPNotificationSink, &IID_ISpecifyPropertyPages };
    for (const IID* iid : answered) {
        void* out = nullptr;
        EXPECT_EQ(component->QueryInterface(*iid, &out), S_OK) << guidToString(*iid).toStdString();
        ASSERT_NE(out, nullptr);
        // Released at once, so that the round leaves the count as it was. The cast holds for each
        // of these ids because a COM interface begins with the methods of IUnknown.
        static_cast<IUnknown*>(out)->Release();
    }
    // IPersist is refused although IPersistStream, which derives from it, is answered: an
    // interface has to be listed by its own id, and a base is not implied.
    const IID* refused[] = { &IID_IPersist, &IID_IPropertyPage, &IID_IClassFactory };
    for (const IID* iid : refused) {
        void* out = reinterpret_cast<void*>(0x1);
        EXPECT_EQ(component->QueryInterface(*iid, &out), E_NOINTERFACE);
        EXPECT_EQ(out, nullptr);
    }
    component->Release();
    zt4r::test::processEventsFor(20);
}

TEST(ObjectPattern, TracesItsCountingEvents)
{
    // Static because the handler must convert to a plain function pointer, and a lambda that
    // captures can't do that.
    static QStringList traced;
    QLoggingCategory::setFilterRules(QStringLiteral("zt4r.addon.trace.debug=true"));
    QtMessageHandler previous = qInstallMessageHandler(
        [](QtMsgType, const QMessageLogContext& context, const QString& text) {
            // Messages of other categories are dropped, so they can't get between the expected
            // texts.
            if (QByteArray(context.category) == "zt4r.addon.trace")
                traced.append(text);
        });
    IClassFactory* factory = factoryOf(CLSID_CompIMPInitialise);
    void* out = nullptr;
    factory->CreateInstance(nullptr, IID_IMPInitialise, &out);
    // Released before the object, so that the trace shows the factory's end ahead of the object's
    // last release.
    factory->Release();
    static_cast<IUnknown*>(out)->Release();
    // Put back before the event loop runs, so the list ends with the messages written up to the
    // last release; what the delayed disposal writes is not collected.
    qInstallMessageHandler(previous);
    QLoggingCategory::setFilterRules(QString());
    zt4r::test::processEventsFor(20);

    // The counts trace a creation: 1 from the constructor, 2 when the query succeeds, 1 when the
    // factory drops its creation reference, and 0 at the caller's release.
    const QStringList expected = { QStringLiteral("CompIMPInitialise : Constructing Class Factory"),
        QStringLiteral("CompIMPInitialise::CompIMPInitialise() Constructor called - useCount: 1"),
        QStringLiteral("CompIMPInitialise : Created Instance"),
        QStringLiteral("CompIMPInitialise:: AddRef() yields:2"),
        QStringLiteral("CompIMPInitialise::Release() yields:1"),
        QStringLiteral("CompIMPInitialise : Destroying Class Factory"),
        QStringLiteral("CompIMPInitialise::Release() yields:0") };
    // Each text in this order, with other counting events between them.
    qsizetype at = 0;
    // Each search begins at the previous hit, which enforces the order. Starting at the hit and
    // not after it does no harm, because neighbouring texts differ.
    for (const QString& text : expected) {
        at = traced.indexOf(text, at);
        EXPECT_GE(at, 0) << text.toStdString() << "\n"
                         << traced.join(QLatin1Char('\n')).toStdString();
        // A start of -1 would make indexOf begin at the last element, and the searches after it
        // would report misleading results.
        if (at < 0)
            return;
    }
    // Checked without regard to its position: it shows that a part traces its own count, which
    // starts at 1 like the component's.
    EXPECT_TRUE(traced.contains(QStringLiteral(
        "CompIMPEventFilter::CompIMPEventFilter() Constructor called - useCount: 1")));
}

// ---- registration

class Registration : public ::testing::Test {
protected:
    // The registry used here lives in a file; removing it gives each test an empty one,
    // independent of what an earlier test wrote.
    void SetUp() override { QFile::remove(zt4rRegistryFile()); }

    // Reads a string value, with a null name meaning the key's default value. A missing key, a
    // missing value and a value of another type all come back as nullopt, so an expected text does
    // not match in those cases.
    static std::optional<QString> text(HKEY root, const QString& path, const char16_t* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, oleFromQString(path), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        OLECHAR buffer[1024] = {};
        // One character less than the buffer holds, 1023 of 1024. As the buffer starts zeroed, the
        // text is terminated even if the stored value is not.
        DWORD size = sizeof buffer - sizeof(OLECHAR);
        DWORD type = 0;
        const LONG result = RegQueryValueExW(key, name ? oleLiteral(name) : nullptr, nullptr, &type,
            reinterpret_cast<BYTE*>(buffer), &size);
        // Closed before the result is judged, so the early return below does not leave the key
        // open.
        RegCloseKey(key);
        if (result != ERROR_SUCCESS || type != REG_SZ)
            return std::nullopt;
        return qStringFromOle(buffer);
    }
    // The counterpart of text for DWORD values. The type is checked as well, so a number stored as
    // a string gives nullopt.
    static std::optional<DWORD> number(HKEY root, const QString& path, const char16_t* name)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, oleFromQString(path), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return std::nullopt;
        DWORD value = 0;
        DWORD size = sizeof value;
        DWORD type = 0;
        const LONG result = RegQueryValueExW(
            key, oleLiteral(name), nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
        RegCloseKey(key);
        if (result != ERROR_SUCCESS || type != REG_DWORD)
            return std::nullopt;
        return value;
    }
    // Opens the key for reading and closes it again; being able to open it is taken as existence.
    static bool exists(HKEY root, const QString& path)
    {
        HKEY key = nullptr;
        if (RegOpenKeyExW(root, oleFromQString(path), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        RegCloseKey(key);
        return true;
    }

    // Paths are relative to their root: the two class keys are looked up under HKEY_CLASSES_ROOT,
    // the plugin key under HKEY_LOCAL_MACHINE. The plugin key ends in the same class id as
    // componentKey, so the two must change together.
    const QString componentKey = QStringLiteral("CLSID\\{06E607E7-36A2-4BD2-9AD7-91A19E485AC3}");
    const QString pageKey = QStringLiteral("CLSID\\{E8894B33-B3A2-49F0-B143-FCD2B45ECF57}");
    const QString pluginKey
        = QStringLiteral("Software\\Korvel\\QK2\\Plugins\\{06E607E7-36A2-4BD2-9AD7-91A19E485AC3}");
};

TEST_F(Registration, WritesTheClassesAndTheHostPluginEntry)
{
    for (int round = 0; round < 2; ++round) { // registering again overwrites the same values
        ASSERT_EQ(DllRegisterServer(), S_OK);
        EXPECT_EQ(text(HKEY_CLASSES_ROOT, componentKey, nullptr), QStringLiteral("ZT4R Editor"));
        EXPECT_EQ(
            text(HKEY_CLASSES_ROOT, componentKey + QStringLiteral("\\InprocServer32"), nullptr),
            ComponentModule::filePath());
        // The threading models differ on purpose of the check: COM may create the component in
        // either kind of apartment, but the page, a GUI object, in a single-threaded one.
        EXPECT_EQ(text(HKEY_CLASSES_ROOT, componentKey + QStringLiteral("\\InprocServer32"),
                      u"ThreadingModel"),
            QStringLiteral("Both"));
        EXPECT_EQ(
            text(HKEY_CLASSES_ROOT, pageKey, nullptr), QStringLiteral("Property Page for ZT4R"));
        EXPECT_EQ(text(HKEY_CLASSES_ROOT, pageKey + QStringLiteral("\\InprocServer32"), nullptr),
            ComponentModule::filePath());
        EXPECT_EQ(text(HKEY_CLASSES_ROOT, pageKey + QStringLiteral("\\InprocServer32"),
                      u"ThreadingModel"),
            QStringLiteral("Apartment"));
        EXPECT_EQ(number(HKEY_LOCAL_MACHINE, pluginKey, u"QK2_KEY_TYPE"), 6146u);
        EXPECT_EQ(
            text(HKEY_LOCAL_MACHINE, pluginKey, u"QK2_KEY_PLUGIN_NAME"), QStringLiteral("ZT4R"));
    }
}

TEST_F(Registration, UnregisteringRemovesTheTreesAndFailsTheSecondTime)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    EXPECT_EQ(DllUnregisterServer(), S_OK);
    // The keys are tested for existence and not for values, so an emptied key left behind would
    // count as a failure.
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, componentKey));
    EXPECT_FALSE(exists(HKEY_CLASSES_ROOT, pageKey));
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, pluginKey));
    // Only the component's own trees go.
    EXPECT_TRUE(exists(HKEY_LOCAL_MACHINE, QStringLiteral("Software\\Korvel\\QK2\\Plugins")));
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, QStringLiteral("CLSID")));

    // The trees are gone by now, and a missing tree is reported as an error, so unregistering
    // can't be repeated the way registering can.
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
}

TEST_F(Registration, UnregisteringStopsAtTheFirstMissingTree)
{
    ASSERT_EQ(DllRegisterServer(), S_OK);
    // The subkey goes first because RegDeleteKeyW does not delete a key that still has subkeys.
    ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT,
                  oleFromQString(componentKey + QStringLiteral("\\InprocServer32"))),
        ERROR_SUCCESS);
    ASSERT_EQ(RegDeleteKeyW(HKEY_CLASSES_ROOT, oleFromQString(componentKey)), ERROR_SUCCESS);
    // The order is the plugin entry, then the component's class, then the page's class. With the
    // middle one missing, the first is gone and the last remains: the call neither carries on past
    // the failure nor puts back what it has removed.
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
    EXPECT_FALSE(exists(HKEY_LOCAL_MACHINE, pluginKey)) << "the step before the failure is done";
    EXPECT_TRUE(exists(HKEY_CLASSES_ROOT, pageKey)) << "the step after it is not";
}

TEST_F(Registration, ARegistryFileOfAnotherKindFailsAndStaysUntouched)
{
    QFile file(zt4rRegistryFile());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("not a registry");
    // Closing flushes the text to disk before the registry functions read the file.
    file.close();
    EXPECT_EQ(DllRegisterServer(), SELFREG_E_CLASS);
    EXPECT_EQ(DllUnregisterServer(), SELFREG_E_CLASS);
    // Read back after both calls, so that neither registering nor unregistering may have rewritten
    // or emptied a file it could not understand.
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), QByteArray("not a registry"));
}

} // namespace
