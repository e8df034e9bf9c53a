#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QColor>
#include <QDateTime>
#include <QLocale>
#include <QPalette>
#include <QString>

#include <optional>

// Small helpers that the data layer and the views share.
namespace vandrel {

// Local midnight at the start of the month before the current one (the start
// of the fetch window). The overload takes the current instant.
QDateTime startOfPreviousMonth();
QDateTime startOfPreviousMonth(const QDateTime &now);

// "#rrggbb" (the "#" optional, spaces and tabs around ignored) as an opaque
// sRGB colour; absent for anything else.
std::optional<QColor> colourFromHex(const std::optional<QString> &hex);
// Black at 85 % opacity on light colours, white on dark ones; the palette's
// text colour when `hex` is not a colour.
QColor textColourForHex(const std::optional<QString> &hex);
QColor textColourForHex(const std::optional<QString> &hex, const QPalette &palette);

enum class Appearance { Light, Dark };
// Dark when the window colour is darker than its text.
Appearance appearanceOf(const QPalette &palette);

struct Rgb {
    double red = 0;
    double green = 0;
    double blue = 0;
};
QColor adaptiveColour(Appearance appearance, Rgb dark, Rgb light);

// A colour with a light and a dark form, resolved against a palette whenever
// it is drawn; views resolve it again when their palette changes.
class AdaptiveColour
{
public:
    constexpr AdaptiveColour(Rgb dark, Rgb light) : m_dark(dark), m_light(light) {}
    QColor resolved(const QPalette &palette) const;
    QColor resolved() const; // against the application's palette

private:
    Rgb m_dark;
    Rgb m_light;
};

const AdaptiveColour &orangeAccent();
const AdaptiveColour &greenAccent();
const AdaptiveColour &redAccent();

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
