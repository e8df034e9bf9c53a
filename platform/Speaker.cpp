/*
 * Speaks a text by running external speech programs in turn, feeding each the text on standard
 * input, and stops at the first that exits normally with code 0. Each program's start and finish
 * share one time limit, and its output is discarded. Every failure is collected, and when no
 * program succeeds all of them come back joined into one line.
 */
#include "platform/Speaker.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QStandardPaths>

namespace platform {

QList<SpeechEngine> Speaker::desktopEngines()
{
    // Pipe mode echoes the text to standard output, which is discarded.
    return {{QStringLiteral("spd-say"), {QStringLiteral("--wait"), QStringLiteral("--pipe-mode")}},
            {QStringLiteral("espeak-ng"), {QStringLiteral("--stdin")}}};
}

Speaker::Speaker(QList<SpeechEngine> engines, std::chrono::milliseconds limit)
    : m_engines(std::move(engines)), m_limit(limit)
{
}

std::optional<QString> Speaker::speak(const QString &text) const
{
    QStringList failures;
    for (const SpeechEngine &engine : m_engines) {
        // Looked up in PATH on each call, so an engine installed later is found without a restart.
        const QString program = QStandardPaths::findExecutable(engine.program);
        if (program.isEmpty()) {
            failures << engine.program + QStringLiteral(" not found");
            continue;
        }
        const std::optional<QString> failure = speakWith(engine, program, text);
        if (!failure)
            return std::nullopt;
        failures << engine.program + QLatin1Char(' ') + *failure;
    }
    // Empty only when the list of engines is itself empty.
    if (failures.isEmpty())
        return QStringLiteral("no speech engine");
    return failures.join(QStringLiteral("; "));
}

std::optional<QString> Speaker::speakWith(const SpeechEngine &engine, const QString &program, const QString &text) const
{
    QProcess process;
    process.setProgram(program);
    process.setArguments(engine.arguments);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    const QDeadlineTimer deadline(m_limit);
    process.start();
    // Start and finish draw on the same deadline, e.g. a 3000 ms limit with 200 ms spent starting
    // leaves 2800 ms to speak.
    if (!process.waitForStarted(int(deadline.remainingTime())))
        return QStringLiteral("could not be started");
    process.write((text + QLatin1Char('\n')).toUtf8());
    // Closing the input marks the end of the text for engines that read until end of file.
    process.closeWriteChannel();
    // Clamped at zero, because a negative timeout would make waitForFinished wait with no end.
    if (!process.waitForFinished(int(std::max<qint64>(deadline.remainingTime(), 0)))) {
        process.kill();
        // The short wait lets the killed process be reaped before the QProcess is destroyed.
        process.waitForFinished(1000);
        // The limit is shown in seconds, e.g. 2500 ms as 2.5 s.
        return QStringLiteral("took longer than %1 s").arg(m_limit.count() / 1000.0);
    }
    if (process.exitStatus() != QProcess::NormalExit)
        return QStringLiteral("crashed");
    if (process.exitCode() != 0)
        return QStringLiteral("exited with %1").arg(process.exitCode());
    return std::nullopt;
}

} // namespace platform
