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

// The shared settings, opened afresh for one access; absent without a shared
// folder. Whatever is in the file's place, a read of what cannot be read
// gives the key's absent value, and a write that fails says so in one line
// and returns false.
std::optional<platform::JsonSettings> sharedDefaults();

// The shared settings as opened at the first call and kept for the life of the
// process; nullptr when there was no shared folder then. Backs the menu-bar switch.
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
