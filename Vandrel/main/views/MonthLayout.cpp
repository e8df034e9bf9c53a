/*
 * Builds the month view's pieces from plain dates: the title, the weekday header, the grid cells
 * with their leading blanks, the paging limits inside the loaded window, the day kept selected
 * across month changes, a day cell's dots, and the cell rectangles. A cell's rectangle follows
 * from its index and the grid width alone, so monthCellAt finds a hit by testing each index in
 * turn.
 */
#include "Vandrel/main/views/MonthLayout.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/main/views/CalendarShared.h"

namespace vandrel::views {

QString monthTitle(QDate month, const QLocale &locale)
{
    return locale.standaloneMonthName(month.month(), QLocale::LongFormat) + u' ' + locale.toString(month, u"yyyy");
}

QStringList weekdaySymbols(const QLocale &locale)
{
    QStringList symbols;
    const int first = locale.firstDayOfWeek();
    // Qt numbers weekdays 1 (Monday) to 7 (Sunday); the modulo wraps past Sunday, e.g. with Sunday
    // first (7), i = 1 gives (6 + 1) % 7 + 1 = 1, Monday.
    for (int i = 0; i < 7; ++i)
        symbols << locale.standaloneDayName((first - 1 + i) % 7 + 1, QLocale::NarrowFormat);
    return symbols;
}

QList<std::optional<QDate>> monthGridDays(QDate month, const QLocale &locale)
{
    const QDate first(month.year(), month.month(), 1);
    // Example: the 1st a Wednesday (3) with Monday first (1) gives (3 - 1 + 7) % 7 = 2 blanks;
    // with Sunday first (7), (3 - 7 + 7) % 7 = 3.
    const int blanks = (first.dayOfWeek() - locale.firstDayOfWeek() + 7) % 7;
    QList<std::optional<QDate>> cells(blanks);
    for (int i = 0; i < first.daysInMonth(); ++i)
        cells.append(first.addDays(i));
    return cells;
}

bool monthCanGoBack(QDate month, const QDateTime &now)
{
    const QDate first = firstLoadedDay(now);
    // Compared with the 1st of the first loaded day's month, so that month itself is the earliest
    // that can be shown.
    return month > QDate(first.year(), first.month(), 1);
}

bool monthCanGoForward(QDate month, const QDateTime &now)
{
    return month.addMonths(1) <= lastLoadedDay(now);
}

const PageRules &monthPages()
{
    static constexpr PageRules rules{
        [](QDate month, int pages) { return month.addMonths(pages); },
        [](QDate month) { return monthTitle(month); },
        monthCanGoBack,
        monthCanGoForward,
    };
    return rules;
}

QDate selectionAfterMonthChange(QDate selected, QDate newMonth, QDate today)
{
    const auto sameMonth = [](QDate a, QDate b) { return a.year() == b.year() && a.month() == b.month(); };
    if (sameMonth(selected, newMonth))
        return selected;
    if (sameMonth(today, newMonth))
        return today;
    return QDate(newMonth.year(), newMonth.month(), 1);
}

DayDots dayDots(const QList<CalendarEvent> &dayItems, const ViewColours &colours)
{
    DayDots dots;
    for (qsizetype i = 0; i < dayItems.size() && i < 4; ++i) {
        const CalendarEvent &e = dayItems[i];
        dots.colours << colourFromHex(e.effectiveColourHex()).value_or(e.isTask() ? colours.orange : colours.accent);
    }
    // Dots stop at four while "more" starts at five, so a day with exactly four items shows four
    // dots and no "+".
    dots.more = dayItems.size() >= 5;
    return dots;
}

QRectF monthCellRect(int index, qreal width)
{
    // Six gaps between seven columns; e.g. width 300 gives (300 - 12) / 7 ≈ 41.1, and index 9
    // falls in row 1, column 2, at x ≈ 86.3, y = 54.
    const qreal column = (width - 6 * monthCellSpacing) / 7;
    const int row = index / 7;
    const int col = index % 7;
    return QRectF(col * (column + monthCellSpacing), row * (monthCellHeight + monthCellSpacing), column,
                  monthCellHeight);
}

int monthCellAt(const QPointF &point, qreal width, int cellCount)
{
    // A point in a 2-wide gap between cells hits none and gives -1.
    for (int i = 0; i < cellCount; ++i) {
        if (monthCellRect(i, width).contains(point))
            return i;
    }
    return -1;
}

} // namespace vandrel::views
