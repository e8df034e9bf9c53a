// The application with one window, signed in with the refresh token given:
// it makes one change to Google and, a moment later, is quit ("quit":
// Ctrl+Q, File > Quit, the tray's Quit), loses its last window ("close"), is
// sent a signal ("sigterm", "sighup") or loses its display ("display": the
// X server whose process id is in PROBE_DISPLAY_PID is ended; "sigterm, then
// display": that while the quit waits). Prints the
// quit's notice when one shows, and how much work was still in flight when
// it left.
//
//   app_quit_probe <token> insert|patch|delete|close|reopen|convert|rename|rename-sheet <how>
//   app_quit_probe <token> rename-alone -   (a rename from Settings with no main window; prints the cache after it)
//   app_quit_probe <token> start -          (a start: prints the changes an earlier run could not make)
#include "common/FakeTrayHost.h"
#include "common/Keychain.h"

#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/store/CacheWatch.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/editing/CourseRenamer.h"
#include "Vandrel/editing/EditorSave.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/ItemActions.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "platform/MemorySecretStore.h"

#include <QApplication>
#include <QCoroSignal>
#include <QCoroTimer>
#include <QLabel>
#include <QMessageBox>
#include <QTimer>

#include <algorithm>
#include <csignal>
#include <cstdio>

#include <unistd.h>

using namespace vandrel;

namespace {

std::optional<CalendarEvent> shown(const MainWindowModel &model, const QString &id)
{
    for (const CalendarEvent &item : model.events()) {
        if (item.id == id || (item.isGoogleTask() && item.apiTaskID == id))
            return item;
    }
    return std::nullopt;
}

void print(const QString &line)
{
    std::printf("%s\n", line.toUtf8().constData());
    std::fflush(stdout);
}

// Sent the way the window sends it; nobody awaits it.
void startChange(QPointer<MainWindowModel> model, const QString &kind, std::unique_ptr<EditorState> &editor)
{
    const auto item = [&model](const char *id) { return *shown(*model, QString::fromLatin1(id)); };
    if (kind == QLatin1String("insert") || kind == QLatin1String("patch")) {
        editor = kind == QLatin1String("insert")
            ? EditorState::open(EditorMode::create(QDate::currentDate().addDays(1)), QDateTime::currentDateTimeUtc(),
                                systemZone())
            : EditorState::open(EditorMode::edit(item("lab")), QDateTime::currentDateTimeUtc(), systemZone());
        if (kind == QLatin1String("insert")) {
            editor->setIsCoursework(false);
            editor->setDetail(QStringLiteral("Quit test"));
        }
        else
            editor->setLocation(QStringLiteral("Room 9"));
        if (!editor->canSave())
            print(QStringLiteral("the editor cannot save"));
        QCoro::Task<> save = saveEditor(editor.get(), [model](QString) { return refreshAfterChange(model); });
    } else if (kind == QLatin1String("delete")) {
        QCoro::Task<> run = deleteItem(model, item("lab"));
    } else if (kind == QLatin1String("close")) {
        QCoro::Task<> run = closeOrReopen(model, item("lab"));
    } else if (kind == QLatin1String("reopen")) {
        QCoro::Task<> run = closeOrReopen(model, item("essay"));
    } else if (kind == QLatin1String("convert")) {
        QCoro::Task<> run = convertToCoursework(model, item("t1"));
    }
}

const Course oldCourse{QUuid::createUuid(), QStringLiteral("COMP2310"), QString()};
const Course newCourse{oldCourse.id, QStringLiteral("COMP2320"), QString()};

// The rename as the sheet runs it, announced when it ends.
QCoro::Task<> renameAndAnnounce(QList<CourseRenamer::Change> changes)
{
    co_await CourseRenamer::apply(changes, changes, oldCourse, newCourse);
    Q_EMIT NotificationHub::instance().eventsChanged();
}

// That rename, started; nobody awaits it.
QCoro::Task<> startRename()
{
    const QList<CourseRenamer::Change> changes = co_await CourseRenamer::findChanges(oldCourse, newCourse);
    QCoro::Task<> run = renameAndAnnounce(changes);
}

// The rename sheet itself, left applying.
QCoro::Task<> startRenameInSheet()
{
    auto *sheet = new CourseRenameDialog(oldCourse, newCourse);
    sheet->show();
    co_await sheet->loadChanges();
    sheet->renameSelected();
    if (sheet->phase() != CourseRenameDialog::Phase::applying)
        print(QStringLiteral("the sheet is not renaming"));
}

// How the application is left, 100 ms after the change was sent.
void leave(const QPointer<MainWindow> &window, const QString &how)
{
    // Whatever the quit's wait shows, a moment into it.
    QTimer::singleShot(1000, [] {
        for (QWidget *top : QApplication::topLevelWidgets()) {
            if (top->objectName() == QLatin1String("quitNotice") && top->isVisible())
                print(QStringLiteral("notice: ") + top->findChild<QLabel *>()->text().replace(u'\n', u' '));
        }
    });
    const auto endDisplay = [] { ::kill(qEnvironmentVariableIntValue("PROBE_DISPLAY_PID"), SIGTERM); };
    if (how == QLatin1String("close")) {
        window->close();
    } else if (how == QLatin1String("sigterm")) {
        ::kill(::getpid(), SIGTERM);
    } else if (how == QLatin1String("sighup")) {
        ::kill(::getpid(), SIGHUP);
    } else if (how == QLatin1String("display")) {
        endDisplay();
    } else if (how == QLatin1String("sigterm, then display")) {
        ::kill(::getpid(), SIGTERM);
        // The display goes once the quit waits, its notice made.
        auto *waiting = new QTimer(qApp);
        QObject::connect(waiting, &QTimer::timeout, waiting, [waiting, endDisplay] {
            const QWidgetList tops = QApplication::topLevelWidgets();
            if (std::any_of(tops.begin(), tops.end(),
                            [](const QWidget *top) { return top->objectName() == QLatin1String("quitNotice"); })) {
                waiting->stop();
                endDisplay();
            }
        });
        waiting->start(20);
    } else {
        QCoreApplication::quit();
    }
}

QCoro::Task<> drive(QPointer<MainWindow> window, QString kind, QString how)
{
    QPointer<MainWindowModel> model(&window->model());
    co_await model->refresh();
    static std::unique_ptr<EditorState> editor;
    if (kind == QLatin1String("rename"))
        co_await startRename();
    else if (kind == QLatin1String("rename-sheet"))
        co_await startRenameInSheet();
    else
        startChange(model, kind, editor);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    leave(window, how);
}

// With only the tray left, a rename made in Settings; then what the cache holds.
QCoro::Task<> renameAlone(QPointer<MainWindow> window)
{
    co_await window->model().refresh();
    window->close();
    EventStore::CacheWatch cache;
    const QList<CourseRenamer::Change> changes = co_await CourseRenamer::findChanges(oldCourse, newCourse);
    co_await renameAndAnnounce(changes);
    co_await qCoro(&cache, &EventStore::CacheWatch::changed, std::chrono::seconds(10));
    for (const CalendarEvent &item : EventStore::load())
        print(QStringLiteral("cached: ") + item.title);
    QCoreApplication::quit();
}

// The message box of a start, if any.
void printUnfinished()
{
    for (QWidget *top : QApplication::topLevelWidgets()) {
        if (auto *box = qobject_cast<QMessageBox *>(top); box && box->isVisible())
            print(QStringLiteral("unfinished: ") + box->text());
    }
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    platform::MemorySecretStore store;
    keychaintest::signInProbe(store, QString::fromUtf8(argv[1]));
    const QString kind = QString::fromUtf8(argv[2]);

    MyApp vandrelApp(std::make_unique<FakeTrayHost>(kind == QLatin1String("rename-alone")));
    vandrelApp.start(LaunchRequest{});
    if (kind == QLatin1String("start")) {
        printUnfinished();
        return 0;
    }
    const QPointer<MainWindow> window = vandrelApp.mainWindows().value(0);
    if (!window)
        return 3;
    QCoro::Task<> driving = kind == QLatin1String("rename-alone") ? renameAlone(window)
                                                                  : drive(window, kind, QString::fromUtf8(argv[3]));
    const int code = app.exec();
    print(QStringLiteral("work in flight: %1").arg(WorkInFlight::count()));
    return code;
}
