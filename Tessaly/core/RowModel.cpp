/*
 * Derives, for one calendar item, the RowModel a family row paints: fill, marker, title, time
 * line, countdown slot, topic lines and, in the own-line layout, featured details and a featured
 * countdown. In full-colour mode, an item with an event colour gets a fill, and all of its text
 * shares one contrasting paint. Otherwise the row uses markers and role paints. rowCost gives the
 * line counts the family models budget with. countdownText turns a stored slot into the text shown
 * at a later wall time.
 */
#include "Tessaly/core/RowModel.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"

namespace tessaly {

using vandrel::colourFromHex;

bool isRunning(const CalendarEvent &item, const QDateTime &date)
{
    // Google tasks, completed items and all-day items never count as running, even inside their
    // span.
    return !item.isGoogleTask() && !item.isCompleted() && item.start <= date
        && date < item.end && !item.isAllDay;
}

QString widgetShortTime(const QDateTime &instant)
{
    return vandrel::narrowTime(instant);
}

int rowCost(const CalendarEvent &item, const CalendarEntry &entry)
{
    // One line for anything but an unfinished timed non-task that has not ended. Such a class
    // costs two lines plus one per topic task; for example, three topic tasks make 5.
    if (!item.isTimedNonTask() || item.isCompleted() || item.end <= entry.date)
        return 1;
    return 2 + int(entry.topics().topicTasks(item).size());
}

QString compactLine(const CalendarEvent &item, const QDateTime &date)
{
    // An item already begun shows "until" its end time; otherwise it shows its start time.
    const QString time = item.start <= date ? QStringLiteral("until ") + widgetShortTime(item.end)
                                            : widgetShortTime(item.start);
    return time + QLatin1Char(' ') + vandrel::shownText(item.title);
}

namespace {

std::optional<QString> rowTimeText(const CalendarEvent &item, const QDateTime &date)
{
    const std::optional<QString> place = vandrel::shownLocation(item);
    // A running item shows its place, or "until" its end when it has none. Other items show start
    // – end, followed by the place if there is one.
    if (isRunning(item, date))
        return place ? *place : QStringLiteral("until ") + vandrel::shortTime(item.end);
    QString text = vandrel::shortTime(item.start) + QStringLiteral(" – ") + vandrel::shortTime(item.end);
    if (place)
        text += QStringLiteral(" · ") + *place;
    return text;
}

CountdownSlot startTime(const CalendarEvent &item, const QDateTime &date, std::optional<Paint> given)
{
    CountdownSlot slot;
    slot.kind = CountdownSlot::Kind::StartTime;
    slot.text = widgetShortTime(item.start);
    slot.struck = item.isPast(date);
    // A given paint wins; otherwise tasks are orange and everything else secondary.
    slot.paint = given.value_or(item.isTask() ? Paint::of(Paint::Role::Orange) : Paint::of(Paint::Role::Secondary));
    return slot;
}

CountdownSlot rowCountdown(const CalendarEvent &item, const QDateTime &date, std::optional<Paint> given)
{
    // All-day items get an empty slot.
    if (item.isAllDay)
        return {};
    const vandrel::Countdown decided = vandrel::countdown(item, date);
    // When no countdown is shown, the slot falls back to the start time.
    if (!decided.isShown())
        return startTime(item, date, given);
    CountdownSlot slot;
    slot.kind = decided.live ? CountdownSlot::Kind::LiveTimer : CountdownSlot::Kind::Duration;
    slot.label = decided.label;
    slot.target = decided.target;
    slot.text = decided.timeText;
    slot.paint = given.value_or(Paint::of(Paint::Role::Accent));
    return slot;
}

std::optional<FeaturedCountdown> featuredCountdown(const CalendarEvent &item, const QDateTime &date,
                                                   std::optional<Paint> given)
{
    if (item.isAllDay)
        return std::nullopt;
    FeaturedCountdown featured;
    featured.paint = given.value_or(Paint::of(Paint::Role::Accent));
    if (!item.isCompleted()) {
        // Within countdownSeconds before the start: "Due in" for a Google task, "Starts in"
        // otherwise. During the item: "Ends in".
        if (date < item.start && date.secsTo(item.start) <= countdownSeconds) {
            featured.label = item.isGoogleTask() ? QStringLiteral("Due in") : QStringLiteral("Starts in");
            featured.target = item.start;
            return featured;
        }
        if (item.start <= date && date < item.end) {
            featured.label = QStringLiteral("Ends in");
            featured.target = item.end;
            return featured;
        }
    }
    // Completed items and items outside those windows show the plain start time with its struck
    // state and paint.
    const CountdownSlot time = startTime(item, date, given);
    featured.startTime = time.text;
    featured.struck = time.struck;
    featured.paint = time.paint;
    return featured;
}

} // namespace

RowModel itemRowModel(const CalendarEvent &item, RowLayout layout, const CalendarEntry &entry, RenderingMode mode)
{
    const QDateTime &date = entry.date;
    RowModel row;
    row.id = item.id;
    row.past = item.isPast(date);
    const bool fullColour = mode == RenderingMode::FullColour;
    const std::optional<QColor> eventColour = colourFromHex(item.eventColour);
    if (fullColour && eventColour) {
        QColor fill = *eventColour;
        // A past item keeps its fill, faded to 0.22 alpha.
        if (row.past)
            fill.setAlphaF(0.22f);
        row.fill = fill;
    }
    const bool hasFill = row.fill.has_value();
    // Only a row with a fill has a text colour of its own.
    const Paint text = row.past || !hasFill ? Paint::of(Paint::Role::Secondary)
                                            : Paint::colour(vandrel::textColourForHex(item.eventColour, QPalette()));
    // rowPaint is set only for filled rows, so countdowns take the row's text paint there and
    // their own defaults otherwise.
    const std::optional<Paint> rowPaint = hasFill ? std::optional<Paint>(text) : std::nullopt;

    const bool taskLike = item.isTask();
    if (!item.isAllDay && !taskLike && !row.past)
        row.timeLine = rowTimeText(item, date);
    // A detail layout without a time line falls back to Inline.
    row.layout = layout == RowLayout::DetailLine && !row.timeLine ? RowLayout::Inline : layout;

    if (!hasFill) {
        // Without a fill, local-calendar items get a bar in their calendar colour. Other items get
        // a dot in their effective colour, falling back to orange for tasks and accent otherwise.
        if (item.isFromLocalCalendar()) {
            row.marker = RowModel::Marker::Bar;
            const auto colour = colourFromHex(item.calendarColour);
            row.markerPaint = colour ? Paint::colour(*colour) : Paint::of(Paint::Role::Accent);
        } else {
            row.marker = RowModel::Marker::Dot;
            const auto colour = colourFromHex(item.effectiveColourHex());
            row.markerPaint = colour ? Paint::colour(*colour)
                                     : Paint::of(taskLike ? Paint::Role::Orange : Paint::Role::Accent);
        }
    }

    const vandrel::TitleText title = vandrel::eventTitleText(item);
    if (taskLike) {
        row.kindLabel = title.kindLabel;
        row.kindLabelPaint = hasFill ? text : Paint::of(Paint::Role::Orange);
    }
    row.title = title.title;
    row.titlePaint = hasFill ? text : Paint::of(Paint::Role::Primary);
    row.struck = row.past;
    row.maxTitleLines = layout == RowLayout::OwnLine ? 2 : 1;
    // Accentable only when full colour is off and the item has an event colour.
    row.accentable = !fullColour && item.eventColour.has_value();

    row.countdown = rowCountdown(item, date, rowPaint);
    row.countdownBoxWidth = row.layout == RowLayout::DetailLine ? 115.2 : 96;

    // Topic lines are listed only for rows that are not past.
    if (!row.past) {
        for (const CalendarEvent &task : entry.topics().topicTasks(item)) {
            TopicLine line;
            line.label = task.taskLabel();
            const auto colour = colourFromHex(task.eventColour);
            line.labelPaint = hasFill ? text : (colour ? Paint::colour(*colour) : Paint::of(Paint::Role::Orange));
            line.title = vandrel::shownText(task.titleInClass(item));
            line.titlePaint = hasFill ? text : Paint::of(Paint::Role::Primary);
            row.topics.append(line);
        }
    }

    // Filled rows draw the time line in the text paint at 0.85; other rows use Secondary.
    row.timeLinePaint = hasFill ? Paint{text.role, text.custom, 0.85} : Paint::of(Paint::Role::Secondary);
    row.featuredDetailPaint = row.timeLinePaint;
    if (layout == RowLayout::OwnLine) {
        if (!item.isAllDay && !taskLike && !row.past) {
            row.featuredDetails << widgetShortTime(item.start) + QStringLiteral(" – ") + widgetShortTime(item.end);
            if (const std::optional<QString> place = vandrel::shownLocation(item))
                row.featuredDetails << *place;
            // Its times show as details, not as a time line.
            row.timeLine.reset();
        }
        row.featured = featuredCountdown(item, date, rowPaint);
    }
    // Past rows without a fill are dimmed to 0.4; a filled past row relies on its faded fill
    // instead.
    row.opacity = row.past && !hasFill ? 0.4 : 1;
    return row;
}

QString countdownText(const CountdownSlot &slot, const CalendarEvent &item, const QDateTime &entryDate,
                      const QDateTime &wall)
{
    switch (slot.kind) {
    case CountdownSlot::Kind::None:
    case CountdownSlot::Kind::StartTime:
        return slot.text;
    case CountdownSlot::Kind::LiveTimer:
        // The live timer text comes from the milliseconds between the wall time and the target.
        return vandrel::liveTimerText(wall.msecsTo(slot.target));
    case CountdownSlot::Kind::Duration: {
        // Recomputes the countdown at the later of the wall time and the entry time. If it keeps
        // the same label and is still not live, its text is used.
        const vandrel::Countdown now = vandrel::countdown(item, std::max(wall, entryDate));
        if (now.label == slot.label && !now.live)
            return now.timeText;
        // The entry said minutes: minutes they stay until the next entry.
        return vandrel::durationText(double(std::max(wall, entryDate).msecsTo(slot.target)) / 1000.0);
    }
    }
    return slot.text;
}

} // namespace tessaly
