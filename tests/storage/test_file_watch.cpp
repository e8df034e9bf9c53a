// A file followed however it is saved, judged by its version: a rename into
// place or a write in place within one millisecond is told, once; notices
// that left the file as it was are not.
#include "platform/FileWatch.h"

#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <cstdio>

#include <fcntl.h>
#include <sys/stat.h>

using platform::FileWatch;

namespace {

enum class Change { Replaced, WrittenInPlace, Created, Removed, OtherFile, Chmod };

void write(const QString &path, const QByteArray &bytes, QIODevice::OpenMode mode = QIODevice::WriteOnly)
{
    QFile file(path);
    QVERIFY(file.open(mode));
    QCOMPARE(file.write(bytes), bytes.size());
}

// Renames `from` over `to`, as a save does.
bool replace(const QString &from, const QString &to)
{
    return ::rename(QFile::encodeName(from).constData(), QFile::encodeName(to).constData()) == 0;
}

struct stat statOf(const QString &path)
{
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info;
}

// Sets the file's modification time to `time`.
void setModified(const QString &path, const timespec &time)
{
    const timespec times[2] = {{0, UTIME_OMIT}, time};
    QCOMPARE(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Within the same millisecond as `time`, not the same nanosecond.
timespec sameMillisecond(timespec time)
{
    time.tv_nsec ^= 1;
    return time;
}

} // namespace

Q_DECLARE_METATYPE(Change)

class TestFileWatch : public QObject
{
    Q_OBJECT

    std::unique_ptr<QTemporaryDir> m_dir;

    QString path(const QString &name = QStringLiteral("settings.json")) const { return m_dir->filePath(name); }

private Q_SLOTS:
    void init()
    {
        m_dir = std::make_unique<QTemporaryDir>();
        QVERIFY(m_dir->isValid());
    }

    // Each change is made whole before the event loop runs, so that the
    // watch reads all its notices at once.
    void toldOncePerNewVersion_data()
    {
        QTest::addColumn<Change>("change");
        QTest::addColumn<int>("told");
        QTest::newRow("replaced by a rename, same size and time") << Change::Replaced << 1;
        QTest::newRow("written in place, same size, same millisecond") << Change::WrittenInPlace << 1;
        QTest::newRow("created") << Change::Created << 1;
        QTest::newRow("removed") << Change::Removed << 1;
        QTest::newRow("another file of the folder written") << Change::OtherFile << 0;
        QTest::newRow("its permissions changed") << Change::Chmod << 0;
    }

    void toldOncePerNewVersion()
    {
        QFETCH(Change, change);
        QFETCH(int, told);
        if (change != Change::Created)
            write(path(), "{\"a\":1}");
        const struct stat before = statOf(path());
        FileWatch watch(path());
        QVERIFY(watch.isWatching());
        QSignalSpy changed(&watch, &FileWatch::changed);

        switch (change) {
        case Change::Replaced: {
            const QString fresh = path(QStringLiteral("settings.json.new"));
            write(fresh, "{\"a\":2}");
            setModified(fresh, before.st_mtim);
            QVERIFY(replace(fresh, path()));
            break;
        }
        case Change::WrittenInPlace:
            write(path(), "{\"a\":2}", QIODevice::ReadWrite);
            setModified(path(), sameMillisecond(before.st_mtim));
            break;
        case Change::Created:
            write(path(), "{}");
            break;
        case Change::Removed:
            QVERIFY(QFile::remove(path()));
            break;
        case Change::OtherFile:
            write(path(QStringLiteral("other.json")), "{}");
            break;
        case Change::Chmod:
            QVERIFY(QFile::setPermissions(path(), QFileDevice::ReadOwner));
            break;
        }
        if (told > 0)
            QVERIFY(changed.wait(10000));
        // A change of the file after everything above: once it is seen, so is
        // all that came before it.
        write(path(QStringLiteral("sentinel")), "sentinel");
        QVERIFY(replace(path(QStringLiteral("sentinel")), path()));
        QTRY_COMPARE_WITH_TIMEOUT(watch.version(), platform::fileVersion(path()), 10000);
        QCOMPARE(changed.size(), told + 1);
    }

    void oneWatchPerPathOnAThread()
    {
        const std::shared_ptr<FileWatch> first = FileWatch::shared(path());
        QCOMPARE(FileWatch::shared(path()), first);
        QVERIFY(FileWatch::shared(path(QStringLiteral("other.json"))) != first);
    }
};

QTEST_GUILESS_MAIN(TestFileWatch)
#include "test_file_watch.moc"
