#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QPalette>

#include <functional>
#include <optional>

class QPainter;

namespace vandrel::views {

// The current instant; views take one so tests can fix the time.
using Clock = std::function<QDateTime()>;
Clock systemClock();

// The colours the views draw with, resolved against one palette; built again
// when the palette changes, so light and dark follow the desktop. The
// accents fill marks and blocks; text drawn in one goes through text().
struct ViewColours {
    QColor background; // what the views are drawn on
    QColor primary;
    QColor secondary; // text: primary at 0.55, as far as it reads
    QColor accent;
    QColor focusRing; // the keyboard's ring on the background
    QColor orange;
    QColor green;
    QColor red;

    static ViewColours from(const QPalette &palette);
    // The colour that text meant to be `colour` is drawn in on `fill` (the
    // background when none), read at 4.5:1 at least (readableOn).
    QColor text(const QColor &colour, const std::optional<QColor> &fill = std::nullopt) const;
};

// `colour` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor colour, double opacity);

// The fonts of the main window's views.
QFont rowTitleFont();
QFont rowDetailFont();
QFont countdownFont();
QFont sectionHeaderFont();
QFont emptyDayFont();

// An icon of the desktop's theme for a symbol of the interface ("pencil",
// "trash", ...), or an empty icon when neither the theme nor its fallback
// name has one.
QIcon symbolIcon(const QString &symbol);
QString themeIconName(const QString &symbol);

} // namespace vandrel::views
