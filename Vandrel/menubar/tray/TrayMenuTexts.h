#pragma once

#include "Vandrel/menubar/MenuBarTexts.h"

#include <QStringList>

namespace vandrel::menubar {

// The disabled entries of the tray's context menu above its actions: the
// date, then "Not signed in", "Nothing else today" or one line per row
// ("TASK: Essay — Due 9:00 AM").
QStringList contextMenuLines(const MenuContent &content);

} // namespace vandrel::menubar
