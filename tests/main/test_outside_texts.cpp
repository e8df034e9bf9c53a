// Titles, places and names come from anyone: an invitation, a calendar file.
// Every view shows them as typed, never reads them as rich text, and lays out
// only a bounded start of a long one. Every window and sheet is walked over
// a cache and a calendar on this computer whose every outside text is hostile.
#include "Tessaly/core/FamilyModels.h"
#include "Tessaly/core/RowModel.h"
#include "Tessaly/views/FamilyView.h"
#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"
#include "Vandrel/editing/ui/courses/CourseSheets.h"
#include "Vandrel/editing/ui/courses/CoursesSection.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/main/AppEntry.h"
#include "Vandrel/main/CoursesInSettings.h"
#include "Vandrel/main/MainWindow.h"
#include "Vandrel/main/MainWindowModel.h"
#include "Vandrel/main/WindowViews.h"
#include "Vandrel/main/views/ItemMenus.h"
#include "Vandrel/menubar/tray/TrayItem.h"
#include "Tessaly/core/Provider.h"
#include "Vandrel/main/CalendarChip.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/data/texts/TerminalText.h"
#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/EventListModel.h"
#include "Vandrel/main/views/EventListView.h"
#include "Vandrel/main/views/RowPresentation.h"
#include "Vandrel/main/views/WeekLayout.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/settings/AppleCalendarsSection.h"
#include "Vandrel/menubar/MenuBarTexts.h"
#include "Vandrel/menubar/tray/TrayMenuWindow.h"
#include "TestHome.h"
#include "WindowTexts.h"
#include "common/FakeTrayHost.h"
#include "common/FifoUnblocker.h"
#include "common/Keychain.h"
#include "common/ShownText.h"
#include "common/TestEnvironment.h"
#include "editing/MemoryKeyValueStore.h"
#include "platform/MemorySecretStore.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QHelpEvent>
#include <QJsonArray>
#include <QMenu>
#include <QMessageBox>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <sys/stat.h>

using namespace vandrel;

namespace {

// Fixed clock for the tests that call views and models directly: classAndQuiz and
// namesAreShownAsTyped place their items 30 to 90 minutes after it, so the class runs 8:30 to 9:30
// UTC. The window walks use today() instead.
const QDateTime now(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC);

// The places checked by longTextsAreCutBeforeTheyAreLaidOut; shownTexts gathers what each one lays
// out.
enum class Site { WindowRow, ListToolTip, WeekLabel, WidgetRow, WidgetLine, WidgetCard, TrayRow };

// A class with `text` in its title and place, and a quiz of its course.
QList<CalendarEvent> classAndQuiz(const QString &text)
{
    // The location argument is left empty here and set just below, so `text` reaches both the
    // title and the place. The quiz starts with the class, lasts an hour, has no place and is
    // marked free.
    CalendarEvent cls(QStringLiteral("cls"), QStringLiteral("CHEM101 Tutorial ") + text, std::nullopt,
                      now.addSecs(1800), now.addSecs(5400), false);
    cls.calendarName = QStringLiteral("Classes");
    cls.location = QStringLiteral("Room ") + text;
    CalendarEvent quiz(QStringLiteral("quiz"), QStringLiteral("CHEM101 Quiz: ") + text, std::nullopt, cls.start,
                       cls.start.addSecs(3600), false);
    quiz.isFree = true;
    return {cls, quiz};
}

// The texts a site lays out for the class and its quiz.
QStringList shownTexts(Site site, const QList<CalendarEvent> &items)
{
    // Callers always pass classAndQuiz's pair, so index 0 is the class and index 1 is the quiz.
    const CalendarEvent &cls = items[0];
    const CalendarEvent &quiz = items[1];
    const tessaly::CalendarEntry entry(now, items, true);
    QStringList texts;
    switch (site) {
    case Site::WindowRow: {
        // The quiz goes in the list beside the class, so the row can carry topic lines from it;
        // each line's text is collected along with the title and place.
        const views::RowPresentation row = views::rowPresentation(cls, {quiz}, now, {}, views::ViewColours::from(QPalette()));
        texts << row.title << row.location;
        for (const views::TopicLine &line : row.topicLines)
            texts << line.text;
        break;
    }
    case Site::ListToolTip: {
        views::EventListModel model;
        model.setClock([] { return now; });
        // The list is built from what upcomingEvents keeps at `now`, and the class's row is found
        // by its id. The tooltip is read through Qt::ToolTipRole, just as a view would ask for it.
        model.setList(views::buildDayList(upcomingEvents(items, now), now));
        texts << model.data(model.index(model.list().rowOf(cls.id)), Qt::ToolTipRole).toString();
        break;
    }
    case Site::WeekLabel:
        texts << views::weekItemLabel(cls) << views::weekItemLabel(quiz);
        break;
    case Site::WidgetRow:
        // Both row layouts are gathered, so a cut missing from either layout fails the row.
        for (const tessaly::RowLayout layout : {tessaly::RowLayout::DetailLine, tessaly::RowLayout::OwnLine}) {
            const tessaly::RowModel row = tessaly::itemRowModel(cls, layout, entry, tessaly::RenderingMode::FullColour);
            // An absent time line becomes an empty string, which is removed before returning.
            texts << row.title << row.timeLine.value_or(QString()) << row.featuredDetails;
            for (const tessaly::TopicLine &line : row.topics)
                texts << line.title;
        }
        break;
    case Site::WidgetLine:
        texts << tessaly::compactLine(cls, now);
        break;
    case Site::WidgetCard:
        texts << tessaly::smallModel(entry, QTimeZone::systemTimeZone()).card.value_or(tessaly::SmallCard()).title;
        break;
    case Site::TrayRow:
        texts << eventTitleText(cls).plain() << menubar::menuRowTimeText(cls) << menubar::labelTitle(cls);
        break;
    }
    // Empty strings come from absent optional parts. Removing them lets the caller's non-empty
    // check prove that something was actually laid out.
    texts.removeAll(QString());
    return texts;
}

// Length of the longest run of consecutive `c`s in `text`. For example, "aaba" with 'a' gives 2,
// and an empty text gives 0.
qsizetype longestRun(const QString &text, QChar c)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar d : text) {
        run = d == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// What a person reads in a label: its text, or what it makes of it as HTML.
QString readText(const QLabel &label)
{
    // This follows QLabel's own choice. RichText always parses, and AutoText parses only when
    // Qt::mightBeRichText says the text looks like HTML. In those cases the text is parsed as HTML
    // and its plain text is returned, so "<b>x</b>" read as rich text comes back as "x" and no
    // longer equals what was typed.
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// The tooltip shown when the pointer rests at `pos` on `widget`, as read.
QString hoveredToolTip(QWidget *widget, const QPoint &pos)
{
    // The help event carries both the widget-local and the global position. sendEvent delivers it
    // at once, so any tooltip is already up when the top-level widgets are scanned. The visible
    // one named qtooltip_label is read as a label; if none is found, the result is empty.
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    for (QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown->objectName() == QLatin1String("qtooltip_label") && shown->isVisible())
            return readText(*static_cast<QLabel *>(shown));
    }
    return QString();
}

// The first label below `parent` whose text holds `part`.
QLabel *labelHolding(const QWidget &parent, const QString &part)
{
    // findChildren searches recursively. The match is on the label's raw text, before any
    // rich-text reading, and the result is null when nothing holds `part`; callers verify it.
    for (QLabel *label : parent.findChildren<QLabel *>()) {
        if (label->text().contains(part))
            return label;
    }
    return nullptr;
}

// The places namesAreShownAsTyped compares, one data row each.
enum class Shown { ListToolTip, ChipToolTip, CourseRow, CourseRowToolTip, RenameHeading, EditorHeading, WidgetRow, TrayRow };

// Sync seam that finishes at once as saved, so the tray model never syncs with anything during the
// tests.
QCoro::Task<CalendarSync::Outcome> noSync()
{
    co_return CalendarSync::Outcome::Saved;
}

// The windows and sheets walked over hostile outside texts.
enum class Window {
    // Each value is one data row of everyWindowShowsOutsideTextsAsWritten, and walk dispatches on
    // it.
    ListView,
    MonthView,
    WeekView,
    DetailSheet,
    LocalDetailSheet,
    Editor,
    CourseworkEditor,
    DeleteConfirmation,
    RenameSheet,
    Settings,
    About,
    TrayMenuWindow,
    TrayMenu,
    SmallWidget,
    MediumWidget,
    LargeWidget
};

// Where each outside text of the cache and of the calendar on this computer
// begins; what follows the mark is hostile.
namespace mark {
// Each mark is wrapped in brackets, so no mark is found inside another. For example, "⟦calendar⟧"
// never matches within "⟦local calendar⟧", and every hit of indexOf is a real start.
const QString classTitle = QStringLiteral("⟦class⟧");
const QString place = QStringLiteral("⟦place⟧");
const QString notes = QStringLiteral("⟦notes⟧");
const QString calendar = QStringLiteral("⟦calendar⟧");
const QString quiz = QStringLiteral("⟦quiz⟧");
const QString course = QStringLiteral("⟦course⟧");
const QString account = QStringLiteral("⟦account⟧");
const QString localCalendar = QStringLiteral("⟦local calendar⟧");
const QString localTitle = QStringLiteral("⟦local title⟧");
const QString localPlace = QStringLiteral("⟦local place⟧");
const QString localNotes = QStringLiteral("⟦local notes⟧");
} // namespace mark

// A text as iCalendar writes it.
QString icalText(QString text)
{
    // Backslashes are escaped first. Done later, they would double the backslashes added before
    // ';' and ','. For example, `A;B\` becomes `A\;B\\`.
    return text.replace(u'\\', QLatin1String("\\\\")).replace(u';', QLatin1String("\\;")).replace(u',', QLatin1String("\\,"));
}

// Today at `time` in the local zone, as UTC.
QDateTime today(QTime time)
{
    // The date and time are read in the local zone, which initMain sets to Europe/Berlin, then
    // turned into UTC for the items and the clocks.
    return QDateTime(QDate::currentDate(), time).toUTC();
}

} // namespace

Q_DECLARE_METATYPE(Site)
Q_DECLARE_METATYPE(Shown)
Q_DECLARE_METATYPE(Window)

class TestOutsideTexts : public QObject
{
    Q_OBJECT

public:
    // QTEST_MAIN calls initMain before the application object exists, so zone and locale are in
    // place before any window or model reads them.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // Temporary home for the whole run; the cache, defaults, local calendars and the FIFO all live
    // under it.
    QTemporaryDir m_home;
    // Path of a FIFO standing in for a picture. Opening it for reading blocks while no writer is
    // present, so loading a picture from it would hang; FifoUnblocker reports whether that
    // happened.
    QString m_fifo;
    platform::MemorySecretStore m_secrets;
    QList<CalendarEvent> m_cached; // a class and a quiz of its course
    Course m_course;
    std::unique_ptr<MyApp> m_app;
    std::unique_ptr<menubar::MenuBarModel> m_trayModel;
    // Not owned; the FakeTrayHost is moved into m_tray, and this pointer stays valid as long as
    // m_tray lives.
    FakeTrayHost *m_trayHost = nullptr;
    std::unique_ptr<menubar::TrayItem> m_tray;

    // 8:00 today, for the tray and the widget: the items are at 9:00.
    static QDateTime morning() { return today(QTime(8, 0)); }

    // Every mark a hostile text can begin with; the walk test searches each collected text for all
    // of them.
    static QStringList marks()
    {
        return {mark::classTitle, mark::place, mark::notes, mark::calendar, mark::quiz, mark::course,
                mark::account, mark::localCalendar, mark::localTitle, mark::localPlace, mark::localNotes};
    }

    // The hostile text that begins with `mark`: markup with a picture at the
    // FIFO, an entity and ampersands. A folder's name holds no "/".
    QString hostile(const QString &mark) const
    {
        // The account text becomes a folder name in addLocalCalendar, so it gets an unclosed tag
        // instead of the picture, whose path holds slashes.
        if (mark == mark::account)
            return mark + QStringLiteral(" Q&A & review <b x=1> &amp; A & B");
        // %1 is filled with the FIFO's path, so any view that reads this as HTML and loads its
        // picture opens the FIFO.
        return mark + QStringLiteral(" Q&A & review <b>x</b> &amp; A & B <img src=\"%1\">").arg(m_fifo);
    }

    // Notes in HTML are shown as HTML (without loading its pictures).
    static bool shownAsWritten(const QString &mark) { return mark != mark::notes && mark != mark::localNotes; }

    // A failing QVERIFY here returns only from this helper; the failure is still recorded for the
    // running test or initTestCase.
    void writeFile(const QString &path, const QString &text)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        QVERIFY(file.write(text.toUtf8()) >= 0);
    }

    // A ticked calendar on this computer, in an account, with one event at 9:30 today.
    void addLocalCalendar()
    {
        // The id is the account text plus "/work", so mkpath creates an account folder holding a
        // "work" calendar. The same id is ticked in the shared defaults below.
        const QString root = m_home.filePath(QStringLiteral("calendars"));
        const QString id = hostile(mark::account) + QStringLiteral("/work");
        QVERIFY(QDir().mkpath(root + u'/' + id));
        writeFile(root + u'/' + id + QStringLiteral("/displayname"), hostile(mark::localCalendar));
        // DTSTART and DTEND name today's local date and carry no zone, so the event runs from 9:30
        // to 10:30 as floating time. Title, place and notes are escaped as iCalendar text.
        const QString day = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        writeFile(root + u'/' + id + QStringLiteral("/event.ics"),
                  QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:local1\r\n"
                                 "SUMMARY:%1\r\nLOCATION:%2\r\nDESCRIPTION:%3\r\nDTSTART:%4T093000\r\n"
                                 "DTEND:%4T103000\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n")
                      .arg(icalText(hostile(mark::localTitle)), icalText(hostile(mark::localPlace)),
                           icalText(hostile(mark::localNotes)), day));
        // The root, granted access and the ticked id are written to the shared defaults, which the
        // main window and the tray model read the calendars on this computer from.
        auto defaults = sharedDefaults();
        QVERIFY(defaults);
        defaults->setValue(SharedKey::localCalendarRoot, root);
        defaults->setValue(SharedKey::localCalendarAccess, QStringLiteral("granted"));
        defaults->setValue(SharedKey::appleCalendarIDs, QJsonArray{id});
    }

    // The first tray-model item from the calendar on this computer, or nothing if the model holds
    // none. Callers verify it before dereferencing.
    std::optional<CalendarEvent> localItem() const
    {
        for (const CalendarEvent &item : m_trayModel->events()) {
            if (item.isFromLocalCalendar())
                return item;
        }
        return std::nullopt;
    }

    // True once `items` holds both an item from the calendar on this computer and the cached
    // class. It is used to wait until both sources have been read.
    static bool showsBoth(const QList<CalendarEvent> &items)
    {
        return std::any_of(items.begin(), items.end(), [](const CalendarEvent &item) { return item.isFromLocalCalendar(); })
            && std::any_of(items.begin(), items.end(), [](const CalendarEvent &item) { return item.id == u"cls"; });
    }

    // A main window over the cache and the calendar on this computer, in `mode`.
    void walkMainWindow(TimetableViewMode mode, QStringList &texts)
    {
        // The window is owned here and destroyed when the walk returns. The walk waits up to 10
        // seconds for both sources, then waits for the views page.
        const std::unique_ptr<MainWindow> window(m_app->openMainWindow());
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QTRY_VERIFY_WITH_TIMEOUT(showsBoth(window->model().events()), 10000);
        QTRY_COMPARE(window->content().page(), ContentView::Page::Views);
        auto *views = window->findChild<WindowViews *>();
        QVERIFY(views);
        // Clicking the picker switches the view; processing events lets it lay out before the
        // screenshot and the text walk. Each screenshot file is named by the mode's number.
        views->pickerButton(mode)->click();
        QCoreApplication::processEvents();
        QVERIFY(window->grab().save(QStringLiteral(SCREENSHOT_DIR "/outside-texts-window-%1.png").arg(int(mode))));
        texts << windowtexts::windowTexts(window.get());
        // Item menus are walked only in the list mode, so each run builds them once rather than
        // once per view.
        if (mode != TimetableViewMode::List)
            return;
        // Each item's menu, as a right click opens it.
        views::CalendarItemActions actions;
        // Both flags are set, so each menu is built with every entry these flags allow, and their
        // texts are walked too.
        actions.canChange = true;
        actions.canMoveTasks = true;
        for (const CalendarEvent &item : window->model().events()) {
            // The menu is built but never shown. Its texts are read directly, and it is deleted at
            // the end of each pass.
            const std::unique_ptr<QMenu> menu(views::makeItemMenu(actions, item, window.get()));
            texts << windowtexts::windowTexts(menu.get());
        }
    }

    // Shown, walked, and gone again.
    static void walkShown(QWidget &window, QStringList &texts)
    {
        // The window belongs to the caller, usually on its stack; closing it after the walk leaves
        // nothing open for the next data row.
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        texts << windowtexts::windowTexts(&window);
        window.close();
    }

    void walkWidget(tessaly::WidgetFamily family, QStringList &texts)
    {
        // The provider and the view share the 8:00 clock, so the first timeline entry covers the
        // 9:00 items. An empty timeline fails the row.
        const QDateTime now = morning();
        const tessaly::Provider provider(tessaly::Provider::defaultRaceLimit, [now] { return now; });
        const tessaly::Timeline timeline = provider.timeline(family);
        QVERIFY(!timeline.entries.isEmpty());
        tessaly::FamilyView view(family);
        view.setClock([now] { return now; });
        view.setEntry(timeline.entries.first());
        view.show();
        QVERIFY(QTest::qWaitForWindowExposed(&view));
        QVERIFY(view.grab().save(QStringLiteral(SCREENSHOT_DIR "/outside-texts-widget-%1.png").arg(int(family))));
        // Drawn line by line: a title's lines follow each other.
        QStringList lines;
        // Joining the placed texts with line breaks lets showsAsWritten follow a title across its
        // wrapped lines.
        for (const tessaly::PlacedText &placed : view.placedTexts())
            lines << placed.text;
        texts << lines.join(u'\n') << windowtexts::windowTexts(&view);
    }

    // Each case returns after its window is walked. A failed QVERIFY inside ends only this call,
    // and the caller checks for that.
    void walk(Window window, QStringList &texts)
    {
        switch (window) {
        case Window::ListView: return walkMainWindow(TimetableViewMode::List, texts);
        case Window::MonthView: return walkMainWindow(TimetableViewMode::Month, texts);
        case Window::WeekView: return walkMainWindow(TimetableViewMode::Week, texts);
        case Window::DetailSheet: {
            detail::EventDetailDialog sheet(m_cached.at(0), {m_cached.at(1)}, {});
            return walkShown(sheet, texts);
        }
        case Window::LocalDetailSheet: {
            // The local item is verified first, so dereferencing it on the next line never touches
            // an empty optional.
            QVERIFY(localItem());
            detail::EventDetailDialog sheet(*localItem(), {}, {});
            return walkShown(sheet, texts);
        }
        case Window::Editor:
        case Window::CourseworkEditor: {
            // The editor takes the class and the coursework editor the quiz; the whole cache is
            // passed in, so the editor can relate the two.
            const CalendarEvent &item = m_cached.at(window == Window::Editor ? 0 : 1);
            EventEditorDialog editor(EditorState::forEdit(item, QTimeZone::systemTimeZone(), m_cached), {});
            return walkShown(editor, texts);
        }
        case Window::DeleteConfirmation: {
            // The confirmation gets a do-nothing action and no parent. It is shown with show()
            // rather than exec(), so walkShown does not block.
            const std::unique_ptr<QMessageBox> box(makeDeleteConfirmation(m_cached.at(0), [] {}, nullptr));
            return walkShown(*box, texts);
        }
        case Window::RenameSheet: {
            // The dialog is made on the heap and deleted explicitly after its texts are read. The
            // rename keeps the hostile course name and changes only the code to CHEM102.
            const QPointer<CourseRenameDialog> sheet =
                new CourseRenameDialog(m_course, Course{m_course.id, QStringLiteral("CHEM102"), m_course.name});
            sheet->show();
            QVERIFY(QTest::qWaitForWindowExposed(sheet));
            texts << windowtexts::windowTexts(sheet);
            delete sheet.data();
            return;
        }
        case Window::Settings:
        case Window::About: {
            // The application opens these windows and keeps them; the walk only closes them.
            QWidget *shown = window == Window::Settings ? m_app->openSettings() : m_app->openAbout();
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            // The calendars on this computer are listed away from the window.
            if (auto *calendars = shown->findChild<settings::AppleCalendarsSection *>())
                QTRY_VERIFY(!calendars->access().isListing());
            QVERIFY(shown->grab().save(QStringLiteral(SCREENSHOT_DIR "/outside-texts-%1.png")
                                           .arg(window == Window::Settings ? "settings" : "about")));
            texts << windowtexts::windowTexts(shown);
            shown->close();
            return;
        }
        case Window::TrayMenuWindow: {
            // A click on the fake host opens the menu window. It is hidden rather than closed
            // afterwards, because the tray keeps it.
            m_trayHost->click();
            menubar::TrayMenuWindow *shown = m_tray->menuWindow();
            QVERIFY(shown);
            QVERIFY(QTest::qWaitForWindowExposed(shown));
            QVERIFY(shown->grab().save(QStringLiteral(SCREENSHOT_DIR "/outside-texts-tray.png")));
            texts << windowtexts::windowTexts(shown);
            shown->hide();
            return;
        }
        case Window::TrayMenu:
            // Opening the fake host's menu fills the tray's context menu, whose entries are then
            // walked.
            m_trayHost->openMenu();
            texts << windowtexts::windowTexts(&m_tray->contextMenu());
            return;
        case Window::SmallWidget: return walkWidget(tessaly::WidgetFamily::Small, texts);
        case Window::MediumWidget: return walkWidget(tessaly::WidgetFamily::Medium, texts);
        case Window::LargeWidget: return walkWidget(tessaly::WidgetFamily::Large, texts);
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        // The home is set first, so the cache, course store, shared defaults and local calendars
        // saved below all land in the temporary folder.
        QVERIFY(m_home.isValid());
        useTestHome(m_home);
        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        m_fifo = m_home.filePath(QStringLiteral("picture"));
        // The FIFO is created with owner-only read and write. mkfifo fails if the path already
        // exists.
        QVERIFY(::mkfifo(QFile::encodeName(m_fifo).constData(), 0600) == 0);
        keychaintest::signInProbe(m_secrets, QStringLiteral("rt-hostile"));
        QVERIFY(sharedDefaults());
        sharedDefaults()->setValue(SharedKey::googleAccountEmail, QStringLiteral("alex@example.edu"));

        // The cached class runs 9:00 to 10:00 today. Its title, place, notes and calendar name
        // each carry a different hostile text.
        CalendarEvent cls(QStringLiteral("cls"), QStringLiteral("CHEM101 ") + hostile(mark::classTitle),
                          hostile(mark::place), today(QTime(9, 0)), today(QTime(10, 0)), false);
        cls.notes = hostile(mark::notes);
        cls.calendarName = hostile(mark::calendar);
        CalendarEvent quiz(QStringLiteral("quiz"), QStringLiteral("CHEM101 Quiz: ") + hostile(mark::quiz), std::nullopt,
                           today(QTime(9, 0)), today(QTime(10, 0)), false);
        quiz.isFree = true;
        m_cached = {cls, quiz};
        QVERIFY(EventStore::save(m_cached));
        addLocalCalendar();
        // The course gets a fresh id, is named with a hostile text, and is stored in the shared
        // course store that settings and the editor read.
        m_course = Course{QUuid::createUuid(), QStringLiteral("CHEM101"), hostile(mark::course)};
        CourseStore::shared().upsert(m_course);

        hostCoursesInSettings();
        WindowViews::install();
        m_app = std::make_unique<MyApp>(std::make_unique<FakeTrayHost>());

        // The tray at 8:00 today, over the same cache and calendar.
        menubar::MenuBarModel::Seams seams = menubar::MenuBarModel::systemSeams();
        seams.now = &TestOutsideTexts::morning;
        seams.sync = noSync;
        seams.ticker = false;
        seams.followChanges = false;
        m_trayModel = std::make_unique<menubar::MenuBarModel>(std::move(seams));
        // The tray is built only once its model holds both the cached class and the local item.
        QTRY_VERIFY_WITH_TIMEOUT(showsBoth(m_trayModel->events()), 10000);
        auto host = std::make_unique<FakeTrayHost>();
        // A raw pointer to the host is kept before ownership moves into the TrayItem.
        m_trayHost = host.get();
        m_tray = std::make_unique<menubar::TrayItem>(
            *m_trayModel, menubar::TrayItem::Seams{&TestOutsideTexts::morning, [] { return true; }}, std::move(host));
        m_tray->setWanted(true);
    }

    void cleanupTestCase()
    {
        // The TrayItem holds a reference to the model, so it is released before the model, and
        // both before the app.
        m_tray.reset();
        m_trayModel.reset();
        m_app.reset();
        // The shared file watches are let go later; no test runs after this one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The secret store handed in through signInProbe is detached before m_secrets is destroyed
        // with the test object.
        GoogleToken::setSecretStore(nullptr);
    }

    // Every window and sheet over a cache and a calendar on this computer
    // whose every outside text is markup with a picture at a FIFO, an entity
    // and ampersands: each label, button, field, row, menu entry, tooltip
    // and accessible name shows each text as written (whole, or its start up
    // to a "…"), and nothing opens the FIFO.
    void everyWindowShowsOutsideTextsAsWritten_data()
    {
        QTest::addColumn<Window>("window");
        // Only the marks a window must show somewhere are listed. Any other mark found in its
        // texts is still checked for being shown as written.
        QTest::addColumn<QStringList>("reached"); // the texts each window shows somewhere
        using namespace mark;
        QTest::newRow("main window, list") << Window::ListView
                                           << QStringList{classTitle, calendar, localTitle, localCalendar};
        QTest::newRow("main window, month") << Window::MonthView << QStringList{classTitle, localTitle};
        QTest::newRow("main window, week") << Window::WeekView << QStringList{classTitle, localTitle};
        QTest::newRow("detail sheet") << Window::DetailSheet << QStringList{classTitle, place, calendar, quiz};
        QTest::newRow("detail sheet, calendar on this computer")
            << Window::LocalDetailSheet << QStringList{localTitle, localPlace, localCalendar};
        QTest::newRow("editor") << Window::Editor << QStringList{classTitle, place, notes};
        QTest::newRow("editor, coursework") << Window::CourseworkEditor << QStringList{quiz, course};
        QTest::newRow("delete confirmation") << Window::DeleteConfirmation << QStringList{classTitle};
        QTest::newRow("rename sheet") << Window::RenameSheet << QStringList{course};
        QTest::newRow("settings") << Window::Settings << QStringList{course, account, localCalendar};
        // The About window must show no mark, but its texts are still checked and the FIFO must
        // stay unopened.
        QTest::newRow("about") << Window::About << QStringList{};
        QTest::newRow("tray menu window") << Window::TrayMenuWindow << QStringList{classTitle, place, quiz, localTitle};
        QTest::newRow("tray menu") << Window::TrayMenu << QStringList{classTitle, place, quiz, localTitle};
        QTest::newRow("widget, small") << Window::SmallWidget << QStringList{classTitle};
        QTest::newRow("widget, medium") << Window::MediumWidget << QStringList{classTitle};
        QTest::newRow("widget, large") << Window::LargeWidget << QStringList{classTitle};
    }

    void everyWindowShowsOutsideTextsAsWritten()
    {
        QFETCH(Window, window);
        QFETCH(QStringList, reached);
        // The unblocker watches m_fifo for this row only, and readerWasStuck reports whether
        // anything opened it.
        const teststand::FifoUnblocker unblocker(m_fifo);
        QStringList texts;
        walk(window, texts);
        // A failure inside walk returns only from walk, so the row stops here rather than checking
        // partial texts.
        if (QTest::currentTestFailed())
            return;
        QVERIFY2(!unblocker.readerWasStuck(), "the FIFO was opened");
        QStringList found;
        for (const QString &text : std::as_const(texts)) {
            for (const QString &mark : marks()) {
                // Each hit starts the next search one character further on, so every occurrence of
                // a mark in a text is checked. Note marks are only counted as found, because notes
                // are shown as HTML.
                for (qsizetype at = text.indexOf(mark); at >= 0; at = text.indexOf(mark, at + 1)) {
                    QVERIFY2(!shownAsWritten(mark) || shown::showsAsWritten(text, at, hostile(mark)), qPrintable(text));
                    found << mark;
                }
            }
        }
        // The message lists every collected text joined by '|', so a missing mark can be traced to
        // what was shown instead.
        for (const QString &mark : std::as_const(reached))
            QVERIFY2(found.contains(mark), qPrintable(mark + QStringLiteral(" is not shown in: ") + texts.join(u'|')));
    }

    // A title and a place of a million characters, or of one letter under
    // 60,000 combining marks: each text a view lays out is a bounded start.
    void longTextsAreCutBeforeTheyAreLaidOut_data()
    {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QString>("text");
        // The second row is one 'e' followed by 60,000 combining acute accents (U+0301): a single
        // grapheme cluster of 60,001 code units.
        const QString million(1'000'000, u'x');
        const QString marks = u'e' + QString(60'000, QChar(0x0301));
        const std::pair<const char *, Site> sites[] = {
            {"window row", Site::WindowRow},   {"list tooltip", Site::ListToolTip}, {"week label", Site::WeekLabel},
            {"widget row", Site::WidgetRow},   {"widget line", Site::WidgetLine},   {"widget card", Site::WidgetCard},
            {"tray row", Site::TrayRow}};
        // Every site gets both long texts, for 14 data rows.
        for (const auto &[name, site] : sites) {
            QTest::addRow("%s, 1 M characters", name) << site << million;
            QTest::addRow("%s, 60,000 marks", name) << site << marks;
        }
    }

    void longTextsAreCutBeforeTheyAreLaidOut()
    {
        QFETCH(Site, site);
        QFETCH(QString, text);
        const QStringList texts = shownTexts(site, classAndQuiz(text));
        QVERIFY(!texts.isEmpty());
        for (const QString &shown : texts) {
            // A tooltip joins the title, the time and the place.
            QVERIFY2(shown.size() <= 2 * maxShownTextLength + 40, qPrintable(QString::number(shown.size())));
            // This bounds the cut within a single cluster, which the million-x row cannot test,
            // since each 'x' is its own cluster.
            QVERIFY(longestRun(shown, QChar(0x0301)) < maxClusterLength);
        }
    }

    // A title, a calendar's name and a course's name that look like HTML,
    // with a picture at a FIFO: every place that shows them shows the text
    // as typed, and the FIFO is never opened (reading it would hang).
    void namesAreShownAsTyped_data()
    {
        QTest::addColumn<Shown>("display");
        QTest::newRow("list tooltip") << Shown::ListToolTip;
        QTest::newRow("chip tooltip") << Shown::ChipToolTip;
        QTest::newRow("course row") << Shown::CourseRow;
        QTest::newRow("course row tooltip") << Shown::CourseRowToolTip;
        QTest::newRow("rename heading") << Shown::RenameHeading;
        QTest::newRow("editor heading") << Shown::EditorHeading;
        QTest::newRow("widget row") << Shown::WidgetRow;
        QTest::newRow("tray row") << Shown::TrayRow;
    }

    void namesAreShownAsTyped()
    {
        QFETCH(Shown, display);
        // Each row makes its own folder and FIFO, separate from the one the walk test uses.
        QTemporaryDir folder;
        const QString fifo = folder.filePath(QStringLiteral("picture"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        // The name opens with an image tag. A label that reads it as rich text drops the tag, so
        // readText differs from the typed name; loading the picture would open the FIFO.
        const QString name = QStringLiteral("<img src=\"%1\"> CHEM101 Tutorial").arg(fifo);
        const teststand::FifoUnblocker unblocker(fifo);

        QString shown;
        // Most places show the name exactly; the cases below replace the expectation where a place
        // adds words around it.
        QString expected = name;
        CalendarEvent item(QStringLiteral("cls"), name, std::nullopt, now.addSecs(1800), now.addSecs(5400), false);
        item.calendarName = QStringLiteral("Classes");
        switch (display) {
        case Shown::ListToolTip: {
            // The real list view is hovered at the centre of the item's row. The item has no
            // place, so the tooltip is the title, a comma and the row's time text.
            views::EventListView view;
            view.setClock([] { return now; });
            view.resize(480, 400);
            view.setDayList(views::buildDayList({item}, now));
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            const QRect row = view.visualRect(view.listModel().index(view.listModel().list().rowOf(item.id)));
            shown = hoveredToolTip(view.viewport(), row.center());
            expected = name + QStringLiteral(", ") + views::rowTimeText(item).value_or(QString());
            break;
        }
        case Shown::ChipToolTip: {
            // The chip's tooltip wraps the name in a phrase, so the expected text is that phrase
            // holding the name.
            CalendarChip chip(Chip{QStringLiteral("google:x"), name, std::nullopt}, true);
            chip.show();
            QVERIFY(QTest::qWaitForWindowExposed(&chip));
            shown = hoveredToolTip(&chip, chip.rect().center());
            expected = QStringLiteral("Hide %1 in this window").arg(name);
            break;
        }
        case Shown::CourseRow:
        case Shown::CourseRowToolTip: {
            // In-memory stores and an empty event source give a courses section listing just this
            // course. Its label is found by its raw text, and then either read or hovered.
            editingtest::MemoryKeyValueStore cloud;
            editingtest::MemoryKeyValueStore local;
            CourseStore store(cloud, local, [] { return QList<CalendarEvent>(); });
            store.upsert(Course{QUuid::createUuid(), QStringLiteral("CHEM101"), name});
            CourseSheets sheets(store);
            CoursesSection section(sheets, store, QString());
            section.show();
            QVERIFY(QTest::qWaitForWindowExposed(&section));
            QLabel *label = labelHolding(section, QStringLiteral("CHEM101 Tutorial"));
            QVERIFY(label);
            shown = display == Shown::CourseRow ? readText(*label) : hoveredToolTip(label, label->rect().center());
            break;
        }
        case Shown::RenameHeading: {
            // The expected heading is built from the old course's label, an arrow, the new code
            // and the name in brackets.
            const Course old{QUuid::createUuid(), QStringLiteral("CHEM101"), name};
            CourseRenameDialog dialog(old, Course{old.id, QStringLiteral("CHEM102"), name});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QLabel *label = labelHolding(dialog, QStringLiteral("CHEM102"));
            QVERIFY(label);
            shown = readText(*label);
            expected = old.label() + QStringLiteral(" → CHEM102 (") + name + u')';
            break;
        }
        case Shown::EditorHeading: {
            // The editor gets the item, the Berlin zone and no other items; its heading label is
            // found by its raw text.
            EventEditorDialog dialog(EditorState::forEdit(item, QTimeZone("Europe/Berlin"), {}), {});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QLabel *label = labelHolding(dialog, QStringLiteral("CHEM101 Tutorial"));
            QVERIFY(label);
            shown = readText(*label);
            break;
        }
        case Shown::WidgetRow: {
            // The medium widget is drawn and saved, so its rendering runs over the name while the
            // FIFO is watched. The compared text is the row model's title.
            const tessaly::CalendarEntry entry(now, {item}, true);
            const QPixmap picture = tessaly::renderFamily(tessaly::WidgetFamily::Medium, entry,
                                                          tessaly::RenderingMode::FullColour, now);
            QVERIFY(picture.save(QStringLiteral(SCREENSHOT_DIR "/outside-text-widget.png")));
            shown = tessaly::itemRowModel(item, tessaly::RowLayout::DetailLine, entry,
                                          tessaly::RenderingMode::FullColour)
                        .title;
            break;
        }
        case Shown::TrayRow: {
            // A fresh seam set replaces the readers: the reader yields just this item as cached,
            // merge keeps the cached items, and the modification date is `now`.
            menubar::MenuBarModel::Seams seams;
            seams.now = [] { return now; };
            seams.prepareRead = [item]() -> menubar::MenuBarModel::Reader {
                return [item] { return menubar::MenuBarModel::Read{{item}, {}}; };
            };
            seams.merge = [](const menubar::MenuBarModel::Read &read) { return read.cached; };
            seams.modificationDate = [] { return std::optional<QDateTime>(now); };
            seams.sync = noSync;
            seams.ticker = false;
            seams.followChanges = false;
            menubar::MenuBarModel model(std::move(seams));
            // The read runs asynchronously, so the window is built only after the model has
            // finished reading.
            QTRY_VERIFY_WITH_TIMEOUT(!model.reading(), 10000);
            menubar::TrayMenuWindow window(model, menubar::TrayMenuWindow::Seams{[] { return now; }, [] { return true; }});
            window.rebuild();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.grab().save(QStringLiteral(SCREENSHOT_DIR "/outside-text-tray.png")));
            // The title is cut to two lines there; assistive technology reads it whole.
            const QList<QLabel *> labels = window.findChildren<QLabel *>();
            // The title label is found by its accessible name equal to the whole name. Its visible
            // text, which may be cut, is checked separately from position 0.
            const auto title = std::find_if(labels.begin(), labels.end(), [&](const QLabel *label) {
                return label->accessibleName() == name;
            });
            QVERIFY(title != labels.end());
            shown = (*title)->accessibleName();
            QVERIFY2(shown::showsAsWritten(readText(**title), 0, name), qPrintable(readText(**title)));
            break;
        }
        }
        // Hiding the tooltip keeps the next row's hover from finding this row's visible tooltip
        // label.
        QToolTip::hideText();
        QCOMPARE(shown, expected);
        // This check runs only if the comparison passed, since QCOMPARE returns on a mismatch.
        QVERIFY(!unblocker.readerWasStuck());
    }
};

// QTEST_MAIN creates the QApplication after calling initMain, then runs every private slot in
// order.
QTEST_MAIN(TestOutsideTexts)
#include "test_outside_texts.moc"
