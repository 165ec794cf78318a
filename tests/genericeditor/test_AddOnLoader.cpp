// The plug-in loader: which files of the plug-in folder are loaded, in which order, and that a
// rejected file or a released plug-in leaves no module loaded.
#include "TAddOnDescriptor.h"

#include "IGenericEditorPluginInterface.h"
#include "ITestAddOnProbe.h"
#include "TestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <elf.h>

#include <limits>

namespace {

QString builtAddOn(const char* name)
{
    return QStringLiteral(ZT4R_TEST_ADDON_DIR "/") + QLatin1String(name) + QStringLiteral(".so");
}

// True when the file is mapped into the process now.
bool isLoaded(const QString& path)
{
    void* handle = dlopen(QFile::encodeName(path).constData(), RTLD_NOW | RTLD_NOLOAD);
    if (!handle)
        return false;
    dlclose(handle);
    return true;
}

class AddOnFolder : public ::testing::Test {
protected:
    // Places a copy of a built file (or a text) under name in the folder.
    QString place(const QString& name, const char* builtName)
    {
        const QString path = m_folder.filePath(name);
        QDir().mkpath(QFileInfo(path).absolutePath());
        EXPECT_TRUE(QFile::copy(builtAddOn(builtName), path)) << path.toStdString();
        return path;
    }
    QString placeText(const QString& name)
    {
        const QString path = m_folder.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("this is no library\n");
        return path;
    }
    static QStringList loadedFiles(const TAddOnList& list)
    {
        QStringList files;
        for (const TAddOnDescriptor* descriptor : list.descriptors())
            files.append(QFileInfo(descriptor->library->fileName()).absoluteFilePath());
        return files;
    }

    QTemporaryDir m_folder;
};

TEST_F(AddOnFolder, LoadsExactlyTheModulesWithAPlugIn)
{
    const QString upper = place(QStringLiteral("EDITOR.SO"), "zt4r_test_addon");
    const QString mixed = place(QStringLiteral("sub/x.So"), "zt4r_test_addon");
    const QString rejected[] = {
        place(QStringLiteral("editor.so.bak"), "zt4r_test_addon"),
        place(QStringLiteral("readme.txt"), "zt4r_test_addon"),
        place(QStringLiteral("libversioned.so.1"), "zt4r_test_addon"),
        place(QStringLiteral("noexport.so"), "zt4r_test_addon_noexport"),
        place(QStringLiteral("nullfactory.so"), "zt4r_test_addon_nullfactory"),
        placeText(QStringLiteral("broken.so")),
    };

    {
        TAddOnList list;
        list.load(m_folder.path());
        EXPECT_EQ(loadedFiles(list), (QStringList { upper, mixed }));
        for (const TAddOnDescriptor* descriptor : list.descriptors()) {
            EXPECT_TRUE(descriptor->id.isNull());
            EXPECT_NE(descriptor->addOn, nullptr);
            EXPECT_EQ(descriptor->dir.absolutePath(),
                QFileInfo(descriptor->library->fileName()).absolutePath());
        }
        EXPECT_TRUE(isLoaded(upper));
        EXPECT_TRUE(isLoaded(mixed));
        for (const QString& path : rejected)
            EXPECT_FALSE(isLoaded(path)) << path.toStdString();
        EXPECT_FALSE(list.servicesHandedOut);
    }
    // The list releases each plug-in and unloads its file.
    EXPECT_FALSE(isLoaded(upper));
    EXPECT_FALSE(isLoaded(mixed));
}

TEST_F(AddOnFolder, LoadOrderIsByNameWithoutRegardToCase)
{
    // A sub-folder's files load at the sub-folder's place in the name order.
    const QString b = place(QStringLiteral("b.so"), "zt4r_test_addon");
    const QString c = place(QStringLiteral("C.so"), "zt4r_test_addon");
    const QString x = place(QStringLiteral("a/x.so"), "zt4r_test_addon");
    const QString a = place(QStringLiteral("A1.so"), "zt4r_test_addon");
    TAddOnList list;
    list.load(m_folder.path());
    EXPECT_EQ(loadedFiles(list), (QStringList { x, a, b, c }));
}

TEST_F(AddOnFolder, AMissingFolderLoadsNothing)
{
    TAddOnList list;
    list.load(m_folder.filePath(QStringLiteral("Plugins/")));
    EXPECT_TRUE(list.descriptors().isEmpty());
}

// Warnings of the component's log while a test runs.
class WarningRecorder {
public:
    WarningRecorder() { s_previous = qInstallMessageHandler(&WarningRecorder::record); }
    ~WarningRecorder() { qInstallMessageHandler(s_previous); }
    static inline QStringList warnings;

private:
    static void record(QtMsgType type, const QMessageLogContext& context, const QString& text)
    {
        if (type == QtWarningMsg)
            warnings.append(text);
        s_previous(type, context, text);
    }
    static inline QtMessageHandler s_previous = nullptr;
};

// A copy of a real plug-in that is not whole, or not of this machine: how many bytes of the
// file are kept (negative: counted back from its end), whether its machine is changed and
// whether its header names no section table (as a stripped-down file's may).
struct DamagedCopy {
    const char* what;
    qint64 keep;
    bool otherMachine;
    bool noSectionTable = false;
};
constexpr qint64 kWholeFile = std::numeric_limits<qint64>::max();

void PrintTo(const DamagedCopy& copy, std::ostream* os)
{
    *os << copy.what;
}

class DamagedAddOn : public AddOnFolder, public ::testing::WithParamInterface<DamagedCopy> { };

// An interrupted copy into the folder would kill the process inside the dynamic loader.
TEST_P(DamagedAddOn, IsSkippedWithAWarningAndTheOthersLoad)
{
    const QString good = place(QStringLiteral("good.so"), "zt4r_test_addon");
    const QString damaged = place(QStringLiteral("damaged.so"), "zt4r_test_addon");
    {
        QFile file(damaged);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        const qint64 keep = GetParam().keep < 0 ? file.size() + GetParam().keep
                                                : std::min(GetParam().keep, file.size());
        if (GetParam().otherMachine) {
            const quint16 machine = 0x7fff; // no machine this build runs on
            ASSERT_TRUE(file.seek(offsetof(Elf64_Ehdr, e_machine)));
            file.write(reinterpret_cast<const char*>(&machine), sizeof machine);
        }
        if (GetParam().noSectionTable) {
            const Elf64_Off offset = 0;
            const Elf64_Half count = 0;
            ASSERT_TRUE(file.seek(offsetof(Elf64_Ehdr, e_shoff)));
            file.write(reinterpret_cast<const char*>(&offset), sizeof offset);
            ASSERT_TRUE(file.seek(offsetof(Elf64_Ehdr, e_shnum)));
            file.write(reinterpret_cast<const char*>(&count), sizeof count);
        }
        ASSERT_TRUE(file.resize(keep));
    }
    WarningRecorder recorder;
    WarningRecorder::warnings.clear();
    TAddOnList list;
    list.load(m_folder.path());
    EXPECT_EQ(loadedFiles(list), QStringList { good });
    EXPECT_FALSE(isLoaded(damaged));
    ASSERT_EQ(WarningRecorder::warnings.size(), 1);
    EXPECT_TRUE(WarningRecorder::warnings[0].contains(damaged))
        << WarningRecorder::warnings[0].toStdString();
}

INSTANTIATE_TEST_SUITE_P(Copies, DamagedAddOn,
    ::testing::Values(DamagedCopy { "empty", 0, false }, DamagedCopy { "half a header", 32, false },
        DamagedCopy { "cut inside the segments", 0x3000, false },
        DamagedCopy { "cut inside the segments, no section table", 0x3000, false, true },
        DamagedCopy { "cut inside the section table", -100, false },
        DamagedCopy { "another machine", kWholeFile, true }));

TEST(AddOnDescriptor, ReleasesThePlugInBeforeItUnloadsTheFile)
{
    static QStringList events;
    events.clear();
    const QString path = builtAddOn("zt4r_test_addon");
    auto* library = new QLibrary(path);
    auto factory = reinterpret_cast<TAddOnFactory>(library->resolve(kAddOnFactoryName));
    ASSERT_NE(factory, nullptr);
    IGenericEditorPluginInterface* addOn = factory();
    ITestAddOnProbe* probe = nullptr;
    ASSERT_EQ(addOn->QueryInterface(IID_ITestAddOnProbe, reinterpret_cast<void**>(&probe)), S_OK);
    // The recorder runs inside the plug-in; it must still be loaded when it reports its end.
    probe->setRecorder([](const char* event) {
        events.append(QString::fromLatin1(event)
            + (isLoaded(builtAddOn("zt4r_test_addon")) ? QString() : QStringLiteral(" unloaded")));
    });
    probe->Release();
    delete new TAddOnDescriptor(QUuid(), library, addOn, QFileInfo(path).dir());
    EXPECT_EQ(events, QStringList { QStringLiteral("destroyed") });
    EXPECT_FALSE(isLoaded(path));
}

} // namespace
