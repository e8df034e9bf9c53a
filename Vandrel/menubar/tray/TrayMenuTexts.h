#pragma once

#include "Vandrel/menubar/MenuBarTexts.h"

#include <QStringList>

namespace vandrel::menubar {

// The disabled entries of the tray's context menu above its actions: the
// date, then "Not signed in", "Nothing else today" or one line per row
// ("TASK: Essay — Due 9:00 AM").
QStringList contextMenuLines(const MenuContent &content);

// The tray icon's tooltip, never empty: the application's name over the
// label's text or, when the label shows none, what the menu window shows first.
QString trayToolTip(const QString &appName, const MenuBarLabel &label, const MenuContent &content);

} // namespace vandrel::menubar
