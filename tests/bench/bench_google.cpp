// Decoding and mapping a full calendar read: 20 pages of 250 Google events.
#include "Vandrel/data/google/GoogleRead.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <benchmark/benchmark.h>

using namespace vandrel;
using namespace vandrel::CalendarService;

namespace {

// Events as Google sends them: timed and all-day, colours, descriptions,
// some check-marked or linked to a task, some cancelled.
QList<QByteArray> googlePages(int pages, int perPage)
{
    QList<QByteArray> bodies;
    const QDate first(2025, 3, 1);
    for (int p = 0; p < pages; ++p) {
        QJsonArray items;
        for (int i = 0; i < perPage; ++i) {
            // n numbers events across pages; n / 40 puts 40 events on each day, so 20 pages of 250
            // cover 125 days from the first.
            const int n = p * perPage + i;
            const QDate day = first.addDays(n / 40);
            // Every 97th event from n = 0 is cancelled, 52 of 5,000. Every 13th summary carries a
            // check mark; the others contain a line break, e.g. n = 8 gives "COMP 21 Lecture \n
            // week 8". recurringEventId groups the events into 50 series.
            QJsonObject event{
                {QStringLiteral("kind"), QStringLiteral("calendar#event")},
                {QStringLiteral("etag"), QStringLiteral("\"33%1\"").arg(n)},
                {QStringLiteral("id"), QStringLiteral("ev%1_20250301T090000Z").arg(n)},
                {QStringLiteral("status"), n % 97 == 0 ? QStringLiteral("cancelled") : QStringLiteral("confirmed")},
                {QStringLiteral("htmlLink"), QStringLiteral("https://www.google.com/calendar/event?eid=ZXY%1").arg(n)},
                {QStringLiteral("summary"), n % 13 == 0 ? QStringLiteral("\u2713  MATH 101  Quiz %1").arg(n)
                                                         : QStringLiteral("COMP 2%1 Lecture \n week %2").arg(n % 7).arg(n % 12)},
                {QStringLiteral("location"), QStringLiteral("Hall B, room %1").arg(n % 30)},
                {QStringLiteral("recurringEventId"), QStringLiteral("ev%1").arg(n % 50)},
            };
            // Colour ids run 1 to 11 on every third event.
            if (n % 3 == 0)
                event.insert(QStringLiteral("colorId"), QString::number(1 + n % 11));
            if (n % 5 == 0)
                event.insert(QStringLiteral("transparency"), QStringLiteral("transparent"));
            // Multiples of 11 take the task link even when also multiples of 4, e.g. n = 44; n = 8
            // gets the HTML description.
            if (n % 11 == 0)
                event.insert(QStringLiteral("description"),
                             QStringLiteral("From Google Tasks: https://tasks.google.com/task/Wk%1xYz?sa=6").arg(n));
            else if (n % 4 == 0)
                event.insert(QStringLiteral("description"), QStringLiteral("Bring the problem sheet <b>%1</b>").arg(n));
            // Every ninth event is all-day and ends on the following day.
            if (n % 9 == 0) {
                event.insert(QStringLiteral("start"), QJsonObject{{QStringLiteral("date"), day.toString(Qt::ISODate)}});
                event.insert(QStringLiteral("end"), QJsonObject{{QStringLiteral("date"), day.addDays(1).toString(Qt::ISODate)}});
            } else {
                // Hours are padded to two digits: n = 5 runs from 13:00 to 14:30, each timed event
                // lasting 90 minutes.
                const QString start = day.toString(Qt::ISODate) + QStringLiteral("T%1:00:00+01:00").arg(8 + n % 10, 2, 10, QLatin1Char('0'));
                const QString end = day.toString(Qt::ISODate) + QStringLiteral("T%1:30:00+01:00").arg(9 + n % 10, 2, 10, QLatin1Char('0'));
                event.insert(QStringLiteral("start"), QJsonObject{{QStringLiteral("dateTime"), start},
                                                                  {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")}});
                event.insert(QStringLiteral("end"), QJsonObject{{QStringLiteral("dateTime"), end},
                                                                {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")}});
            }
            items.append(event);
        }
        QJsonObject page{{QStringLiteral("kind"), QStringLiteral("calendar#events")},
                         {QStringLiteral("summary"), QStringLiteral("student@example.com")},
                         {QStringLiteral("items"), items}};
        // Every page but the last carries a token naming the next one, 19 in all.
        if (p + 1 < pages)
            page.insert(QStringLiteral("nextPageToken"), QStringLiteral("page%1").arg(p + 1));
        bodies.append(QJsonDocument(page).toJson(QJsonDocument::Compact));
    }
    return bodies;
}

void googleDecodeAndMap5000(benchmark::State &state)
{
    const QList<QByteArray> bodies = googlePages(20, 250);
    google::GCal calendar;
    calendar.id = QStringLiteral("math@group.calendar.google.com");
    calendar.summary = QStringLiteral("MATH 101");
    calendar.backgroundColor = QStringLiteral("#ffad46");
    for (auto _ : state) {
        // The formatter is made inside the loop, so its cost is timed with each pass.
        const DayFormatter days = dayFormatter();
        QList<CalendarEvent> items;
        for (const QByteArray &body : bodies) {
            const google::GList page = google::GList::decode(body);
            for (const google::GEvent &event : page.items) {
                // Events for which eventItem returns nothing are left out.
                if (auto item = eventItem(event, calendar, days))
                    items.append(std::move(*item));
            }
        }
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(googleDecodeAndMap5000)->Unit(benchmark::kMillisecond);

void googleJsonParse5000(benchmark::State &state)
{
    // The bare JSON parse, as a floor for the decode benchmarks.
    const QList<QByteArray> bodies = googlePages(20, 250);
    for (auto _ : state) {
        for (const QByteArray &body : bodies)
            benchmark::DoNotOptimize(QJsonDocument::fromJson(body));
    }
}
BENCHMARK(googleJsonParse5000)->Unit(benchmark::kMillisecond);

// The two halves apart: the JSON parse and records, then the items.
void googleDecode5000(benchmark::State &state)
{
    const QList<QByteArray> bodies = googlePages(20, 250);
    for (auto _ : state) {
        for (const QByteArray &body : bodies)
            benchmark::DoNotOptimize(google::GList::decode(body));
    }
}
BENCHMARK(googleDecode5000)->Unit(benchmark::kMillisecond);

void googleMap5000(benchmark::State &state)
{
    // Decoding happens once, outside the timed loop, so only the mapping is measured.
    QList<google::GEvent> events;
    for (const QByteArray &body : googlePages(20, 250))
        events += google::GList::decode(body).items;
    // Unlike the decode-and-map benchmark, this one maps against fallbackCalendar rather than a
    // filled-in calendar.
    const google::GCal calendar = fallbackCalendar();
    for (auto _ : state) {
        const DayFormatter days = dayFormatter();
        QList<CalendarEvent> items;
        for (const google::GEvent &event : events) {
            if (auto item = eventItem(event, calendar, days))
                items.append(std::move(*item));
        }
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(googleMap5000)->Unit(benchmark::kMillisecond);

} // namespace
