// Module handles and file paths: the executable, a shared library, and a buffer too small.
#include "win/module.h"
#include "win/olestr.h"
#include "win/winreg.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

// Checks that module handles lead to the right files: null and the program's own handle to the
// executable, an address or a name to the platform library. moduleFile turns a handle into a path,
// or into an empty string when the call reports length 0.
QString moduleFile(HMODULE module)
{
    OLECHAR path[520];
    const DWORD length = GetModuleFileNameW(module, path, 520);
    return length ? qStringFromOle(path) : QString();
}

TEST(Module, NullModuleAndThisModuleAreTheExecutable)
{
    const QString exe = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
    EXPECT_EQ(moduleFile(nullptr), exe);
    EXPECT_EQ(ZT4R_THIS_MODULE(), GetModuleHandleW(nullptr));
    EXPECT_EQ(moduleFile(ZT4R_THIS_MODULE()), exe);
}

TEST(Module, ALibraryIsFoundByAddressAndByName)
{
    // Any function of the platform library would do here; its address is what selects the module.
    HMODULE platform = zt4rModuleFromAddress(reinterpret_cast<const void*>(&RegCloseKey));
    ASSERT_NE(platform, nullptr);
    EXPECT_NE(platform, ZT4R_THIS_MODULE());
    const QFileInfo file(moduleFile(platform));
    EXPECT_TRUE(file.isAbsolute());
    EXPECT_TRUE(file.fileName().startsWith(QStringLiteral("libzt4r_platform.so")));
    EXPECT_EQ(GetModuleHandleW(oleLiteral(u"LIBZT4R_PLATFORM.SO")), platform);
    EXPECT_EQ(GetModuleHandleW(oleLiteral(u"no_such_module")), nullptr);
    EXPECT_EQ(zt4rModuleFromAddress(nullptr), nullptr);
}

TEST(Module, APathThatDoesNotFitIsCut)
{
    const QString full = moduleFile(nullptr);
    ASSERT_GT(full.size(), 5);
    OLECHAR small[5];
    // Four units and the terminating 0 fill the buffer. The result is the buffer size, 5, and not
    // the 4 units copied, which is how a caller notices the cut.
    EXPECT_EQ(GetModuleFileNameW(nullptr, small, 5), 5u);
    EXPECT_EQ(qStringFromOle(small), full.left(4));
    EXPECT_EQ(GetModuleFileNameW(reinterpret_cast<HMODULE>(uintptr_t(16)), small, 5), 0u);
}

} // namespace
