#pragma once

#include <QProcess>
#include <QTest>

// The stand-in StatusNotifierWatcher (fake_sn_watcher) as a process of the
// test, on the test's session bus; it goes when this object does.
class FakeWatcherProcess
{
public:
    explicit FakeWatcherProcess(const QString &program) : m_program(program) {}
    ~FakeWatcherProcess() { stop(); }

    // Returns once the watcher owns its name.
    bool start(bool withHost = true)
    {
        m_process.start(m_program, withHost ? QStringList{} : QStringList{QStringLiteral("--no-host")});
        if (!m_process.waitForStarted(5000))
            return false;
        while (!m_output.contains("ready\n")) {
            if (!m_process.waitForReadyRead(10000))
                return false;
            m_output += m_process.readAllStandardOutput();
        }
        return true;
    }

    void send(const QByteArray &command) { m_process.write(command + '\n'); }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.kill();
        m_process.waitForFinished(5000);
    }

    // The services of the items registered so far.
    QStringList items()
    {
        m_output += m_process.readAllStandardOutput();
        QStringList services;
        for (const QByteArray &line : m_output.split('\n')) {
            if (line.startsWith("item "))
                services << QString::fromUtf8(line.mid(5));
        }
        return services;
    }

private:
    QString m_program;
    QProcess m_process;
    QByteArray m_output;
};
