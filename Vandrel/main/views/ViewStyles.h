#pragma once

#include <QColor>
#include <QDateTime>
#include <QFont>
#include <QIcon>
#include <QPalette>

#include <functional>

class QPainter;

namespace vandrel::views {

// The current instant; views take one so tests can fix the time.
using Clock = std::function<QDateTime()>;
Clock systemClock();

// The colours the views draw with, resolved against one palette; built again
// when the palette changes, so light and dark follow the desktop.
struct ViewColours {
    QColor primary;
    QColor secondary;
    QColor accent;
    QColor orange;
    QColor green;
    QColor red;

    static ViewColours from(const QPalette &palette);
};

// `colour` with its alpha multiplied by `opacity`.
QColor withOpacity(QColor colour, double opacity);

// The keyboard's ring around a painted part (a day, an item): the palette's
// highlight, 2 px wide, just inside `rect`.
void drawFocusRing(QPainter &painter, const QRectF &rect, qreal radius, const QPalette &palette);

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
