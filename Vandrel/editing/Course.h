#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>

#include <optional>

namespace vandrel {

// One course of the student's list: a normalised code and an optional name.
struct Course {
    QUuid id;
    QString code; // upper-case letters and digits
    QString name; // may be empty

    // "MUSC141", or "MUSC141 (Ethnomusicology)" with a name.
    QString label() const;

    friend bool operator==(const Course &, const Course &) = default;
};

// The stored form: a compact JSON array of {"id", "code", "name"} objects.
QByteArray encodeCourses(const QList<Course> &courses);
// None when the data is not such an array, or any course misses a key or has
// one of the wrong type.
std::optional<QList<Course>> decodeCourses(const QByteArray &data);

// The courses the cached classes suggest: each code found in a class title,
// with the name its titles carry most often, ordered by code.
QList<Course> deriveCourses(const QList<CalendarEvent> &items);
// What is left of a title without its course codes; none when nothing is.
std::optional<QString> courseNameFromTitle(const QString &title);

} // namespace vandrel
