// What a view does once per rebuild of a 5,000-item window.
#include "common/SampleItems.h"

#include "Vandrel/data/model/TitleParsing.h"

#include <QJsonDocument>

#include <benchmark/benchmark.h>

using namespace vandrel;

namespace {

// The list is a function-local static, built on the first call, so every benchmark reads the same
// 5,000 items and pays for building them only once.
const QList<CalendarEvent> &items()
{
    static const QList<CalendarEvent> list = testing_support::sampleItems(5000);
    return list;
}

// Made before any figure is taken.
const bool primed = !items().isEmpty();

void decode5000(benchmark::State &state)
{
    // Encoding happens once, outside the loop, so each turn times only the parse and
    // eventsFromJson.
    const QByteArray json = QJsonDocument(toJson(items())).toJson(QJsonDocument::Compact);
    for (auto _ : state) {
        auto decoded = eventsFromJson(QJsonDocument::fromJson(json).array());
        benchmark::DoNotOptimize(decoded);
    }
}
BENCHMARK(decode5000)->Unit(benchmark::kMillisecond);

void sort5000(benchmark::State &state)
{
    for (auto _ : state) {
        // The shared list is const, so each turn sorts a fresh copy that starts from the same
        // order; the copy's cost is timed too.
        QList<CalendarEvent> list = items();
        sortStandard(list);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(sort5000)->Unit(benchmark::kMillisecond);

void topicTasks5000(benchmark::State &state)
{
    for (auto _ : state) {
        const LocalDays days;
        // The days and the index are built inside the loop, so their construction counts in every
        // turn.
        const TopicTaskIndex index(items());
        int count = 0;
        for (const auto &item : items()) {
            // A task adds 0 or 1 for whether it is attached to a class; any other item adds the
            // number of its topic tasks.
            if (item.isTask(days))
                count += index.isAttachedToClass(item);
            else
                count += index.topicTasks(item).size();
        }
        benchmark::DoNotOptimize(count);
    }
}
BENCHMARK(topicTasks5000)->Unit(benchmark::kMillisecond);

} // namespace
