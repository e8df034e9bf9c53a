#pragma once

#include "Vandrel/data/google/GoogleRecords.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

namespace vandrel::google {

// One event as the rename reads it. Decoding throws DecodeError.
struct GTitled {
    QString id;
    std::optional<QString> summary;
    std::optional<QString> status;
    std::optional<QString> recurringEventId;
    GTime start;

    static GTitled decode(const QByteArray &body);
};

// One page of the events list; one bad item fails the page.
struct GTitledList {
    QList<GTitled> items;
    std::optional<QString> nextPageToken;

    static GTitledList decode(const QByteArray &body);
};

} // namespace vandrel::google

// The primary calendar's events from a moment on, one per occurrence, for the
// rename of a course's coming events. (Application library only.)
namespace vandrel::CalendarService {

// A coming event or occurrence of a series.
struct TitledEvent {
    QString id;
    QString title; // empty when the event has none
    QDateTime start;
    std::optional<QString> recurringID; // the series it belongs to

    // None when the start can be read neither as a strict internet date-time
    // nor as a day (which then starts at its local midnight).
    static std::optional<TitledEvent> from(const google::GTitled &event);
};

// The events from `from` to one calendar year later in Google's order, one per
// occurrence; cancelled ones and ones without a readable start left out. At
// most ten pages are read; what lies beyond is not returned.
QCoro::Task<QList<TitledEvent>> futureEvents(QDateTime from, QString accessToken);

// One event of the primary calendar, cancelled or not; none when its start
// cannot be read.
QCoro::Task<std::optional<TitledEvent>> getTitledEvent(QString eventId, QString accessToken);

} // namespace vandrel::CalendarService
