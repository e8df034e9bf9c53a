/*
 * Turns a calendar item into the texts the views show: a title split into kind label and text, a
 * cut location, a countdown, and whether the notes hold anything. Titles and locations go through
 * shownText before anything else reads them, so a very long text is cut once, near its start.
 * countdown works on a one-minute schedule anchored at the item's start. At the schedule moment in
 * force it picks a label and a target, writes either a duration or a live timer, and says when it
 * must be called again.
 */
#include "Vandrel/data/texts/ItemTexts.h"

#include "Vandrel/data/model/NotesMarkup.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/TerminalText.h"

#include <QRegularExpression>

namespace vandrel {

QString TitleText::plain() const
{
    return hasKindLabel() ? kindLabel + u' ' + title : title;
}

TitleText eventTitleText(const CalendarEvent &event)
{
    // Items that are not task-like get an empty kind label and only the shortened title.
    if (!event.isTask())
        return {QString(), shownText(event.title)};
    // Parsed from its start alone: parsing reads all of a title, which may
    // be megabytes long.
    CalendarEvent start = event;
    start.title = shownText(event.title);
    return {start.taskLabel(), shownText(taskText(start))};
}

QString shownText(const QString &text)
{
    return shortened(text, maxShownTextLength);
}

std::optional<QString> shownLocation(const CalendarEvent &event)
{
    if (!event.location || event.location->isEmpty())
        return std::nullopt;
    return shownText(*event.location);
}

QString Countdown::text() const
{
    return isShown() ? label + u' ' + timeText : QString();
}

namespace {

constexpr qint64 minuteMs = 60 * 1000;
constexpr qint64 liveFromMs = 3600 * 1000;
constexpr qint64 showFromMs = 7200 * 1000;

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    // C++ division truncates toward zero, so this rounds down instead. For example, -90000 / 60000
    // gives -1; the remainder is nonzero and the signs differ, so the result is -2, the floor of
    // -1.5.
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

} // namespace

QString liveTimerText(qint64 milliseconds)
{
    // Parts of a second round up: 1 ms gives 1 s, 1000 ms gives 1 s, 1001 ms gives 2 s. Zero or
    // less gives 0:00:00.
    const qint64 seconds = milliseconds <= 0 ? 0 : (milliseconds + 999) / 1000;
    return QStringLiteral("%1:%2:%3")
        .arg(seconds / 3600)
        .arg(seconds / 60 % 60, 2, 10, QLatin1Char('0'))
        .arg(seconds % 60, 2, 10, QLatin1Char('0'));
}

Countdown countdown(const CalendarEvent &event, const QDateTime &now)
{
    Countdown result;
    const qint64 startMs = event.start.toMSecsSinceEpoch();
    const qint64 nowMs = now.toMSecsSinceEpoch();
    // The schedule's moment in force now, and the one after it.
    const qint64 tick = startMs + floorDiv(nowMs - startMs, minuteMs) * minuteMs;
    result.nextEvaluation = QDateTime::fromMSecsSinceEpoch(tick + minuteMs, Qt::UTC);
    result.nextChange = result.nextEvaluation;

    if (event.isAllDay || event.isCompleted())
        return result;

    const bool taskLike = event.isTask();
    // "starts in" or "due in" appears only when the tick is before the start and at most two hours
    // before it. At the start itself, only events move on to "ends in"; tasks get no countdown.
    if (tick < startMs && startMs - tick <= showFromMs) {
        result.label = taskLike ? QStringLiteral("due in") : QStringLiteral("starts in");
        result.target = event.start;
    } else if (!taskLike && startMs <= tick && tick < event.end.toMSecsSinceEpoch()) {
        result.label = QStringLiteral("ends in");
        result.target = event.end;
    } else {
        return result;
    }

    const qint64 targetMs = result.target.toMSecsSinceEpoch();
    // More than an hour from the tick gives a duration measured from the tick, not from now, so
    // the text stays fixed until the next schedule moment.
    if (targetMs - tick > liveFromMs) {
        result.timeText = durationText(double(targetMs - tick) / 1000.0);
        return result;
    }
    result.live = true;
    const qint64 left = targetMs - nowMs;
    result.timeText = liveTimerText(left);
    if (left > 0) {
        // The timer shows whole seconds rounded up: it changes when the time
        // left crosses the next whole second below it.
        const qint64 step = (left - 1) % 1000 + 1;
        result.nextChange = std::min(result.nextChange, QDateTime::fromMSecsSinceEpoch(nowMs + step, Qt::UTC));
    }
    return result;
}

bool hasNotes(const std::optional<QString> &notes)
{
    if (!notes)
        return false;
    if (!notesAreHtml(*notes))
        return !notes->trimmed().isEmpty();
    // Every tag becomes a space, so notes made only of markup such as "<p><br></p>" count as
    // empty.
    static const QRegularExpression tag(QStringLiteral("<[^>]*>"));
    QString text = *notes;
    text.replace(tag, QStringLiteral(" "));
    text.replace(QStringLiteral("&nbsp;"), QStringLiteral(" "));
    return !text.trimmed().isEmpty();
}

} // namespace vandrel
