#pragma once

#include <QString>

#include <optional>

namespace vandrel {

// A calendar folder's `color` file as "#rrggbb" in lower case: six hex
// digits, three (each doubled) or eight, whose last two (alpha) are dropped;
// blanks around are ignored. Anything else, or no file, is no colour.
std::optional<QString> calendarColourHex(const std::optional<QString> &fileText);

} // namespace vandrel
