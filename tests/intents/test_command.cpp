// The command as a person runs it: output, exit status, the cache's
// problems, printed control characters and spoken answers.
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Lets cacheProblems_data use an optional byte array as a column. An empty optional means that no
// cache file is written.
Q_DECLARE_METATYPE(std::optional<QByteArray>)

namespace {

// run returns this default value, with exit code -1 and empty output, when the process does not
// finish within its wait.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// With the default TZ=UTC this instant reads as 8:30 local time on the fixture's Monday, half an
// hour before its 9:00 class.
const QString fixtureNow = QStringLiteral("--now=2025-09-08T08:30:00Z");

// A cache holding one class at 09:00 on the fixture's Monday.
QByteArray oneClass(const QString &title, const QString &location = QString())
{
    // Builds one cache item with id, title, start, end and isAllDay.
    QJsonObject item{{"id", "x"}, {"title", title}, {"start", "2025-09-08T09:00:00Z"},
                     {"end", "2025-09-08T10:00:00Z"}, {"isAllDay", false}};
    // Only a null QString leaves the location out; an empty but non-null string would still add
    // the field.
    if (!location.isNull())
        item.insert("location", location);
    return QJsonDocument(QJsonArray{item}).toJson();
}

} // namespace

class TestCommand : public QObject
{
    Q_OBJECT

    QTemporaryDir m_data;
    QTemporaryDir m_engines; // fake speech engines, the only programs on PATH

    // The command finds its cache here because run sets XDG_DATA_HOME to m_data.
    QString cachePath() const { return m_data.filePath(QStringLiteral(VANDREL_GROUP_ID) + QStringLiteral("/events.json")); }

    // QVERIFY inside a helper returns only from the helper; the failure is recorded, but the
    // calling test goes on.
    void writeCache(const QByteArray &bytes)
    {
        QVERIFY(QDir().mkpath(QFileInfo(cachePath()).path()));
        QFile file(cachePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Copies the FIXTURE file's bytes into the cache, so every test that uses it starts from the
    // same timetable.
    void useFixture()
    {
        QFile fixture(QStringLiteral(FIXTURE));
        QVERIFY(fixture.open(QIODevice::ReadOnly));
        writeCache(fixture.readAll());
    }

    // Each run gets its own environment: the temporary data folder, TZ (UTC unless tz says
    // otherwise) and an en_US UTF-8 locale. PATH is replaced only when path is not null, and a run
    // that takes longer than 60 seconds returns the default Run.
    Run run(const QStringList &arguments, const QString &path = QString(), const QString &tz = QStringLiteral("UTC"))
    {
        QProcess process;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("XDG_DATA_HOME", m_data.path());
        env.insert("TZ", tz);
        env.insert("LANG", "en_US.UTF-8");
        env.insert("LC_ALL", "en_US.UTF-8");
        if (!path.isNull())
            env.insert("PATH", path);
        process.setProcessEnvironment(env);
        process.start(QStringLiteral(RUNNER), arguments);
        if (!process.waitForFinished(60000))
            return {};
        return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
                QString::fromUtf8(process.readAllStandardError())};
    }

    // An engine that records its arguments and its standard input, then exits.
    void fakeEngine(const QString &name, int exitCode)
    {
        // The script and its record files share one name prefix. .arg replaces every %1 with it,
        // so the script writes name.args and name.stdin.
        const QString path = m_engines.filePath(name);
        QFile script(path);
        QVERIFY(script.open(QIODevice::WriteOnly | QIODevice::Truncate));
        const QString record = m_engines.filePath(name);
        // The script writes one argument per line, then copies its standard input. It calls cat by
        // absolute path because PATH holds only the engines folder.
        script.write(QStringLiteral("#!/bin/sh\n"
                                    "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > '%1.args'\n"
                                    "/bin/cat > '%1.stdin'\n"
                                    "exit %2\n")
                         .arg(record)
                         .arg(exitCode)
                         .toUtf8());
        script.close();
        // The owner-execute bit is needed for the command to start the script from PATH.
        QVERIFY(script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
    }

    QString recorded(const QString &name) const
    {
        QFile file(m_engines.filePath(name));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QStringLiteral("<none>");
    }

private slots:
    // init runs before each test row. Removing the cache and every engine file keeps one row's
    // cache or scripts from reaching the next.
    void init()
    {
        QFile::remove(cachePath());
        for (const QString &name : QDir(m_engines.path()).entryList(QDir::Files))
            QFile::remove(m_engines.filePath(name));
    }

    // Each row gives the arguments and the exact lines expected on standard output.
    void answers_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("lines");

        // The first line is the spoken dialog; the snippet follows with a title, "• " bullets and
        // " · Due" times for timed tasks.
        QTest::newRow("tasks today")
            << QStringList{"intent", "tasks-today", fixtureNow}
            << QStringList{"3 tasks due today: Quiz, Essay, and Lab.", "3 tasks due today", "• Quiz",
                           "• Essay · Due 9:00 AM", "• Lab · Due 2:00 PM"};
        // --now also works as a separate argument. The day before the fixture's Monday has no
        // tasks, and the snippet line has no full stop.
        QTest::newRow("tasks the day before")
            << QStringList{"intent", "tasks-today", "--now", "2025-09-07T12:00:00Z"}
            << QStringList{"No tasks due today.", "No tasks due today"};
        QTest::newRow("next class")
            << QStringList{"intent", "next-class", fixtureNow}
            << QStringList{"MUSC141 Lecture starts in 30 minutes, in Room 4. Then BIOL110 Lab at 2:00 PM. You also have "
                           "3 tasks due today.",
                           "MUSC141 Lecture", "Today · 9:00 AM – 10:00 AM · Room 4", "You also have 3 tasks due today."};
        QTest::newRow("next class without tasks")
            << QStringList{"intent", "next-class", "--no-tasks", fixtureNow}
            << QStringList{"MUSC141 Lecture starts in 30 minutes, in Room 4. Then BIOL110 Lab at 2:00 PM.",
                           "MUSC141 Lecture", "Today · 9:00 AM – 10:00 AM · Room 4"};
        QTest::newRow("tomorrow")
            << QStringList{"intent", "day-schedule", "tomorrow", fixtureNow}
            << QStringList{"One thing tomorrow: CHEM101 Lecture at 10:00 AM.", "Tomorrow", "• CHEM101 Lecture",
                           "  10:00 AM – 11:00 AM"};
        // The ask phrase "Vandrel tomorrow" gives exactly the same output as the tomorrow intent.
        QTest::newRow("asked for tomorrow, the same answer")
            << QStringList{"ask", "Vandrel tomorrow", fixtureNow}
            << QStringList{"One thing tomorrow: CHEM101 Lecture at 10:00 AM.", "Tomorrow", "• CHEM101 Lecture",
                           "  10:00 AM – 11:00 AM"};
        // Items carry type prefixes ("QUIZ: ", "TASK: "), and their details go on lines indented
        // by two spaces.
        QTest::newRow("monday")
            << QStringList{"intent", "day-schedule", "monday", fixtureNow}
            << QStringList{"2 things on Monday: MUSC141 Lecture at 9:00 AM and BIOL110 Lab at 2:00 PM. You also have 3 "
                           "tasks due on Monday.",
                           "On Monday", "• QUIZ: Quiz", "• TASK: Essay", "  Due 9:00 AM", "• MUSC141 Lecture",
                           "  9:00 AM – 10:00 AM · Room 4", "• TASK: Lab", "  Due 2:00 PM", "• BIOL110 Lab",
                           "  2:00 PM – 4:00 PM"};
        // The question matches despite a curly apostrophe, lowercase "friday" and a question mark.
        QTest::newRow("friday, asked") << QStringList{"ask", "what’s on friday in vandrel?", fixtureNow}
                                       << QStringList{"Nothing scheduled on Friday.", "On Friday", "Nothing scheduled"};
    }

    // Standard error must be empty and standard output exact, including the final newline.
    void answers()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, lines);
        useFixture();
        const Run result = run(arguments);
        QCOMPARE(result.err, QString());
        QCOMPARE(result.out, lines.join('\n') + '\n');
        QCOMPARE(result.exitCode, 0);
    }

    // A TZ that reads as no zone (a bare word, which names no zone file and
    // carries no offset), or as an offset no zone has, answers as UTC does,
    // with one line saying so; a --now without an offset is read in UTC too.
    void aMalformedZoneAnswersInUtc_data()
    {
        QTest::addColumn<QString>("tz");
        QTest::addColumn<QStringList>("arguments");
        const QString wallNow = QStringLiteral("2025-09-08T08:30:00");
        // Each value is run once under TZ=UTC and once under the malformed zone. The outputs must
        // be identical, and stderr must carry one line naming the TZ.
        for (const char *tz : {"XYZ+-19:-46", "ABC+99", "garbage", "xyz", "nonsense123"}) {
            const QString name = QString::fromLatin1(tz);
            QTest::addRow("%s, next class", tz) << name << QStringList{"intent", "next-class", fixtureNow};
            QTest::addRow("%s, tasks today", tz) << name << QStringList{"intent", "tasks-today", fixtureNow};
            QTest::addRow("%s, monday", tz) << name << QStringList{"intent", "day-schedule", "monday", fixtureNow};
            QTest::addRow("%s, today, now", tz) << name << QStringList{"intent", "day-schedule", "today"};
            QTest::addRow("%s, today, --now without an offset", tz)
                << name << QStringList{"intent", "day-schedule", "--now", wallNow};
            QTest::addRow("%s, next class, --now without an offset", tz)
                << name << QStringList{"intent", "next-class", "--now", wallNow};
            QTest::addRow("%s, asked, --now without an offset", tz)
                << name << QStringList{"ask", "What's next in Vandrel", "--now=" + wallNow};
        }
    }

    void aMalformedZoneAnswersInUtc()
    {
        QFETCH(QString, tz);
        QFETCH(QStringList, arguments);
        useFixture();
        const Run inUtc = run(arguments);
        QCOMPARE(inUtc.exitCode, 0);
        const Run result = run(arguments, QString(), tz);
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, inUtc.out);
        // "Out of range" would show up if the malformed zone threw the day start far off.
        QVERIFY2(!result.out.contains("Out of range"), qPrintable(result.out));
        QCOMPARE(result.err, "The system time zone (TZ=" + tz + ") cannot be read; times are in UTC\n");
    }

    // Usage errors exit with 2 and a question that matches nothing exits with 1; only the start of
    // stderr is compared.
    void errors_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("exitCode");
        QTest::addColumn<QString>("err");
        QTest::newRow("unknown intent") << QStringList{"intent", "bogus"} << 2 << "vandrel: unknown intent bogus; use:";
        QTest::newRow("unknown day") << QStringList{"intent", "day-schedule", "someday"} << 2
                                     << "vandrel: day-schedule takes one of today|tomorrow|monday";
        QTest::newRow("bad --now") << QStringList{"intent", "next-class", "--now", "8:30"} << 2 << "vandrel: --now takes";
        QTest::newRow("no match") << QStringList{"ask", "hello"} << 1
                                  << "vandrel: no question matches \"hello\"; see vandrel ask --list";
        QTest::newRow("no question") << QStringList{"ask", "  "} << 2 << "vandrel: ask needs a question";
    }

    void errors()
    {
        QFETCH(QStringList, arguments);
        QFETCH(int, exitCode);
        QFETCH(QString, err);
        useFixture();
        const Run result = run(arguments);
        QCOMPARE(result.exitCode, exitCode);
        QVERIFY2(result.err.startsWith(err), qPrintable(result.err));
        // Every error is exactly one stderr line, with nothing on stdout.
        QCOMPARE(result.err.count('\n'), 1);
        QCOMPARE(result.out, QString());
    }

    // --list prints each intent's name followed by its sample questions indented by two spaces.
    void list()
    {
        const Run result = run({"ask", "--list"});
        QCOMPARE(result.exitCode, 0);
        QVERIFY(result.out.startsWith("Next Class\n  What's my next class in Vandrel\n"));
        QVERIFY(result.out.contains("Schedule for a Day\n  What classes do I have on Today in Vandrel\n"));
    }

    // A missing cache and an unreadable one both answer as from an empty timetable, but each gets
    // its own note.
    void cacheProblems_data()
    {
        QTest::addColumn<std::optional<QByteArray>>("content");
        QTest::addColumn<QString>("note");
        QTest::newRow("missing") << std::optional<QByteArray>()
                                 << "No timetable is cached yet: open Vandrel and sign in.\n";
        QTest::newRow("corrupt") << std::optional<QByteArray>("{")
                                 << "The cached timetable could not be read; open Vandrel to refresh it.\n";
    }

    void cacheProblems()
    {
        QFETCH(std::optional<QByteArray>, content);
        QFETCH(QString, note);
        // With no content, init has already removed the cache file, so it is missing.
        if (content)
            writeCache(*content);
        const Run result = run({"intent", "tasks-today", fixtureNow});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out, "No tasks due today.\nNo tasks due today\n");
        QCOMPARE(result.err, note);
    }

    // A cache of 200 GB (sparse) answers at once from an empty timetable,
    // with one line naming the file before the note.
    void hugeCacheAnswersFromNothing()
    {
        // A valid one-class cache is extended to 200 GB with resize. The command must refuse it by
        // size alone, so "Lab" never shows and two stderr lines appear.
        writeCache(oneClass(QStringLiteral("Lab")));
        QFile file(cachePath());
        QVERIFY(file.resize(qint64(200) * 1000 * 1000 * 1000));
        const Run result = run({"intent", "next-class", fixtureNow});
        QCOMPARE(result.exitCode, 0);
        QVERIFY2(!result.out.contains("Lab"), qPrintable(result.out));
        QCOMPARE(result.err, cachePath() + " is not read: it is larger than 67108864 bytes\n"
                                           "The cached timetable could not be read; open Vandrel to refresh it.\n");
    }

    void controlCharactersArePrintedAsSpaces_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");
        // Each control character becomes exactly one space. The literal is split after \x9b
        // because a hex escape would otherwise absorb the "2" that follows.
        QTest::newRow("escape sequences") << QStringLiteral("Lab\x1b]0;owned\x07 \x9b" "2J\x7f" "now")
                                          << "Lab ]0;owned   2J now";
        // Each of the twelve directional marks and separators after "gnp.exe" becomes one space,
        // leaving twelve spaces before "end".
        QTest::newRow("bidirectional marks and separators")
            << QStringLiteral("Lab\u202e\u2066gnp.exe\u2069\u202a\u202b\u202c\u202d\u2067\u2068\u200e\u200f\u061c"
                              "\u2028\u2029end")
            << "Lab  gnp.exe            end";
    }

    // Invitations can carry any title: nothing in it drives the terminal,
    // reorders the line or breaks it.
    void controlCharactersArePrintedAsSpaces()
    {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        // The location's newline and line separator also turn into spaces, which is why "· Room 4
        // \n" ends the detail line.
        writeCache(oneClass(title, QStringLiteral("Room\n4\u2028")));
        const Run result = run({"intent", "next-class", fixtureNow});
        QCOMPARE(result.exitCode, 0);
        QCOMPARE(result.out.split('\n').value(1), shown);
        QVERIFY(result.out.contains("· Room 4 \n"));
        // Newline is the only character below 0x20 allowed in the output. DEL, the range 0x80 to
        // 0x9F and the directional and separator code points must all be absent.
        for (const QChar c : result.out) {
            const char16_t u = c.unicode();
            QVERIFY(u == '\n' || (u >= 0x20 && u != 0x7f && (u < 0x80 || u > 0x9f)));
            QVERIFY(u != 0x061c && u != 0x200e && u != 0x200f && (u < 0x2028 || u > 0x202e) && (u < 0x2066 || u > 0x2069));
        }
    }

    // A title of megabytes prints as a line of 200 characters.
    void aLongTitleIsCut()
    {
        // Ten million title characters and 300 location characters are each cut to 199 characters
        // plus an ellipsis, and the whole output stays under 1,000 characters.
        writeCache(oneClass(QString(10'000'000, u'x'), QString(300, u'r')));
        const Run result = run({"intent", "next-class", fixtureNow});
        QCOMPARE(result.exitCode, 0);
        const QString cut = QString(199, u'x') + u'…';
        const QStringList lines = result.out.split('\n');
        QVERIFY(lines.value(0).startsWith(cut + QStringLiteral(" starts in ")));
        QCOMPARE(lines.value(1), cut);
        QVERIFY(lines.value(2).endsWith(QString(199, u'r') + u'…'));
        QVERIFY2(result.out.size() < 1000, qPrintable(QString::number(result.out.size())));
    }

    void speech_data()
    {
        QTest::addColumn<int>("desktopExit"); // -1: not installed
        QTest::addColumn<int>("espeakExit");
        QTest::addColumn<bool>("note");
        // spd-say is tried first; espeak-ng runs only when spd-say fails or is missing. The note
        // appears only when neither speaks.
        QTest::newRow("the desktop's service speaks") << 0 << 0 << false;
        QTest::newRow("the service fails, espeak-ng speaks") << 1 << 0 << false;
        QTest::newRow("no service, espeak-ng speaks") << -1 << 0 << false;
        QTest::newRow("both fail") << 1 << 1 << true;
        QTest::newRow("none installed") << -1 << -1 << true;
    }

    void speech()
    {
        QFETCH(int, desktopExit);
        QFETCH(int, espeakExit);
        QFETCH(bool, note);
        if (desktopExit >= 0)
            fakeEngine("spd-say", desktopExit);
        if (espeakExit >= 0)
            fakeEngine("espeak-ng", espeakExit);
        // A title that an engine would read as options, were it an argument.
        writeCache(oneClass(QStringLiteral("-v --help")));
        // PATH holds only the engines folder, so no speech program installed on the machine can
        // answer.
        const Run result = run({"ask", "--speak", "What's next in Vandrel", fixtureNow}, m_engines.path());
        QCOMPARE(result.exitCode, 0);
        const QString dialog = QStringLiteral("-v --help starts in 30 minutes. That's your last today.");
        QVERIFY(result.out.startsWith(dialog + '\n'));
        // A failure to speak still exits with 0 and adds one stderr line.
        QCOMPARE(result.err.startsWith("vandrel: could not speak the answer: "), note);
        QCOMPARE(result.err.count('\n'), note ? 1 : 0);
        if (desktopExit >= 0) {
            // spd-say gets only the options --wait and --pipe-mode, and the dialog arrives on its
            // standard input with a trailing newline.
            QCOMPARE(recorded("spd-say.args"), "--wait\n--pipe-mode\n");
            QCOMPARE(recorded("spd-say.stdin"), dialog + '\n');
        }
        // espeak-ng's record is checked only when spd-say did not succeed, since that is the only
        // case in which it runs.
        if (espeakExit >= 0 && desktopExit != 0) {
            QCOMPARE(recorded("espeak-ng.args"), "--stdin\n");
            QCOMPARE(recorded("espeak-ng.stdin"), dialog + '\n');
        }
        // When spd-say succeeds, espeak-ng is never started.
        if (desktopExit == 0)
            QCOMPARE(recorded("espeak-ng.args"), "<none>");
    }
};

// Supplies main without a GUI application; every test starts the command as a separate process.
QTEST_GUILESS_MAIN(TestCommand)
#include "test_command.moc"
