// The tray's context menu as each tray shows it, on an X server and a
// session bus of the test's own: Qt's own menu for the X11 tray, and the
// D-Bus menu a StatusNotifier host reads, both showing titles and places
// from outside as written.
#include "common/TestEnvironment.h"

#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/tray/TrayHost.h"
#include "Vandrel/menubar/tray/TrayItem.h"
#include "Vandrel/menubar/tray/TrayMenuTexts.h"
#include "common/FakeWatcherProcess.h"
#include "common/ShownText.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>
#include <QGuiApplication>
#include <QKeySequence>
#include <QMenu>
#include <QTest>

using namespace vandrel;
using namespace vandrel::menubar;

namespace {

const QDateTime mondayMorning(QDate(2025, 9, 8), QTime(8, 30), Qt::UTC);

QCoro::Task<CalendarSync::Outcome> noSync()
{
    co_return CalendarSync::Outcome::Saved;
}

// The tray's model over `items`, at Monday 8:30.
std::unique_ptr<MenuBarModel> modelOf(const QList<CalendarEvent> &items)
{
    MenuBarModel::Seams seams;
    seams.now = [] { return mondayMorning; };
    seams.prepareRead = [items]() -> MenuBarModel::Reader {
        return [items] { return MenuBarModel::Read{items, {}}; };
    };
    seams.merge = [](const MenuBarModel::Read &read) { return read.cached; };
    seams.modificationDate = [] { return std::optional<QDateTime>(mondayMorning); };
    seams.sync = noSync;
    seams.ticker = false;
    seams.followChanges = false;
    return std::make_unique<MenuBarModel>(std::move(seams));
}

// The answer to a call on the session bus, awaited with the event loop
// running: the item answering it lives in this process.
QDBusMessage call(const QDBusMessage &message)
{
    QDBusPendingCall pending = QDBusConnection::sessionBus().asyncCall(message);
    if (!QTest::qWaitFor([&] { return pending.isFinished(); }, 10000))
        return QDBusMessage();
    return pending.reply();
}

// The labels of a com.canonical.dbusmenu layout, depth first.
void addLabels(const QDBusArgument &node, QStringList &labels)
{
    int id = 0;
    QVariantMap properties;
    node.beginStructure();
    node >> id >> properties;
    if (properties.contains(QStringLiteral("label")))
        labels << properties.value(QStringLiteral("label")).toString();
    node.beginArray();
    while (!node.atEnd()) {
        QDBusVariant child;
        node >> child;
        addLabels(child.variant().value<QDBusArgument>(), labels);
    }
    node.endArray();
    node.endStructure();
}

// The labels the StatusNotifier item of `service` offers its host.
QStringList menuLabels(const QString &service)
{
    QDBusMessage get = QDBusMessage::createMethodCall(service, QStringLiteral("/StatusNotifierItem"),
                                                      QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << QStringLiteral("org.kde.StatusNotifierItem") << QStringLiteral("Menu");
    const QDBusMessage menu = call(get);
    if (menu.type() != QDBusMessage::ReplyMessage || menu.arguments().isEmpty())
        return {};
    const QString path =
        menu.arguments().constFirst().value<QDBusVariant>().variant().value<QDBusObjectPath>().path();
    QDBusMessage layout = QDBusMessage::createMethodCall(service, path, QStringLiteral("com.canonical.dbusmenu"),
                                                         QStringLiteral("GetLayout"));
    layout << 0 << -1 << QStringList();
    const QDBusMessage reply = call(layout);
    QStringList labels;
    if (reply.type() == QDBusMessage::ReplyMessage && reply.arguments().size() == 2)
        addLabels(reply.arguments().at(1).value<QDBusArgument>(), labels);
    return labels;
}

} // namespace

class TestTrayDBusMenu : public QObject
{
    Q_OBJECT

public:
    static void initMain()
    {
        testenv::useOwnDisplayAndBus();
        testenv::useZoneAndLocale("UTC", "en_US.UTF-8");
    }

private Q_SLOTS:
    void initTestCase()
    {
        QVERIFY2(qEnvironmentVariableIsSet("VANDREL_TEST_OWN_DISPLAY"), "no X server of its own: xvfb-run is missing");
        QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    }

    // Each item's line, as Qt's menu shows it without a StatusNotifier host
    // and as the host shows the D-Bus menu: written once, with no shortcut
    // taken from an "&" and no access key from a "_" of the text.
    void eachTrayShowsTheLinesAsWritten_data()
    {
        QTest::addColumn<bool>("statusNotifier");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("place");
        // StatusNotifier first: Qt decides at its first tray icon whether icons go over D-Bus.
        const std::pair<const char *, bool> trays[] = {{"StatusNotifier", true}, {"X11 tray", false}};
        for (const auto &[tray, statusNotifier] : trays) {
            QTest::addRow("%s, ampersands", tray) << statusNotifier << QStringLiteral("Q&A & review")
                                                  << QStringLiteral("Hall & Annex");
            QTest::addRow("%s, underscores", tray) << statusNotifier << QStringLiteral("CHEM_101 lab__2")
                                                   << QStringLiteral("_Room 9");
            QTest::addRow("%s, doubled and last", tray) << statusNotifier << QStringLiteral("R&&D")
                                                        << QStringLiteral("Block C &");
            QTest::addRow("%s, an entity and markup", tray)
                << statusNotifier << QStringLiteral("&amp; <b>x</b>") << QStringLiteral("A_&_B");
        }
    }

    void eachTrayShowsTheLinesAsWritten()
    {
        QFETCH(bool, statusNotifier);
        QFETCH(QString, title);
        QFETCH(QString, place);
        FakeWatcherProcess watcher(QStringLiteral(FAKE_WATCHER));
        if (statusNotifier)
            QVERIFY(watcher.start());
        const QList<CalendarEvent> items{CalendarEvent(QStringLiteral("qa"), title, place, mondayMorning.addSecs(3600),
                                                       mondayMorning.addSecs(7200), false)};
        const std::unique_ptr<MenuBarModel> model = modelOf(items);
        QTRY_VERIFY(!model->reading());
        TrayItem tray(*model, TrayItem::Seams{[] { return mondayMorning; }, [] { return true; }}, systemTrayHost());
        tray.setWanted(true);
        const QStringList lines = contextMenuLines(menuContent(items, mondayMorning, true, false));
        QVERIFY(lines.at(1).startsWith(title) && lines.at(1).endsWith(place));

        if (!statusNotifier) {
            // No tray on this X server: the menu is Qt's own, made when it opens.
            Q_EMIT tray.contextMenu().aboutToShow();
            QStringList shownLines;
            for (const QAction *action : tray.contextMenu().actions().mid(0, lines.size())) {
                shownLines << shown::withoutMnemonics(action->text());
                QVERIFY(QKeySequence::mnemonic(action->text()).isEmpty());
            }
            QCOMPARE(shownLines, lines);
            return;
        }
        QTRY_COMPARE_WITH_TIMEOUT(watcher.items().size(), 1, 10000);
        QStringList labels;
        QTRY_VERIFY_WITH_TIMEOUT(!(labels = menuLabels(watcher.items().constFirst())).isEmpty(), 10000);
        QStringList shownLabels;
        for (const QString &label : labels.mid(0, lines.size()))
            shownLabels << shown::dbusMenuLabel(label);
        QCOMPARE(shownLabels, lines);
    }
};

QTEST_MAIN(TestTrayDBusMenu)
#include "test_tray_dbus_menu.moc"
