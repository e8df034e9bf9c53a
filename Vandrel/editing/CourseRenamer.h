#pragma once

#include "Vandrel/editing/Course.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <exception>
#include <optional>

// Renames a course in the titles of the primary calendar's coming events:
// through a series' master where the whole coming series changes, else one
// event at a time.
namespace vandrel::CourseRenamer {

// One event whose title would change.
struct Change {
    QString id;
    QString oldTitle;
    QString newTitle;
    QDateTime start;
    std::optional<QString> recurringID; // the series it is an occurrence of

    friend bool operator==(const Change &, const Change &) = default;
};

// The old code as a pattern: its letters and digits with or without one
// space, hyphen or en dash between them, touching no other letter or digit.
QString codePattern(const QString &code);

// The title with the old course's code and name replaced by the new one's;
// none when the title does not carry the old code or nothing changes.
std::optional<QString> retitle(const QString &title, const Course &old, const Course &updated);

// How the rename is named to the student: "MUSC141 → MUSC142 (Ethnomusicology)".
QString title(const Course &old, const Course &updated);

// The coming events (from now on, not those already running) whose titles
// would change, in start order.
QCoro::Task<QList<Change>> findChanges(Course old, Course updated);

// What became of each chosen change.
struct Outcome {
    enum class Status { renamed, failed, notSent };
    Change change;
    Status status = Status::notSent;
    std::exception_ptr error; // failed only
};

struct Report {
    QList<Outcome> outcomes;    // one per chosen change, in the chosen order
    std::exception_ptr failure; // the error that stopped the rename, if any

    bool succeeded() const { return !failure; }
    int count(Outcome::Status status) const;
};

// Sends the chosen changes one request after another and stops at the first
// failure, undoing nothing. `all` is every change found, to tell whether the
// whole coming part of a series was chosen. Never throws: the report says
// what was renamed, what failed and what was not sent (a series' master
// request stands for all of its changes). A quit waits for it.
QCoro::Task<Report> apply(QList<Change> chosen, QList<Change> all, Course old, Course updated);

} // namespace vandrel::CourseRenamer
