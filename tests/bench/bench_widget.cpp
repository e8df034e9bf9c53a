// The widget's timeline from a cache of 2,000 items: read, decode, cut to the
// family's days and the entry moments, as every timeline request does.
#include "common/SampleItems.h"

#include "Tessaly/core/FamilyModels.h"
#include "Tessaly/core/Timeline.h"
#include "Tessaly/views/FamilyPainter.h"

#include <QApplication>
#include <QImage>
#include <QPainter>
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "platform/MemorySecretStore.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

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

void widgetTimeline2000(benchmark::State &state)
{
    const SignedInCache cache;
    const QTimeZone zone = vandrel::systemZone();
    for (auto _ : state) {
        const tessaly::Timeline timeline = tessaly::buildTimeline(tessaly::WidgetFamily::Large, timelineNow(), zone);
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
    const QTimeZone zone = vandrel::systemZone();
    for (auto _ : state)
        benchmark::DoNotOptimize(tessaly::buildTimeline(tessaly::WidgetFamily::Large, timelineNow(), zone));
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

// One paint of the large family for the 2,000-item entry, offscreen.
void widgetRepaint(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "bench_data";
    static char *argv[] = {name, nullptr};
    if (!QGuiApplication::instance()) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        new QApplication(argc, argv);
    }
    const tessaly::CalendarEntry &entry = bigEntry();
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
BENCHMARK(widgetRepaint)->Name("widget repaint, large family, 2,000-item entry")->Unit(benchmark::kMillisecond);

} // namespace
