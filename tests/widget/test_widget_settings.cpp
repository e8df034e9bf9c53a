// The widget's own settings: private to the user, and a file in their place
// that is too large or not a file at all is left alone and not waited on.
#include "common/FifoUnblocker.h"
#include "common/StoredFiles.h"

#include "Tessaly/core/WidgetSettings.h"

#include <QDir>
#include <QFile>
#include <QPoint>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

using teststand::posixMode;
using tessaly::WidgetSettings;

namespace {

const QByteArray remembered = "[General]\nfamilies=large\n";

} // namespace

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
            QCOMPARE(settings.value(QStringLiteral("families")).toString(), existing ? "large" : "");
            settings.setValue(QStringLiteral("position/small"), QPoint(10, 20));
        }
        QCOMPARE(posixMode(folder()), 0700);
        QCOMPARE(posixMode(file()), 0600);
        WidgetSettings reread;
        QCOMPARE(reread.value(QStringLiteral("position/small")).toPoint(), QPoint(10, 20));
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
        QCOMPARE(settings.value(QStringLiteral("families"), QStringLiteral("medium")).toString(), "medium");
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
        QCOMPARE(WidgetSettings().value(QStringLiteral("families")).toString(), "small");
    }

    // Exactly at the limit is still read.
    void aFileAtTheLimitIsRead()
    {
        write(remembered, 0600);
        teststand::growTo(file(), WidgetSettings::maxFileBytes);
        WidgetSettings settings;
        QCOMPARE(settings.value(QStringLiteral("families")).toString(), "large");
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
};

QTEST_GUILESS_MAIN(TestWidgetSettings)
#include "test_widget_settings.moc"
