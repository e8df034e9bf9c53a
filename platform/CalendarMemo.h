#pragma once

// Internal to the local calendars: parsing a calendar's files, and what the
// last read of a calendar folder found, kept so that the next read parses
// only the files that changed.

#include "platform/CalendarFolderEntries.h"
#include "platform/ICalendarReader.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

namespace platform::vdir {

// One file to parse, and what came of it.
struct ParseJob {
    int folderFd = -1;
    IcsEntry entry;
    FileKey key;
    ICalendarFile parsed;
    QStringList uids;
    qsizetype index = 0; // in its calendar's listing
};

// Opens an entry without following a link that could have appeared since
// the listing; a link is opened by its resolved path, known to lie inside
// the root. Non-blocking, so that a FIFO met there (or swapped in since the
// listing) cannot hold the reader in open(); readAll refuses it.
void parse(ParseJob &job, const ICalendarReader &reader);

struct ParsedFile {
    FileKey key;
    ICalendarFile parsed;
    QStringList uids;
};

// What the last read of one calendar folder found. Events of one UID may
// span files, so what the files add is kept by UID: a changed file costs
// the UIDs it held and holds, not the whole calendar.
struct CalendarMemo {
    bool listed = false;
    QList<IcsEntry> entries; // a folder with links in it is listed again at every read
    bool hasLinks = false;
    struct File {
        QString identity;
        FileKey key;
        QStringList uids;
    };
    QList<File> files;                         // in listing order
    QHash<QString, ParsedFile> parsed;         // by identity
    QList<QList<ICalendarInstance>> instances; // of each UID, in the order the UIDs first appear
    QHash<QString, qsizetype> positions;       // of each UID in instances, plus one
    qsizetype count = 0;                       // of all instances
};

// Brings a calendar's memo up to its new listing: takes in the files just
// parsed, forgets the files gone, and combines again the UIDs they touched.
void update(CalendarMemo &memo, QList<IcsEntry> &entries, const QList<const ParseJob *> &jobs,
            const ICalendarReader &reader);

} // namespace platform::vdir
