#pragma once

#include "platform/JsonSettings.h"

#include <QLatin1String>
#include <QString>

#include <array>
#include <optional>

namespace vandrel {

// Keys of the settings that the application and the widget share.
namespace SharedKey {
inline constexpr QLatin1String hasLaunchedBefore("hasLaunchedBefore");
inline constexpr QLatin1String grantedScopes("grantedScopes");
inline constexpr QLatin1String googleAccountEmail("googleAccountEmail");
inline constexpr QLatin1String appleCalendarIDs("appleCalendarIDs");
inline constexpr QLatin1String appleCalendarsHiddenInWindow("appleCalendarsHiddenInWindow");
inline constexpr QLatin1String appleCalendarsInWidgets("appleCalendarsInWidgets");
inline constexpr QLatin1String showMenuBar("showMenuBar");
// The calendars on this computer: the student's answer to our access prompt
// ("granted" or "denied"; absent until asked) and the folder they live in.
inline constexpr QLatin1String localCalendarAccess("localCalendarAccess");
inline constexpr QLatin1String localCalendarRoot("localCalendarRoot");

inline constexpr std::array all = {
    hasLaunchedBefore, grantedScopes, googleAccountEmail, appleCalendarIDs,
    appleCalendarsHiddenInWindow, appleCalendarsInWidgets, showMenuBar,
    localCalendarAccess, localCalendarRoot,
};
} // namespace SharedKey

// The folder the application and the widget share (`$XDG_DATA_HOME/<group id>`,
// private to the user); absent when it cannot be created.
std::optional<QString> sharedFolder();

// The shared settings, opened afresh for one access; absent when they cannot
// be opened (then a read gives the key's absent value).
std::optional<platform::JsonSettings> sharedDefaults();

// Writes one shared setting; an undefined value removes it. False, with one
// line naming the file and why, when it was not written: also when the file
// cannot be opened at all (a folder, a FIFO or a device in its place).
bool setShared(QLatin1String key, const QJsonValue &value);

// The shared settings as opened at the first call and kept for the life of the
// process; nullptr when they could not be opened then. Backs the menu-bar switch.
platform::JsonSettings *appGroupDefaults();

// The application's own data folder (`$XDG_DATA_HOME/<app id>`, private to
// the user); absent when it cannot be created.
std::optional<QString> appDataFolder();

// The application's own settings, in its configuration folder.
std::optional<platform::JsonSettings> standardDefaults();
// That folder (absent when it cannot be created), and the settings file's
// name there and in the shared folder.
std::optional<QString> standardFolder();
inline const QString settingsFileName = QStringLiteral("settings.json");

} // namespace vandrel
