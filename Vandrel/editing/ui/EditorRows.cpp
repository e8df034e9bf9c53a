/*
 * Decides which rows the editor's form shows for a given state and how tall its sheet is, builds
 * the Course picker's entries, and supplies the prompts, captions and out-of-range notes the form
 * shows. It also maps the editor's weekday numbers (Sunday 1 to Saturday 7) onto the locale's week
 * order and its day names.
 */
#include "Vandrel/editing/ui/EditorRows.h"

#include "Vandrel/data/google/BackgroundSync.h"
#include "Vandrel/editing/EditorState.h"

namespace vandrel {

// The rows are appended in the enum's top-to-bottom order. Course, Kind and Details replace Title
// only while creating coursework. Repeat, Weekdays and Until are never offered when editing, and
// Weekdays and Until only appear once a rule other than never is chosen.
QList<EditorRow> visibleRows(const EditorState &state)
{
    QList<EditorRow> rows{EditorRow::heading, EditorRow::type, EditorRow::caption};
    if (!state.isEditing() && state.isCoursework())
        rows << EditorRow::course << EditorRow::kind << EditorRow::details;
    else
        rows << EditorRow::title;
    rows << EditorRow::date << EditorRow::allDay;
    if (!state.allDay())
        rows << EditorRow::starts << EditorRow::ends;
    if (!state.isEditing()) {
        rows << EditorRow::repeat;
        if (state.repeatRule() != RepeatRule::never)
            rows << EditorRow::weekdays << EditorRow::until;
    }
    rows << EditorRow::location << EditorRow::notes << EditorRow::colours;
    if (state.error())
        rows << EditorRow::error;
    return rows;
}

int sheetHeight(const EditorState &state)
{
    // The dialog caps this height to the screen in fitHeight, so the repeat rows may scroll rather
    // than fit.
    return state.repeatRule() == RepeatRule::never ? 700 : 790;
}

QString CourseOption::label() const
{
    // A course with code "MATH101" and name "Calculus" reads "MATH101 (Calculus)"; with an empty
    // name it reads "MATH101".
    return name.isEmpty() ? code : code + QStringLiteral(" (") + name + QLatin1Char(')');
}

QList<CourseOption> courseOptions(const QList<Course> &stored, const QList<CalendarEvent> &events)
{
    // A non-empty stored list always wins; courses are derived from the events only when none are
    // stored.
    const QList<Course> courses = stored.isEmpty() ? deriveCourses(events) : stored;
    QList<CourseOption> options;
    options.reserve(courses.size());
    for (const Course &course : courses)
        options.append({course.code, course.name});
    return options;
}

QString detailPrompt(CourseworkKind kind)
{
    switch (kind) {
    case CourseworkKind::assignment:
        return QStringLiteral("Number and topic");
    case CourseworkKind::reading:
        return QStringLiteral("Chapter, pages or topic");
    default:
        return QStringLiteral("Details");
    }
}

ShownDays ShownDays::list(QDate today)
{
    // Both ends are included, so the minus one makes the range span exactly windowDays days.
    return {today, today.addDays(CalendarSync::windowDays - 1), QStringLiteral("The list")};
}

QString outsideShownDaysNote(QDate day, const ShownDays &shown, const QLocale &locale)
{
    // An invalid day gives no note, and both bounds count as inside.
    if (!day.isValid() || (day >= shown.first && day <= shown.last))
        return {};
    return QStringLiteral("%1 shows %2 to %3 only: this is saved but not shown there.")
        .arg(shown.view, locale.toString(shown.first, QLocale::ShortFormat),
             locale.toString(shown.last, QLocale::ShortFormat));
}

QString typeCaption(bool isCoursework)
{
    return isCoursework ? QStringLiteral("Coursework is saved as Free, so the app shows it as a task under its day or class.")
                        : QStringLiteral("Events are saved as Busy, like your classes.");
}

namespace {
// Qt counts Monday 1 … Sunday 7; the editor Sunday 1 … Saturday 7.
int toQtDay(int weekday) { return weekday == 1 ? 7 : weekday - 1; }
} // namespace

QList<int> weekdayOrder(const QLocale &locale)
{
    // Qt's Monday 1 becomes 2 and Sunday 7 becomes 1. With Monday first, the loop yields 2, 3, 4,
    // 5, 6, 7, 1.
    const int first = locale.firstDayOfWeek() % 7 + 1;
    QList<int> order;
    for (int i = 0; i < 7; ++i)
        order.append((first + i - 1) % 7 + 1);
    return order;
}

QString narrowWeekdayName(const QLocale &locale, int weekday)
{
    return locale.standaloneDayName(toQtDay(weekday), QLocale::NarrowFormat);
}

QString fullWeekdayName(const QLocale &locale, int weekday)
{
    return locale.standaloneDayName(toQtDay(weekday), QLocale::LongFormat);
}

} // namespace vandrel
