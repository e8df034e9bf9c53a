/*
 * Checks the private-storage layer: platform::privateFolder and lockPrivately, the JsonSettings
 * store, and platform::writeRegularFile. init points XDG_DATA_HOME at a temporary home that lasts
 * the whole run and recreates an owner-only "group" folder before every test, so a test that moves
 * XDG_DATA_HOME elsewhere is undone by the next init. Settings are reached through store(), which
 * opens a fresh JsonSettings on each call, so every read and write goes back to the file on disk.
 * The cases cover rights under different umasks, value types, damaged, oversized and non-regular
 * files, stray lock files and two threads writing at once.
 */
#include "common/FifoUnblocker.h"
#include "common/StoredFiles.h"
#include "platform/JsonSettings.h"
#include "platform/PrivateFolder.h"
#include "platform/RegularFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QLockFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QThread>

#include <sys/stat.h>
#include <unistd.h>

#include <chrono>

using platform::JsonSettings;

using teststand::posixMode;
using teststand::ScopedUmask;

class TestSettings : public QObject
{
    Q_OBJECT

private:
    // Created once with the test object, so its contents outlive each test; only the group folder
    // is wiped in init.
    QTemporaryDir m_home;
    // Path of the group folder under m_home, the folder JsonSettings::open is pointed at.
    QString m_folder;

    // Opens the settings anew on each call and dereferences the result, so it is only used where
    // open must succeed; tests that expect a failed open call JsonSettings::open directly.
    JsonSettings store() const { return *JsonSettings::open(m_folder, QStringLiteral("settings.json")); }
    QString filePath() const { return QDir(m_folder).filePath(QStringLiteral("settings.json")); }
    // Overwrites the settings file with raw bytes behind JsonSettings, standing in for another
    // process or a damaged file; Truncate drops any longer content that was there.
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
        // Set again on every test because several tests point XDG_DATA_HOME elsewhere and leave it
        // so.
        qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
        m_folder = QDir(m_home.path()).filePath(QStringLiteral("group"));
        // The folder survives from the previous test along with m_home; removing it makes
        // privateFolder create it again, empty.
        QDir(m_folder).removeRecursively();
        QVERIFY(platform::privateFolder(QStandardPaths::GenericDataLocation, QStringLiteral("group")));
    }

    void folderIsPrivate()
    {
        // 0700: only the owner may read, write or enter.
        QCOMPARE(posixMode(m_folder), 0700);
    }

    void folderUnderAFileIsAbsent()
    {
        QFile blocker(QDir(m_home.path()).filePath(QStringLiteral("file")));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        // With XDG_DATA_HOME naming a regular file no folder can be made beneath it, so
        // privateFolder gives back nothing instead of a path; the next init restores the variable.
        qputenv("XDG_DATA_HOME", blocker.fileName().toUtf8());
        QVERIFY(!platform::privateFolder(QStandardPaths::GenericDataLocation, QStringLiteral("group")));
    }

    // The folder is ours: one found with wider rights is narrowed to the owner.
    void existingFolderIsMadePrivate_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("readable by all") << 0755;
        QTest::newRow("open to all") << 0777;
        QTest::newRow("group may enter") << 0710;
        QTest::newRow("owner cannot write") << 0500;
        QTest::newRow("already private") << 0700;
    }

    void existingFolderIsMadePrivate()
    {
        QFETCH(int, mode);
        // Rows include 0500, where the owner lacks write, and 0700, already private; each must end
        // at exactly 0700, so privateFolder both adds the owner's bits and strips group and other
        // bits.
        QVERIFY(::chmod(QFile::encodeName(m_folder).constData(), mode_t(mode)) == 0);
        QCOMPARE(platform::privateFolder(QStandardPaths::GenericDataLocation, QStringLiteral("group")), m_folder);
        QCOMPARE(posixMode(m_folder), 0700);
    }

    // Missing parents are created for the owner alone, whatever the umask;
    // parents that existed keep their rights.
    void missingParentsArePrivate_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
    }

    void missingParentsArePrivate()
    {
        QFETCH(int, mask);
        const QString existing = QDir(m_home.path()).filePath(QStringLiteral("existing"));
        QDir(existing).removeRecursively();
        QVERIFY(QDir().mkdir(existing));
        QVERIFY(::chmod(QFile::encodeName(existing).constData(), 0755) == 0);
        // Only existing is there beforehand: a, a/b and group are all made by privateFolder. A
        // plain mkdir would give 0755 under umask 022 and 0777 under 000; the checks below want
        // 0700 for all three new levels and the 0755 of existing untouched.
        const QString data = existing + QStringLiteral("/a/b");
        qputenv("XDG_DATA_HOME", data.toUtf8());
        {
            // Scoped to this block so the process umask is back as it was before the modes are
            // checked.
            const ScopedUmask scopedMask{mode_t(mask)};
            QCOMPARE(platform::privateFolder(QStandardPaths::GenericDataLocation, QStringLiteral("group")),
                     data + QStringLiteral("/group"));
        }
        QCOMPARE(posixMode(existing), 0755);
        QCOMPARE(posixMode(existing + QStringLiteral("/a")), 0700);
        QCOMPARE(posixMode(data), 0700);
        QCOMPARE(posixMode(data + QStringLiteral("/group")), 0700);
    }

    // The lock beside the settings is as private as the settings themselves.
    void lockFileIsPrivate_data()
    {
        QTest::addColumn<int>("mask");
        QTest::newRow("umask 000") << 0;
        QTest::newRow("umask 022") << 022;
    }

    void lockFileIsPrivate()
    {
        QFETCH(int, mask);
        const QString path = filePath() + QStringLiteral(".lock");
        const ScopedUmask scopedMask{mode_t(mask)};
        // lockPrivately returns null when the lock cannot be taken within the timeout. The umask
        // stays set for the whole test, so 0600 must come from lockPrivately itself: a file made
        // with the usual 0666 request would be 0644 under umask 022 and 0666 under 000.
        const std::unique_ptr<QLockFile> lock = platform::lockPrivately(path, std::chrono::milliseconds(1000));
        QVERIFY(lock);
        QCOMPARE(posixMode(path), 0600);
        // Held: a second lock waits and gives up.
        QVERIFY(!platform::lockPrivately(path, std::chrono::milliseconds(10)));
    }

    void openNeedsTheFolder()
    {
        // open fails when the folder is missing, but succeeds for an existing folder that has no
        // settings file yet.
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

        // Each row says which typed getter must answer: a string spelling true is no bool, the
        // number 1 is no bool, an empty list still is a string list, and a list holding a number
        // is not.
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
        // A typed getter answers only when the stored JSON type matches exactly; nothing is
        // converted, so 1 is not taken as true.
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
        // The string "false" under a key read as a bool: boolValue gives no value, so the caller's
        // default (true here) wins instead of the text being parsed.
        QVERIFY(store().setValue(QStringLiteral("appleCalendarsInWidgets"), QStringLiteral("false")));
        QVERIFY(!store().boolValue(QStringLiteral("appleCalendarsInWidgets")));
        QCOMPARE(store().boolValue(QStringLiteral("appleCalendarsInWidgets")).value_or(true), true);
    }

    void fileIsPrivateJsonObject()
    {
        // The expected bytes are the compact form with no spaces or trailing newline, and the file
        // is owner read-write only.
        QVERIFY(store().setValue(QStringLiteral("a"), true));
        QCOMPARE(posixMode(filePath()), 0600);
        QFile file(filePath());
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray(R"({"a":true})"));
    }

    void everyReadGoesToTheFile()
    {
        // Opened while no file exists; the raw write and the removal through a second store both
        // happen behind it and kept sees each, so it holds no copy of the values.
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
        // Removing a key that was never stored still reports success.
        QVERIFY(store().remove(QStringLiteral("never stored")));
        QCOMPARE(store().values(), (QJsonObject{{QStringLiteral("b"), 2}}));
    }

    void damagedFileCannotBeOpened_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not JSON") << QByteArray("hasLaunchedBefore=true");
        QTest::newRow("truncated") << QByteArray(R"({"a":tr)");
        QTest::newRow("array") << QByteArray("[]");
        // A zero-byte file counts as damaged, unlike a missing file, which open accepts.
        QTest::newRow("empty") << QByteArray();
    }

    void damagedFileCannotBeOpened()
    {
        QFETCH(QByteArray, bytes);
        // Opened while the file still held valid settings or none; after the damage it must refuse
        // writes, so the damaged bytes stay as they were, checked byte for byte below.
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

    // A file larger than settings ever are reads as a damaged one: nothing is
    // allocated for its size, nothing is written over it, and one warning
    // names it however often it is read.
    void oversizedFileCannotBeOpened_data()
    {
        QTest::addColumn<qint64>("size");
        // The first size past the cap, and 200 GB (200 × 1000³ bytes), far more than could be read
        // into memory.
        QTest::newRow("one byte over") << JsonSettings::maxFileBytes + 1;
        QTest::newRow("200 GB, sparse") << qint64(200) * 1000 * 1000 * 1000;
    }

    void oversizedFileCannotBeOpened()
    {
        QFETCH(qint64, size);
        const JsonSettings openedBefore = store();
        writeRaw(R"({"a":true})");
        // The content still starts as valid JSON, so only the size makes the file unreadable.
        teststand::growTo(filePath(), size);

        // Each ignoreMessage accepts one occurrence and failOnWarning then fails on any further
        // warning, so open, value, values and setValue together may log the size warning once and
        // the refused write once.
        QTest::ignoreMessage(QtWarningMsg, teststand::tooLargeWarning(filePath(), JsonSettings::maxFileBytes));
        QTest::ignoreMessage(QtWarningMsg, qPrintable(filePath() + " is not written: it holds no settings that can be read"));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(!JsonSettings::open(m_folder, QStringLiteral("settings.json")));
        QVERIFY(openedBefore.value(QStringLiteral("a")).isUndefined());
        QVERIFY(openedBefore.values().isEmpty());
        JsonSettings writer = openedBefore;
        QVERIFY(!writer.setValue(QStringLiteral("a"), false));
        // Size unchanged: the refused write neither truncated nor replaced the file.
        QCOMPARE(QFileInfo(filePath()).size(), size);
        QVERIFY(QFile::remove(filePath()));
    }

    void fileAtTheCapIsRead()
    {
        writeRaw(R"({"a":true})");
        // Exactly maxFileBytes is accepted: the cap is inclusive, while one byte more is rejected
        // in the test above.
        teststand::growTo(filePath(), JsonSettings::maxFileBytes);
        QCOMPARE(store().boolValue(QStringLiteral("a")), true);
    }

    // The lock beside the file is read whole by whoever finds it: what is
    // too large to be a lock, or no file at all, is removed and named once,
    // and the write goes ahead without waiting on it.
    void foreignLockIsRemoved_data()
    {
        QTest::addColumn<QString>("kind");
        QTest::newRow("200 GB, sparse") << "huge";
        QTest::newRow("FIFO") << "fifo";
        QTest::newRow("link to an endless device") << "link";
    }

    void foreignLockIsRemoved()
    {
        QFETCH(QString, kind);
        // Three kinds of lock path: a 200 GB file, a FIFO, and a symlink to /dev/zero, which never
        // reaches an end. Each must be removed rather than read to its end, and the write must
        // then succeed.
        const QString lock = filePath() + QStringLiteral(".lock");
        const QByteArray native = QFile::encodeName(lock);
        if (kind == "huge") {
            QFile file(lock);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            teststand::growTo(lock, qint64(200) * 1000 * 1000 * 1000);
        } else {
            // The FIFO gets owner-only rights; in the link row the lock path itself is the link
            // and the device stays where it is.
            QVERIFY(kind == "fifo" ? ::mkfifo(native.constData(), 0600) == 0
                                   : ::symlink("/dev/zero", native.constData()) == 0);
        }
        // Given the lock path only in the FIFO row and an empty path otherwise; readerWasStuck is
        // checked once the write is done.
        const teststand::FifoUnblocker unblocker(kind == "fifo" ? lock : QString());
        QTest::ignoreMessage(QtWarningMsg, qPrintable(lock + " is no lock file: it is removed"));
        // As in the oversized test: exactly one "is no lock file" warning is allowed and any other
        // warning fails the test.
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(store().setValue(QStringLiteral("a"), true));
        QCOMPARE(store().boolValue(QStringLiteral("a")), true);
        QVERIFY(!unblocker.readerWasStuck());
        // The lock path is gone afterwards; in the link row that means the link was removed, as
        // /dev/zero itself still exists.
        QVERIFY(!QFileInfo::exists(lock));
    }

    // Something other than a regular file in place of the settings cannot be
    // opened, and opening it must not wait for a writer that never comes.
    void nonRegularFileCannotBeOpened_data()
    {
        QTest::addColumn<bool>("fifo");
        QTest::newRow("FIFO") << true;
        QTest::newRow("folder") << false;
    }

    void nonRegularFileCannotBeOpened()
    {
        QFETCH(bool, fifo);
        const JsonSettings openedBefore = store();
        const QByteArray path = QFile::encodeName(filePath());
        // The settings name is taken by an owner-only FIFO or an empty folder before open is
        // tried.
        QVERIFY(fifo ? ::mkfifo(path.constData(), 0600) == 0 : QDir().mkdir(filePath()));
        const teststand::FifoUnblocker unblocker(fifo ? filePath() : QString());
        QVERIFY(!JsonSettings::open(m_folder, QStringLiteral("settings.json")));
        QVERIFY(openedBefore.values().isEmpty());
        JsonSettings writer = openedBefore;
        // The store opened earlier cannot write either, so the FIFO or folder is not replaced by a
        // file.
        QVERIFY(!writer.setValue(QStringLiteral("a"), true));
        QVERIFY(!unblocker.readerWasStuck());
        QVERIFY(!QFileInfo(filePath()).isFile()); // left as it was
        QVERIFY(fifo ? QFile::remove(filePath()) : QDir().rmdir(filePath()));
    }

    // The store at a path whatever is there: a write to what is not a regular
    // file (also through a link) fails, leaves it as it was, and says so in
    // one line naming the file; reads give nothing.
    void aWriteToWhatIsNoFileSaysSo_data()
    {
        QTest::addColumn<QString>("found");
        QTest::newRow("a FIFO") << "fifo";
        QTest::newRow("a link to a FIFO") << "link>fifo";
        QTest::newRow("a link to a device") << "link>device";
        QTest::newRow("a folder") << "folder";
        QTest::newRow("a link to a folder") << "link>folder";
    }

    void aWriteToWhatIsNoFileSaysSo()
    {
        QFETCH(QString, found);
        // Each row gets its own temporary folder, so at() is tried on a path outside the group
        // folder.
        const QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("settings.json"));
        const bool linked = found.startsWith(QLatin1String("link>"));
        const QString kind = found.section(u'>', -1);
        // end is where the thing is made: /dev/null for a device, dir/end behind a link, or the
        // settings path itself. For "link>fifo" the FIFO is dir/end and settings.json links to it;
        // for "link>device" nothing is made and the link leads to /dev/null.
        const QString end = kind == QLatin1String("device") ? QStringLiteral("/dev/null")
            : linked                                          ? dir.filePath(QStringLiteral("end"))
                                                              : saved;
        if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(end).constData(), 0600) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(end));
        if (linked)
            QVERIFY(QFile::link(end, saved));
        const teststand::FifoUnblocker unblocker(kind == QLatin1String("fifo") ? end : QString());

        // Unlike open in nonRegularFileCannotBeOpened, at() yields a store even though
        // settings.json is no regular file; its reads are empty.
        std::optional<JsonSettings> settings = JsonSettings::at(dir.path(), QStringLiteral("settings.json"));
        QVERIFY(settings);
        QVERIFY(settings->values().isEmpty());
        // Anchored at the start and open at the end: any reason may follow, but the line must
        // begin with the settings path.
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^") + QRegularExpression::escape(saved) + " is not written: "));
        QTest::failOnWarning(QRegularExpression(QStringLiteral(".")));
        QVERIFY(!settings->setValue(QStringLiteral("a"), true));
        QVERIFY(!unblocker.readerWasStuck());
        // A link stays a link, and what it leads to is still not a regular file.
        QCOMPARE(QFileInfo(saved).isSymLink(), linked);
        QVERIFY(!QFileInfo(end).isFile());
        // at() still needs the folder: one that is missing gives nothing.
        QVERIFY(!JsonSettings::at(dir.filePath(QStringLiteral("missing")), QStringLiteral("settings.json")));
    }

    // A save replaces a regular file, also one reached through links; what
    // else is there (a FIFO, a folder, a link to one) stays as it was, and
    // the failure names it.
    void whatASaveReplaces_data()
    {
        QTest::addColumn<QString>("found"); // at the saved path
        QTest::addColumn<bool>("written");
        QTest::newRow("a file") << "file" << true;
        QTest::newRow("nothing") << "nothing" << true;
        QTest::newRow("a link to a file") << "link>file" << true;
        QTest::newRow("a link to a link to a file") << "link>link>file" << true;
        QTest::newRow("a link to nothing") << "link>nothing" << true;
        QTest::newRow("a FIFO") << "fifo" << false;
        QTest::newRow("a link to a FIFO") << "link>fifo" << false;
        QTest::newRow("a folder") << "folder" << false;
        QTest::newRow("a link to a folder") << "link>folder" << false;
        QTest::newRow("links in a loop") << "loop" << false;
    }

    void whatASaveReplaces()
    {
        QFETCH(QString, found);
        QFETCH(bool, written);
        const QTemporaryDir dir;
        const QString saved = dir.filePath(QStringLiteral("saved"));
        const QString end = dir.filePath(QStringLiteral("end")); // where the links lead
        const QByteArray endName = QFile::encodeName(end);
        // Rows read right to left: the last word is what sits at the end and each "link" before it
        // is one hop. "link>link>file" gives kind file and a chain of two, so saved leads to
        // link1, which leads to end, a file.
        QStringList chain = found.split(u'>');
        const QString kind = chain.takeLast();
        // at is where kind is made: end when links lead there, the saved path itself when there
        // are no links, and saved for loop, which is made a link to itself.
        QString at = kind == QLatin1String("loop") ? saved : end;
        if (chain.isEmpty())
            at = saved;
        if (kind == QLatin1String("file"))
            QVERIFY(QFile(at).open(QIODevice::WriteOnly));
        else if (kind == QLatin1String("fifo"))
            QVERIFY(::mkfifo(QFile::encodeName(at).constData(), 0600) == 0);
        else if (kind == QLatin1String("folder"))
            QVERIFY(QDir().mkdir(at));
        else if (kind == QLatin1String("loop"))
            QVERIFY(QFile::link(saved, saved));
        // Relative links, the way one is often made by hand.
        for (qsizetype i = 0; i < chain.size(); ++i) {
            // Link i starts at saved for i = 0 and at link<i> after that; the last one targets
            // "end". Targets are relative names, resolved inside dir.
            const QString from = i == 0 ? saved : dir.filePath(QStringLiteral("link%1").arg(i));
            const QString to = i + 1 == chain.size() ? QStringLiteral("end") : QStringLiteral("link%1").arg(i + 1);
            QVERIFY(::symlink(QFile::encodeName(to).constData(), QFile::encodeName(from).constData()) == 0);
        }
        const teststand::FifoUnblocker unblocker(kind == QLatin1String("fifo") ? at : QString());

        // writeRegularFile gives no value on success and a message on failure.
        const std::optional<QString> failure = platform::writeRegularFile(saved, "{}");
        QCOMPARE(!failure, written);
        QVERIFY(!unblocker.readerWasStuck());
        // Through links the bytes land at end, while saved stays the first link.
        const QString target = QFileInfo(saved).isSymLink() ? end : saved;
        if (written) {
            QFile file(target);
            QVERIFY(file.open(QIODevice::ReadOnly));
            QCOMPARE(file.readAll(), QByteArray("{}"));
            QCOMPARE(posixMode(target), 0600);
            // The write went through the links instead of putting a file at saved.
            QCOMPARE(QFileInfo(saved).isSymLink(), !chain.isEmpty()); // the links stay
            return;
        }
        QVERIFY2(failure->startsWith(saved + QStringLiteral(" is not written: ")), qPrintable(*failure));
        // stat follows links, so for linked rows this checks that what sits at the end is still a
        // FIFO or folder; the loop row is skipped because a link to itself cannot be resolved.
        struct stat info {};
        if (kind != QLatin1String("loop")) {
            QVERIFY(::stat(QFile::encodeName(at).constData(), &info) == 0);
            QVERIFY(kind == QLatin1String("fifo") ? S_ISFIFO(info.st_mode) : S_ISDIR(info.st_mode));
        }
        QCOMPARE(QFileInfo(saved).isSymLink(), !chain.isEmpty() || kind == QLatin1String("loop"));
        // No temporary file left behind.
        const QStringList left = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System
                                                             | QDir::NoDotAndDotDot);
        // The names this test makes (saved, end, link1, link2) hold no dot, so any entry with one
        // is left over from the write.
        QCOMPARE(left.filter(QStringLiteral(".")), QStringList());
    }

    // Each write reads, changes and replaces the whole file; without the lock
    // two writers would lose each other's keys.
    void concurrentWritersLoseNoKey()
    {
        // Two threads each write 40 distinct keys, a0 to a39 and b0 to b39, each through its own
        // freshly opened store; the file must end with all 80, and any lost update leaves fewer.
        constexpr int perWriter = 40;
        const auto writer = [this](const QString &prefix) {
            for (int i = 0; i < perWriter; ++i)
                store().setValue(prefix + QString::number(i), i);
        };
        QScopedPointer<QThread> first(QThread::create(writer, QStringLiteral("a")));
        QScopedPointer<QThread> second(QThread::create(writer, QStringLiteral("b")));
        first->start();
        second->start();
        // A minute per thread; a writer still running after that fails the test.
        QVERIFY(first->wait(60000));
        QVERIFY(second->wait(60000));
        QCOMPARE(store().values().size(), 2 * perWriter);
    }
};

QTEST_GUILESS_MAIN(TestSettings)
#include "test_settings.moc"
