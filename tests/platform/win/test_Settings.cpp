// Settings land below ZT4R_SETTINGS_DIR, user and system scope apart, native and INI alike.
#include "win/settingslocation.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>

#include <gtest/gtest.h>

namespace {

// Pairs native and INI format with user and system scope, writes one value through a settings
// object for each pairing, syncs it to disk and checks that the resulting file sits in the folder
// expected for its scope.
TEST(SettingsLocation, BothScopesAndFormatsLiveBelowTheDirectory)
{
    // canonicalPath() is empty for a directory that does not exist, so the directory has to be
    // there before the test runs.
    const QString dir = QDir(qEnvironmentVariable("ZT4R_SETTINGS_DIR")).canonicalPath();
    ASSERT_FALSE(dir.isEmpty());
    struct Case {
        QSettings::Format format;
        QSettings::Scope scope;
        QString folder;
    };
    const Case cases[] = {
        {QSettings::NativeFormat, QSettings::UserScope, dir},
        {QSettings::IniFormat, QSettings::UserScope, dir},
        {QSettings::NativeFormat, QSettings::SystemScope, dir + QStringLiteral("/system")},
        {QSettings::IniFormat, QSettings::SystemScope, dir + QStringLiteral("/system")},
    };
    for (const Case& c : cases) {
        QSettings settings(c.format, c.scope, QString::fromLatin1(kZt4rSettingsOrganization),
                           QStringLiteral("zt4r"));
        settings.setValue(QStringLiteral("/preferences/enum8"), QStringLiteral("{port}"));
        settings.sync();
        EXPECT_EQ(settings.status(), QSettings::NoError);
        const QFileInfo file(settings.fileName());
        EXPECT_TRUE(file.exists()) << qPrintable(settings.fileName());
        // The parent folder is compared, not the file name, so the two formats may name their
        // files differently.
        EXPECT_EQ(QFileInfo(file.absolutePath()).canonicalFilePath(),
                  c.folder + QLatin1Char('/') + QString::fromLatin1(kZt4rSettingsOrganization));
    }
}

} // namespace
