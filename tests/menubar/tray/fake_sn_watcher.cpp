// A StatusNotifierWatcher for tests, on the session bus: it prints "ready"
// once it owns the watcher's name and "item <service>" for each item that
// registers. Lines on its standard input: "host" registers a host, "nohost"
// unregisters it. usage: fake_sn_watcher [--no-host]
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

// ExportAllContents turns its properties, public slots and signals into the D-Bus interface named
// in Q_CLASSINFO.
class Watcher : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    bool isHostRegistered() const { return m_host; }
    int protocolVersion() const { return 0; }
    QStringList items() const { return m_items; }

    // Emits the matching signal even when the flag does not change, so every "host" or "nohost"
    // line gets one.
    void setHost(bool registered)
    {
        m_host = registered;
        if (registered)
            Q_EMIT StatusNotifierHostRegistered();
        else
            Q_EMIT StatusNotifierHostUnregistered();
    }

    // Public so main can set it before export, with no signal; it starts true, and "--no-host"
    // makes it false.
    bool m_host = true;

public Q_SLOTS:
    // Keeps duplicates. Flushes straight away because stdout into a pipe is block-buffered, and
    // the test reading the line would otherwise wait.
    void RegisterStatusNotifierItem(const QString &service)
    {
        m_items.append(service);
        std::printf("item %s\n", qPrintable(service));
        std::fflush(stdout);
        Q_EMIT StatusNotifierItemRegistered(service);
    }
    // The host's name is ignored; any caller simply turns the host on.
    void RegisterStatusNotifierHost(const QString &) { setHost(true); }

Q_SIGNALS:
    void StatusNotifierItemRegistered(const QString &service);
    void StatusNotifierItemUnregistered(const QString &service);
    void StatusNotifierHostRegistered();
    void StatusNotifierHostUnregistered();

private:
    QStringList m_items;
};

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    Watcher watcher;
    watcher.m_host = !app.arguments().contains(QStringLiteral("--no-host"));
    QDBusConnection bus = QDBusConnection::sessionBus();
    // The object is exported before the name is claimed, so it is already there when the name
    // appears. On either failure the bus error goes to stderr and "ready" is never printed.
    if (!bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &watcher, QDBusConnection::ExportAllContents)
        || !bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"))) {
        std::fprintf(stderr, "fake_sn_watcher: %s\n", qPrintable(bus.lastError().message()));
        return 1;
    }
    std::printf("ready\n");
    std::fflush(stdout);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QByteArray pending;
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&] {
        char chunk[256];
        // One read can end mid-line, so bytes collect in `pending` until a newline arrives.
        const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
        if (got <= 0) {
            // At end of input or on an error the notifier is turned off, so it does not fire again
            // on a closed descriptor.
            input.setEnabled(false); // closed: keep running until killed
            return;
        }
        pending.append(chunk, got);
        // Handles each complete line and removes it with its newline, keeping any partial tail:
        // "host\nnoh" runs host and keeps "noh".
        for (qsizetype end; (end = pending.indexOf('\n')) >= 0; pending.remove(0, end + 1)) {
            // Trimmed, so "host\r" still matches; unknown lines are ignored.
            const QByteArray command = pending.left(end).trimmed();
            if (command == "host")
                watcher.setHost(true);
            else if (command == "nohost")
                watcher.setHost(false);
        }
    });
    return app.exec();
}

#include "fake_sn_watcher.moc"
