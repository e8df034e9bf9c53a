#include "platform/JsonSettings.h"
#include "platform/PrivateFolder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <QThread>

using platform::JsonSettings;

// The permission bits as the file system holds them.
static int posixMode(const QString &path)
{
    struct stat info {};
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
}

class TestSettings : public QObject
{
    Q_OBJECT

private:
    QTemporaryDir m_home;
    QString m_folder;

    JsonSettings store() const { return *JsonSettings::open(m_folder, QStringLiteral("settings.json")); }
    QString filePath() const { return QDir(m_folder).filePath(QStringLiteral("settings.json")); }
    void writeRaw(const QByteArray &bytes) const
    {
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

private slots:
    void init()
    {
        QVERIFY(m_home.isValid());
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_folder = QDir(m_home.path()).filePath(QStringLiteral("group"));
        QDir(m_folder).removeRecursively();
        QVERIFY(platform::privateFolder(QStandardPaths::GenericDataLocation, QStringLiteral("group")));
    }

    void folderIsPrivate()
    {
        QCOMPARE(posixMode(m_folder), 0700);
    }

    void folderUnderAFileIsAbsent()
    {
        QFile blocker(QDir(m_home.path()).filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        QVERIFY(!platform::privateFolder(QStandardPaths::GenericDataLocation, QStringLiteral("group")));
    }

    void openNeedsTheFolder()
    {
        QVERIFY(!JsonSettings::open(QDir(m_home.path()).filePath(QStringLiteral("missing")), QStringLiteral("s.json")));
        QVERIFY(JsonSettings::open(m_folder, QStringLiteral("settings.json")));
        QVERIFY(!QFile::exists(filePath())); // opening writes nothing
    }

    void valuesKeepTheirTypes_data()
    {
        QTest::addColumn<QJsonValue>("stored");
        QTest::addColumn<bool>("isBool");
        QTest::addColumn<bool>("isString");
        QTest::addColumn<bool>("isStringList");

        QTest::newRow("true") << QJsonValue(true) << true << false << false;
        QTest::newRow("false") << QJsonValue(false) << true << false << false;
        QTest::newRow("string \"true\"") << QJsonValue(QStringLiteral("true")) << false << true << false;
        QTest::newRow("empty string") << QJsonValue(QString()) << false << true << false;
        QTest::newRow("number 1") << QJsonValue(1) << false << false << false;
        QTest::newRow("one-element list") << QJsonValue(QJsonArray{QStringLiteral("a")}) << false << false << true;
        QTest::newRow("empty list") << QJsonValue(QJsonArray()) << false << false << true;
        QTest::newRow("list with a number") << QJsonValue(QJsonArray{QStringLiteral("a"), 2}) << false << false << false;
        QTest::newRow("null") << QJsonValue(QJsonValue::Null) << false << false << false;
    }

    void valuesKeepTheirTypes()
    {
        QFETCH(QJsonValue, stored);
        QFETCH(bool, isBool);
        QFETCH(bool, isString);
        QFETCH(bool, isStringList);

        QVERIFY(store().setValue(QStringLiteral("key"), stored));
        // A fresh store reads the file again, so this is the written form.
        const JsonSettings reader = store();
        QCOMPARE(reader.value(QStringLiteral("key")), stored);
        QCOMPARE(reader.boolValue(QStringLiteral("key")).has_value(), isBool);
        if (isBool)
            QCOMPARE(*reader.boolValue(QStringLiteral("key")), stored.toBool());
        QCOMPARE(reader.stringValue(QStringLiteral("key")).has_value(), isString);
        QCOMPARE(reader.stringListValue(QStringLiteral("key")).has_value(), isStringList);
        if (isStringList)
            QCOMPARE(QJsonArray::fromStringList(*reader.stringListValue(QStringLiteral("key"))), stored.toArray());
    }

    void stringUnderABoolKeyReadsAsAbsent()
    {
        QVERIFY(store().setValue(QStringLiteral("appleCalendarsInWidgets"), QStringLiteral("false")));
        QVERIFY(!store().boolValue(QStringLiteral("appleCalendarsInWidgets")));
        QCOMPARE(store().boolValue(QStringLiteral("appleCalendarsInWidgets")).value_or(true), true);
    }

    void fileIsPrivateJsonObject()
    {
        QVERIFY(store().setValue(QStringLiteral("a"), true));
        QCOMPARE(posixMode(filePath()), 0600);
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"a":true})"));
    }

    void everyReadGoesToTheFile()
    {
        const JsonSettings kept = store();
        QVERIFY(!kept.contains(QStringLiteral("k")));
        writeRaw(R"({"k":"from another process"})");
        QCOMPARE(kept.stringValue(QStringLiteral("k")), QStringLiteral("from another process"));
        QVERIFY(store().remove(QStringLiteral("k")));
        QVERIFY(!kept.contains(QStringLiteral("k")));
    }

    void removeKeepsTheOtherKeys()
    {
        QVERIFY(store().setValue(QStringLiteral("a"), 1));
        QVERIFY(store().setValue(QStringLiteral("b"), 2));
        QVERIFY(store().remove(QStringLiteral("a")));
        QVERIFY(store().remove(QStringLiteral("never stored")));
        QCOMPARE(store().values(), (QJsonObject{{QStringLiteral("b"), 2}}));
    }

    void damagedFileCannotBeOpened_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("hasLaunchedBefore=true");
        QTest::newRow("truncated") << QByteArray(R"({"a":tr)");
        QTest::newRow("array") << QByteArray("[]");
        QTest::newRow("empty") << QByteArray();
    }

    void damagedFileCannotBeOpened()
    {
        QFETCH(QByteArray, bytes);
        const JsonSettings openedBefore = store();
        writeRaw(bytes);
        QVERIFY(!JsonSettings::open(m_folder, QStringLiteral("settings.json")));
        // A store opened before the damage reads absent values and writes nothing.
        QVERIFY(openedBefore.value(QStringLiteral("a")).isUndefined());
        QVERIFY(!openedBefore.boolValue(QStringLiteral("a")));
        JsonSettings writer = openedBefore;
        QVERIFY(!writer.setValue(QStringLiteral("a"), true));
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), bytes);
    }

    // Each write reads, changes and replaces the whole file; without the lock
    // two writers would lose each other's keys.
    void concurrentWritersLoseNoKey()
    {
        constexpr int perWriter = 40;
        const auto writer = [this](const QString &prefix) {
            for (int i = 0; i < perWriter; ++i)
                store().setValue(prefix + QString::number(i), i);
        };
        QScopedPointer<QThread> first(QThread::create(writer, QStringLiteral("a")));
        QScopedPointer<QThread> second(QThread::create(writer, QStringLiteral("b")));
        first->start();
        second->start();
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        QCOMPARE(store().values().size(), 2 * perWriter);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
