#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QTimeZone>

#include <memory>
#include <optional>

namespace platform {

// An event instance as read from iCalendar text, before it is given its calendar.
struct ICalendarInstance {
    QString uid;
    std::optional<QString> title;
    std::optional<QString> location;
    std::optional<QString> notes;
    QDateTime start;
    QDateTime end;
    bool isAllDay = false;
    bool isFree = false;
};

namespace ical {
class ZoneCache;
struct FileEvents;
}

// What one .ics file holds for a window: its series and overrides, and what
// was wrong with it. A value that threads may share.
struct ICalendarFile {
    std::shared_ptr<const ical::FileEvents> events;
    std::optional<QString> problem;
};

// Reads .ics texts for the window [from, to). A file is outside input: the
// work it may cause is bounded (occurrences per event and items per file
// inside the window, by the days they take; the steps its repeating rules
// and time zones take), and what is beyond is left out and named in its
// problem. read() may run on many threads at once.
class ICalendarReader
{
public:
    // Items and occurrences count once for each day of the window they
    // take: a list shows such an item on each of them.
    static constexpr int maxOccurrenceDaysPerEvent = 5000;
    static constexpr int maxItemDaysPerFile = 20000;
    // A step is a day, week, month or year a rule looks at, or a time it
    // tries; a file may take this many for each day of the window.
    static constexpr qint64 maxRuleStepsPerWindowDay = 10000;
    static constexpr qsizetype maxTzidLength = 256;
    static constexpr qsizetype maxLineLength = 64 * 1024;

    // Floating times and all-day dates are read in `local`.
    ICalendarReader(QDateTime from, QDateTime to, QTimeZone local = QTimeZone::systemTimeZone());
    ~ICalendarReader();
    ICalendarReader(const ICalendarReader &) = delete;
    ICalendarReader &operator=(const ICalendarReader &) = delete;

    // One file's text; fallbackUid names events without a UID. A malformed
    // file adds nothing, an event without a readable start or end is left
    // out while the others are kept.
    ICalendarFile read(const QByteArray &text, const QString &fallbackUid) const;

    // The UIDs of a file's events, each once, in the order they first appear.
    static QStringList uids(const ICalendarFile &file);

    // The instances, by UID, of the events with one of `uids` in a
    // calendar's files (in file order) that overlap the window. Events of
    // one UID are gathered across files: a moved occurrence replaces its
    // original wherever it is, and of two series with one UID only the
    // newest revision is kept. A UID no file holds has no entry.
    QHash<QString, QList<ICalendarInstance>> combine(const QSet<QString> &uids,
                                                     const QList<ICalendarFile> &files) const;

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
