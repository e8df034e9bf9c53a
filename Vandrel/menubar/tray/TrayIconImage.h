#pragma once

#include "Vandrel/menubar/MenuBarColours.h"

#include <QIcon>
#include <QImage>

namespace vandrel::menubar {

// The tray's picture of the label's icon at `size` px: the calendar (the
// theme's when `themed` has one, else our own drawn in the base colour),
// and for "calendar.badge.clock" a clock badge in the soon or now colour,
// cut out of the calendar at the bottom right.
QImage trayIconImage(const MenuBarIcon &icon, const MenuBarColours &colours, int size, const QIcon &themed = {});

// What the tray shows: while idle the theme's calendar itself, so that the
// desktop may draw it in its own style; otherwise the pictures above at the
// sizes trays ask for.
QIcon trayIcon(const MenuBarIcon &icon, const MenuBarColours &colours, const QIcon &themed);

// The icon theme's calendar; null when the theme has none.
QIcon themedCalendarIcon();

} // namespace vandrel::menubar
