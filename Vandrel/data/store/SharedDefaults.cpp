#include "Vandrel/data/store/SharedDefaults.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/StandIn.h"
#include "platform/PrivateFolder.h"

#include <QtDebug>

namespace vandrel {

namespace {

std::optional<platform::JsonSettings> openIn(const std::optional<QString> &folder)
{
    if (!folder)
        return std::nullopt;
    return platform::JsonSettings::open(*folder, settingsFileName);
}

} // namespace

std::optional<QString> sharedFolder()
{
    // The suffix is worked out afresh at each call, so the folder follows the environment as it is
    // at that moment.
    return platform::privateFolder(QStandardPaths::GenericDataLocation,
                                  QString::fromLatin1(build::groupId) + StandIn::identitySuffix());
}

std::optional<platform::JsonSettings> sharedDefaults()
{
    return openIn(sharedFolder());
}

bool setShared(QLatin1String key, const QJsonValue &value)
{
    const std::optional<QString> folder = sharedFolder();
    // Writes open the file through JsonSettings::at, while reads go through JsonSettings::open in
    // openIn.
    std::optional<platform::JsonSettings> settings =
        folder ? platform::JsonSettings::at(*folder, settingsFileName) : std::nullopt;
    if (!settings) {
        qWarning().noquote() << QStringLiteral("The shared setting %1 is not kept: there is no shared folder").arg(key);
        return false;
    }
    return settings->setValue(key, value);
}

platform::JsonSettings *appGroupDefaults()
{
    // Initialised once, at the first call; a failed open then is never retried, so the result
    // stays nullptr for the rest of the process.
    static std::optional<platform::JsonSettings> kept = sharedDefaults();
    return kept ? &*kept : nullptr;
}

std::optional<QString> appDataFolder()
{
    return platform::privateFolder(QStandardPaths::GenericDataLocation, QString::fromLatin1(build::appId));
}

std::optional<platform::JsonSettings> standardDefaults()
{
    return openIn(standardFolder());
}

std::optional<QString> standardFolder()
{
    return platform::privateFolder(QStandardPaths::GenericConfigLocation, QString::fromLatin1(build::appId));
}

} // namespace vandrel
