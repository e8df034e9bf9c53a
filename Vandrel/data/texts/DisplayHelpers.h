#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The texts that the views, the widget and the answers share: day headings,
// times of day in the current locale, and links to an item. Qt Core and ICU only.
namespace vandrel {

// The heading of a day section: the weekday, month and day as the current
// locale arranges them, after "Today · " or "Tomorrow · " where that fits.
QString dayHeading(const QDateTime &day, const QDateTime &now);

// The full weekday, abbreviated month and day of `date` as the current locale
// arranges them ("Monday, Sep 8"): day headings, the menu's date, snippets.
QString weekdayMonthDay(const QDate &date);
// The same with the abbreviated weekday ("Mon, Sep 8"): the widget's small date.
QString abbreviatedWeekdayMonthDay(const QDate &date);

// Times of day of an instant in the system time zone, in the current locale.
// shortTime: the locale's short time style without seconds ("9:00 AM",
// "09:00"; C's "HH:mm:ss" gives "HH:mm"). Row texts and spoken answers use it.
QString shortTime(const QDateTime &instant);
// The pattern shortTime uses: the locale's short time format without seconds.
QString shortTimeFormat(const QLocale &locale);
// narrowTime: the hour with a narrow day period where the locale has one,
// then the minutes ("9:00\u202Fa", "09:00"). The menu-bar label's time and
// the widget's compact times use it.
QString narrowTime(const QDateTime &instant);

// The time line of a timed item in the menu and the answers: "Due 2:00 PM"
// for a Google Task, else "9:00 AM – 10:00 AM", with " · " and the place
// when there is one.
QString itemTimeText(const CalendarEvent &item);
// The abbreviated month and the day as the locale arranges them ("Mar 3",
// "3 Mar"): the week view's title.
QString monthDayText(const QDate &date);
// The hour alone with a narrow day period where the locale has one ("9\u202Fa",
// "09"): the week grid's hour labels.
QString narrowHour(const QDateTime &instant);

// The item identifier of a "quorlet:" link: the value of its first "id" query item.
std::optional<QString> eventIDFromDeepLink(const QString &link);
// The link that opens the application on an item: "quorlet://event?id=<id>",
// the identifier encoded as a query value.
QString eventDeepLink(const QString &id);

// "45m" or "2h 5m"; "0m" below one minute.
QString durationText(double seconds);

} // namespace vandrel
