/*
 * Holds the values of an event or coursework editor sheet. It derives from them the title, colour,
 * first day, recurrence rule and timed start and end that a save sends. Each setter ignores an
 * unchanged value and marks the property as edited unless it changes inside a reaction or is
 * bookkeeping. It then emits changed and queues any reaction, such as coursework defaults, the end
 * following the start, or the weekdays following the day. Reactions run one after another from a
 * queue, and setter calls made inside them queue further reactions instead of nesting. forCreate
 * and forEdit set the initial fields directly, so none of them starts out edited.
 */
#include "Vandrel/editing/EditorState.h"

#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/editing/HtmlText.h"

#include <QLocale>

#include <algorithm>

namespace vandrel {

namespace {

// 23:59 as a minute of the day, 1439: the highest minute an end can be clamped to.
constexpr int lastMinuteOfDay = 23 * 60 + 59;

// Spaces and tabs only: a coursework title keeps its line breaks.
QString trimmedOfSpacesAndTabs(const QString &text)
{
    // Only spaces and tabs are stripped from either end, so " \tQUIZ: 3\n " becomes "QUIZ: 3\n".
    qsizetype first = 0, last = text.size();
    while (first < last && (text[first] == u' ' || text[first] == u'\t'))
        ++first;
    while (last > first && (text[last - 1] == u' ' || text[last - 1] == u'\t'))
        --last;
    return text.mid(first, last - first);
}

} // namespace

EditorState::EditorState(const QTimeZone &zone, QList<CalendarEvent> events)
    : m_events(std::move(events)), m_zone(zone)
{
}

std::unique_ptr<EditorState> EditorState::forCreate(QDate day, const QDateTime &now, const QTimeZone &zone,
                                                    QList<CalendarEvent> events)
{
    std::unique_ptr<EditorState> state(new EditorState(zone, std::move(events)));
    const QDateTime localNow = now.toTimeZone(zone);

    // The next whole hour: the first later instant whose local minute and second are 0.
    const QTime clock = localNow.time();
    // Milliseconds since the hour: 14:20:30.500 gives 1230500, and adding 3600000 minus that lands
    // on 15:00:00.000.
    const qint64 pastTheHourMs = (clock.minute() * 60 + clock.second()) * 1000LL + clock.msec();
    const QDateTime nextHour = localNow.addMSecs(3600 * 1000LL - pastTheHourMs);

    // From 23:00 on, a new item for today goes to tomorrow.
    const QDate today = localNow.date();
    // At 23:10 today the next hour is tomorrow's midnight, so the item starts tomorrow at 00:00; a
    // day other than today is kept as chosen.
    const QDate base = (day == today && nextHour.date() != today) ? nextHour.date() : day;

    state->m_day = base;
    // Only the hour is taken from nextHour, and it is put on the chosen day.
    state->m_startTime = atLocalTime(base, nextHour.time().hour(), 0, 0, zone);
    // The end is one hour after the start, capped at 23:59 so it stays on the same day: a 23:00
    // start ends at 23:59.
    const int endMinute = std::clamp(state->minuteOfDay(state->m_startTime) + 60, 0, lastMinuteOfDay);
    state->m_endTime = atLocalTime(state->m_startTime.toTimeZone(zone).date(), endMinute / 60, endMinute % 60, 0, zone);
    // Repeats default to the weekday of the start day alone.
    state->m_repeatDays = {weekdayNumber(base)};

    // The last cached class, usually the end of the term; else three months on.
    std::optional<QDateTime> lastClass;
    for (const CalendarEvent &item : state->m_events) {
        // Among items for which isClass holds, the latest start is kept.
        if (item.isClass() && (!lastClass || item.start > *lastClass))
            lastClass = item.start;
    }
    // The last class is used only if it falls after the base day begins; otherwise Until is three
    // months after the base day, so the 10th of one month gives the 10th three months later.
    if (lastClass && *lastClass > atLocalTime(base, 0, 0, 0, zone))
        state->m_repeatUntil = lastClass->toTimeZone(zone).date();
    else
        state->m_repeatUntil = base.addMonths(3);
    return state;
}

std::unique_ptr<EditorState> EditorState::forEdit(const CalendarEvent &item, const QTimeZone &zone,
                                                  QList<CalendarEvent> events)
{
    std::unique_ptr<EditorState> state(new EditorState(zone, std::move(events)));
    // The original item is kept so a save can compare against it and send only what changed.
    state->m_original = item;
    // Notes and their original come from the same conversion, so unedited notes compare equal and
    // are not sent.
    state->m_originalNotes = editorNotesText(item.notes);
    state->m_notes = state->m_originalNotes;
    // The item's hex colour is turned into an id, to be compared with a later choice.
    state->m_originalColour = CalendarService::colorIdForHex(item.eventColour);

    const QDate firstDay = item.start.toTimeZone(zone).date();
    const qint64 span = firstDay.daysTo(item.end.toTimeZone(zone).date());
    // The number of days between the start and end dates; anything under two counts as one, so an
    // all-day item from the 3rd to the 5th spans 2, and a same-day item spans 1.
    state->m_allDaySpan = span >= 2 ? int(span) : 1;
    // An item that ends on a later day keeps its span when only its times change.
    if (!item.isAllDay && span > 0)
        state->m_endDayOffset = int(span);

    state->m_isCoursework = item.isTask();
    state->m_title = item.title;
    state->m_allDay = item.isAllDay;
    state->m_day = firstDay;
    state->m_startTime = item.start;
    // Switching all-day off then offers 00:00 to 01:00.
    state->m_endTime = item.isAllDay ? item.start.addSecs(3600) : item.end;
    state->m_location = item.location.value_or(QString());
    // Until starts at the item's own day; an edit never repeats, since isRepeating requires a new
    // item.
    state->m_repeatUntil = firstDay;
    return state;
}

std::unique_ptr<EditorState> EditorState::open(const EditorMode &mode, const QDateTime &now, const QTimeZone &zone)
{
    // The cached events feed the class lookups for coursework defaults and the last-class Until.
    QList<CalendarEvent> events = EventStore::load();
    if (mode.isEdit())
        return forEdit(*mode.item(), zone, std::move(events));
    return forCreate(mode.day(), now, zone, std::move(events));
}

// --- setters ---

void EditorState::setIsCoursework(bool value)
{
    if (value == m_isCoursework)
        return;
    m_isCoursework = value;
    // Switching coursework on or off reapplies the defaults, which do nothing for edits or for
    // non-coursework.
    changedWith(Property::isCoursework, [this] { applyCourseworkDefaults(); });
}

void EditorState::setCourse(const QString &value)
{
    if (value == m_course)
        return;
    m_course = value;
    changedWith(Property::course, [this] { applyCourseworkDefaults(); });
}

void EditorState::setKind(CourseworkKind value)
{
    if (value == m_kind)
        return;
    m_kind = value;
    // A new kind resets the colour choice and then reapplies the defaults, in that order.
    changedWith(Property::kind, [this] { kindChanged(); });
}

void EditorState::setDetail(const QString &value)
{
    if (value == m_detail)
        return;
    m_detail = value;
    changedWith(Property::detail);
}

void EditorState::setTitle(const QString &value)
{
    if (value == m_title)
        return;
    m_title = value;
    changedWith(Property::title);
}

void EditorState::setAllDay(bool value)
{
    if (value == m_allDay)
        return;
    m_allDay = value;
    changedWith(Property::allDay);
}

void EditorState::setDay(QDate value)
{
    if (value == m_day)
        return;
    const QDate old = m_day;
    m_day = value;
    // The reaction gets the new day, so Until and a single chosen weekday follow it.
    changedWith(Property::day, [this, old, value] { dayChanged(old, value); });
}

void EditorState::setStartTime(const QDateTime &value)
{
    if (value == m_startTime)
        return;
    const QDateTime old = m_startTime;
    m_startTime = value;
    // Both times are captured by value, so the reaction shifts the end by this step's difference
    // even if the start changes again before it runs.
    changedWith(Property::startTime, [this, old, value] { startTimeChanged(old, value); });
}

void EditorState::setEndTime(const QDateTime &value)
{
    if (value == m_endTime)
        return;
    m_endTime = value;
    changedWith(Property::endTime);
}

void EditorState::setLocation(const QString &value)
{
    if (value == m_location)
        return;
    m_location = value;
    changedWith(Property::location);
}

void EditorState::setNotes(const QString &value)
{
    if (value == m_notes)
        return;
    m_notes = value;
    changedWith(Property::notes, [this] { notesChanged(); });
}

void EditorState::setColourChoice(const ColourChoice &value)
{
    if (value == m_colourChoice)
        return;
    m_colourChoice = value;
    changedWith(Property::colourChoice);
}

void EditorState::setSaving(bool value)
{
    if (value == m_saving)
        return;
    m_saving = value;
    // saving, error, focused and movingBoth still emit changed, but they never count as edits.
    changedWith(Property::saving);
}

void EditorState::setError(const std::optional<QString> &value)
{
    if (value == m_error)
        return;
    m_error = value;
    changedWith(Property::error);
}

void EditorState::setRepeatRule(RepeatRule value)
{
    if (value == m_repeatRule)
        return;
    m_repeatRule = value;
    changedWith(Property::repeatRule);
}

void EditorState::setRepeatDays(const QSet<int> &value)
{
    if (value == m_repeatDays)
        return;
    m_repeatDays = value;
    changedWith(Property::repeatDays);
}

void EditorState::setRepeatUntil(QDate value)
{
    if (value == m_repeatUntil)
        return;
    m_repeatUntil = value;
    changedWith(Property::repeatUntil);
}

void EditorState::setFocused(std::optional<Field> value)
{
    if (value == m_focused)
        return;
    m_focused = value;
    changedWith(Property::focused, [this] { focusChanged(); });
}

void EditorState::changedWith(Property property, std::function<void()> reaction)
{
    // A change made outside a reaction is the student's; the sheet's own
    // bookkeeping is no field of the item.
    const bool bookkeeping = property == Property::movingBoth || property == Property::saving ||
                             property == Property::error || property == Property::focused;
    // Values set by reactions are derived rather than chosen by the student, so they stay out of
    // m_edited, and a save does not send them as edits.
    if (!m_reacting && !bookkeeping)
        m_edited.insert(property);
    // changed is emitted before the reaction runs, so listeners see the student's value first and
    // each derived change after it.
    Q_EMIT changed(property);
    if (!reaction)
        return;
    m_reactions.push_back(std::move(reaction));
    runReactions();
}

void EditorState::runReactions()
{
    // A reaction's own changes queue behind it instead of running inside it.
    if (m_reacting)
        return;
    m_reacting = true;
    while (!m_reactions.empty()) {
        // The reaction is taken off the queue before it runs, so any reactions it queues go behind
        // the ones already waiting.
        const std::function<void()> next = std::move(m_reactions.front());
        m_reactions.pop_front();
        next();
    }
    m_reacting = false;
}

// --- derived values ---

QString EditorState::courseworkTitle() const
{
    // The kind's prefix and the detail are joined and then trimmed, so course MATH 101, kind quiz
    // and detail "Ch. 4" give "MATH 101 QUIZ: Ch. 4".
    const QString text = trimmedOfSpacesAndTabs(titlePrefix(m_kind) + m_detail);
    if (m_course.isEmpty())
        return text;
    // The text is empty only for kind other with no detail, because every other prefix leaves text
    // after trimming; the course code then stands alone.
    if (text.isEmpty())
        return m_course;
    return m_course + u' ' + text;
}

QString EditorState::effectiveTitle() const
{
    // An edited item keeps its free title; course, kind and detail only shape the titles of new
    // items.
    if (isEditing())
        return m_title.trimmed();
    return (m_isCoursework ? courseworkTitle() : m_detail).trimmed();
}

QString EditorState::windowTitle() const
{
    const QString text = effectiveTitle();
    if (!text.isEmpty())
        return text;
    if (isEditing())
        return QStringLiteral("Edit");
    return m_isCoursework ? QStringLiteral("New Coursework") : QStringLiteral("New Event");
}

std::optional<QString> EditorState::effectiveColour() const
{
    // An explicit choice wins, including a cleared one, which gives no colour.
    if (m_colourChoice)
        return *m_colourChoice;
    if (isEditing())
        return m_originalColour;
    if (m_isCoursework)
        return defaultColorId(m_kind);
    return std::nullopt;
}

bool EditorState::isRepeating() const
{
    // Edits never repeat, and a rule with no weekdays counts as not repeating.
    return !isEditing() && m_repeatRule != RepeatRule::never && !m_repeatDays.isEmpty();
}

QDate EditorState::firstOccurrenceDay() const
{
    if (!isRepeating())
        return m_day;
    // Searches the seven days from the chosen day for the first chosen weekday, so a Wednesday
    // with only Friday chosen gives the Friday two days later.
    for (int offset = 0; offset < 7; ++offset) {
        const QDate candidate = m_day.addDays(offset);
        if (m_repeatDays.contains(weekdayNumber(candidate)))
            return candidate;
    }
    // Reached only when no number from 1 to 7 is in the set.
    return m_day;
}

QString EditorState::recurrenceRule() const
{
    if (!isRepeating())
        return QString();
    // Sorted so BYDAY lists the days Sunday first: {4, 2} gives "MO,WE".
    QList<int> days = m_repeatDays.values();
    std::sort(days.begin(), days.end());
    QStringList codes;
    for (const int number : days)
        codes.append(weekdayCode(number));

    // The C locale keeps the digits plain whatever the student's locale is.
    const QLocale posix = QLocale::c();
    QString until;
    if (m_allDay) {
        // All-day items take a date-only UNTIL; timed items take a UTC date-time.
        until = posix.toString(m_repeatUntil, QStringLiteral("yyyyMMdd"));
    } else {
        // The last second of the last day on the student's own clock, in UTC.
        QDateTime lastSecond = atLocalTime(m_repeatUntil, 23, 59, 59, m_zone);
        if (!lastSecond.isValid())
            lastSecond = atLocalTime(m_repeatUntil, 0, 0, 0, m_zone);
        until = posix.toString(lastSecond.toUTC(), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    }
    return QStringLiteral("RRULE:FREQ=WEEKLY;INTERVAL=%1;BYDAY=%2;UNTIL=%3")
        .arg(m_repeatRule == RepeatRule::biweekly ? 2 : 1)
        .arg(codes.join(u','), until);
}

bool EditorState::canSave() const
{
    if (effectiveTitle().isEmpty() || m_saving)
        return false;
    // A new item with a repeat rule needs at least one weekday and an Until no earlier than its
    // first occurrence.
    if (!isEditing() && m_repeatRule != RepeatRule::never) {
        if (m_repeatDays.isEmpty() || m_repeatUntil < firstOccurrenceDay())
            return false;
    }
    if (m_allDay)
        return true;
    // A timed item needs its end strictly after its start, with the end-day offset already added.
    return timedEnd() > timedStart();
}

QDateTime EditorState::timedStart() const
{
    return combine(firstOccurrenceDay(), m_startTime);
}

QDateTime EditorState::timedEnd() const
{
    return combine(firstOccurrenceDay().addDays(m_endDayOffset), m_endTime);
}

QDateTime EditorState::combine(QDate day, const QDateTime &time) const
{
    // Only the hour and minute of the time, read in the zone, are kept; an invalid time counts as
    // 00:00.
    const QTime clock = time.isValid() ? time.toTimeZone(m_zone).time() : QTime(0, 0);
    return atLocalTime(day, clock.hour(), clock.minute(), 0, m_zone);
}

int EditorState::minuteOfDay(const QDateTime &time) const
{
    const QTime clock = time.toTimeZone(m_zone).time();
    return clock.hour() * 60 + clock.minute();
}

std::optional<CalendarEvent> EditorState::classOnDay() const
{
    if (m_course.isEmpty())
        return std::nullopt;
    for (const CalendarEvent &item : m_events) {
        // Finds a class on the chosen day whose normalized title contains the course code; the
        // first match in cache order wins.
        if (item.isClass() && item.start.toTimeZone(m_zone).date() == m_day
            && normalizeCourseCode(item.title).contains(m_course))
            return item;
    }
    return std::nullopt;
}

QDateTime EditorState::timeOnDay(int hour, int minute) const
{
    return atLocalTime(m_day, hour, minute, 0, m_zone);
}

void EditorState::setTimes(const QDateTime &start, const QDateTime &end)
{
    // When the start's minute changes, movingBoth is raised so the queued start reaction leaves
    // the end alone; setEndTime then sets the end itself.
    if (minuteOfDay(start) != minuteOfDay(m_startTime) && !m_movingBoth) {
        m_movingBoth = true;
        changedWith(Property::movingBoth);
    }
    setStartTime(start);
    setEndTime(end);
}

// --- reactions ---

void EditorState::applyCourseworkDefaults()
{
    if (isEditing() || !m_isCoursework)
        return;
    // New assignments get 23:45 to 23:59 on the chosen day, as a timed item.
    if (m_kind == CourseworkKind::assignment) {
        setAllDay(false);
        setTimes(timeOnDay(23, 45), timeOnDay(23, 59));
        return;
    }
    // Other kinds take the times of that day's class for the course, or become all-day when there
    // is no such class.
    if (const auto cls = classOnDay()) {
        setAllDay(false);
        setTimes(cls->start, cls->end);
    } else {
        setAllDay(true);
    }
}

void EditorState::kindChanged()
{
    // A new kind drops any colour choice, so the kind's own default colour applies again.
    setColourChoice(std::nullopt);
    applyCourseworkDefaults();
}

void EditorState::startTimeChanged(const QDateTime &from, const QDateTime &to)
{
    // A move made by setTimes has already set the end, so the shift is skipped once and the flag
    // is cleared.
    if (m_movingBoth) {
        m_movingBoth = false;
        changedWith(Property::movingBoth);
        return;
    }
    // The end keeps its distance from the start: moving 10:00 to 11:30 shifts an 11:00 end to
    // 12:30. A shift past either end of the day stops at 00:00 or 23:59.
    const int shift = minuteOfDay(to) - minuteOfDay(from);
    const int endMinute = std::clamp(minuteOfDay(m_endTime) + shift, 0, lastMinuteOfDay);
    // The end stays on its current date in the zone; an end that atLocalTime cannot form is not
    // applied.
    const QDateTime end = atLocalTime(m_endTime.toTimeZone(m_zone).date(), endMinute / 60, endMinute % 60, 0, m_zone);
    if (end.isValid())
        setEndTime(end);
}

void EditorState::dayChanged(QDate, QDate to)
{
    // Coursework defaults may change the times and the all-day switch for the new day's class.
    applyCourseworkDefaults();
    // The Until field accepts no day before the chosen one; the state follows it.
    if (m_repeatUntil < to)
        setRepeatUntil(to);
    // One weekday follows the day; two or more were chosen by the student.
    if (m_repeatDays.size() <= 1)
        setRepeatDays({weekdayNumber(to)});
}

void EditorState::focusChanged()
{
    // Gaining focus scrolls the sheet to the new field; losing focus does nothing.
    if (m_focused)
        Q_EMIT scrollRequested(*m_focused, true);
}

void EditorState::notesChanged()
{
    // Editing the notes while they have focus scrolls to them again, with false as the second
    // argument, unlike a focus change.
    if (m_focused == Field::notes)
        Q_EMIT scrollRequested(Field::notes, false);
}

} // namespace vandrel
