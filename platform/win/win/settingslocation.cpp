#include "win/settingslocation.h"

#include "win/platformlog.h"
#include "win/regularfile.h"

#include <QDir>
#include <QHash>
#include <QMutex>
#include <QTemporaryDir>

#include <memory>

namespace {

// The settings files refused in this run, each with the stand-in that takes its place.
class RefusedSettings {
public:
    static RefusedSettings& instance()
    {
        static RefusedSettings refused;
        return refused;
    }

    // The file to open for the settings kept in file: the file itself, or its stand-in once it
    // has been refused.
    QString fileToOpen(const QString& file)
    {
        QMutexLocker guard(&m_lock);
        if (const auto known = m_standIns.constFind(file); known != m_standIns.constEnd())
            return *known;
        const QString why = refusalOfFileAt(file, kLargestSettingsFile);
        if (why.isEmpty())
            return file;
        // Without a folder of its own the stand-in has no name: its settings are not written.
        if (!m_folder)
            m_folder = std::make_unique<QTemporaryDir>();
        const QString standIn = m_folder->isValid()
            ? m_folder->filePath(QStringLiteral("%1.conf").arg(m_standIns.size()))
            : QString();
        m_standIns.insert(file, standIn);
        qCWarning(lcPlatform).noquote()
            << QStringLiteral("settings not read from '%1': %2. The editor starts without "
                              "them and leaves the file as it is; changes to them last until "
                              "the editor ends.")
                   .arg(file, why);
        return standIn;
    }

private:
    QMutex m_lock;
    std::unique_ptr<QTemporaryDir> m_folder; // made at the first refusal
    QHash<QString, QString> m_standIns;
};

} // namespace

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

QString zt4rSettingsFile(
    QSettings::Scope scope, const QString& organisation, const QString& application)
{
    // Qt keeps the folder of a scope to itself. The name of settings that nobody keeps tells
    // it, and opening them reads nothing: Qt reads only files that are there.
    static const QString probe = QStringLiteral("zt4r-settings-folder-probe");
    const QString probeTail = probe + QLatin1Char('/') + probe + QStringLiteral(".conf");
    const QString probeFile = QSettings(QSettings::NativeFormat, scope, probe, probe).fileName();
    if (probeFile.endsWith(probeTail))
        return probeFile.chopped(probeTail.size()) + organisation + QLatin1Char('/') + application
            + QStringLiteral(".conf");
    // Should Qt ever name files otherwise, the settings themselves tell their name.
    return QSettings(QSettings::NativeFormat, scope, organisation, application).fileName();
}

Zt4rSettings::Zt4rSettings(const QString& organisation, const QString& application, Scope scope)
    : QSettings(RefusedSettings::instance().fileToOpen(
                    zt4rSettingsFile(scope, organisation, application)),
        QSettings::NativeFormat)
{
}
