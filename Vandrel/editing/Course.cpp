/*
 * Stores the student's course list as compact JSON and suggests courses from cached class titles.
 * decodeCourses accepts the data only when every element passes courseFrom; one bad element
 * rejects the whole list. deriveCourses finds the course codes in each class title and counts how
 * often each leftover name (from courseNameFromTitle) goes with each code. Each code then gets its
 * most frequent non-empty name and a freshly generated id.
 */
#include "Vandrel/editing/Course.h"

#include "Vandrel/data/model/TitleParsing.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QMap>
#include <QRegularExpression>

namespace vandrel {

namespace {

const QString idKey = QStringLiteral("id");
const QString codeKey = QStringLiteral("code");
const QString nameKey = QStringLiteral("name");

std::optional<Course> courseFrom(const QJsonValue &value)
{
    const QJsonObject object = value.toObject();
    const QJsonValue id = object.value(idKey), code = object.value(codeKey), name = object.value(nameKey);
    // The object is read before its type is checked; a non-object gives an empty object, and the
    // isObject test rejects it here.
    if (!value.isObject() || !id.isString() || !code.isString() || !name.isString())
        return std::nullopt;
    const QString idText = id.toString();
    const QUuid uuid = QUuid::fromString(idText);
    // Only the 36-character form without braces, as encodeCourses writes it, is accepted; a braced
    // identifier that fromString could parse is rejected.
    if (idText.size() != 36 || uuid.isNull())
        return std::nullopt;
    return Course{uuid, code.toString(), name.toString()};
}

} // namespace

QString Course::label() const
{
    return name.isEmpty() ? code : code + QStringLiteral(" (") + name + u')';
}

QByteArray encodeCourses(const QList<Course> &courses)
{
    QJsonArray array;
    for (const Course &course : courses)
        array.append(QJsonObject{{idKey, course.id.toString(QUuid::WithoutBraces).toUpper()},
                                 {codeKey, course.code},
                                 {nameKey, course.name}});
    return QJsonDocument(array).toJson(QJsonDocument::Compact);
}

std::optional<QList<Course>> decodeCourses(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<Course> courses;
    for (const QJsonValue &value : document.array()) {
        const auto course = courseFrom(value);
        // A single malformed element rejects the whole list, not just that element.
        if (!course)
            return std::nullopt;
        courses.append(*course);
    }
    return courses;
}

std::optional<QString> courseNameFromTitle(const QString &title)
{
    // A code is 2 to 6 letters, an optional space, hyphen or en dash, 1 to 4 digits and an
    // optional letter, touching no other letter or digit. "MUSC 141 – Ethnomusicology" loses "MUSC
    // 141", and trimming the edges then leaves "Ethnomusicology".
    static const QRegularExpression code(
        QStringLiteral("(?<![A-Za-z0-9])[A-Za-z]{2,6}[ \\-\u2013]?\\d{1,4}[A-Za-z]?(?![A-Za-z0-9])"));
    static const QRegularExpression emptyBrackets(QStringLiteral("\\(\\s*\\)"));
    static const QRegularExpression space(QStringLiteral("\\s+"));
    static const QString edges = QStringLiteral(" -:\u00b7\u2013\u2014");

    QString text = title;
    text.remove(code);
    // Brackets emptied by removing a code go too: "Ethnomusicology (MUSC141)" becomes
    // "Ethnomusicology " before trimming.
    text.remove(emptyBrackets);
    text.replace(space, QStringLiteral(" "));
    qsizetype first = 0, last = text.size();
    while (first < last && edges.contains(text[first]))
        ++first;
    while (last > first && edges.contains(text[last - 1]))
        --last;
    // A title made only of codes and separators gives none.
    if (first == last)
        return std::nullopt;
    return text.mid(first, last - first);
}

QList<Course> deriveCourses(const QList<CalendarEvent> &items)
{
    const LocalDays days;
    // Code -> name -> count; QMap keeps both in plain string order.
    QMap<QString, QMap<QString, int>> counted;
    for (const CalendarEvent &item : items) {
        // Coursework, all-day items and calendars on this computer say
        // nothing about the courses.
        if (!item.isClass(days))
            continue;
        const QStringList codes = allCourseCodes(item.title);
        if (codes.isEmpty())
            continue;
        // A title with no name is counted under the empty string. The selection below skips that
        // key, so a code seen only in unnamed titles gets an empty name.
        const QString name = courseNameFromTitle(item.title).value_or(QString());
        for (const QString &code : codes)
            ++counted[code][name];
    }

    QList<Course> courses;
    for (auto code = counted.cbegin(); code != counted.cend(); ++code) {
        // The most counted name; of equals, the first in string order.
        QString best;
        int bestCount = 0;
        for (auto name = code->cbegin(); name != code->cend(); ++name) {
            if (!name.key().isEmpty() && name.value() > bestCount) {
                best = name.key();
                bestCount = name.value();
            }
        }
        // Identifiers are new on every call, so deriving the same items twice gives courses with
        // different ids.
        courses.append(Course{QUuid::createUuid(), code.key(), best});
    }
    return courses;
}

} // namespace vandrel
