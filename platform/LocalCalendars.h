#pragma once

#include <QDateTime>
#include <QList>
#include <QString>
#include <QTimeZone>

#include <optional>

namespace platform {

// One calendar on this computer: a folder of .ics files (the vdir layout)
// at depth 1 or 2 under the root.
struct LocalCalendar {
    QString id;                    // path relative to the root, "/"-separated
    QString title;                 // the "displayname" file, else the folder name
    QString account;               // the folder above it at depth 2; empty at depth 1
    std::optional<QString> colour; // the "color" file as written, trimmed
    QString path;                  // absolute folder path, found by enumeration

    friend bool operator==(const LocalCalendar &, const LocalCalendar &) = default;
};

// One occurrence of an event: a single event, one expanded occurrence of a
// repeating one, or a moved occurrence.
struct LocalEvent {
    QString uid;
    std::optional<QString> title;    // SUMMARY as given
    std::optional<QString> location; // as given
    std::optional<QString> notes;    // DESCRIPTION as given
    QDateTime start;
    QDateTime end; // exclusive; an all-day event's end is the file's DTEND
    bool isAllDay = false;
    bool isFree = false; // TRANSP:TRANSPARENT
    LocalCalendar calendar;
};

// $XDG_DATA_HOME/calendars
QString defaultLocalCalendarRoot();

// Reads the calendars under one root folder; symbolic links that lead out of
// the root are never followed. What each file holds is kept for the life of
// the process and parsed again only when the file changes (its size, times or
// inode), so a read always equals a fresh one. Reads may come from any thread.
class LocalCalendarFolder
{
public:
    explicit LocalCalendarFolder(QString root);

    // Sorted by id; an absent root gives none.
    QList<LocalCalendar> calendars() const;

    // The occurrences of the given calendars (as calendars() gave them) that
    // overlap [from, to), repeating events expanded. Files are parsed in
    // parallel, each once per calendar however many links lead to it. A file
    // that cannot be read or parsed, or only in part, is named once in the log.
    // Floating times and all-day dates are read in `local`.
    QList<LocalEvent> events(const QList<LocalCalendar> &calendars, const QDateTime &from, const QDateTime &to,
                             const QTimeZone &local = QTimeZone::systemTimeZone()) const;

    // Files larger than this are skipped.
    static constexpr qint64 maxFileBytes = 4 * 1024 * 1024;

    // Drops what earlier reads kept, so that the next one parses every file.
    static void forgetParsedFiles();

private:
    QString m_root;
};

} // namespace platform
