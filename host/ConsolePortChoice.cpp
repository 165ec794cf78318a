/*
 * Keeps the pair of console ports as id strings in the component's own settings, so that host and
 * component work from one stored choice.
 */
#include "ConsolePortChoice.h"

#include "IPrefsQuery.h"

#include "win/checkedfile.h"
#include "win/settingslocation.h"

namespace {

// The component opens its settings under this product name.
const QString kComponentProduct = QStringLiteral("zt4r");

} // namespace

ConsolePortChoice ConsolePortChoice::stored()
{
    Zt4rSettings settings(QLatin1String(kZt4rSettingsOrganization), kComponentProduct);
    // A missing or malformed value parses to a null id, the same as no port.
    return {
        QUuid::fromString(settings.value(preferenceSettingsKey(kPrefConsoleInputPort)).toString()),
        QUuid::fromString(settings.value(preferenceSettingsKey(kPrefConsoleOutputPort)).toString())
    };
}

bool ConsolePortChoice::store(QString* error) const
{
    Zt4rSettings settings(QLatin1String(kZt4rSettingsOrganization), kComponentProduct);
    settings.setValue(preferenceSettingsKey(kPrefConsoleInputPort), input.toString());
    settings.setValue(preferenceSettingsKey(kPrefConsoleOutputPort), output.toString());
    QString why;
    // setValue reports nothing, so success is judged by this sync alone.
    if (syncSettingsChecked(settings, &why))
        return true;
    if (error)
        *error = QStringLiteral("the console ports could not be stored (%1)").arg(why);
    return false;
}
