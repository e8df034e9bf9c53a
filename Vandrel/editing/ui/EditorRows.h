#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/editing/Course.h"
#include "Vandrel/editing/CourseworkKind.h"

#include <QDate>
#include <QList>
#include <QLocale>
#include <QString>

namespace vandrel {

class EditorState;

// The rows of the editor's form, in their order from top to bottom.
enum class EditorRow {
    heading, type, caption, title, course, kind, details,
    date, allDay, starts, ends, repeat, weekdays, until, location, notes, colours, error,
};

// Which rows the form shows for the editor's state as it is now.
QList<EditorRow> visibleRows(const EditorState &state);
// The sheet's height: taller while a repeat rule is chosen.
int sheetHeight(const EditorState &state);

// One entry of the Course picker.
struct CourseOption {
    QString code;
    QString name; // empty when the course has none
    QString label() const;
    friend bool operator==(const CourseOption &, const CourseOption &) = default;
};

// The stored courses, else the courses the editor's items suggest, else none.
QList<CourseOption> courseOptions(const QList<Course> &stored, const QList<CalendarEvent> &events);

// The prompt of the Details field for a kind of coursework.
QString detailPrompt(CourseworkKind kind);
// The days the view that will show a saved item can show, and that view as
// the note under Date and Until names it.
struct ShownDays {
    QDate first;
    QDate last;
    QString view; // "The list", …
    // The list's: today and the days fetched after it.
    static ShownDays list(QDate today);
    friend bool operator==(const ShownDays &, const ShownDays &) = default;
};
// The note under Date or Until when `day` lies outside the days shown;
// empty inside them.
QString outsideShownDaysNote(QDate day, const ShownDays &shown, const QLocale &locale = QLocale());
// The caption under the Type buttons.
QString typeCaption(bool isCoursework);

// The weekday numbers (1 Sunday … 7 Saturday) in the order of the locale's week.
QList<int> weekdayOrder(const QLocale &locale);
// A weekday number's very short and full names in the locale.
QString narrowWeekdayName(const QLocale &locale, int weekday);
QString fullWeekdayName(const QLocale &locale, int weekday);

} // namespace vandrel
