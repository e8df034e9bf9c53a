#pragma once

#include <QLatin1String>
#include <QString>

namespace vandrel {

// Which view a main window shows; stored as its raw value under
// "timetableViewMode" in the application's own settings, so every main window
// shows the same.
enum class TimetableViewMode { List, Month, Week };

inline constexpr QLatin1String timetableViewModeKey("timetableViewMode");

// "list", "month", "week"; anything else reads as List.
TimetableViewMode viewModeFromString(const QString &raw);
QString toString(TimetableViewMode mode);

// The stored mode, read afresh; List when absent or unreadable.
TimetableViewMode storedViewMode();
void saveViewMode(TimetableViewMode mode);

} // namespace vandrel
