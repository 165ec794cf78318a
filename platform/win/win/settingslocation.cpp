#include "win/settingslocation.h"

#include <QDir>
#include <QSettings>

void zt4rApplySettingsLocation()
{
    const QString dir = qEnvironmentVariable("ZT4R_SETTINGS_DIR");
    if (dir.isEmpty())
        return;
    const QString system = QDir(dir).filePath(QStringLiteral("system"));
    for (QSettings::Format format : {QSettings::NativeFormat, QSettings::IniFormat}) {
        QSettings::setPath(format, QSettings::UserScope, dir);
        QSettings::setPath(format, QSettings::SystemScope, system);
    }
}
