/*
 * Turns a CalendarEntry into the plain models that the small, medium and large families draw. The
 * small model picks one main class, preferring one not from a local calendar, and gives the bottom
 * slot to up to two local lines, a task count or a "+N more" line. The medium model fills a line
 * budget with today's items and, only when all of them fit, with tomorrow's. The large model
 * builds header, event and empty rows for five days and trims them to a budget, closing with a
 * "more" row. All budgets use rowCost, so a timed class with topic tasks costs several lines.
 */
#include "Tessaly/core/FamilyModels.h"

#include "Tessaly/core/WidgetData.h"
#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/data/texts/ItemTexts.h"

#include <cmath>

namespace tessaly {

namespace {

// A task attached to a class; the medium and large lists skip these items.
bool attachedTask(const CalendarEvent &item, const CalendarEntry &entry)
{
    return item.isTask() && entry.topics().isAttachedToClass(item);
}

} // namespace

// --- small ---

SmallModel smallModel(const CalendarEntry &entry, const QTimeZone &zone)
{
    const QDateTime &now = entry.date;
    const QDateTime tomorrow = dayStart(now, zone, 1);
    QList<CalendarEvent> classes;
    QList<CalendarEvent> tasks;
    for (const CalendarEvent &item : entry.events) {
        // Considers only unfinished items overlapping the span from now to the next day's start in
        // zone.
        if (item.isCompleted() || item.end <= now || item.start >= tomorrow)
            continue;
        // Timed non-tasks become class candidates. Tasks are collected separately unless they are
        // already past.
        if (item.isTimedNonTask())
            classes << item;
        if (item.isTask() && !item.isPast(now))
            tasks << item;
    }
    SmallModel model;
    model.date = vandrel::abbreviatedWeekdayMonthDay(now.toTimeZone(zone).date());

    const CalendarEvent *main = nullptr;
    // The first class not from a local calendar is the main card. Only when every class is local
    // does the first class take that role.
    for (const CalendarEvent &item : classes) {
        if (!item.isFromLocalCalendar()) {
            main = &item;
            break;
        }
    }
    if (!main && !classes.isEmpty())
        main = &classes.first();
    if (main) {
        SmallCard card;
        card.id = main->id;
        card.title = vandrel::shownText(main->title);
        const bool running = main->start <= now && now < main->end;
        // A running class shows no time range; its "Ends in" countdown stands in for it.
        if (!running)
            card.timeText = widgetShortTime(main->start) + QStringLiteral(" – ") + widgetShortTime(main->end);
        // "Starts in" appears only within countdownSeconds before the start, and "Ends in" while
        // the class runs. A class further ahead gets no countdown label.
        if (now < main->start && now.secsTo(main->start) <= countdownSeconds) {
            card.countdownLabel = QStringLiteral("Starts in");
            card.countdownTarget = main->start;
        } else if (running) {
            card.countdownLabel = QStringLiteral("Ends in");
            card.countdownTarget = main->end;
        }
        model.card = card;
    }

    // Local lines appear only under a non-local main card, at most two of them, in class order.
    if (main && !main->isFromLocalCalendar()) {
        for (const CalendarEvent &item : classes) {
            if (item.isFromLocalCalendar() && model.localItems.size() < 2)
                model.localItems << SmallModel::Line{item.id, compactLine(item, now), vandrel::colourFromHex(item.calendarColour)};
        }
    }
    // The bottom slot shows one thing, in priority order: local lines, then the task count, then
    // the classes beyond the main one. For example, three classes give "+2 more today".
    if (!model.localItems.isEmpty()) {
        model.bottom = SmallModel::Bottom::LocalItems;
    } else if (!tasks.isEmpty()) {
        model.bottom = SmallModel::Bottom::Tasks;
        model.bottomText = tasks.size() == 1 ? QStringLiteral("1 task today")
                                             : QStringLiteral("%1 tasks today").arg(tasks.size());
        model.bottomLink = tasks.first().id;
    } else if (classes.size() >= 2) {
        model.bottom = SmallModel::Bottom::More;
        model.bottomText = QStringLiteral("+%1 more today").arg(classes.size() - 1);
    }
    return model;
}

qsizetype localLinesShown(const SmallModel &model, const SmallHeights &heights)
{
    const qsizetype count = model.localItems.size();
    // Zero or one line needs no fitting and is returned as is.
    if (count <= 1)
        return count;
    // Example: three lines of height 14 take 3*14 + 2*2 = 46 pixels, added to the date, the card
    // and two smallSpacing gaps.
    const double lines = double(count) * heights.line + double(count - 1) * smallLineSpacing;
    const double needed = heights.date + smallSpacing + heights.card + smallSpacing + lines;
    // The heights are sums of fractions: allow for their rounding.
    return needed <= heights.available + 1e-6 ? count : 1;
}

// --- medium ---

namespace {

// Fills the budget from `used`; `keepFirst` takes the first item whatever it costs.
QList<CalendarEvent> fill(const QList<CalendarEvent> &items, int &used, bool keepFirst, const CalendarEntry &entry)
{
    QList<CalendarEvent> shown;
    for (qsizetype i = 0; i < items.size(); ++i) {
        const int cost = rowCost(items[i], entry);
        // Every item but the last reserves one extra line. Example: with used 5, cost 2 and items
        // after it, need is 8, which is not below mediumBudget 8, so the item is not shown.
        const int need = used + cost + (i + 1 < items.size() ? 1 : 0);
        if (need < mediumBudget || (keepFirst && shown.isEmpty())) {
            shown << items[i];
            used += cost;
        } else {
            // Stops at the first item that does not fit, so a cheaper later item is never pulled
            // forward.
            break;
        }
    }
    return shown;
}

} // namespace

MediumModel mediumModel(const CalendarEntry &entry, const QTimeZone &zone)
{
    const QDateTime &date = entry.date;
    const QDateTime tomorrowStart = dayStart(date, zone, 1);
    MediumModel model;
    model.heading = vandrel::weekdayMonthDay(date.toTimeZone(zone).date());
    QList<CalendarEvent> today;
    for (const CalendarEvent &item : entry.events) {
        // Today's list holds unfinished items overlapping now to tomorrow's start, leaving out
        // tasks attached to a class.
        if (!item.isCompleted() && item.end > date && item.start < tomorrowStart
            && !attachedTask(item, entry))
            today << item;
    }
    model.todayCount = today.size();
    int used = 0;
    // keepFirst guarantees the first of today's items even if it alone exceeds the budget.
    model.shown = fill(today, used, true, entry);
    // Tomorrow is listed only when every one of today's items fit.
    if (model.shown.size() == today.size()) {
        const QDateTime dayAfter = dayStart(date, zone, 2);
        QList<CalendarEvent> tomorrow;
        for (const CalendarEvent &item : entry.events) {
            // Overlap with tomorrow, so an item spanning midnight can appear in both lists.
            if (!item.isCompleted() && item.start < dayAfter && item.end > tomorrowStart
                && !attachedTask(item, entry))
                tomorrow << item;
        }
        model.tomorrowCount = tomorrow.size();
        // Charges one line before tomorrow's items, or two when today shows nothing. Tomorrow's
        // first item has no keepFirst guarantee.
        used += (model.shown.isEmpty() ? 1 : 0) + 1;
        model.tomorrowShown = fill(tomorrow, used, false, entry);
    }
    // A single item today with nothing shown for tomorrow gets the own-line layout; anything else
    // uses the detail line.
    model.layout = today.size() == 1 && model.tomorrowShown.isEmpty() ? RowLayout::OwnLine : RowLayout::DetailLine;
    return model;
}

// --- large ---

QString secondsText(const QDateTime &moment)
{
    // Milliseconds divided by 1000, so fractional seconds survive.
    const double seconds = double(moment.toMSecsSinceEpoch()) / 1000.0;
    QString text = QString::number(seconds, 'g', QLocale::FloatingPointShortest);
    // ".0" is appended only when the text has neither a decimal point nor an exponent.
    if (!text.contains(QLatin1Char('.')) && !text.contains(QLatin1Char('e')))
        text += QStringLiteral(".0");
    return text;
}

QString Row::identifier() const
{
    // The prefix letter keeps identifiers of different row kinds apart. An event's identifier also
    // carries its day, so an item spanning two days yields two distinct identifiers.
    if (const auto *header = std::get_if<Header>(&value))
        return QStringLiteral("h") + secondsText(header->day);
    if (const auto *event = std::get_if<Event>(&value))
        return QStringLiteral("e") + event->item.id + QLatin1Char('-') + secondsText(event->day);
    if (const auto *empty = std::get_if<Empty>(&value))
        return QStringLiteral("x") + secondsText(empty->day);
    return QStringLiteral("more");
}

QList<QDateTime> largeDays(const QDateTime &date, const QTimeZone &zone)
{
    QList<QDateTime> days;
    // The starts of today and the four following days in zone.
    for (int i = 0; i < 5; ++i)
        days << dayStart(date, zone, i);
    return days;
}

QList<CalendarEvent> dayEvents(const CalendarEntry &entry, const QDateTime &day, const QTimeZone &zone)
{
    const QDateTime next = dayStart(day, zone, 1);
    QList<CalendarEvent> items;
    for (const CalendarEvent &item : entry.events) {
        // An item counts for a day if it starts before the next day and ends after this one
        // starts, so multi-day items land on every day they touch.
        if (item.start < next && item.end > day)
            items << item;
    }
    return items;
}

QList<Row> buildRows(const CalendarEntry &entry, const QList<QDateTime> &days, bool includeHeaders,
                     const QTimeZone &zone)
{
    QList<Row> rows;
    for (qsizetype i = 0; i < days.size(); ++i) {
        // Only the first day's header is marked first.
        if (includeHeaders)
            rows << Row{Row::Header{days[i], i == 0}};
        bool any = false;
        for (const CalendarEvent &item : dayEvents(entry, days[i], zone)) {
            if (attachedTask(item, entry))
                continue;
            rows << Row{Row::Event{item, days[i]}};
            any = true;
        }
        // A day with no shown events gets an Empty row, so no day vanishes from the list.
        if (!any)
            rows << Row{Row::Empty{days[i]}};
    }
    return rows;
}

int lineCost(const Row &row, const CalendarEntry &entry)
{
    if (const auto *header = std::get_if<Row::Header>(&row.value))
        return header->first ? 1 : 2;
    if (const auto *event = std::get_if<Row::Event>(&row.value))
        return rowCost(event->item, entry);
    return 1;
}

QList<Row> trimRows(const QList<Row> &rows, int budget, const CalendarEntry &entry)
{
    int total = 0;
    for (const Row &row : rows)
        total += lineCost(row, entry);
    // When everything fits, the rows come back unchanged, with no "more" row.
    if (total <= budget)
        return rows;

    QList<Row> kept;
    int used = 0;
    qsizetype stop = 0;
    for (; stop < rows.size(); ++stop) {
        const int cost = lineCost(rows[stop], entry);
        // Keeps rows while they fit within budget minus one, leaving a line for the "more" row.
        if (used + cost > budget - 1)
            break;
        kept << rows[stop];
        used += cost;
    }
    // Trailing headers with nothing under them are dropped.
    while (!kept.isEmpty() && std::holds_alternative<Row::Header>(kept.last().value))
        kept.removeLast();

    std::optional<QDateTime> lastDay;
    // The day of the last kept event decides which hidden rows the "more" row counts.
    for (auto it = kept.crbegin(); it != kept.crend(); ++it) {
        if (const auto *event = std::get_if<Row::Event>(&it->value)) {
            lastDay = event->day;
            break;
        }
    }
    // Without any kept event, no "more" row is added.
    if (!lastDay)
        return kept;
    Row::More more;
    // Counts only hidden events of that same day and records the first one's id. Hidden events on
    // later days are not counted.
    for (qsizetype i = stop; i < rows.size(); ++i) {
        const auto *event = std::get_if<Row::Event>(&rows[i].value);
        if (event && event->day == *lastDay) {
            if (!more.count)
                more.firstHiddenID = event->item.id;
            ++more.count;
        }
    }
    if (more.count)
        kept << Row{more};
    return kept;
}

QString dayTitle(const QDateTime &day, const QDateTime &date)
{
    return vandrel::dayHeading(day, date);
}

QList<Row> largeRows(const CalendarEntry &entry, const QTimeZone &zone)
{
    // Tasks meet their classes at the same moment, so the five days' items
    // are all the rules need to search.
    const QList<QDateTime> days = largeDays(entry.date, zone);
    // Exclusive end of the span: the start of the day after the fifth day.
    const QDateTime end = dayStart(days.last(), zone, 1);
    QList<CalendarEvent> items;
    for (const CalendarEvent &item : entry.events) {
        if (item.start < end && item.end > days.first())
            items << item;
    }
    // Rows and their costs are built from this narrowed entry, so topic lookups see only these
    // items.
    const CalendarEntry near(entry.date, items, entry.signedIn);
    return trimRows(buildRows(near, days, true, zone), largeBudget, near);
}

} // namespace tessaly
