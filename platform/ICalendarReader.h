#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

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

// Reads the .ics texts of one calendar and expands them into the instances
// that overlap [from, to). Events of the same UID are gathered across files,
// so a moved occurrence (RECURRENCE-ID) replaces its original wherever it is.
// A TZID the system zone database knows is resolved once for the life of
// the reader; a file's own VTIMEZONE holds for that file alone.
class ICalendarReader
{
public:
    ICalendarReader(QDateTime from, QDateTime to);
    ~ICalendarReader();
    ICalendarReader(const ICalendarReader &) = delete;
    ICalendarReader &operator=(const ICalendarReader &) = delete;

    // Adds one file's text; fallbackUid names events without a UID. Returns
    // what is wrong with the file, if anything: a malformed file adds nothing,
    // an event without a readable start or end is left out while the others
    // are kept, a rule with too many occurrences is cut short.
    std::optional<QString> addFile(QByteArray text, const QString &fallbackUid);

    // The instances of every file added since the last call, in file order.
    QList<ICalendarInstance> takeInstances();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
