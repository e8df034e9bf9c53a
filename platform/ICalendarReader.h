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
// Time zones are resolved once per TZID for the life of the reader.
class ICalendarReader
{
public:
    ICalendarReader(QDateTime from, QDateTime to);
    ~ICalendarReader();
    ICalendarReader(const ICalendarReader &) = delete;
    ICalendarReader &operator=(const ICalendarReader &) = delete;

    // Adds one file's text; fallbackUid names events without a UID. Returns
    // what is wrong with the file, if anything: a malformed file adds nothing,
    // a rule with too many occurrences is cut short.
    std::optional<QString> addFile(QByteArray text, const QString &fallbackUid);

    // The instances of every file added since the last call, in file order.
    QList<ICalendarInstance> takeInstances();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

} // namespace platform
