/*
 * Keeps the calendars and events of a loaded scenario in memory and answers each Calendar v3 route
 * with an HttpResponse. load fills calendars_ from scenario JSON. The route methods then read and
 * edit that same list, reaching calendars and events by id through the calendar and find helpers.
 * StoredEvent pairs the JSON resource sent on the wire with flags held beside it. snapshot, event
 * and hasCalendar let a test read the same state without going through HTTP.
 */
#pragma once

// Calendars and their events, answering the Calendar v3 routes.

#include "fakegoogle/FakeGoogle.h"
#include "fakegoogle/HttpServer.h"
#include "fakegoogle/Util.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QTimeZone>

namespace fakegoogle {

class CalendarStore {
public:
    // `account` is the primary calendar's identifier.
    bool load(const QJsonArray &calendars, const QString &account, const QString &defaultZone,
              QString *error);

    HttpResponse calendarList(const QueryItems &query, const Options &options) const;
    HttpResponse listEvents(const QString &calendarId, const QueryItems &query, const Options &options) const;
    HttpResponse getEvent(const QString &calendarId, const QString &eventId) const;
    HttpResponse insertEvent(const QString &calendarId, const QByteArray &body, const Options &options);
    HttpResponse patchEvent(const QString &calendarId, const QString &eventId, const QByteArray &body);
    HttpResponse deleteEvent(const QString &calendarId, const QString &eventId);

    bool hasCalendar(const QString &calendarId) const;
    QJsonArray snapshot() const;
    QJsonObject event(const QString &calendarId, const QString &eventId) const;

private:
    struct StoredEvent {
        QJsonObject resource;
        bool deleted = false;
        bool forceListed = false;
        bool editedAlone = false;  // an instance changed on its own

        QString id() const { return resource.value(QLatin1String("id")).toString(); }
        // A master is recognised only by a recurrence key and an instance only by a
        // recurringEventId key, so a plain event has neither and the two tests are independent of
        // each other.
        bool isMaster() const { return resource.contains(QLatin1String("recurrence")); }
        bool isInstance() const { return resource.contains(QLatin1String("recurringEventId")); }
    };
    struct Calendar {
        QString id;
        QJsonObject entry;  // the calendar-list entry
        QTimeZone zone;
        QString zoneId;
        int pageSize = 0;
        QList<StoredEvent> events;

        StoredEvent *find(const QString &eventId);
        const StoredEvent *find(const QString &eventId) const;
    };

    // Both overloads search calendars_ by id, the const one for the read-only routes and the other
    // for inserting, patching and deleting.
    Calendar *calendar(const QString &id);
    const Calendar *calendar(const QString &id) const;
    bool loadCalendar(const QJsonObject &given, Calendar &calendar, QString *error);
    // Resolves relative dates, fills Google's read-only fields and, for a
    // master, appends its instances.
    bool addEvent(Calendar &calendar, QJsonObject resource, bool forceListed, QString *error);
    void expand(Calendar &calendar, const QJsonObject &master, const QStringList &keepIds);
    void touch(QJsonObject &resource);

    // Pointers handed out by calendar() and Calendar::find() point into these QLists, so they must
    // not be kept across an append or removal on the same list.
    QList<Calendar> calendars_;
    QString account_;
    QString primaryId_;
    int etag_ = 1;
};

}  // namespace fakegoogle
