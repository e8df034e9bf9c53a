#pragma once

#include "Vandrel/data/model/EventModel.h"

namespace testing_support {

// A deterministic list that looks like one student's window: classes of a few
// courses, timed tasks starting with them, all-day coursework, items of other
// calendars and of calendars on this computer, Google Tasks.
QList<vandrel::CalendarEvent> sampleItems(int count, quint32 seed = 7);

// The items moved by whole days into the week from `first`, in the standard
// order: a crowded week whose tasks still meet their classes.
QList<vandrel::CalendarEvent> crowdedIntoWeek(QList<vandrel::CalendarEvent> items, const QDate &first);

// The items' ids, in list order.
QStringList idsOf(const QList<vandrel::CalendarEvent> &items);

// Local date and time, as the tests read them.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0);

} // namespace testing_support
