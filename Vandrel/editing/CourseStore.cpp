/*
 * Keeps the course list in memory and writes it, as one encoded byte string under courses.v1, to
 * two key-value stores, the cloud one first. A load takes the first copy that decodes and copies
 * it into the local store when the local bytes differ; when neither decodes, it flags the list as
 * unreadable. A save sorts the list, writes both stores, then reads them back to learn whether the
 * next load would see exactly those bytes. Before a write replaces an undecodable copy or a wholly
 * unreadable store, that copy is kept aside under a time-stamped name. A watch on the cloud
 * store's file reloads only when the cloud value differs from m_cloudSeen.
 */
#include "Vandrel/editing/CourseStore.h"

#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "platform/FileWatch.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTimer>

#include <algorithm>

namespace vandrel {

namespace {

const QString keyValueFileName = QStringLiteral("keyvalue.json");

// The name under which something damaged called `name` is kept aside.
QString damagedName(const QString &name)
{
    // The UTC time to the second is appended, so "courses.v1" kept aside at 14:03:09 UTC gets a
    // name ending "T140309Z".
    return name + QStringLiteral(".damaged-")
        + QDateTime::currentDateTimeUtc().toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
}

// Says where a damaged list was kept, or that it stays.
bool saidKeptAside(const std::optional<QString> &kept)
{
    // Returns whether a copy was kept, so replaceIn can stop before overwriting a list that would
    // then exist nowhere else.
    if (!kept) {
        qWarning("CourseStore: the unreadable courses.v1 could not be kept aside; it stays");
        return false;
    }
    qWarning().noquote() << "CourseStore: the unreadable courses.v1 is kept as" << *kept;
    return true;
}

} // namespace

// The folder is asked for on every access, so a folder that appears later is picked up; no folder
// means no store and no value.
std::optional<platform::JsonSettings> SettingsKeyValueStore::open() const
{
    const std::optional<QString> folder = m_folder();
    if (!folder)
        return std::nullopt;
    return platform::JsonSettings::open(*folder, m_fileName);
}

// A key with no value reads as absent; any other JSON value is read through toString, so a
// non-string value comes back as empty data.
std::optional<QByteArray> SettingsKeyValueStore::data(const QString &key) const
{
    const auto settings = open();
    if (!settings)
        return std::nullopt;
    const QJsonValue value = settings->value(key);
    if (value.isUndefined())
        return std::nullopt;
    return value.toString().toUtf8();
}

bool SettingsKeyValueStore::setData(const QString &key, const QByteArray &data)
{
    // Fails when there is no folder, when the settings cannot be opened, or when setValue reports
    // failure.
    auto settings = open();
    return settings && settings->setValue(key, QString::fromUtf8(data));
}

std::optional<QString> SettingsKeyValueStore::keepAside(const QString &name, const QByteArray &data)
{
    const auto settings = open();
    if (!settings)
        return std::nullopt;
    // The kept file goes in the same folder as the settings file, beside it.
    QFile file(QFileInfo(settings->filePath()).dir().filePath(name));
    // NewOnly refuses a name that already exists, so nothing kept before is overwritten; the
    // permissions give read and write to the owner only.
    if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly, QFileDevice::ReadOwner | QFileDevice::WriteOwner))
        return std::nullopt;
    // A short write or a failed flush removes the partial file, so a returned name holds all of
    // data.
    if (file.write(data) == data.size() && file.flush())
        return file.fileName();
    file.remove();
    return std::nullopt;
}

// With no folder there is no file to be damaged, so the store counts as readable.
bool SettingsKeyValueStore::isReadable() const
{
    const std::optional<QString> folder = m_folder();
    return !folder || !platform::JsonSettings::isDamaged(*folder, m_fileName);
}

// With no folder nothing is moved and the result is absent.
std::optional<QString> SettingsKeyValueStore::setAside()
{
    const std::optional<QString> folder = m_folder();
    if (!folder)
        return std::nullopt;
    return platform::JsonSettings::moveDamagedAside(*folder, m_fileName, damagedName(m_fileName));
}

CourseStore::CourseStore(KeyValueStore &cloud, KeyValueStore &local, std::function<QList<CalendarEvent>()> readCache,
                         const QString &watchedFile, QObject *parent)
    : QObject(parent), m_cloud(cloud), m_local(local), m_readCache(std::move(readCache))
{
    // Seeding runs only when the load found no readable list; seedFromCache also refuses by itself
    // while either store holds a value or cannot be read.
    load();
    if (!m_stored)
        seedFromCache();
    // An empty path turns watching off, and shared() passes one when there is no data folder.
    if (!watchedFile.isEmpty())
        watch(watchedFile);
}

CourseStore::~CourseStore() = default;

CourseStore &CourseStore::shared()
{
    // Function-local statics are built once, on the first call; the two stores are constructed
    // before the CourseStore that refers to them, so they are destroyed after it.
    static SettingsKeyValueStore cloud(appDataFolder, keyValueFileName);
    static SettingsKeyValueStore local(standardFolder, settingsFileName);
    static CourseStore store(cloud, local, EventStore::load, keyValueFilePath().value_or(QString()));
    return store;
}

std::optional<QString> CourseStore::keyValueFilePath()
{
    const auto folder = appDataFolder();
    if (!folder)
        return std::nullopt;
    return *folder + u'/' + keyValueFileName;
}

void CourseStore::load()
{
    // Both copies are read before anything is decided, so either one can stand in for the other.
    const std::optional<QByteArray> cloud = m_cloud.data(storageKey);
    const std::optional<QByteArray> local = m_local.data(storageKey);
    // Recorded even when the cloud copy does not decode, so fileTouched reloads only when the
    // cloud bytes differ from these.
    m_cloudSeen = cloud;
    const bool damagedStore = !m_cloud.isReadable() || !m_local.isReadable();
    // With nothing stored and both stores readable, the state is left untouched: no list and not
    // unreadable.
    if (!cloud && !local && !damagedStore)
        return;
    // Either store's copy serves when the other's cannot be read.
    for (const auto &candidate : {cloud, local}) {
        if (!candidate)
            continue;
        // Cloud is tried first, so when both copies decode, the cloud list wins even if the local
        // one differs.
        if (auto courses = decodeCourses(*candidate)) {
            m_storedCourses = *courses;
            setCourses(std::move(*courses));
            m_stored = true;
            setUnreadable(false);
            setSaveFailed(false);
            // When the cloud copy won and the local store holds other bytes or none, the local
            // store is brought in line.
            if (local != candidate)
                replaceIn(m_local, *candidate);
            return;
        }
    }
    // Reached when something is stored or a store is damaged but no copy decodes; m_courses and
    // m_stored keep their earlier values.
    qWarning("CourseStore: courses.v1 unreadable");
    setUnreadable(true);
}

void CourseStore::seedFromCache()
{
    // A stored list, even an unreadable one, is never replaced by a proposal.
    if (m_stored || m_cloud.data(storageKey) || m_local.data(storageKey) || !m_cloud.isReadable()
        || !m_local.isReadable())
        return;
    // An empty proposal writes nothing, so nothing is stored and a later seedFromCache call tries
    // again.
    QList<Course> derived = deriveCourses(m_readCache());
    if (derived.isEmpty())
        return;
    // Written like any save: both stores receive it, and m_stored becomes true only if it reads
    // back.
    write(std::move(derived));
}

void CourseStore::save()
{
    // Writes a copy; m_courses is then replaced by the sorted list through setCourses.
    write(m_courses);
}

void CourseStore::write(QList<Course> sorted)
{
    // A stable sort keeps courses with equal codes in the order they had, such as the order upsert
    // appended them in.
    std::stable_sort(sorted.begin(), sorted.end(), [](const Course &a, const Course &b) { return a.code < b.code; });
    const QByteArray data = encodeCourses(sorted);
    // When the cloud write fails, m_cloudSeen takes what the cloud holds now, so later file
    // changes are compared against its real content.
    m_cloudSeen = replaceIn(m_cloud, data) ? std::optional(data) : m_cloud.data(storageKey);
    // The local store is written even when the cloud write failed.
    replaceIn(m_local, data);
    // Saved only when the next load reads this very list: a cloud copy left
    // in place would win over a local one just written.
    const std::optional<QByteArray> kept = readableList();
    const bool saved = kept == data;
    // With no readable list left, isSaved answers false for every course.
    m_storedCourses = kept ? decodeCourses(*kept).value_or(QList<Course>()) : QList<Course>();
    // Published once the stores are written, so that the list's views see
    // which of its courses were saved.
    setCourses(std::move(sorted));
    // On failure m_stored and m_unreadable keep their values, so a list already flagged unreadable
    // stays flagged.
    if (saved) {
        m_stored = true;
        setUnreadable(false);
    } else {
        qWarning("CourseStore: courses.v1 could not be saved");
    }
    setSaveFailed(!saved);
}

bool CourseStore::replaceIn(KeyValueStore &store, const QByteArray &data)
{
    // A damaged whole store takes no value until it is moved aside, so it is moved aside first.
    if (!store.isReadable()) {
        if (!saidKeptAside(store.setAside()))
            return false;
    } else if (const std::optional<QByteArray> old = store.data(storageKey); old && !decodeCourses(*old)) {
        if (!saidKeptAside(store.keepAside(damagedName(storageKey), *old)))
            return false;
    }
    return store.setData(storageKey, data);
}

std::optional<QByteArray> CourseStore::readableList() const
{
    // Same order as load, cloud first, so this gives exactly the copy a load would pick.
    for (const KeyValueStore *store : {&m_cloud, &m_local}) {
        const std::optional<QByteArray> data = store->data(storageKey);
        if (data && decodeCourses(*data))
            return data;
    }
    return std::nullopt;
}

void CourseStore::upsert(const Course &course)
{
    // Works on a copy, so m_courses changes only through write, once the stores have been written.
    QList<Course> courses = m_courses;
    // Matched by id alone, so a course whose code or name changed replaces the old entry in place.
    const auto same = std::find_if(courses.begin(), courses.end(), [&](const Course &c) { return c.id == course.id; });
    if (same != courses.end())
        *same = course;
    else
        courses.append(course);
    write(std::move(courses));
}

void CourseStore::remove(const Course &course)
{
    QList<Course> courses = m_courses;
    // With no course of that id, the unchanged list is still written to both stores.
    courses.removeIf([&](const Course &c) { return c.id == course.id; });
    write(std::move(courses));
}

void CourseStore::setCourses(QList<Course> courses)
{
    // Equal lists emit nothing, so writing back the same list signals no change.
    if (courses == m_courses)
        return;
    m_courses = std::move(courses);
    Q_EMIT coursesChanged();
}

void CourseStore::setUnreadable(bool unreadable)
{
    if (unreadable == m_unreadable)
        return;
    m_unreadable = unreadable;
    Q_EMIT unreadableChanged();
}

void CourseStore::setSaveFailed(bool failed)
{
    if (failed == m_saveFailed)
        return;
    m_saveFailed = failed;
    Q_EMIT saveFailedChanged();
}

void CourseStore::watch(const QString &file)
{
    m_watch = platform::FileWatch::shared(file);
    // A Qt connection ends when this object is destroyed.
    connect(m_watch.get(), &platform::FileWatch::changed, this, &CourseStore::fileTouched);
}

void CourseStore::fileTouched()
{
    if (m_cloud.data(storageKey) == m_cloudSeen)
        return; // our own write, or a change of another key
    // A zero timer defers the load until control returns to the event loop, so it does not run
    // inside the watcher's signal.
    QTimer::singleShot(0, this, &CourseStore::load);
}

} // namespace vandrel
