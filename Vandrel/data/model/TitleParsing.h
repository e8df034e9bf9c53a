#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QHash>
#include <QStringList>

#include <array>

namespace vandrel {

// The kinds of assessment, in the order that decides which one wins.
inline const std::array<QString, 10> &assessmentKeywords()
{
    static const std::array<QString, 10> keywords = {
        QStringLiteral("EXAM"),         QStringLiteral("MIDTERM"),     QStringLiteral("QUIZ"),
        QStringLiteral("TEST"),         QStringLiteral("JURY"),        QStringLiteral("RECITAL"),
        QStringLiteral("PERFORMANCE"),  QStringLiteral("PRESENTATION"), QStringLiteral("ASSESSMENT"),
        QStringLiteral("AUDITION")};
    return keywords;
}

struct LeadingCourseCode {
    QString code;
    QString rest;
    friend bool operator==(const LeadingCourseCode &, const LeadingCourseCode &) = default;
};

// `text` with every run of white space made one space and the ends trimmed.
QString collapsedWhiteSpace(const QString &text);

// Whether a calendar item's title begins with the check mark of a closed
// item, ✓ or ✔.
bool startsWithCheckMark(QStringView title);
// `title` without its first character as the student sees it (a mark with a
// variation selector, "✔️", goes whole) and without the spaces after it.
QString withoutCheckMark(const QString &title);

// Upper-cased, with only letters and numbers kept.
QString normalizeCourseCode(const QString &text);
std::optional<LeadingCourseCode> leadingCourseCode(const QString &text);
QStringList allCourseCodes(const QString &text);

// The text a task shows: its assessment title, else its clean title.
QString taskText(const CalendarEvent &task);

// Answers isAttachedToClass and topicTasks for every item of one list at once,
// parsing each title a single time. Its answers equal the members' on the same
// list; views build one per rebuild instead of asking row by row.
class TopicTaskIndex
{
public:
    explicit TopicTaskIndex(const QList<CalendarEvent> &items);

    bool isAttachedToClass(const CalendarEvent &task) const;
    QList<CalendarEvent> topicTasks(const CalendarEvent &cls) const;
    // The id of the class a task is shown inside; absent when it has its own row.
    std::optional<QString> hostOf(const QString &taskID) const;

private:
    QHash<QString, QList<CalendarEvent>> m_tasksByClass; // class id -> its tasks, sorted
    QHash<QString, QString> m_hostOf;                    // attached task id -> class id
};

} // namespace vandrel
