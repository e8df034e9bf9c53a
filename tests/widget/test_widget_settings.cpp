// The widget's own settings: private to the user, and a file in their place
// that is too large or not a file at all is left alone and not waited on.
#include "common/FifoUnblocker.h"
#include "common/StoredFiles.h"

#include "Tessaly/core/WidgetSettings.h"
#include "Tessaly/core/WindowPlacement.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using teststand::posixMode;
using tessaly::WidgetFamily;
using tessaly::WidgetSettings;

namespace {

const QByteArray remembered = "[General]\nfamilies=large\n";

// A file as a person may write it.
const QByteArray byHand = "# Kept by hand \xe9t\xe9 2025  \n"
                           "[General]\n"
                           "families = large, small   \n"
                           "caf\xe9=cr\xe8me br\xfbl\xe9" "e  \n"
                           "x\\y=1\n"
                           "position\\small=@Point(1 2)\n"
                           "\n"
                           "[position]\n"
                           "; the large one sits top right\n"
                           "large=@Point(10 20)\n"
                           "\n"
                           "[other]\n"
                           "kept=\\\\server\\share \n";

} // namespace

Q_DECLARE_METATYPE(std::function<void(WidgetSettings &)>)

class TestWidgetSettings : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_config;

    QString folder() const { return m_config->filePath(QStringLiteral("Vandrel")); }
    QString file() const { return m_config->filePath(QStringLiteral("Vandrel/tessaly.conf")); }
    void write(const QByteArray &bytes, int mode)
    {
        QVERIFY(QDir().mkpath(folder()));
        QFile out(file());
        QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
        out.write(bytes);
        out.close();
        QVERIFY(::chmod(QFile::encodeName(file()).constData(), mode_t(mode)) == 0);
    }

private Q_SLOTS:
    void init()
    {
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", m_config->path().toUtf8());
    }

    // Created for the owner alone under the usual umask, and an existing
    // folder and file with wider rights are narrowed; what they held is kept.
    void onlyTheOwnerReadsThem_data()
    {
        QTest::addColumn<bool>("existing");
        QTest::newRow("created") << false;
        QTest::newRow("found open to others") << true;
    }

    void onlyTheOwnerReadsThem()
    {
        QFETCH(bool, existing);
        const teststand::ScopedUmask umask(022);
        if (existing) {
            write(remembered, 0644);
            QVERIFY(::chmod(QFile::encodeName(folder()).constData(), 0755) == 0);
        }
        {
            WidgetSettings settings;
            QCOMPARE(WidgetSettings::filePath(), file());
            QVERIFY(settings.isUsable());
            QCOMPARE(settings.text(QStringLiteral("families")), existing ? "large" : "");
            settings.setValue(QStringLiteral("position/small"), QPoint(10, 20));
        }
        QCOMPARE(posixMode(folder()), 0700);
        QCOMPARE(posixMode(file()), 0600);
        WidgetSettings reread;
        QCOMPARE(reread.position(WidgetFamily::Small), QPoint(10, 20));
        QCOMPARE(posixMode(file()), 0600);
    }

    // A file larger than settings ever are, or something other than a file,
    // is read as nothing, never written over, and named once.
    void anOddFileIsLeftAlone_data()
    {
        QTest::addColumn<qint64>("size"); // -1: a FIFO
        QTest::addColumn<QString>("warning");
        const QString tooLarge = QStringLiteral(" is not read: it is larger than 1048576 bytes");
        QTest::newRow("one byte over") << WidgetSettings::maxFileBytes + 1 << tooLarge;
        QTest::newRow("200 GB, sparse") << qint64(200) * 1000 * 1000 * 1000 << tooLarge;
        QTest::newRow("FIFO") << qint64(-1) << QStringLiteral(" is not read: it is not a readable file");
    }

    void anOddFileIsLeftAlone()
    {
        QFETCH(qint64, size);
        QFETCH(QString, warning);
        const bool fifo = size < 0;
        if (fifo) {
            QVERIFY(QDir().mkpath(folder()));
            QVERIFY(::mkfifo(QFile::encodeName(file()).constData(), 0600) == 0);
        } else {
            write(remembered, 0600);
            teststand::growTo(file(), size);
        }
        const teststand::FifoUnblocker unblocker(fifo ? file() : QString());

        QTest::ignoreMessage(QtWarningMsg, QRegularExpression('^' + QRegularExpression::escape(file() + warning) + '$'));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        WidgetSettings settings;
        QVERIFY(!settings.isUsable());
        QCOMPARE(settings.families(), QList<WidgetFamily>{WidgetFamily::Medium});
        QVERIFY(!settings.contains(QStringLiteral("families")));
        settings.setValue(QStringLiteral("families"), QStringList{QStringLiteral("small")});
        QVERIFY(!unblocker.readerWasStuck());
        if (!fifo)
            QCOMPARE(QFileInfo(file()).size(), size);
    }

    // QSettings reads the lock it finds beside the file: a FIFO there is
    // removed, not waited on.
    void aFifoForALockIsRemoved()
    {
        write(remembered, 0600);
        const QString lock = file() + QStringLiteral(".lock");
        QVERIFY(::mkfifo(QFile::encodeName(lock).constData(), 0600) == 0);
        const teststand::FifoUnblocker unblocker(lock);
        QTest::ignoreMessage(QtWarningMsg, qPrintable(lock + " is no lock file: it is removed"));
        WidgetSettings settings;
        settings.setValue(QStringLiteral("families"), QStringLiteral("small"));
        QVERIFY(!unblocker.readerWasStuck());
        QCOMPARE(WidgetSettings().text(QStringLiteral("families")), "small");
    }

    // Exactly at the limit is still read.
    void aFileAtTheLimitIsRead()
    {
        write(remembered, 0600);
        teststand::growTo(file(), WidgetSettings::maxFileBytes);
        WidgetSettings settings;
        QCOMPARE(settings.text(QStringLiteral("families")), "large");
    }

    // A file that grew too large after the start is not read before a write.
    void aFileThatGrewIsNotReadAgain()
    {
        write(remembered, 0600);
        WidgetSettings settings;
        QVERIFY(settings.isUsable());
        const qint64 size = qint64(200) * 1000 * 1000 * 1000;
        teststand::growTo(file(), size);
        QTest::ignoreMessage(QtWarningMsg, teststand::tooLargeWarning(file(), WidgetSettings::maxFileBytes));
        settings.setValue(QStringLiteral("position/small"), QPoint(1, 2));
        QVERIFY(!settings.isUsable());
        QCOMPARE(QFileInfo(file()).size(), size);
    }
    // The families line as a person or an older run left it: known names in
    // their order, each once; anything else is left out with one log line,
    // and with nothing left the medium window shows.
    void theRememberedFamilies_data()
    {
        QTest::addColumn<QByteArray>("bytes"); // empty: no file
        QTest::addColumn<QList<WidgetFamily>>("expected");
        QTest::addColumn<QString>("leftOut"); // as the log line names it; empty: no log line
        const QList<WidgetFamily> medium{WidgetFamily::Medium};
        QTest::newRow("no file") << QByteArray() << medium << QString();
        QTest::newRow("one") << QByteArray("[General]\nfamilies=large\n") << QList{WidgetFamily::Large} << QString();
        QTest::newRow("a list, in its order")
            << QByteArray("[General]\nfamilies=large, small\n") << QList{WidgetFamily::Large, WidgetFamily::Small}
            << QString();
        QTest::newRow("a name twice") << QByteArray("[General]\nfamilies=small,small\n") << QList{WidgetFamily::Small}
                                      << QString();
        QTest::newRow("no line") << QByteArray("[General]\nother=1\n") << medium << QString();
        QTest::newRow("an empty value") << QByteArray("[General]\nfamilies=\n") << medium << QString();
        QTest::newRow("a typo") << QByteArray("[General]\nfamilies=huge\n") << medium << QStringLiteral("\"huge\"");
        QTest::newRow("a typo beside a family")
            << QByteArray("[General]\nfamilies=huge, small\n") << QList{WidgetFamily::Small} << QStringLiteral("\"huge\"");
        QTest::newRow("not text") << QByteArray("[General]\nfamilies=\xff\xfe\x01\n") << medium
                                  << QStringLiteral("\"\uFFFD\uFFFD \"");
        // A serialized list claiming 2^31 items: decoding it would reserve tens of gigabytes.
        QTest::newRow("a serialized payload")
            << QByteArray("[General]\nfamilies=@Variant(\\0\\0\\0\\v\\0\\x80\\0\\0\\0)\n") << medium
            << QStringLiteral("\"@Variant(\\0\\0\\0\\v\\0\\x80\\0\\0\\0)\"");
    }

    void theRememberedFamilies()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QList<WidgetFamily>, expected);
        QFETCH(QString, leftOut);
        if (!bytes.isEmpty())
            write(bytes, 0600);
        if (!leftOut.isEmpty()) {
            QTest::ignoreMessage(QtWarningMsg, qPrintable(QStringLiteral("tessaly: %1 in %2 is no family (small, medium or large) and is left out")
                                                              .arg(leftOut, file())));
        }
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QCOMPARE(WidgetSettings().families(), expected);
    }

    // A place is two whole numbers; one beyond any screen is held near it, so
    // that placing the window cannot overflow.
    void aStoredPlace_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<std::optional<QPoint>>("expected");
        const int far = WidgetSettings::maxCoordinate;
        QTest::newRow("as written") << QStringLiteral("@Point(10 -20)") << std::optional(QPoint(10, -20));
        QTest::newRow("signs and spaces") << QStringLiteral("@Point( +3   -4 )") << std::optional(QPoint(3, -4));
        QTest::newRow("int's limits") << QStringLiteral("@Point(2147483647 -2147483648)")
                                      << std::optional(QPoint(far, -far));
        QTest::newRow("beyond 64 bits") << QStringLiteral("@Point(-99999999999999999999999 99999999999999999999999)")
                                        << std::optional(QPoint(-far, far));
        QTest::newRow("at the bound") << QStringLiteral("@Point(%1 %2)").arg(far).arg(-far)
                                      << std::optional(QPoint(far, -far));
        QTest::newRow("a fraction") << QStringLiteral("@Point(1.5 2)") << std::optional<QPoint>();
        QTest::newRow("one number") << QStringLiteral("@Point(1)") << std::optional<QPoint>();
        QTest::newRow("bare numbers") << QStringLiteral("10 20") << std::optional<QPoint>();
        QTest::newRow("empty") << QString() << std::optional<QPoint>();
        QTest::newRow("a serialized payload") << QStringLiteral("@Variant(\\0\\0\\0\\x13\\0\\0\\0\\0\\n\\0\\0\\0\\x14)")
                                              << std::optional<QPoint>();
    }

    void aStoredPlace()
    {
        QFETCH(QString, text);
        QFETCH(std::optional<QPoint>, expected);
        QCOMPARE(tessaly::storedPoint(text), expected);
    }

    // Positions at int's limits, read from the file and placed on a screen:
    // the window lands whole on it.
    void aFarPlaceIsPlacedOnTheScreen()
    {
        write("[position]\nsmall=@Point(2147483647 2147483647)\nlarge=@Point(-2147483648 -2147483648)\n", 0600);
        const WidgetSettings settings;
        const QRect screen(0, 0, 1920, 1080);
        for (const WidgetFamily family : {WidgetFamily::Small, WidgetFamily::Large}) {
            const std::optional<QPoint> place = settings.position(family);
            QVERIFY(place);
            const QRect window(*place, QSize(170, 170));
            QVERIFY(screen.contains(QRect(tessaly::placedOnScreen(window, {screen}), window.size())));
        }
    }

    // A value that is not used is never decoded: a write keeps it as it was
    // written, beside the value written; a new key ends its section.
    void aWriteKeepsOtherLinesAsTheyAre()
    {
        const QByteArray payload = "@Variant(\\0\\0\\0\\v\\0\\x80\\0\\0\\0)";
        write("[General]\nfamilies=large\nnote=" + payload + "\n\n[position]\nsmall=@Point(1 2)\n", 0600);
        {
            WidgetSettings settings;
            settings.setValue(QStringLiteral("position/large"), QPoint(-5, 6));
            settings.setValue(QStringLiteral("families"), QStringList{QStringLiteral("small"), QStringLiteral("large")});
        }
        QFile file(this->file());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), "[General]\nfamilies=small, large\nnote=" + payload
                                     + "\n\n[position]\nsmall=@Point(1 2)\nlarge=@Point(-5 6)\n");
        const WidgetSettings reread;
        QCOMPARE(reread.families(), (QList{WidgetFamily::Small, WidgetFamily::Large}));
        QCOMPARE(reread.position(WidgetFamily::Large), QPoint(-5, 6));
        QCOMPARE(reread.text(QStringLiteral("note")), QString::fromLatin1(payload));
    }

    // A file written by hand is read by its keys, "\\" standing for "/".
    void aFileWrittenByHandIsRead()
    {
        write(byHand, 0600);
        const WidgetSettings settings;
        QCOMPARE(settings.families(), (QList{WidgetFamily::Large, WidgetFamily::Small}));
        QCOMPARE(settings.position(WidgetFamily::Small), QPoint(1, 2));
        QCOMPARE(settings.position(WidgetFamily::Large), QPoint(10, 20));
        QCOMPARE(settings.text(QStringLiteral("x/y")), QStringLiteral("1"));
        QCOMPARE(settings.text(QStringLiteral("other/kept")), QStringLiteral("\\\\server\\share"));
    }

    // A file written by hand, read and saved: what the widget does not own
    // stays byte for byte (comments, Latin-1 bytes, trailing blanks, keys
    // with a backslash, line ends), and the file is written only when a
    // place or the families shown change.
    void aSaveKeepsWhatTheWidgetDoesNotOwn_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<std::function<void(WidgetSettings &)>>("save");
        QTest::addColumn<QByteArray>("expected"); // empty: the file is not written

        const QList<WidgetFamily> both{WidgetFamily::Small, WidgetFamily::Large};
        QTest::newRow("a start: the families and places it read")
            << byHand << std::function([both](WidgetSettings &s) {
                   s.rememberFamilies(both);
                   s.rememberPosition(WidgetFamily::Small, QPoint(1, 2));
                   s.rememberPosition(WidgetFamily::Large, QPoint(10, 20));
               })
            << QByteArray();
        QTest::newRow("the same text set again")
            << byHand << std::function([](WidgetSettings &s) { s.setValue(QStringLiteral("position/large"), QPoint(10, 20)); })
            << QByteArray();
        QByteArray moved = byHand;
        moved.replace("large=@Point(10 20)", "large=@Point(-30 40)");
        QTest::newRow("a window moved")
            << byHand << std::function([](WidgetSettings &s) { s.rememberPosition(WidgetFamily::Large, QPoint(-30, 40)); })
            << moved;
        QByteArray movedByBackslashKey = byHand;
        movedByBackslashKey.replace("position\\small=@Point(1 2)", "position\\small=@Point(5 6)");
        QTest::newRow("a window moved whose place is under a backslash key")
            << byHand << std::function([](WidgetSettings &s) { s.rememberPosition(WidgetFamily::Small, QPoint(5, 6)); })
            << movedByBackslashKey;
        QByteArray placed = byHand;
        placed.replace("large=@Point(10 20)\n", "large=@Point(10 20)\nmedium=@Point(7 8)\n");
        QTest::newRow("a window placed for the first time")
            << byHand << std::function([](WidgetSettings &s) { s.rememberPosition(WidgetFamily::Medium, QPoint(7, 8)); })
            << placed;
        QByteArray oneMore = byHand;
        oneMore.replace("families = large, small   ", "families = small, medium, large   ");
        QTest::newRow("a family shown")
            << byHand
            << std::function([](WidgetSettings &s) {
                   s.rememberFamilies({WidgetFamily::Small, WidgetFamily::Medium, WidgetFamily::Large});
               })
            << oneMore;
        QTest::newRow("lines ending in CR LF, a new section")
            << QByteArray("; mine\r\n[General]\r\nfamilies=small\r\n")
            << std::function([](WidgetSettings &s) { s.rememberPosition(WidgetFamily::Small, QPoint(1, 1)); })
            << QByteArray("; mine\r\n[General]\r\nfamilies=small\r\n\r\n[position]\r\nsmall=@Point(1 1)\r\n");
    }

    void aSaveKeepsWhatTheWidgetDoesNotOwn()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(std::function<void(WidgetSettings &)>, save);
        QFETCH(QByteArray, expected);
        write(bytes, 0600);
        struct stat before {};
        QCOMPARE(::stat(QFile::encodeName(file()).constData(), &before), 0);
        {
            WidgetSettings settings;
            save(settings);
        }
        QFile file(this->file());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), expected.isEmpty() ? bytes : expected);
        struct stat after {};
        QCOMPARE(::stat(QFile::encodeName(this->file()).constData(), &after), 0);
        // Not written at all: the same file, never replaced.
        if (expected.isEmpty()) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
            QCOMPARE(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
        }
        QCOMPARE(posixMode(this->file()), 0600);
    }
};

QTEST_GUILESS_MAIN(TestWidgetSettings)
#include "test_widget_settings.moc"
