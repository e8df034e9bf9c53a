#pragma once

#include <QHash>
#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <unistd.h>

// The channel through which the application asks every running widget to
// build its timelines again: a local socket in the user's runtime folder.
namespace platform {

// The channel lives in a private folder of the user (see UserSockets.h), and
// only a widget run by `owner` is sent anything.

// Writes "reload\n" to the channel and closes it, within about 100 ms.
// Silent and false when no widget listens.
bool sendTimelineReload(const QString &channelPath, uid_t owner = ::geteuid());

// Sends "show <name>\n" for each name, in one connection: a second start of
// the widget passes its sizes to the running one. False when none listens.
bool sendTimelineShow(const QString &channelPath, const QStringList &names, uid_t owner = ::geteuid());

// The listening side, in the widget: accepts "reload" and "show <name>" for
// the names given, one per line. A connection that sends anything else, more
// than 64 bytes, or is still open after a second, is dropped.
class TimelineReloadServer : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 maxBytes = 64;
    static constexpr int maxMilliseconds = 1000;

    TimelineReloadServer(QStringList showNames, QObject *parent = nullptr);

    // Listens on `channelPath`, readable and writable by this user only. A
    // socket left behind by a widget that is gone, or anything else at that
    // name, is replaced; false when another widget of `owner` already
    // listens there.
    bool listen(const QString &channelPath, uid_t owner = ::geteuid());
    QString channelPath() const { return m_server.fullServerName(); }

Q_SIGNALS:
    void reloadRequested();
    void showRequested(const QString &name);

private:
    void accept();

    QLocalServer m_server;
    QStringList m_showNames;
};

} // namespace platform
