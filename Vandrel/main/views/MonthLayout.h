#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/main/views/ViewStyles.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QRectF>
#include <QStringList>

#include <optional>

namespace vandrel::views {

struct PageRules;

// The month's name and year ("December 2026").
QString monthTitle(QDate month, const QLocale &locale = QLocale());

// The shortest weekday names, the locale's first weekday first.
QStringList weekdaySymbols(const QLocale &locale = QLocale());

// The grid's cells: blanks before the first day so it falls under its
// weekday, then one cell per day; nothing after the last day.
QList<std::optional<QDate>> monthGridDays(QDate month, const QLocale &locale = QLocale());

// The back and forward limits of the month shown, inside the fetch window.
bool monthCanGoBack(QDate month, const QDateTime &now);
bool monthCanGoForward(QDate month, const QDateTime &now);
// The month view's pages, a month each.
const PageRules &monthPages();

// The day selected after the month changes: kept when it lies in the new
// month, else today when today does, else the new month's first day.
QDate selectionAfterMonthChange(QDate selected, QDate newMonth, QDate today);

// A day cell's dots: the colours of its first four items, and "+" from five.
struct DayDots {
    QList<QColor> colours;
    bool more = false;
};
DayDots dayDots(const QList<CalendarEvent> &dayItems, const ViewColours &colours);

// Cell rectangles in a grid of `width`, 7 columns, 2 apart, rows 52 high.
inline constexpr qreal monthCellHeight = 52;
inline constexpr qreal monthCellSpacing = 2;
inline constexpr qreal monthGridHeight = 324;
QRectF monthCellRect(int index, qreal width);
// The cell index at `point`, or -1.
int monthCellAt(const QPointF &point, qreal width, int cellCount);

} // namespace vandrel::views
