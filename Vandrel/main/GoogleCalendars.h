#pragma once

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/model/EventModel.h"

#include <QList>

#include <optional>

namespace vandrel {

using Chip = AppleCalendarService::Ticked;

// The primary chip first, then by name: case ignored, runs of digits by value.
bool calendarOrder(const Chip &a, const Chip &b);

// One chip per Google calendar among `items` (local items are skipped), in
// chip order. The primary calendar is named by `accountEmail`, else
// "Google Calendar"; a chip takes the first calendar colour seen among its
// calendar's items.
QList<Chip> googleCalendars(const QList<CalendarEvent> &items, const std::optional<QString> &accountEmail);
// The same with the account e-mail of the shared settings.
QList<Chip> googleCalendars(const QList<CalendarEvent> &items);

} // namespace vandrel
