// Directory listing, module location, help documents through the desktop and object creation.
#include "COMSupport.h"
#include "FileUtilities.h"

#include "ScriptedDialogs.h"
#include "TestSupport.h"

#include "win/module.h"
#include "win/objbase.h"
#include "win/shellapi.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using namespace NS_Utilities;

class EnumDirectory : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_root = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("plugins"));
        // The folder has the same name in each test, so what an earlier one left is removed before
        // the tree is built.
        QDir(m_root).removeRecursively();
        // Created out of order on purpose: b.so comes before A.so, so the order the tests expect
        // has to come from the listing.
        for (const char* file : {"b.so", "A.so", "sub/c.so", "sub/deeper/d.so", "zz/e.so"}) {
            const QString path = m_root + QLatin1Char('/') + QString::fromLatin1(file);
            QDir().mkpath(QFileInfo(path).absolutePath());
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        }
        // A symbolic link to a file in the same folder. Neither expected list contains it, so a
        // listing that followed links would fail both tests.
        ASSERT_TRUE(QFile::link(m_root + QStringLiteral("/b.so"), m_root + QStringLiteral("/link.so")));
    }
    QString at(const char* name) const { return m_root + QLatin1Char('/') + QString::fromLatin1(name); }

    QString m_root;
};

TEST_F(EnumDirectory, FlatListsOnlyTheFilesOfTheFolder)
{
    QDir dir(m_root);
    QStringList out;
    enumDirectory(dir, out, false);
    EXPECT_EQ(out, (QStringList{at("A.so"), at("b.so")}));
}

TEST_F(EnumDirectory, RecursiveListsFilesBeforeSubFolders)
{
    QDir dir(m_root);
    // The list starts with an entry of its own, to show that results are appended and the caller's
    // entries stay in front.
    QStringList out{QStringLiteral("kept")};
    enumDirectory(dir, out, true);
    // Each folder gives its files first and then its sub-folders in turn, so sub/c.so precedes
    // sub/deeper/d.so, and that whole branch precedes zz/e.so.
    EXPECT_EQ(out, (QStringList{QStringLiteral("kept"), at("A.so"), at("b.so"), at("sub/c.so"),
                                at("sub/deeper/d.so"), at("zz/e.so")}));
}

TEST(ModuleLocation, NullIsTheExecutable)
{
    EXPECT_EQ(moduleLocation(nullptr),
              QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath());
    // The address of a function leads to the library that contains it, here the one under test.
    // Just the start of the file name is compared, since a version may follow ".so".
    HMODULE utilities = zt4rModuleFromAddress(reinterpret_cast<const void*>(&moduleLocation));
    EXPECT_TRUE(QFileInfo(moduleLocation(utilities)).fileName().startsWith(
        QStringLiteral("libzt4r_utilities.so")));
}

class HelpDocuments : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Takes the place of the desktop: calls are recorded and nothing is started. Returning
        // true reports the document as opened.
        zt4rTestSetShellOpenHook([this](const TShellExecuteCall& call) {
            m_calls.push_back(call);
            return true;
        });
    }
    void TearDown() override
    {
        // The hook holds a pointer to this fixture, so it must be gone before the fixture is
        // destroyed.
        zt4rTestSetShellOpenHook({});
        if (!m_created.isEmpty())
            QFile::remove(m_created);
    }

    std::vector<TShellExecuteCall> m_calls;
    QString m_created;
};

TEST_F(HelpDocuments, LaunchPassesBackslashesToTheShell)
{
    const QString document = QDir(zt4r::test::tempRoot()).filePath(QStringLiteral("QK_ZT4R.pdf"));
    // The temporary QFile creates an empty document and closes it at the end of the statement. It
    // has to exist, because a missing path is refused, as the last check shows.
    QFile(document).open(QIODevice::WriteOnly);
    QWidget owner;
    auto* child = new QWidget(&owner);
    EXPECT_TRUE(LaunchHelpSystem(document, child));
    ASSERT_EQ(m_calls.size(), 1u);
    QString expected = document;
    expected.replace(QLatin1Char('/'), QLatin1Char('\\'));
    EXPECT_EQ(m_calls[0].file, expected);
    EXPECT_EQ(m_calls[0].verb, QStringLiteral("open"));
    // The call was given the child, but the shell gets its top-level window as owner.
    EXPECT_EQ(m_calls[0].owner, reinterpret_cast<HWND>(&owner));
    EXPECT_EQ(m_calls[0].show, SW_SHOWNORMAL);

    EXPECT_FALSE(LaunchHelpSystem(document + QStringLiteral(".missing"), nullptr));
}

// F1 beside the module: the document opens silently; a document the desktop has no program
// for is named with that reason; a missing document is reported as missing.
struct HelpCase {
    const char* what;
    bool present;
    bool opens; // the desktop opens the document
    const char* text; // the message, %1 the document's path; none when empty
};

// Found by GoogleTest through the argument's namespace. It prints the case's name in messages
// instead of the raw bytes of the struct.
void PrintTo(const HelpCase& c, std::ostream* os)
{
    *os << c.what;
}

class HelpDocumentMessages : public HelpDocuments, public ::testing::WithParamInterface<HelpCase> {
};

TEST_P(HelpDocumentMessages, SayWhatHappened)
{
    const HelpCase& c = GetParam();
    // Replaces the hook from SetUp, so that the case decides whether the desktop accepts the
    // document. TearDown removes this one as well.
    zt4rTestSetShellOpenHook([this, &c](const TShellExecuteCall& call) {
        m_calls.push_back(call);
        return c.opens;
    });
    zt4r::test::ScriptedDialogs dialogs;
    // The document has to lie beside the executable, a folder that other test processes may share.
    // The process id keeps their files apart.
    const QString name = QStringLiteral("zt4r_help_%1.pdf").arg(QCoreApplication::applicationPid());
    const QString document = QFileInfo(moduleLocation(nullptr)).dir().filePath(name);
    if (c.present) {
        // Noted before the file is created, so TearDown removes it even if the ASSERT below ends
        // the test.
        m_created = document;
        ASSERT_TRUE(QFile(m_created).open(QIODevice::WriteOnly));
    }
    ShowHelpDocumentation(QStringLiteral("ZT4R"), nullptr, name, nullptr);
    // A present document is offered to the desktop once, even when it is then refused. A missing
    // one must not reach the desktop at all.
    if (c.present) {
        ASSERT_EQ(m_calls.size(), 1u);
        EXPECT_EQ(m_calls[0].localPath, document);
    } else {
        EXPECT_TRUE(m_calls.empty());
    }
    // An empty text stands for silence: no dialog of any kind may appear, not just no message.
    if (QByteArray(c.text).isEmpty()) {
        EXPECT_TRUE(dialogs.shown().empty());
        return;
    }
    ASSERT_EQ(dialogs.messages().size(), 1u);
    EXPECT_EQ(dialogs.messages()[0].caption, QStringLiteral("ZT4R"));
    EXPECT_EQ(dialogs.messages()[0].text, QString::fromLatin1(c.text).arg(document));
}

INSTANTIATE_TEST_SUITE_P(Documents, HelpDocumentMessages,
    ::testing::Values(HelpCase { "Opens", true, true, "" },
        HelpCase { "NoProgramForIt", true, false,
            "No program on this computer opens PDF files.\n\nThe help document is \"%1\".\n" },
        HelpCase { "Missing", false, true,
            "Failed to load \"%1\" help document.\n\nPlease try re-installing the package.\n" }),
    [](const auto& info) { return std::string(info.param.what); });

// A class factory of this process whose objects answer IUnknown only.
class Factory final : public IClassFactory {
public:
    // Lives inside the factory, which is a local of the test, so reference counting must not
    // delete it. AddRef and Release therefore return fixed numbers.
    struct Object final : IUnknown {
        // Follows the COM rule that a refused interface also sets the out pointer to null, so a
        // caller never keeps a stale one.
        HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override
        {
            *out = iid == IID_IUnknown ? this : nullptr;
            return *out ? S_OK : E_NOINTERFACE;
        }
        ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
        ULONG STDMETHODCALLTYPE Release() override { return 1; }
    } object;

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** out) override
    {
        *out = this;
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return 2; }
    ULONG STDMETHODCALLTYPE Release() override { return 1; }
    // The requested interface is passed on to the object, so an unsupported one fails here, after
    // the class has been found.
    HRESULT STDMETHODCALLTYPE CreateInstance(IUnknown* outer, REFIID iid, void** out) override
    {
        lastOuter = outer;
        return object.QueryInterface(iid, out);
    }
    HRESULT STDMETHODCALLTYPE LockServer(BOOL) override { return S_OK; }

    // Starts as a non-null pointer, so finding null afterwards proves that CreateInstance ran and
    // was given no outer object.
    IUnknown* lastOuter = &object;
};

TEST(CreateIUnknown, InterfaceFirstClassSecondNullOnFailure)
{
    const CLSID clsid = {0x11111111, 0x2222, 0x3333, {4, 4, 4, 4, 4, 4, 4, 4}};
    Factory factory;
    DWORD cookie = 0;
    ASSERT_EQ(CoRegisterClassObject(clsid, &factory, CLSCTX_INPROC_SERVER, REGCLS_MULTIPLEUSE,
                                    &cookie),
              S_OK);
    // Class and interface ids share one type, so the compiler accepts them in either order. The
    // swapped call further down fails just because no class is registered under IID_IUnknown.
    EXPECT_EQ(CreateIUnknown(IID_IUnknown, clsid), &factory.object);
    EXPECT_EQ(factory.lastOuter, nullptr);   // not aggregated
    EXPECT_EQ(CreateIUnknown(IID_IClassFactory, clsid), nullptr);   // no such interface
    EXPECT_EQ(CreateIUnknown(clsid, IID_IUnknown), nullptr);        // arguments swapped
    // The registration refers to the local factory and must end before it goes out of scope. The
    // last check shows that the class is then no longer found.
    CoRevokeClassObject(cookie);
    EXPECT_EQ(CreateIUnknown(IID_IUnknown, clsid), nullptr);
}

} // namespace
