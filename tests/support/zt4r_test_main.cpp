// Test main: one QApplication for the whole run, with settings and registry redirected into a
// temporary directory of this process (CTest runs every test in its own process).
#include "win/settingslocation.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gmock/gmock.h>

namespace zt4r::test {
extern QString g_tempRoot;
}

int main(int argc, char** argv)
{
    QTemporaryDir temp;
    if (!temp.isValid())
        return 2;
    zt4r::test::g_tempRoot = temp.path();
    QDir(temp.path()).mkpath(QStringLiteral("settings"));
    qputenv("ZT4R_SETTINGS_DIR", QDir(temp.path()).filePath(QStringLiteral("settings")).toLocal8Bit());
    qputenv("ZT4R_REGISTRY", QDir(temp.path()).filePath(QStringLiteral("registry.json")).toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", QDir(temp.path()).filePath(QStringLiteral("xdg")).toLocal8Bit());
    zt4rApplySettingsLocation();
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");

    QApplication app(argc, argv);
    ::testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
