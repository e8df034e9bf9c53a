// Answers over a 2,000-item cache: in process, and as a warm run of the
// command (the vandrel program where it is built; VANDREL_BIN names another).
#include "common/SampleItems.h"

#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/intents/AnswerText.h"
#include "Vandrel/intents/IntentData.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

using namespace vandrel;

namespace {

// Inside the sample window, so that today has items.
QDateTime sampleNow()
{
    const QList<CalendarEvent> items = testing_support::sampleItems(2000);
    return items.at(items.size() / 2).start.addSecs(-600);
}

// A shared folder holding 2,000 cached items, written at the sample's "now"
// (so fresh: a warm run answers without a sync).
class Cache
{
public:
    Cache()
    {
        qputenv("XDG_DATA_HOME", m_dir.path().toUtf8());
        EventStore::save(testing_support::sampleItems(2000));
        QFile file(EventStore::fileURL().value_or(QString()));
        if (!file.open(QIODevice::ReadWrite) || !file.setFileTime(sampleNow(), QFileDevice::FileModificationTime))
            qFatal("cannot date the cache file");
    }
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
};

void inProcess(benchmark::State &state, intents::IntentKind kind)
{
    const Cache cache;
    const QDateTime now = sampleNow();
    for (auto _ : state) {
        const intents::CachedItems cached = intents::readCachedItems();
        const intents::AnswerText text = intents::answerText(cached.items, now, {kind, intents::DayChoice::Today}, true);
        benchmark::DoNotOptimize(text);
    }
}
BENCHMARK_CAPTURE(inProcess, tasksToday, intents::IntentKind::TasksToday)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(inProcess, nextClass, intents::IntentKind::NextClass)->Unit(benchmark::kMillisecond);

void runCommand(benchmark::State &state, const QStringList &arguments)
{
    const Cache cache;
    const QString program = qEnvironmentVariable("VANDREL_BIN", QStringLiteral(RUNNER));
    QStringList withNow = arguments;
    withNow << QStringLiteral("--now=") + sampleNow().toString(Qt::ISODate);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_DATA_HOME"), cache.path());
    QProcess warmUp;
    warmUp.setProcessEnvironment(env);
    warmUp.start(program, withNow);
    warmUp.waitForFinished();
    for (auto _ : state) {
        QProcess process;
        process.setProcessEnvironment(env);
        process.start(program, withNow);
        if (!process.waitForFinished() || process.exitCode() != 0)
            state.SkipWithError("the command failed");
    }
}
BENCHMARK_CAPTURE(runCommand, intentTasksToday, QStringList{"intent", "tasks-today"})->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(runCommand, askWhatsNext, QStringList{"ask", "What's next in Vandrel"})->Unit(benchmark::kMillisecond);

} // namespace
