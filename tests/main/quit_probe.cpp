// The application with one window and no tray, signed in with the refresh
// token given: it makes one change to Google and, a moment later, is quit
// ("quit": Ctrl+Q, File > Quit, the tray's Quit) or loses its last window
// ("close"). Prints how much work was still in flight when it left.
//
//   app_quit_probe <token> insert|patch|delete|close|reopen|convert|rename quit|close
#include "common/FakeTrayHost.h"
#include "common/Keychain.h"

#include "Vandrel/data/google/WorkInFlight.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/editing/CourseRenamer.h"
#include "Vandrel/editing/EditorSave.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/ItemActions.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "platform/MemorySecretStore.h"

#include <QApplication>
#include <QCoroTimer>

#include <cstdio>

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
            std::printf("the editor cannot save\n");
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

QCoro::Task<> renameLab()
{
    const Course old{QUuid::createUuid(), QStringLiteral("COMP2310"), QString()};
    const Course updated{old.id, QStringLiteral("COMP2320"), QString()};
    const QList<CourseRenamer::Change> changes = co_await CourseRenamer::findChanges(old, updated);
    // The rename sheet's own wait: the student ticks and presses Rename.
    QCoro::Task<CourseRenamer::Report> run = CourseRenamer::apply(changes, changes, old, updated);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    QCoreApplication::quit();
}

QCoro::Task<> drive(QPointer<MainWindow> window, QString kind, QString how)
{
    QPointer<MainWindowModel> model(&window->model());
    co_await model->refresh();
    if (kind == QLatin1String("rename")) {
        co_await renameLab();
        co_return;
    }
    static std::unique_ptr<EditorState> editor;
    startChange(model, kind, editor);
    co_await QCoro::sleepFor(std::chrono::milliseconds(100));
    if (how == QLatin1String("close"))
        window->close();
    else
        QCoreApplication::quit();
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 4)
        return 2;
    platform::MemorySecretStore store;
    keychaintest::signInProbe(store, QString::fromUtf8(argv[1]));

    MyApp vandrelApp(std::make_unique<FakeTrayHost>(false));
    vandrelApp.start(LaunchRequest{});
    const QPointer<MainWindow> window = vandrelApp.mainWindows().value(0);
    if (!window)
        return 3;
    QCoro::Task<> driving = drive(window, QString::fromUtf8(argv[2]), QString::fromUtf8(argv[3]));
    const int code = app.exec();
    std::printf("work in flight: %d\n", WorkInFlight::count());
    std::fflush(stdout);
    return code;
}
