#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>
#include <QTimeZone>

namespace editingtest {

// The instant a wall clock in `zone` shows.
QDateTime at(const QTimeZone &zone, int y, int mo, int d, int h = 0, int mi = 0);
// "HH:mm" of an instant in `zone`.
QString clock(const QDateTime &instant, const QTimeZone &zone);

// A timed class of the primary calendar's neighbour: busy, from another calendar.
vandrel::CalendarEvent timedClass(const QString &id, const QString &title, const QDateTime &start, int minutes = 60);
// An all-day item of the primary calendar spanning `days`.
vandrel::CalendarEvent allDayItem(const QString &id, const QString &title, const QTimeZone &zone, QDate first,
                                  int days);

} // namespace editingtest

#include "common/JsonText.h"
#include "fakegoogle/FakeGoogle.h"
#include "platform/MemorySecretStore.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTemporaryDir>

#include <memory>

namespace editingtest {

using testjson::object;

// The stand-in in this process, with the client pointed at it, the shared
// folders in a temporary home and a refresh token in an in-memory keyring.
class StandIn
{
public:
    StandIn();
    ~StandIn();

    // Loads a primary calendar holding `events` and the task lists; signs in.
    bool load(const QJsonArray &events, const QJsonArray &taskLists = {});
    // Forgets the stored refresh token.
    void signOut();

    fakegoogle::FakeGoogle &fake() { return *m_fake; }
    // The logged requests of one method to the Calendar and Tasks APIs.
    QList<fakegoogle::LoggedRequest> requests(const QByteArray &method) const;
    QJsonObject event(const QString &id) const { return m_fake->event(QStringLiteral("primary"), id); }

private:
    QTemporaryDir m_home;
    std::unique_ptr<fakegoogle::FakeGoogle> m_fake;
    platform::MemorySecretStore m_store;
};

} // namespace editingtest
