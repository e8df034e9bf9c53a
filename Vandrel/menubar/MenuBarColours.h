#pragma once

#include "Vandrel/menubar/MenuBarTexts.h"

#include <QColor>
#include <QPalette>

namespace vandrel::menubar {

// The five colours of the menu-bar views, from the palette they are drawn
// with (read again when it changes); soon and now are fixed system colours,
// not the appearance-dependent accents.
struct MenuBarColours {
    QColor menuAccent; // countdowns of the menu rows
    QColor labelBase;  // the icon's primary layer
    QColor iconIdle;
    QColor iconSoon;
    QColor iconNow;

    static MenuBarColours from(const QPalette &palette);
    QColor iconColour(IconTone tone) const;
};

} // namespace vandrel::menubar
