/*
 * Converts widget families and rendering modes to and from the names used for them.
 */
#include "Tessaly/core/WidgetFamily.h"

namespace tessaly {

QString familyName(WidgetFamily family)
{
    switch (family) {
    case WidgetFamily::Small:
        return QStringLiteral("small");
    case WidgetFamily::Medium:
        return QStringLiteral("medium");
    case WidgetFamily::Large:
        return QStringLiteral("large");
    }
    // Reached only for a value outside the enum; no family's name matches what it returns.
    return {};
}

std::optional<WidgetFamily> familyFromName(const QString &name)
{
    for (const WidgetFamily family : allFamilies) {
        // Matching is exact and case-sensitive, so "Small" gives no family.
        if (familyName(family) == name)
            return family;
    }
    return std::nullopt;
}

std::optional<RenderingMode> renderingModeFromName(const QString &name)
{
    // Both "fullColor" and "full" name full colour; any other name, or another case, gives none.
    if (name == QLatin1String("fullColor") || name == QLatin1String("full"))
        return RenderingMode::FullColour;
    if (name == QLatin1String("accented"))
        return RenderingMode::Accented;
    if (name == QLatin1String("vibrant"))
        return RenderingMode::Vibrant;
    return std::nullopt;
}

} // namespace tessaly
