#pragma once

#include "Tessaly/core/RowModel.h"

#include <variant>

// What each family shows for an entry, as plain values the painters draw.
namespace tessaly {

// --- small ---

struct SmallCard {
    QString id;
    QString title;
    std::optional<QString> timeText; // none while it runs
    QString countdownLabel;          // "Starts in", "Ends in"; empty: none
    QDateTime countdownTarget;
};

struct SmallModel {
    QString date; // "Mon, Mar 2"
    std::optional<SmallCard> card; // none: "Nothing else today"
    enum class Bottom { None, LocalItems, Tasks, More } bottom = Bottom::None;
    struct Line {
        QString id;
        QString text;
        std::optional<QColor> barColour; // none: the accent colour
    };
    QList<Line> localItems; // at most two; see localLinesShown
    QString bottomText;     // "1 task today", "3 tasks today", "+2 more today"
    QString bottomLink;     // the first task's id
};

SmallModel smallModel(const CalendarEntry &entry, const QTimeZone &zone);

inline constexpr double smallSpacing = 4;     // between the date, the card and the bottom
inline constexpr double smallLineSpacing = 2; // between the local lines

// The heights the small family is laid out with, in pixels.
struct SmallHeights {
    double available = 0; // the content area
    double date = 0;      // the date line
    double card = 0;      // the card, or the "Nothing else today" line
    double line = 0;      // one bottom line
};

// How many of the local lines are drawn: all of them when they fit under
// the date and the card, else the first alone.
qsizetype localLinesShown(const SmallModel &model, const SmallHeights &heights);

// --- medium ---

inline constexpr int mediumBudget = 8;

struct MediumModel {
    QString heading; // "Monday, Mar 2"
    QList<CalendarEvent> shown;
    qsizetype todayCount = 0;
    QList<CalendarEvent> tomorrowShown;
    qsizetype tomorrowCount = 0;
    RowLayout layout = RowLayout::DetailLine;

    bool nothingToday() const { return shown.isEmpty(); }
    qsizetype moreToday() const { return todayCount - shown.size(); }
    qsizetype moreTomorrow() const { return tomorrowCount - tomorrowShown.size(); }
};

MediumModel mediumModel(const CalendarEntry &entry, const QTimeZone &zone);

// --- large ---

inline constexpr int largeBudget = 20;

struct Row {
    struct Header {
        QDateTime day;
        bool first = false;
    };
    struct Event {
        CalendarEvent item;
        QDateTime day;
    };
    struct Empty {
        QDateTime day;
    };
    struct More {
        qsizetype count = 0;
        std::optional<QString> firstHiddenID;
    };
    std::variant<Header, Event, Empty, More> value;

    // "h<seconds>", "e<id>-<seconds>", "x<seconds>", "more".
    QString identifier() const;
};

// Seconds since 1970 in the shortest form that reads back, ".0" when whole.
QString secondsText(const QDateTime &moment);

QList<QDateTime> largeDays(const QDateTime &date, const QTimeZone &zone);
QList<CalendarEvent> dayEvents(const CalendarEntry &entry, const QDateTime &day, const QTimeZone &zone);
QList<Row> buildRows(const CalendarEntry &entry, const QList<QDateTime> &days, bool includeHeaders,
                     const QTimeZone &zone);
int lineCost(const Row &row, const CalendarEntry &entry);
QList<Row> trimRows(const QList<Row> &rows, int budget, const CalendarEntry &entry);
QString dayTitle(const QDateTime &day, const QDateTime &date);
// The rows the large family shows for an entry.
QList<Row> largeRows(const CalendarEntry &entry, const QTimeZone &zone);

} // namespace tessaly
