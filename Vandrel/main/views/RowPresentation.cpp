/*
 * Decides how a calendar row looks. rowPresentation settles every colour, text and flag that
 * paintRow draws; rowShape finds the facts that set the row's height from the event alone;
 * rowNextChange gives the next moment the look may differ, so a caller knows when to recompute.
 * Time texts come from shortTime, with the day-period marker taken off the start when both ends
 * lie in the same half of the day.
 */
#include "Vandrel/main/views/RowPresentation.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <QLocale>


namespace vandrel::views {

namespace {

bool isSpace(QChar c)
{
    // The narrow no-break space is treated as a space too, as some locales put it before the
    // marker.
    return c.isSpace() || c == QChar(0x202f);
}

QTime wallTime(const QDateTime &instant)
{
    // Morning is judged on the wall clock in the system zone: any hour before noon.
    return instant.toTimeZone(systemZone()).time();
}

bool inMorning(const QDateTime &instant)
{
    return wallTime(instant).hour() < 12;
}

} // namespace

QString shortTimeWithoutMarker(const QDateTime &instant)
{
    // The marker cannot be left out of the format: without it Qt writes the
    // hour on the 24-hour clock. So it is taken out of the text.
    const QLocale locale;
    QString text = shortTime(instant);
    const QString marker = inMorning(instant) ? locale.amText() : locale.pmText();
    // An empty marker, or one not found in the text, leaves the text as it is.
    const qsizetype at = marker.isEmpty() ? -1 : text.indexOf(marker);
    if (at < 0)
        return text;
    qsizetype from = at;
    qsizetype to = at + marker.size();
    // Spaces on both sides of the marker go with it; e.g. "9:00 AM" loses " AM" and leaves "9:00",
    // with no space kept at the end.
    while (from > 0 && isSpace(text[from - 1]))
        --from;
    while (to < text.size() && isSpace(text[to]))
        ++to;
    // Keep one space where the marker stood between two parts.
    const bool between = from > 0 && to < text.size();
    return text.left(from) + (between ? QStringLiteral(" ") : QString()) + text.mid(to);
}

std::optional<QString> rowTimeText(const CalendarEvent &event)
{
    if (event.isAllDay)
        return std::nullopt;
    if (event.isTask())
        return shortTime(event.start);
    // E.g. "9:00 – 10:00 AM" within one half of the day, but "11:00 AM – 1:00 PM" across noon.
    const QString start = inMorning(event.start) == inMorning(event.end) ? shortTimeWithoutMarker(event.start)
                                                                           : shortTime(event.start);
    return start + QStringLiteral(" – ") + shortTime(event.end);
}

RowPresentation rowPresentation(const CalendarEvent &event, const QList<CalendarEvent> &topicTasks,
                                const QDateTime &now, RowState state, const ViewColours &colours)
{
    RowPresentation p;
    const bool taskLike = event.isTask();
    p.past = event.isPast(now);
    const std::optional<QColor> own = colourFromHex(event.eventColour);
    // Only the event's own colour makes a card; a calendar's colour alone leaves the row plain.
    p.coloured = own.has_value();

    if (p.coloured) {
        // A past card fades its fill to 22% instead of using the row opacity, which stays 1 for
        // coloured rows.
        p.background = p.past ? withOpacity(*own, 0.22) : *own;
        if (state.hover > 0)
            p.hoverOverlay = withOpacity(Qt::white, 0.12 * state.hover);
        if (state.selected)
            p.selectedBorder = withOpacity(colours.primary, 0.35);
    } else {
        // On a plain row selection wins over hover; the hover fill scales with its animation
        // value.
        if (state.selected)
            p.background = withOpacity(colours.primary, 0.14);
        else if (state.hover > 0)
            p.background = withOpacity(colours.primary, 0.08 * state.hover);
        p.opacity = p.past ? 0.5 : 1.0;
        if (event.isFromLocalCalendar()) {
            p.mark = RowPresentation::Mark::Hidden;
            p.leadingBar = colourFromHex(event.calendarColour).value_or(colours.accent);
        } else {
            p.mark = RowPresentation::Mark::Dot;
            p.markColour = colourFromHex(event.effectiveColourHex())
                               .value_or(taskLike ? colours.orange : colours.accent);
        }
    }
    // Every text is read on what lies under it: the card, or the row's fill
    // over the view; a past plain row's texts are dimmed as far as they read.
    const QColor fill = p.background ? seenOver(*p.background, colours.background) : colours.background;
    // Past rows use the secondary colour read on the fill; others take whatever text colour reads
    // on it.
    const QColor content = p.past ? colours.text(colours.secondary, fill) : textColourOn(fill);
    const auto pick = [&](const QColor &onCard, const QColor &plain, double opacity = 1.0) {
        // The row opacity is folded into each text colour, since paintRow does not dim texts
        // itself; a past plain row's texts thus come out at half strength.
        return colours.text(withOpacity(p.coloured ? onCard : plain, opacity * p.opacity), fill);
    };

    const TitleText title = eventTitleText(event);
    p.kindLabel = title.kindLabel;
    p.kindLabelColour = pick(content, colours.orange);
    p.title = title.title;
    p.titleColour = pick(content, colours.primary);
    p.strikeThrough = p.past;

    p.notesIcon = hasNotes(event.notes);
    // A symbol, dimmed with the row's marks.
    p.notesIconColour = p.coloured ? withOpacity(content, 0.75) : colours.secondary;

    // Past rows show no topic lines or location, as rowShape also counts none for them.
    if (!p.past) {
        for (const CalendarEvent &task : topicTasks) {
            TopicLine line;
            line.taskID = task.id;
            line.label = task.taskLabel();
            line.labelColour = pick(content, colourFromHex(task.eventColour).value_or(colours.orange));
            line.text = shownText(task.titleInClass(event));
            line.textColour = pick(content, colours.primary);
            line.notesIcon = hasNotes(task.notes);
            p.topicLines.append(line);
        }
        if (const std::optional<QString> place = shownLocation(event)) {
            p.location = *place;
            p.locationColour = pick(content, colours.secondary, 0.85);
        }
    }

    p.timeText = rowTimeText(event);
    p.timeColour = pick(content, taskLike ? colours.orange : colours.secondary);
    // A countdown is set up only for rows with a time text that are not past.
    if (p.timeText && !p.past) {
        const Countdown countdown = vandrel::countdown(event, now);
        p.countdownText = countdown.text();
        p.liveCountdown = countdown.live;
    }
    p.countdownColour = pick(content, colours.accent);
    return p;
}

namespace {

bool showsCountdown(const CalendarEvent &event, bool past, const QDateTime &now)
{
    return !event.isAllDay && !past && countdown(event, now).isShown();
}

} // namespace

RowShape rowShape(const CalendarEvent &event, int topicTaskCount, const QDateTime &now)
{
    RowShape s;
    const bool past = event.isPast(now);
    s.coloured = colourFromHex(event.eventColour).has_value();
    s.timeColumn = !event.isAllDay;
    s.countdown = showsCountdown(event, past, now);
    // A past row counts no topic or location lines, matching what rowPresentation leaves out.
    s.topicLines = past ? 0 : topicTaskCount;
    s.location = !past && event.location && !event.location->isEmpty();
    return s;
}

RowShape shapeOf(const RowPresentation &row)
{
    return {row.coloured, row.timeText.has_value(), !row.countdownText.isEmpty(), int(row.topicLines.size()),
            !row.location.isEmpty()};
}

QDateTime rowNextChange(const CalendarEvent &event, const QDateTime &now)
{
    const bool past = event.isPast(now);
    // A completed item, or one already ended, changes no more: an invalid QDateTime is returned.
    if (event.isCompleted() || (past && event.end <= now))
        return {};
    QDateTime next;
    if (showsCountdown(event, past, now))
        next = countdown(event, now).nextChange;
    // The countdown's start, and the moments the row turns past.
    for (const QDateTime &moment : {event.start.addSecs(-7200), event.start, event.end}) {
        if (moment > now && (!next.isValid() || moment < next))
            next = moment;
    }
    return next;
}

} // namespace vandrel::views
