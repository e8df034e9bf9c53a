// The speaker against fake engines with a short time limit.
#include "platform/Speaker.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using platform::SpeechEngine;
using platform::Speaker;

// Lets std::optional<QString> serve as a data column, where an empty optional stands for "the
// speaker succeeded".
Q_DECLARE_METATYPE(std::optional<QString>)

class TestSpeaker : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Writes an executable /bin/sh script into the shared temporary folder, replacing any earlier
    // one with that name. It returns an empty path when the file can't be opened, and only the
    // owner gets read, write and execute rights.
    QString script(const QString &name, const QByteArray &body)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return {};
        file.write("#!/bin/sh\n" + body);
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    QByteArray read(const QString &name)
    {
        QFile file(m_dir.filePath(name));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<none>");
    }

private slots:
    // The fake engine writes each argument it got on its own line to "args" and copies its
    // standard input to "stdin". The spoken text is full of option-like, shell and quote
    // characters. It must reach the engine only on standard input, with a newline added, and never
    // be run: the file "x" must not appear.
    void textGoesToStandardInputOnly()
    {
        const QByteArray dir = m_dir.path().toUtf8();
        const QString engine = script("record", "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '" + dir + "/args'\n"
                                                "/bin/cat > '" + dir + "/stdin'\n");
        // The ten-second limit is far longer than the script needs, so this test can't fail on
        // time.
        const Speaker speaker({{engine, {"--fixed"}}}, std::chrono::seconds(10));
        QCOMPARE(speaker.speak("-v --help; $(touch x) ‘quoted’"), std::nullopt);
        QCOMPARE(read("args"), "--fixed\n");
        QCOMPARE(QString::fromUtf8(read("stdin")), "-v --help; $(touch x) ‘quoted’\n");
        QVERIFY(!QFile::exists(m_dir.filePath("x")));
    }

    void fallsBackAndExplains_data()
    {
        QTest::addColumn<QList<QByteArray>>("bodies"); // empty: not installed
        QTest::addColumn<std::optional<QString>>("failure");
        // Each row gives two engines. A row fails only when every engine fails, and the message
        // then joins every engine's reason with "; " in order.
        QTest::newRow("first speaks") << QList<QByteArray>{"exit 0\n", "exit 1\n"} << std::optional<QString>();
        QTest::newRow("second speaks after a failure") << QList<QByteArray>{"exit 1\n", "exit 0\n"}
                                                       << std::optional<QString>();
        QTest::newRow("second speaks when the first is missing")
            << QList<QByteArray>{"", "exit 0\n"} << std::optional<QString>();
        QTest::newRow("both fail") << QList<QByteArray>{"exit 1\n", "exit 3\n"}
                                   << std::optional<QString>("first exited with 1; second exited with 3");
        // exec makes sleep itself the engine process, and it outlives the 300 ms limit. The reason
        // is then reported as "took longer than 0.3 s", and the second engine is still tried.
        QTest::newRow("the first hangs past the limit, the second fails")
            << QList<QByteArray>{"exec /bin/sleep 30\n", "exit 2\n"}
            << std::optional<QString>("first took longer than 0.3 s; second exited with 2");
        QTest::newRow("none installed") << QList<QByteArray>{"", ""}
                                        << std::optional<QString>("first not found; second not found");
    }

    // All rows share one temporary folder, so each engine's earlier script is removed before the
    // row builds its own engines.
    void fallsBackAndExplains()
    {
        QFETCH(QList<QByteArray>, bodies);
        QFETCH(std::optional<QString>, failure);
        const QStringList names{"first", "second"};
        QList<SpeechEngine> engines;
        for (int i = 0; i < 2; ++i) {
            QFile::remove(m_dir.filePath(names[i]));
            // Missing engines are looked up by a name that is nowhere.
            engines.append({bodies[i].isEmpty() ? m_dir.filePath("missing-" + names[i]) : script(names[i], bodies[i]), {}});
        }
        // A 300 ms limit keeps the hanging row short, while the instant "exit" scripts stay well
        // inside it.
        std::optional<QString> result = Speaker(engines, std::chrono::milliseconds(300)).speak("Hello");
        // Failure messages name engines by full path. Stripping "<dir>/missing-" first, then
        // "<dir>/", turns "<dir>/missing-first not found" into "first not found" and "<dir>/second
        // exited with 3" into "second exited with 3".
        if (result)
            result->replace(m_dir.path() + "/missing-", QString()).replace(m_dir.path() + '/', QString());
        QCOMPARE(result, failure);
    }
};

// Builds main() around a QCoreApplication, without a GUI application.
QTEST_GUILESS_MAIN(TestSpeaker)
#include "test_speaker.moc"
