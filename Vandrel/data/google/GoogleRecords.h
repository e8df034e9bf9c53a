#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

// The bodies of the Google read requests, field for field under Google's own
// key names. They are only ever decoded. Each `decode` takes a whole body and
// throws DecodeError when it does not fit: a required key that is missing or
// null, any value of the wrong JSON type, one bad element of a list. Keys a
// record does not name are ignored; null counts as absent for optional ones.
namespace vandrel::google {

// One entry of the calendar list.
struct GCal {
    QString id;
    std::optional<QString> summary;
    std::optional<bool> primary;
    std::optional<bool> selected;
    std::optional<QString> accessRole;
    std::optional<QString> backgroundColor;
};

// The calendar list; a body without "items" is an empty list.
struct GCalList {
    std::optional<QList<GCal>> items;

    static GCalList decode(const QByteArray &body);
};

// The start or end of an event; an object with neither key still decodes.
struct GTime {
    std::optional<QString> dateTime;
    std::optional<QString> date;
};

struct GEvent {
    QString id;
    std::optional<QString> colorId;
    std::optional<QString> transparency;
    std::optional<QString> summary;
    std::optional<QString> description;
    std::optional<QString> location;
    std::optional<QString> status;
    std::optional<QString> htmlLink;
    GTime start;
    GTime end;
};

// One page of a calendar's events; "items" is required here.
struct GList {
    QList<GEvent> items;
    std::optional<QString> nextPageToken;

    static GList decode(const QByteArray &body);
};

struct GTaskList {
    QString id;
};

// The task lists; a body without "items" is an empty list.
struct GTaskLists {
    std::optional<QList<GTaskList>> items;

    static GTaskLists decode(const QByteArray &body);
};

struct GTask {
    QString id;
    std::optional<QString> title;
    std::optional<QString> notes;
    std::optional<QString> status;
    std::optional<QString> due;
    std::optional<QString> webViewLink;
    std::optional<bool> deleted;
};

// One page of a task list's tasks; a page without "items" has no tasks.
struct GTasks {
    std::optional<QList<GTask>> items;
    std::optional<QString> nextPageToken;

    static GTasks decode(const QByteArray &body);
};

} // namespace vandrel::google
