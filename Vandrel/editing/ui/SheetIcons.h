#pragma once

#include <QIcon>
#include <QString>
#include <QStringList>

namespace vandrel {

// The freedesktop icon names that draw one of the sheets' symbols
// ("calendar", "pencil", ...), best first; empty for an unknown symbol.
QStringList sheetIconNames(const QString &symbol);

// The first of those names an installed theme holds ("-symbolic" or plain),
// else the style's nearest icon, else an empty icon.
QIcon sheetIcon(const QString &symbol);

} // namespace vandrel
