// The longest stall of the GUI thread over 500 calendars on this computer:
// while Settings opens and lists them, and while the main window takes a
// change in one of their folders. Offscreen, with 2,000 cached items.
#include "TestHome.h"
#include "common/Keychain.h"
#include "common/ManyCalendars.h"
#include "common/SampleItems.h"
#include "common/StallProbe.h"

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/CoursesInSettings.h"
#include "Vandrel/main/WindowViews.h"
#include "Vandrel/menubar/settings/AppleCalendarsSection.h"
#include "Vandrel/menubar/settings/SettingsWindow.h"
#include "platform/MemorySecretStore.h"

#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <vector>

#include <benchmark/benchmark.h>

using namespace vandrel;

namespace {

constexpr int calendarCount = 500;

// A signed-in student with 2,000 cached items and 500 calendars on this
// computer, every one of them ticked.
class Home
{
public:
    Home()
    {
        useTestHome(m_dir);
        resetSharedSettings();
        keychaintest::signInProbe(m_store, QStringLiteral("token"));
        EventStore::save(testing_support::sampleItems(2000));
        AppleCalendarService::saveAccess(AppleCalendarService::Access::Granted);
        AppleCalendarService::saveSelectedIDs(
            testing_support::writeManyCalendars(AppleCalendarService::calendarRoot(), calendarCount));
    }
    ~Home() { GoogleToken::setSecretStore(nullptr); }

private:
    QTemporaryDir m_dir;
    platform::MemorySecretStore m_store;
};

// The longest stall of each round: the longest of all, and the median
// round's, which a loaded machine disturbs less.
void reportStalls(benchmark::State &state, std::vector<double> stalls)
{
    if (stalls.empty())
        return;
    std::sort(stalls.begin(), stalls.end());
    state.counters["longest_stall_ms"] = stalls.back();
    state.counters["median_stall_ms"] = stalls[stalls.size() / 2];
}

// Lets the event loop run for `ms` more, so that work queued late is measured too.
void settle(int ms)
{
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

void BM_OpenSettings(benchmark::State &state)
{
    const Home home;
    // Settings opens over the main window, which has read the cache and the calendars.
    MainWindow main;
    main.show();
    settle(3000);
    testing_support::StallProbe probe;
    std::vector<double> stalls;
    for (auto _ : state) {
        probe.start();
        QElapsedTimer built;
        built.start();
        auto *window = new settings::SettingsWindow;
        window->show();
        probe.note(built.nsecsElapsed() / 1e6);
        const bool listed = QTest::qWaitFor(
            [window] {
                const QList<QCheckBox *> boxes = window->findChildren<QCheckBox *>();
                return std::count_if(boxes.cbegin(), boxes.cend(), [](QCheckBox *box) { return box->isVisible(); })
                    >= calendarCount;
            },
            60'000);
        settle(300);
        probe.stop();
        delete window;
        if (!listed)
            state.SkipWithError("the calendars were not listed");
        stalls.push_back(probe.longestMs());
    }
    reportStalls(state, stalls);
}
BENCHMARK(BM_OpenSettings)->Unit(benchmark::kMillisecond)->Iterations(7);

qsizetype localCount(const MainWindowModel &model)
{
    return std::count_if(model.events().cbegin(), model.events().cend(),
                         [](const CalendarEvent &item) { return item.isFromLocalCalendar(); });
}

void BM_MainWindowFolderChange(benchmark::State &state)
{
    const Home home;
    MainWindow window;
    window.show();
    if (!QTest::qWaitFor([&window] { return localCount(window.model()) > 0; }, 60'000))
        state.SkipWithError("the local items were not read");
    settle(1000);
    testing_support::StallProbe probe;
    std::vector<double> stalls;
    int round = 0;
    for (auto _ : state) {
        const qsizetype before = localCount(window.model());
        QSignalSpy shown(&window.model(), &MainWindowModel::eventsChanged);
        probe.start();
        // One more event in one calendar.
        QFile file(AppleCalendarService::calendarRoot() + QStringLiteral("/course-7/extra-%1.ics").arg(++round));
        if (file.open(QIODevice::WriteOnly)) {
            const QString day = QDate::currentDate().addDays(1).toString(QStringLiteral("yyyyMMdd"));
            file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//Vandrel bench//EN\r\n"
                                      "BEGIN:VEVENT\r\nUID:extra-%1@vandrel\r\nDTSTAMP:20250101T000000Z\r\n"
                                      "SUMMARY:Extra\r\nDTSTART:%2T070000\r\nDTEND:%2T073000\r\nEND:VEVENT\r\n"
                                      "END:VCALENDAR\r\n")
                           .arg(round)
                           .arg(day)
                           .toUtf8());
            file.close();
        }
        const bool taken = QTest::qWaitFor([&shown] { return !shown.isEmpty(); }, 60'000);
        settle(300);
        probe.stop();
        if (!taken || localCount(window.model()) != before + 1)
            state.SkipWithError("the change was not taken");
        stalls.push_back(probe.longestMs());
    }
    reportStalls(state, stalls);
    state.counters["local_items"] = double(localCount(window.model()));
}
BENCHMARK(BM_MainWindowFolderChange)->Unit(benchmark::kMillisecond)->Iterations(7);

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    // The program's own views and course block.
    WindowViews::install();
    hostCoursesInSettings();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
