#pragma once

#include <QList>
#include <QString>

#include <optional>

namespace tessaly {

// The sizes the widget comes in, in the order it offers them.
enum class WidgetFamily { Small, Medium, Large };

inline constexpr WidgetFamily allFamilies[] = {WidgetFamily::Small, WidgetFamily::Medium, WidgetFamily::Large};

// "small", "medium", "large".
QString familyName(WidgetFamily family);
std::optional<WidgetFamily> familyFromName(const QString &name);

// What the widget declares of itself.
namespace WidgetInfo {
inline constexpr char kind[] = "CalendarWidget";
inline constexpr char displayName[] = "Vandrel";
inline constexpr char description[] = "Class timetable, events and daily tasks.";
} // namespace WidgetInfo

// How the rows are tinted: full colour, or one of the two tinted modes in
// which rows have no fills and accentable titles take the accent colour.
enum class RenderingMode { FullColour, Accented, Vibrant };
std::optional<RenderingMode> renderingModeFromName(const QString &name);

} // namespace tessaly
