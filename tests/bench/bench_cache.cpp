// The cache file of a 5,000-item window, as every reader and writer uses it.
#include "common/SampleItems.h"

#include "Vandrel/data/store/EventCache.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vandrel;

namespace {

// Points the shared folder at a temporary one for the life of the benchmark.
class CacheFolder
{
public:
    CacheFolder() { qputenv("XDG_DATA_HOME", m_dir.path().toUtf8()); }

private:
    QTemporaryDir m_dir;
};

const QList<CalendarEvent> &cacheItems()
{
    static const QList<CalendarEvent> list = testing_support::sampleItems(5000);
    return list;
}

void cacheSave5000(benchmark::State &state)
{
    const CacheFolder folder;
    for (auto _ : state) {
        const bool saved = EventStore::save(cacheItems());
        benchmark::DoNotOptimize(saved);
    }
}
BENCHMARK(cacheSave5000)->Unit(benchmark::kMillisecond);

void cacheLoad5000(benchmark::State &state)
{
    const CacheFolder folder;
    EventStore::save(cacheItems());
    for (auto _ : state) {
        auto items = EventStore::load();
        if (items.size() != cacheItems().size())
            state.SkipWithError("the cache did not load");
        benchmark::DoNotOptimize(items);
    }
}
BENCHMARK(cacheLoad5000)->Unit(benchmark::kMillisecond);

} // namespace
