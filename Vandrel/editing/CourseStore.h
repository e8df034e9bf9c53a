#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/editing/Course.h"
#include "platform/JsonSettings.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace platform {
class FileWatch;
}

namespace vandrel {

// A store of data values by key.
class KeyValueStore
{
public:
    virtual ~KeyValueStore() = default;
    // The value under `key`; absent when there is none. A value of another
    // kind than data is present but reads as empty data.
    virtual std::optional<QByteArray> data(const QString &key) const = 0;
    virtual bool setData(const QString &key, const QByteArray &data) = 0;
    // Whether the store can be read as a whole. One that cannot holds no
    // value that can be read and takes none until it is set aside.
    virtual bool isReadable() const = 0;
    // Moves an unreadable store's whole content aside, beside it, so that the
    // next value set starts it afresh. Says where it is kept; absent when it
    // could not be kept.
    virtual std::optional<QString> setAside() = 0;
    // Keeps `data` as `name` beside the store, apart from its values, never
    // replacing anything kept before. Says where it is kept; absent when it
    // could not be kept.
    virtual std::optional<QString> keepAside(const QString &name, const QByteArray &data) = 0;
};

// A key-value store kept in the settings file `fileName` of a folder (the
// text of a value stored as a JSON string), opened afresh for each access.
class SettingsKeyValueStore : public KeyValueStore
{
public:
    // `folder` gives the folder, absent when there is none.
    SettingsKeyValueStore(std::function<std::optional<QString>()> folder, QString fileName)
        : m_folder(std::move(folder)), m_fileName(std::move(fileName))
    {
    }
    std::optional<QByteArray> data(const QString &key) const override;
    bool setData(const QString &key, const QByteArray &data) override;
    // A file of that name, the owner's alone, in the settings file's folder.
    std::optional<QString> keepAside(const QString &name, const QByteArray &data) override;
    bool isReadable() const override;
    // The settings file moves, unread, to "<its name>.damaged-<time>".
    std::optional<QString> setAside() override;

private:
    std::optional<platform::JsonSettings> open() const;

    std::function<std::optional<QString>()> m_folder;
    QString m_fileName;
};

// The student's course list, held in memory and written, as the same bytes,
// to two stores: the "cloud" key-value file of the application, which wins
// when both hold a list, and the application's standard settings. While
// neither store holds a list, the cached classes propose one. A stored list
// that cannot be read is kept aside as "courses.v1.damaged-<time>" beside
// its store before a save replaces it; a store that cannot be read at all
// counts as one holding such a list, and is set aside whole.
class CourseStore : public QObject
{
    Q_OBJECT

public:
    static inline const QString storageKey = QStringLiteral("courses.v1");

    // Loads, and seeds while nothing is stored. `readCache` gives the cached
    // items; `watchedFile` is the cloud store's file, whose changes made by
    // others are loaded (none: nothing is watched).
    CourseStore(KeyValueStore &cloud, KeyValueStore &local, std::function<QList<CalendarEvent>()> readCache,
                const QString &watchedFile = QString(), QObject *parent = nullptr);
    ~CourseStore() override;

    // The application's one store: `keyvalue.json` in its data folder and
    // its standard settings, seeded from the shared cache.
    static CourseStore &shared();
    // The cloud store's file of `shared()`; absent without a data folder.
    static std::optional<QString> keyValueFilePath();

    const QList<Course> &courses() const { return m_courses; }
    bool stored() const { return m_stored; }
    // Whether the last load found a stored list in neither store readable;
    // it stays so until a load reads one or a save replaces it.
    bool unreadable() const { return m_unreadable; }
    // Whether the last save failed: the list shown is not the stored one.
    bool saveFailed() const { return m_saveFailed; }
    // Whether `course`, as it is, is in the list a load would read: after a
    // failed save, a course added or changed in memory alone is not.
    bool isSaved(const Course &course) const { return m_storedCourses.contains(course); }

    void load();
    void seedFromCache();
    void save();
    // Replaces the course with the same id at its place, or appends it; saves.
    void upsert(const Course &course);
    // Removes every course with that id; saves, also when none was there.
    void remove(const Course &course);

Q_SIGNALS:
    void coursesChanged();
    void unreadableChanged();
    void saveFailedChanged();

private:
    void setCourses(QList<Course> courses);
    void setUnreadable(bool unreadable);
    void setSaveFailed(bool failed);
    // The bytes of the list a load would use: the first store's that decode.
    std::optional<QByteArray> readableList() const;
    // Sorts by code, publishes and writes the same bytes to both stores.
    void write(QList<Course> courses);
    // Writes `data` to one store, first keeping aside a list there that
    // cannot be read; a list that could not be kept aside stays in place.
    bool replaceIn(KeyValueStore &store, const QByteArray &data);
    void watch(const QString &file);
    void fileTouched();

    KeyValueStore &m_cloud;
    KeyValueStore &m_local;
    std::function<QList<CalendarEvent>()> m_readCache;
    QList<Course> m_courses;
    QList<Course> m_storedCourses; // the list a load would read, as last seen
    bool m_stored = false;
    bool m_unreadable = false;
    bool m_saveFailed = false;
    // What the cloud store held after our last read or write, to tell our
    // own changes of its file from other processes'.
    std::optional<QByteArray> m_cloudSeen;
    std::shared_ptr<platform::FileWatch> m_watch;
};

} // namespace vandrel
