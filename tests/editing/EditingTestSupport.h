#pragma once

#include "Vandrel/data/EventModel.h"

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
