// Whether a window can be opened, told before Qt would abort: a Wayland
// socket that answers needs Qt's Wayland platform plugin, unless an X11
// display answers too.
#include "platform/GraphicalSession.h"

#include <QFile>
#include <QLocalServer>
#include <QTemporaryDir>
#include <QTest>

class TestGraphicalSession : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

private Q_SLOTS:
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
        QTest::newRow("no answer, plugin installed") << false << true << "WAYLAND_DISPLAY=%1 cannot be reached";
        QTest::newRow("no answer, no plugin") << false << false << "WAYLAND_DISPLAY=%1 cannot be reached";
    }

    void waylandNeedsItsPlugin()
    {
        QFETCH(bool, socketAnswers);
        QFETCH(bool, pluginInstalled);
        QFETCH(QString, reason);
        const QString socket = m_dir.filePath(QStringLiteral("wayland-test"));
        QLocalServer::removeServer(socket);
        QLocalServer compositor;
        if (socketAnswers)
            QVERIFY(compositor.listen(socket));
        QTemporaryDir pluginFolder;
        if (pluginInstalled) {
            QFile plugin(pluginFolder.filePath(QStringLiteral("libqwayland-generic.so")));
            QVERIFY(plugin.open(QIODevice::WriteOnly));
        }
        qputenv("WAYLAND_DISPLAY", socket.toLocal8Bit());
        const std::optional<QString> found = platform::noGraphicalSessionReason({}, {pluginFolder.path()});
        QCOMPARE(found.value_or(QString()), reason.isEmpty() ? QString() : reason.arg(socket));
    }

    void aChosenPlatformNeedsNothing()
    {
        qputenv("WAYLAND_DISPLAY", "no-such-socket");
        QCOMPARE(platform::noGraphicalSessionReason({QStringLiteral("-platform"), QStringLiteral("offscreen")}, {}),
                 std::nullopt);
    }

    void qtsOwnFolderIsLookedIn()
    {
        QVERIFY(platform::platformPluginFolders().last().endsWith(QStringLiteral("/platforms")));
        qputenv("QT_PLUGIN_PATH", "/one:/two");
        QVERIFY(platform::platformPluginFolders().contains(QStringLiteral("/two/platforms")));
        qunsetenv("QT_PLUGIN_PATH");
    }
};

QTEST_GUILESS_MAIN(TestGraphicalSession)
#include "test_graphical_session.moc"
