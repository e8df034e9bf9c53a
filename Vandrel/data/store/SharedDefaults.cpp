#include "Vandrel/data/store/SharedDefaults.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/StandIn.h"
#include "platform/PrivateFolder.h"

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
    return platform::privateFolder(QStandardPaths::GenericDataLocation,
                                  QString::fromLatin1(build::groupId) + StandIn::identitySuffix());
}

std::optional<platform::JsonSettings> sharedDefaults()
{
    const std::optional<QString> folder = sharedFolder();
    if (!folder)
        return std::nullopt;
    return platform::JsonSettings::at(*folder, settingsFileName);
}

platform::JsonSettings *appGroupDefaults()
{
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
