#include "ConsolePortChoice.h"

#include "IPrefsQuery.h"

#include "win/settingslocation.h"

#include <QSettings>

namespace {

// The component opens its settings under this product name.
const QString kComponentProduct = QStringLiteral("zt4r");

} // namespace

ConsolePortChoice ConsolePortChoice::stored()
{
    QSettings settings(QLatin1String(kZt4rSettingsOrganization), kComponentProduct);
    return {
        QUuid::fromString(settings.value(preferenceSettingsKey(kPrefConsoleInputPort)).toString()),
        QUuid::fromString(settings.value(preferenceSettingsKey(kPrefConsoleOutputPort)).toString())
    };
}

void ConsolePortChoice::store() const
{
    QSettings settings(QLatin1String(kZt4rSettingsOrganization), kComponentProduct);
    settings.setValue(preferenceSettingsKey(kPrefConsoleInputPort), input.toString());
    settings.setValue(preferenceSettingsKey(kPrefConsoleOutputPort), output.toString());
}
