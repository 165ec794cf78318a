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
    // The folder's own files come before its sub-folders' files (NS_Utilities::enumDirectory).
    const QString b = place(QStringLiteral("b.so"), "zt4r_test_addon");
    const QString c = place(QStringLiteral("C.so"), "zt4r_test_addon");
    const QString x = place(QStringLiteral("a/x.so"), "zt4r_test_addon");
    const QString a = place(QStringLiteral("A1.so"), "zt4r_test_addon");
    TAddOnList list;
    list.load(m_folder.path());
    EXPECT_EQ(loadedFiles(list), (QStringList { a, b, c, x }));
}

TEST_F(AddOnFolder, AMissingFolderLoadsNothing)
{
    TAddOnList list;
    list.load(m_folder.filePath(QStringLiteral("Plugins/")));
    EXPECT_TRUE(list.descriptors().isEmpty());
}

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
