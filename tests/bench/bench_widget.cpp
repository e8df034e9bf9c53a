// The widget's timeline from a cache of 2,000 items: read, decode, cut to the
// family's days and the entry moments, as every timeline request does.
#include "common/ManyCalendars.h"
#include "common/SampleItems.h"

#include "Tessaly/core/FamilyModels.h"
#include "Tessaly/core/Provider.h"
#include "Tessaly/core/Timeline.h"
#include "Tessaly/views/FamilyPainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "platform/MemorySecretStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <vector>

#include <time.h>

namespace {

// The widgets' application, offscreen, made once for every benchmark.
void offscreenApplication()
{
    static int argc = 1;
    static char name[] = "bench_data";
    static char *argv[] = {name, nullptr};
    if (!QCoreApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
}

// A signed-in shared folder of its own with 2,000 cached items.
class SignedInCache
{
public:
    SignedInCache()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        vandrel::GoogleToken::setSecretStore(&m_store);
        vandrel::GoogleToken::saveKeychain(QStringLiteral("rt"));
        vandrel::sharedDefaults()->setValue(vandrel::SharedKey::hasLaunchedBefore, true);
        vandrel::EventStore::save(testing_support::sampleItems(2000));
    }
    ~SignedInCache() { vandrel::GoogleToken::setSecretStore(nullptr); }

private:
    QTemporaryDir m_dir;
    platform::MemorySecretStore m_store;
};

// Inside the items' months, so that the cut keeps a few days of them.
QDateTime timelineNow()
{
    return testing_support::local(2026, 12, 1, 9, 30);
}

// The timeline the widget builds at that moment, as --print-timeline does.
tessaly::Timeline largeTimeline()
{
    const tessaly::Provider provider(tessaly::Provider::defaultRaceLimit, [] { return timelineNow(); });
    return provider.timeline(tessaly::WidgetFamily::Large);
}

void widgetTimeline2000(benchmark::State &state)
{
    const SignedInCache cache;
    for (auto _ : state) {
        const tessaly::Timeline timeline = largeTimeline();
        if (timeline.entries.isEmpty() || timeline.entries.first().events.isEmpty())
            state.SkipWithError("no items in the timeline");
        benchmark::DoNotOptimize(timeline);
    }
}
BENCHMARK(widgetTimeline2000)->Name("widget timeline, 2,000 cached items")->Unit(benchmark::kMillisecond);

// The same with shared settings as large as they may be: each value read
// opens the file, which is decoded only when it changed.
void widgetTimelineLargeSettings(benchmark::State &state)
{
    const SignedInCache cache;
    auto defaults = vandrel::sharedDefaults();
    QJsonArray filler;
    while (filler.size() < 40000)
        filler.append(QStringLiteral("calendar/%1").arg(filler.size()));
    defaults->setValue(QStringLiteral("filler"), filler);
    if (QFileInfo(defaults->filePath()).size() > platform::JsonSettings::maxFileBytes)
        state.SkipWithError("the settings are over their limit");
    for (auto _ : state)
        benchmark::DoNotOptimize(largeTimeline());
    state.counters["settings bytes"] = double(QFileInfo(defaults->filePath()).size());
}
BENCHMARK(widgetTimelineLargeSettings)
    ->Name("widget timeline, 2,000 items, 1 MiB of settings")
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// An entry holding 2,000 items, dated inside their months.
const tessaly::CalendarEntry &bigEntry()
{
    static const tessaly::CalendarEntry entry = [] {
        QList<vandrel::CalendarEvent> items = testing_support::sampleItems(2000);
        vandrel::sortStandard(items);
        return tessaly::CalendarEntry{testing_support::local(2026, 12, 1, 9, 30), items, true};
    }();
    return entry;
}

void widgetRowAndSmallModels(benchmark::State &state)
{
    const tessaly::CalendarEntry &entry = bigEntry();
    const QTimeZone zone = vandrel::systemZone();
    for (auto _ : state) {
        const tessaly::SmallModel small = tessaly::smallModel(entry, zone);
        benchmark::DoNotOptimize(small);
        // The rows a family draws for the entry's day.
        for (const vandrel::CalendarEvent &item : tessaly::mediumModel(entry, zone).shown) {
            const tessaly::RowModel row = tessaly::itemRowModel(item, tessaly::RowLayout::DetailLine, entry,
                                                                tessaly::RenderingMode::FullColour);
            benchmark::DoNotOptimize(row);
        }
    }
}
BENCHMARK(widgetRowAndSmallModels)->Name("widget row and small models, 2,000-item entry")->Unit(benchmark::kMillisecond);

void widgetMediumModel(benchmark::State &state)
{
    const QTimeZone zone = vandrel::systemZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaly::mediumModel(bigEntry(), zone));
}
BENCHMARK(widgetMediumModel)->Name("widget medium model, 2,000-item entry")->Unit(benchmark::kMillisecond);

void widgetLargeModel(benchmark::State &state)
{
    const QTimeZone zone = vandrel::systemZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaly::largeRows(bigEntry(), zone));
}
BENCHMARK(widgetLargeModel)->Name("widget large model, 2,000-item entry")->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// One paint of the large family for `entry` per turn, offscreen.
void paintLargeRepeatedly(benchmark::State &state, const tessaly::CalendarEntry &entry)
{
    const tessaly::PaintContext context{tessaly::WidgetColours::from(QGuiApplication::palette()),
                                        tessaly::RenderingMode::FullColour, entry.date, vandrel::systemZone()};
    QImage image(tessaly::familySize(tessaly::WidgetFamily::Large), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        image.fill(Qt::transparent);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const tessaly::FamilyPaint painted = tessaly::paintLarge(painter, QRectF(8, 8, 348, 366), entry, context);
        benchmark::DoNotOptimize(painted);
    }
}

// One paint of the large family for the 2,000-item entry, offscreen.
void widgetRepaint(benchmark::State &state)
{
    offscreenApplication();
    paintLargeRepeatedly(state, bigEntry());
}
BENCHMARK(widgetRepaint)->Name("widget repaint, large family, 2,000-item entry")->Unit(benchmark::kMillisecond);

// One paint of the large family whose next class has a title of 1 M
// characters (0), 60,000 combining marks (1) or 500,000 (2): what every
// repaint cost while the whole title was laid out.
void widgetRepaintLongTitle(benchmark::State &state)
{
    offscreenApplication();
    const QDateTime now = testing_support::local(2026, 12, 1, 9, 30);
    const QString start = QStringLiteral("CHEM101 Tutorial ");
    const QString title = state.range(0) == 0 ? start + QString(1'000'000, u'x')
                                              : start + u'e' + QString(state.range(0) == 1 ? 60'000 : 500'000, QChar(0x0301));
    vandrel::CalendarEvent item(QStringLiteral("long"), title, std::nullopt, now.addSecs(1800), now.addSecs(5400), false);
    item.location = title;
    paintLargeRepeatedly(state, tessaly::CalendarEntry(now, {item}, true));
}
BENCHMARK(widgetRepaintLongTitle)
    ->Name("widget repaint, large family, one long title")
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond);

} // namespace

namespace {

// `count` items crowded into the week from the entry's day: the sample
// items moved by whole days, so that tasks still meet their classes.
tessaly::CalendarEntry crowdedEntry(int count)
{
    const QDateTime now = testing_support::local(2026, 12, 1, 9, 30);
    const QList<vandrel::CalendarEvent> items =
        testing_support::crowdedIntoWeek(testing_support::sampleItems(count), now.date());
    return tessaly::CalendarEntry{now, items, true};
}

// What `tessaly --render large` does after loading: the large family drawn
// for an entry whose days hold every item. A new entry each time, so that
// its rules of which task sits in which class are worked out again.
void widgetRenderCrowded(benchmark::State &state)
{
    offscreenApplication();
    const tessaly::CalendarEntry crowded = crowdedEntry(int(state.range(0)));
    const tessaly::PaintContext context{tessaly::WidgetColours::from(QGuiApplication::palette()),
                                        tessaly::RenderingMode::FullColour, crowded.date, vandrel::systemZone()};
    QImage image(tessaly::familySize(tessaly::WidgetFamily::Large), QImage::Format_ARGB32_Premultiplied);
    for (auto _ : state) {
        const tessaly::CalendarEntry entry(crowded.date, crowded.events, crowded.signedIn);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        const tessaly::FamilyPaint painted = tessaly::paintLarge(painter, QRectF(8, 8, 348, 366), entry, context);
        benchmark::DoNotOptimize(painted);
    }
    state.counters["items"] = double(crowded.events.size());
}
BENCHMARK(widgetRenderCrowded)
    ->Name("widget render, large family, items crowding its week")
    ->Arg(10000)
    ->Arg(60000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

} // namespace

namespace {

// The three families asking for their timelines together, as a widget
// host does at its start and at every reload, with 500 ticked calendars
// on this computer of one daily event each; the cache is fresh, so no sync.
// "GUI thread ms" is the processor time of the thread that asked.
void widgetThreeTimelines500Calendars(benchmark::State &state)
{
    offscreenApplication();
    const SignedInCache cache;
    vandrel::AppleCalendarService::saveAccess(vandrel::AppleCalendarService::Access::Granted);
    vandrel::AppleCalendarService::saveSelectedIDs(
        testing_support::writeManyCalendars(vandrel::AppleCalendarService::calendarRoot(), 500));
    const tessaly::Provider provider;
    const auto threadMilliseconds = [] {
        timespec now{};
        ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
        return double(now.tv_sec) * 1000 + double(now.tv_nsec) / 1e6;
    };
    double guiThread = 0;
    qsizetype events = 0;
    for (auto _ : state) {
        const double before = threadMilliseconds();
        std::vector<QCoro::Task<tessaly::Timeline>> asked;
        for (const tessaly::WidgetFamily family :
             {tessaly::WidgetFamily::Small, tessaly::WidgetFamily::Medium, tessaly::WidgetFamily::Large})
            asked.push_back(provider.refreshAndBuildTimeline(family));
        for (QCoro::Task<tessaly::Timeline> &task : asked) {
            const tessaly::Timeline timeline = QCoro::waitFor(std::move(task));
            events = timeline.entries.isEmpty() ? 0 : timeline.entries.first().events.size();
        }
        guiThread += threadMilliseconds() - before;
    }
    if (events == 0)
        state.SkipWithError("no items in the timelines");
    state.counters["GUI thread ms"] = guiThread / double(state.iterations());
    state.counters["large entry items"] = double(events);
}
BENCHMARK(widgetThreeTimelines500Calendars)
    ->Name("widget timelines of three families together, 500 calendars on this computer")
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(5);

} // namespace
