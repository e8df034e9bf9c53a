// One minute's re-read of the menu-bar model: 2,000 cached items and a
// calendar on this computer of 200 events, then 500 more calendars besides.
#include "common/ManyCalendars.h"
#include "common/SampleItems.h"

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/menubar/MenuBarModel.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>

#include <benchmark/benchmark.h>

using namespace vandrel;

namespace {

QByteArray eventFile(int i, const QDate &today)
{
    const QString day = today.addDays(i % 60 - 10).toString(QStringLiteral("yyyyMMdd"));
    const int hour = 8 + i % 10;
    return QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel bench//EN\r\nBEGIN:VEVENT\r\n"
                          "UID:tray-%1@vandrel\r\nDTSTAMP:20250101T000000Z\r\nSUMMARY:Seminar %1\r\n"
                          "DTSTART:%2T%3\r\nDTEND:%2T%4\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
        .arg(i)
        .arg(day)
        .arg(hour * 10000, 6, 10, QLatin1Char('0'))
        .arg((hour + 1) * 10000, 6, 10, QLatin1Char('0'))
        .toUtf8();
}

// A shared folder with the cache and one ticked calendar, access granted.
class Folder
{
public:
    Folder()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        EventStore::save(testing_support::sampleItems(2000));
        const QString calendar = AppleCalendarService::calendarRoot() + QStringLiteral("/uni/seminars");
        QDir().mkpath(calendar);
        const QDate today = QDate::currentDate();
        for (int i = 0; i < 200; ++i) {
            QFile file(calendar + QStringLiteral("/event-%1.ics").arg(i));
            if (file.open(QIODevice::WriteOnly))
                file.write(eventFile(i, today));
        }
        AppleCalendarService::saveAccess(AppleCalendarService::Access::Granted);
        AppleCalendarService::saveSelectedIDs({QStringLiteral("uni/seminars")});
    }

private:
    QTemporaryDir m_dir;
};

// Ticks the model over `folder` with `calendars` more ticked calendars of
// one daily event each.
void tick(benchmark::State &state, int calendars, qsizetype leastLocal)
{
    int argc = 1;
    char name[] = "bench_menubar";
    char *argv[] = {name, nullptr};
    QCoreApplication application(argc, argv);
    const Folder folder;
    if (calendars > 0) {
        QSet<QString> ticked = testing_support::writeManyCalendars(AppleCalendarService::calendarRoot(), calendars);
        ticked.insert(QStringLiteral("uni/seminars"));
        AppleCalendarService::saveSelectedIDs(ticked);
    }
    menubar::MenuBarModel::Seams seams = menubar::MenuBarModel::systemSeams();
    seams.ticker = false;
    menubar::MenuBarModel model(seams);
    const auto readsTaken = [&model] {
        while (model.reading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    readsTaken();
    qsizetype local = 0;
    for (const CalendarEvent &item : model.events())
        local += item.isFromLocalCalendar() ? 1 : 0;
    if (local < leastLocal)
        state.SkipWithError("the local calendars were not merged");
    // The model's own thread, and the read on the worker until its items are taken.
    double ownThread = 0;
    for (auto _ : state) {
        const auto started = std::chrono::steady_clock::now();
        model.reload(); // the cache was just written: fresh, so no sync
        ownThread += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
        readsTaken();
        benchmark::DoNotOptimize(model.events());
    }
    state.counters["items"] = double(model.events().size());
    state.counters["local"] = double(local);
    state.counters["own_thread_ms"] = benchmark::Counter(ownThread, benchmark::Counter::kAvgIterations);
}

void menuBarReload(benchmark::State &state)
{
    tick(state, 0, 200);
}
BENCHMARK(menuBarReload)->Unit(benchmark::kMillisecond);

// The same with 500 more ticked calendars, none changed since the last tick.
void menuBarReload500Calendars(benchmark::State &state)
{
    tick(state, 500, 500 * 100);
}
BENCHMARK(menuBarReload500Calendars)->Unit(benchmark::kMillisecond);

} // namespace
