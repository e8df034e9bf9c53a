// Figures for the views: building the day list, laying it out, and
// repainting what shows of 2,000 rows.
#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/EventListView.h"
#include "common/SampleItems.h"

#include <QApplication>
#include <QScrollBar>

#include <benchmark/benchmark.h>

using namespace vandrel;
using namespace vandrel::views;

namespace {

const QDateTime benchNow = testing_support::local(2026, 11, 20, 9, 20).toUTC();

// The window hands its upcoming items, already sorted, to the builder.
void BM_BuildDayList(benchmark::State &state)
{
    const QList<CalendarEvent> upcoming = upcomingEvents(testing_support::sampleItems(int(state.range(0))), benchNow);
    for (auto _ : state) {
        DayList list = buildDayList(upcoming, benchNow);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_BuildDayList)->Arg(2000)->Unit(benchmark::kMillisecond);

// A daily all-day series from 2000 to 9999 as the calendars on this
// computer give it: every occurrence that reaches into the window covers
// every day of the list.
QList<CalendarEvent> endlessAllDayItems(int count)
{
    QList<CalendarEvent> items;
    for (int i = 0; i < count; ++i) {
        const QDate first = QDate(2000, 1, 1).addDays(i);
        items.append(CalendarEvent(QStringLiteral("forever-%1").arg(i), QStringLiteral("Forever"), std::nullopt,
                                   first.startOfDay().toUTC(), QDate(9999, 12, 31).startOfDay().toUTC(), true));
    }
    return items;
}

void BM_BuildDayListOfEndlessAllDayItems(benchmark::State &state)
{
    const QList<CalendarEvent> upcoming = upcomingEvents(endlessAllDayItems(int(state.range(0))), benchNow);
    qsizetype rows = 0;
    for (auto _ : state) {
        DayList list = buildDayList(upcoming, benchNow);
        rows = list.rows.size();
        benchmark::DoNotOptimize(list);
    }
    state.counters["rows"] = double(rows);
}
// 5,000 occurrences, and the 29 that the calendar reader keeps of the series:
// each of them takes every day of its window.
BENCHMARK(BM_BuildDayListOfEndlessAllDayItems)->Arg(5000)->Arg(29)->Unit(benchmark::kMillisecond);

// Picking and sorting the upcoming items first.
void BM_UpcomingAndBuild(benchmark::State &state)
{
    const QList<CalendarEvent> items = testing_support::sampleItems(int(state.range(0)));
    for (auto _ : state) {
        DayList list = buildDayList(upcomingEvents(items, benchNow), benchNow);
        benchmark::DoNotOptimize(list);
    }
}
BENCHMARK(BM_UpcomingAndBuild)->Arg(2000)->Unit(benchmark::kMillisecond);

struct ShownList {
    EventListView view;
    explicit ShownList(int count)
    {
        view.setClock([] { return benchNow; });
        view.resize(800, 900);
        view.setDayList(buildDayList(upcomingEvents(testing_support::sampleItems(count), benchNow), benchNow));
        view.show();
        view.doItemsLayout();
        QCoreApplication::processEvents();
    }
};

// What the window does when its items change: a new list, laid out.
void BM_ShowDayListOfEndlessAllDayItems(benchmark::State &state)
{
    const QList<CalendarEvent> items = endlessAllDayItems(int(state.range(0)));
    EventListView view;
    view.setClock([] { return benchNow; });
    view.resize(800, 900);
    view.show();
    for (auto _ : state) {
        view.setDayList(buildDayList(upcomingEvents(items, benchNow), benchNow));
        view.doItemsLayout();
    }
    state.counters["rows"] = view.listModel().rowCount();
}
BENCHMARK(BM_ShowDayListOfEndlessAllDayItems)->Arg(5000)->Arg(29)->Unit(benchmark::kMillisecond);

void BM_LayOutDayList(benchmark::State &state)
{
    ShownList shown(int(state.range(0)));
    for (auto _ : state)
        shown.view.doItemsLayout();
    state.counters["rows"] = shown.view.listModel().rowCount();
}
BENCHMARK(BM_LayOutDayList)->Arg(2000)->Unit(benchmark::kMillisecond);

// One repaint of everything visible, in the middle of the list.
void BM_RepaintVisibleRows(benchmark::State &state)
{
    ShownList shown(int(state.range(0)));
    QScrollBar *bar = shown.view.verticalScrollBar();
    bar->setValue(bar->maximum() / 3);
    for (auto _ : state)
        shown.view.viewport()->repaint();
}
BENCHMARK(BM_RepaintVisibleRows)->Arg(2000)->Unit(benchmark::kMillisecond);

// Scrolling by a screenful and painting it.
void BM_ScrollAndRepaint(benchmark::State &state)
{
    ShownList shown(int(state.range(0)));
    QScrollBar *bar = shown.view.verticalScrollBar();
    int value = 0;
    for (auto _ : state) {
        value = (value + 850) % std::max(1, bar->maximum());
        bar->setValue(value);
        shown.view.viewport()->repaint();
    }
}
BENCHMARK(BM_ScrollAndRepaint)->Arg(2000)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
