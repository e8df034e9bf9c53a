// Whether a window can be opened, told before Qt would abort: a Wayland
// socket that answers needs Qt's Wayland platform plugin, unless an X11
// display answers too.
#include "platform/GraphicalSession.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

// Each test function stages an environment (QT_QPA_PLATFORM, DISPLAY, WAYLAND_DISPLAY, a Wayland
// socket and a plugin folder) and then compares the sentence that
// platform::noGraphicalSessionReason returns with the row's expected one. An empty expected reason
// stands for no reason at all, that is, std::nullopt. The socket lives in m_dir for the whole run,
// so every row sees the same path.
class TestGraphicalSession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Replaced on each staging, which destroys the previous server and stops its listening. A row
    // that wants no answer therefore never inherits an earlier listener.
    std::unique_ptr<QLocalServer> m_compositor;
    // A fresh, empty temporary folder on each staging, so a plugin file made for one row never
    // shows up in the next. Its path is the only plugin folder the check is given.
    std::unique_ptr<QTemporaryDir> m_pluginFolder;

    // WAYLAND_DISPLAY names a socket in the test's folder, which answers or
    // not; the plugin folder holds Qt's Wayland plugin or not. The socket's path.
    QString stageWayland(bool answers, bool pluginInstalled)
    {
        // The path is the same on every call, so the expected reasons can substitute it for %1.
        const QString socket = m_dir.filePath(QStringLiteral("wayland-test"));
        // Clears a socket file that an earlier listen left behind; without this, listen could fail
        // because the name is taken.
        QLocalServer::removeServer(socket);
        m_compositor = std::make_unique<QLocalServer>();
        // When answers is false nothing listens, and the stale file was removed above, so the path
        // reaches nothing.
        if (answers && !m_compositor->listen(socket))
            qFatal("cannot listen on %s", qPrintable(socket));
        m_pluginFolder = std::make_unique<QTemporaryDir>();
        if (pluginInstalled) {
            // An empty file with the plugin's name. The row that expects no reason shows that its
            // presence alone satisfies the check.
            QFile plugin(m_pluginFolder->filePath(QStringLiteral("libqwayland-generic.so")));
            if (!plugin.open(QIODevice::WriteOnly))
                qFatal("cannot make the plugin file");
        }
        // Set whether or not anything listens, so the unreachable rows name a real path.
        qputenv("WAYLAND_DISPLAY", socket.toLocal8Bit());
        return socket;
    }

private Q_SLOTS:
    // Runs before every test function. DISPLAY and QT_QPA_PLATFORM stay unset unless a row sets
    // them. QT_PLUGIN_PATH is not cleared here; qtsOwnFolderIsLookedIn unsets it itself.
    void init()
    {
        qunsetenv("QT_QPA_PLATFORM");
        qunsetenv("DISPLAY");
        qunsetenv("WAYLAND_DISPLAY");
    }

    void waylandNeedsItsPlugin_data()
    {
        QTest::addColumn<bool>("socketAnswers");
        QTest::addColumn<bool>("pluginInstalled");
        QTest::addColumn<QString>("reason"); // empty: a window can open
        QTest::newRow("answers, plugin installed") << true << true << QString();
        QTest::newRow("answers, no plugin")
            << true << false
            << "WAYLAND_DISPLAY=%1 answers, but Qt's Wayland platform plugin is not installed: install qt6-wayland";
        // The same reason appears with and without the plugin: a socket that does not answer is
        // reported before the plugin is ever considered.
        QTest::newRow("no answer, plugin installed") << false << true << "WAYLAND_DISPLAY=%1 cannot be reached";
        QTest::newRow("no answer, no plugin") << false << false << "WAYLAND_DISPLAY=%1 cannot be reached";
    }

    void waylandNeedsItsPlugin()
    {
        QFETCH(bool, socketAnswers);
        QFETCH(bool, pluginInstalled);
        QFETCH(QString, reason);
        const QString socket = stageWayland(socketAnswers, pluginInstalled);
        // No command-line arguments, so only the environment decides.
        const std::optional<QString> found = platform::noGraphicalSessionReason({}, {m_pluginFolder->path()});
        // value_or maps std::nullopt to an empty string, so an empty expected reason means no
        // reason. Otherwise %1 becomes the socket path.
        QCOMPARE(found.value_or(QString()), reason.isEmpty() ? QString() : reason.arg(socket));
    }

    // A platform that needs no display starts whatever the session holds.
    void aChosenPlatformNeedsNothing()
    {
        // Without -platform offscreen, this unreachable socket would produce a reason.
        qputenv("WAYLAND_DISPLAY", "no-such-socket");
        // The plugin folder list is empty too, so the offscreen platform needs no plugin to be
        // found.
        QCOMPARE(platform::noGraphicalSessionReason({QStringLiteral("-platform"), QStringLiteral("offscreen")}, {}),
                 std::nullopt);
    }

    // Where platforms are named, Qt tries only those, in order, and aborts
    // when none starts: so does the check.
    void namedPlatformsAreChecked_data()
    {
        // The variable may carry options after a colon ("xcb:nograb") and several platforms
        // separated by semicolons.
        QTest::addColumn<QByteArray>("variable"); // QT_QPA_PLATFORM
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QByteArray>("display");
        QTest::addColumn<bool>("waylandAnswers");
        QTest::addColumn<QString>("reason"); // empty: a window can open; %1 the Wayland socket

        // No arguments, so only the variable names the platforms.
        const QStringList none;
        QTest::newRow("xcb, no display") << QByteArray("xcb") << none << QByteArray() << false
                                         << "QT_QPA_PLATFORM=xcb: no DISPLAY is set";
        QTest::newRow("xcb, display unreachable")
            << QByteArray("xcb") << none << QByteArray(":987") << false
            << "QT_QPA_PLATFORM=xcb: DISPLAY=:987 cannot be reached";
        // The reason quotes the variable exactly, options included.
        QTest::newRow("xcb with options") << QByteArray("xcb:nograb") << none << QByteArray(":987") << false
                                          << "QT_QPA_PLATFORM=xcb:nograb: DISPLAY=:987 cannot be reached";
        // A Wayland socket that answers does not help when only xcb is named.
        QTest::newRow("xcb, though Wayland answers")
            << QByteArray("xcb") << none << QByteArray() << true << "QT_QPA_PLATFORM=xcb: no DISPLAY is set";
        // A DISPLAY that cannot be reached does not matter when only wayland is named.
        QTest::newRow("wayland answers") << QByteArray("wayland") << none << QByteArray(":987") << true << QString();
        QTest::newRow("wayland, unreachable") << QByteArray("wayland") << none << QByteArray() << false
                                              << "QT_QPA_PLATFORM=wayland: WAYLAND_DISPLAY=%1 cannot be reached";
        // One cause per named platform, joined by "; " in the order the platforms are named.
        QTest::newRow("wayland then xcb, neither")
            << QByteArray("wayland;xcb") << none << QByteArray(":987") << false
            << "QT_QPA_PLATFORM=wayland;xcb: WAYLAND_DISPLAY=%1 cannot be reached; DISPLAY=:987 cannot be reached";
        // One platform in the list that can start is enough, even when it is not the first.
        QTest::newRow("xcb then wayland, the second answers")
            << QByteArray("xcb;wayland") << none << QByteArray(":987") << true << QString();
        // offscreen anywhere in the list means a window can open, even with no DISPLAY set.
        QTest::newRow("xcb then offscreen") << QByteArray("xcb;offscreen") << none << QByteArray() << false
                                            << QString();
        // The -platform argument overrides QT_QPA_PLATFORM, and the reason names the argument
        // instead of the variable.
        QTest::newRow("the argument wins") << QByteArray("offscreen")
                                           << QStringList{QStringLiteral("-platform"), QStringLiteral("xcb")}
                                           << QByteArray() << false << "-platform xcb: no DISPLAY is set";
    }

    void namedPlatformsAreChecked()
    {
        QFETCH(QByteArray, variable);
        QFETCH(QStringList, arguments);
        QFETCH(QByteArray, display);
        QFETCH(bool, waylandAnswers);
        QFETCH(QString, reason);
        // The plugin is always installed here, so any failure comes from the socket or the
        // display.
        const QString socket = stageWayland(waylandAnswers, true);
        qputenv("QT_QPA_PLATFORM", variable);
        // An empty display leaves DISPLAY unset, as init left it, which gives "no DISPLAY is set".
        if (!display.isEmpty())
            qputenv("DISPLAY", display);

        const std::optional<QString> found = platform::noGraphicalSessionReason(arguments, {m_pluginFolder->path()});
        QCOMPARE(found.value_or(QString()), reason.isEmpty() ? QString() : reason.arg(socket));
    }

    void qtsOwnFolderIsLookedIn()
    {
        // With QT_PLUGIN_PATH unset, the last folder in the list ends in /platforms.
        QVERIFY(platform::platformPluginFolders().last().endsWith(QStringLiteral("/platforms")));
        // A colon-separated list. Each entry is expected to appear with /platforms appended.
        qputenv("QT_PLUGIN_PATH", "/one:/two");
        QVERIFY(platform::platformPluginFolders().contains(QStringLiteral("/two/platforms")));
        qunsetenv("QT_PLUGIN_PATH");
    }
};

// QTEST_GUILESS_MAIN runs under a QCoreApplication, so the test itself needs no display.
QTEST_GUILESS_MAIN(TestGraphicalSession)
#include "test_graphical_session.moc"
