// The course picker derives the courses of the whole cache at each redraw.
#include "common/SampleItems.h"

#include "Vandrel/editing/Course.h"

#include <benchmark/benchmark.h>

static void deriveCoursesOfTheCache(benchmark::State &state)
{
    const QList<vandrel::CalendarEvent> items = testing_support::sampleItems(int(state.range(0)));
    for (auto _ : state)
        benchmark::DoNotOptimize(vandrel::deriveCourses(items));
}
BENCHMARK(deriveCoursesOfTheCache)->Arg(5000)->Unit(benchmark::kMillisecond);
