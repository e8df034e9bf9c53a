#pragma once

#include "Tessaly/core/Timeline.h"

#include <QColor>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>

// The widget's item row as plain values: what to draw, in which colours (as
// roles the view resolves against its palette), decided at the entry's date.
namespace tessaly {

enum class RowLayout { Inline, DetailLine, OwnLine };

// A colour of the row: a palette role, or a colour of the item's own.
struct Paint {
    enum class Role { Primary, Secondary, Accent, Orange, Custom };
    Role role = Role::Primary;
    QColor custom;
    double opacity = 1;

    static Paint of(Role role, double opacity = 1) { return {role, {}, opacity}; }
    static Paint colour(const QColor &colour) { return {Role::Custom, colour, 1}; }
    friend bool operator==(const Paint &, const Paint &) = default;
};

// The countdown slot of a row: nothing, the start time, or a countdown whose
// label, target and kind (duration or live timer) hold for the entry.
struct CountdownSlot {
    enum class Kind { None, StartTime, Duration, LiveTimer };
    Kind kind = Kind::None;
    QString label; // "starts in", "due in", "ends in"
    QDateTime target;
    QString text;  // the start time, or the duration at the entry's date
    bool struck = false;
    Paint paint;
};

struct TopicLine {
    QString label;
    Paint labelPaint;
    QString title;
    Paint titlePaint;
};

// The big countdown column of the ownLine layout.
struct FeaturedCountdown {
    QString label; // "Due in", "Starts in", "Ends in"; empty: the start time instead
    QDateTime target;
    QString startTime; // shown without a target, for a timed item
    bool struck = false;
    Paint paint;
};

struct RowModel {
    QString id;
    RowLayout layout = RowLayout::Inline; // detailLine without a time line is drawn inline
    bool past = false;
    std::optional<QColor> fill;           // with its opacity
    enum class Marker { None, Dot, Bar } marker = Marker::None;
    Paint markerPaint;
    QString kindLabel; // empty for a class
    Paint kindLabelPaint;
    QString title;
    Paint titlePaint;
    bool struck = false;
    int maxTitleLines = 1;
    bool accentable = false;
    std::optional<QString> timeLine;
    Paint timeLinePaint;
    CountdownSlot countdown;
    double countdownBoxWidth = 96; // 115.2 in the detailLine layout
    QList<TopicLine> topics;
    QStringList featuredDetails;
    Paint featuredDetailPaint;
    std::optional<FeaturedCountdown> featured;
    double opacity = 1;
};

// The shared pieces of the row.
bool isRunning(const CalendarEvent &item, const QDateTime &date);
// The widget's short time: the hour with a narrow day period, then the minutes.
QString widgetShortTime(const QDateTime &instant);
// The lines the item's row takes: 2 plus its topic tasks for a class that is
// not completed and has not ended, else 1.
int rowCost(const CalendarEvent &item, const CalendarEntry &entry);
// The small family's one-line item: "until 13:50 Title" or "11:00 Title".
QString compactLine(const CalendarEvent &item, const QDateTime &date);

RowModel itemRowModel(const CalendarEvent &item, RowLayout layout, const CalendarEntry &entry, RenderingMode mode);

// A countdown's text at the wall-clock time `wall`: a live timer counts from
// it; a duration's minutes come from it too, on the minute schedule of the
// item's start, while it still reads as a duration.
QString countdownText(const CountdownSlot &slot, const CalendarEvent &item, const QDateTime &entryDate,
                      const QDateTime &wall);

} // namespace tessaly
