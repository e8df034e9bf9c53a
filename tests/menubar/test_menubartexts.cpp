// The menu-bar texts in UTC, with en_US unless a case says otherwise.
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/menubar/MenuBarColours.h"
#include "Vandrel/menubar/MenuBarTexts.h"
#include "Vandrel/data/store/TokenStore.h"
#include "platform/MemorySecretStore.h"

#include <QFile>
#include <QJsonDocument>
#include <QLocale>
#include <QTest>

using namespace vandrel;
using namespace vandrel::menubar;
using testing_support::idsOf;

// Lets IconTone and MenuContent::Body be QTest data columns and be read back with QFETCH.
Q_DECLARE_METATYPE(vandrel::menubar::IconTone)
Q_DECLARE_METATYPE(vandrel::menubar::MenuContent::Body)

namespace {

// The day that at() and allDay() default to, so every case here sits on one day unless it passes
// another.
const QDate monday(2025, 9, 8);
// A narrow no-break space: the short label times put it between the time and its "a" or "p", as in
// "9:00" + nnbsp + "a".
const QString nnbsp(QChar(0x202F));

// A moment on `day` in UTC, so a text never shifts with the machine's zone; at(9) is 9:00:00.
QDateTime at(int h, int m = 0, int s = 0, QDate day = monday)
{
    return QDateTime(day, QTime(h, m, s), Qt::UTC);
}

// A timed item in the "Classes" calendar whose id is passed twice, so labelTitle_data expects the
// id back as the shown title; the last constructor argument false marks it as not all-day.
CalendarEvent lesson(const QString &id, QDateTime start, QDateTime end, std::optional<QString> location = {})
{
    CalendarEvent item(id, id, std::move(location), start, end, false);
    item.calendarName = QStringLiteral("Classes");
    return item;
}

// Runs from midnight of `first` to midnight `days` later, so days = 2 covers two whole days; no
// calendar name is set.
CalendarEvent allDay(const QString &id, QDate first, int days = 1)
{
    return CalendarEvent(id, id, std::nullopt, first.startOfDay(Qt::UTC), first.addDays(days).startOfDay(Qt::UTC), true);
}

// Takes the item by value and returns the marked copy, so it can wrap lesson() or allDay() inline.
CalendarEvent googleTask(CalendarEvent item)
{
    item.googleTask = true;
    return item;
}

// Reads the JSON at the compile-time path FIXTURE; if the file won't open, the list comes back
// empty and the size check below fails instead of going on.
QList<CalendarEvent> fixture()
{
    QFile file(QStringLiteral(FIXTURE));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return eventsFromJson(QJsonDocument::fromJson(file.readAll()).array());
}

} // namespace

// Each slot with a _data twin runs once per newRow; the others run once.
class TestMenuBarTexts : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("UTC"); }

private slots:
    // Runs before every test function, putting back en_US after timesFollowTheLocale has set
    // another default.
    void init() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void theFixturesMondayMorning()
    {
        const QList<CalendarEvent> items = fixture();
        QCOMPARE(items.size(), 6);
        // At 8:30 the 9:00 items are 1800 s away, inside the 3600 s that icon_data shows turns on
        // the Soon badge, and the countdown reads 0:30:00.
        const QDateTime now = at(8, 30);
        const QList<CalendarEvent> today = todayItems(items, now);
        // q1's row text is "Task" (an all-day one), yet nextItem passes over it for g1, the task
        // due at 9:00; g1 also comes before c1, which starts at the same time.
        QCOMPARE(idsOf(today), (QStringList{"q1", "g1", "c1", "g2", "c2"}));
        QCOMPARE(nextItem(today)->id, "g1");
        const MenuBarLabel label = menuBarLabel(items, now, true);
        QCOMPARE(label.text(), "TASK: Essay · 9:00" + nnbsp + "a");
        QCOMPARE(label.icon, (MenuBarIcon{"calendar.badge.clock", IconTone::Soon}));
        // today[2] is c1: the place follows the time span after " · ".
        QCOMPARE(menuRowTimeText(today[2]), "9:00 AM – 10:00 AM · Room 4");
        QCOMPARE(menuRowTimeText(today[1]), "Due 9:00 AM");
        QCOMPARE(menuRowTimeText(today[0]), "Task");
        QCOMPARE(countdown(today[2], now).text(), "starts in 0:30:00");
    }

    // A title of up to 22 characters stays whole, and a longer one becomes its first 21 plus an
    // ellipsis: 23 characters give "Introductory Biology " and "…". A task's "TASK: " prefix
    // counts too: 6 + 15 kept characters = 21, then "…". The emoji rows expect the cut never to
    // split the thumb.
    void labelTitle_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<QString>("title");
        const QString twentyTwo = QStringLiteral("Introductory Biology I");
        // Pins the length so the first two rows sit exactly on either side of the limit.
        QCOMPARE(twentyTwo.size(), 22);
        QTest::newRow("22 characters whole") << lesson(twentyTwo, at(9), at(10)) << twentyTwo;
        QTest::newRow("23 characters cut") << lesson(twentyTwo + "I", at(9), at(10))
                                           << "Introductory Biology \u2026";
        // A thumb with a skin tone is one character of four UTF-16 units.
        const QString thumb = QStringLiteral("\U0001F44D\U0001F3FD");
        QTest::newRow("22 with an emoji modifier, whole")
            << lesson("Study group " + thumb + " at 4 pm", at(9), at(10)) << "Study group " + thumb + " at 4 pm";
        QTest::newRow("23 with the emoji last kept, cut after it")
            << lesson("Study group at 4 pm " + thumb + "!!", at(9), at(10)) << "Study group at 4 pm " + thumb + "\u2026";
        CalendarEvent task = googleTask(lesson("Essay", at(9), at(10)));
        QTest::newRow("a task shows its kind label") << task << "TASK: Essay";
        task.title = "Essay on the French Revolution";
        QTest::newRow("a task's whole label is cut") << task << "TASK: Essay on the Fr\u2026";
    }

    void labelTitle()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(QString, title);
        QCOMPARE(menubar::labelTitle(item), title);
    }

    // The badge turns on at 3600 s before the start, inclusive, and not at 3601 s. While the item
    // runs, the tone is Now and the label gives its end. The short form drops the minutes' "M", so
    // 15:00 reads "3:00" + nnbsp + "p".
    void icon_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("symbol");
        QTest::addColumn<IconTone>("tone");
        QTest::addColumn<QString>("text");
        const QString badge = QStringLiteral("calendar.badge.clock");
        // 10:00 minus 3601 s is 8:59:59.
        QTest::newRow("3601 s ahead") << QList{lesson("Lab", at(10), at(11))} << at(10).addSecs(-3601) << "calendar"
                                      << IconTone::Idle << "Lab · 10:00" + nnbsp + "a";
        QTest::newRow("3600 s ahead") << QList{lesson("Lab", at(10), at(11))} << at(9) << badge << IconTone::Soon
                                      << "Lab · 10:00" + nnbsp + "a";
        QTest::newRow("running") << QList{lesson("Lab", at(10), at(11))} << at(10) << badge << IconTone::Now
                                 << "Lab · ends 11:00" + nnbsp + "a";
        // At 11:00 the lab has ended, so only the all-day item is left, and the label shows it as
        // a task with no time.
        QTest::newRow("only all-day left: its title, no time")
            << QList{allDay("Open day", monday), lesson("Lab", at(10), at(11))} << at(11) << "calendar" << IconTone::Idle
            << "TASK: Open day";
        QTest::newRow("a timed item before an all-day one")
            << QList{allDay("Open day", monday), lesson("Lab", at(15), at(16))} << at(8) << "calendar" << IconTone::Idle
            << "Lab · 3:00" + nnbsp + "p";
        // With no items, the icon is the plain calendar and the text is empty.
        QTest::newRow("nothing left") << QList<CalendarEvent>{} << at(8) << "calendar" << IconTone::Idle << "";
    }

    void icon()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(QDateTime, now);
        QFETCH(QString, symbol);
        QFETCH(IconTone, tone);
        QFETCH(QString, text);
        // The third argument is the signed-in flag, as signedOutLabel shows.
        const MenuBarLabel label = menuBarLabel(items, now, true);
        QCOMPARE(label.icon, (MenuBarIcon{symbol, tone}));
        QCOMPARE(label.text(), text);
    }

    // Only an empty label when signed out asks to sign in; signed in, nothing to show is an empty
    // string.
    void signedOutLabel()
    {
        QCOMPARE(menuBarLabel({}, at(8), false).text(), "Sign in");
        QCOMPARE(menuBarLabel({}, at(8), true).text(), "");
        // The next cached item still shows when signed out.
        QCOMPARE(menuBarLabel({lesson("Lab", at(10), at(11))}, at(8), false).text(), "Lab · 10:00" + nnbsp + "a");
    }

    // "Task" is shown for an all-day Google Task in any calendar, or for a one-day all-day item
    // with no calendar name. A second day, a named calendar, or a calendar on this computer gives
    // "All day". A timed task shows only "Due" and its start.
    void rowTimeText_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<QString>("text");
        CalendarEvent allDayTask = googleTask(allDay("G", monday));
        allDayTask.calendarName = "Classes";
        QTest::newRow("all-day Google Task, whatever its calendar") << allDayTask << "Task";
        QTest::newRow("one-day all-day of the primary calendar") << allDay("Q", monday) << "Task";
        QTest::newRow("two-day all-day of the primary calendar") << allDay("Q", monday, 2) << "All day";
        CalendarEvent other = allDay("H", monday);
        other.calendarName = "Holidays";
        QTest::newRow("all-day of another calendar") << other << "All day";
        CalendarEvent local = allDay("L", monday);
        local.appleCalendar = true;
        local.calendarName = "Work";
        QTest::newRow("all-day of a calendar on this computer") << local << "All day";
        QTest::newRow("timed Google Task") << googleTask(lesson("G", at(14), at(14, 30))) << "Due 2:00 PM";
        QTest::newRow("class with a place") << lesson("C", at(9), at(10), QStringLiteral("Room 4"))
                                            << "9:00 AM – 10:00 AM · Room 4";
        // A place that is present but empty adds no " · " separator.
        QTest::newRow("class with an empty place") << lesson("C", at(9), at(10), QString()) << "9:00 AM – 10:00 AM";
        CalendarEvent free = lesson("W", at(9), at(10));
        free.calendarName.reset();
        free.isFree = true;
        // Neither a missing calendar name nor the free flag hides a timed item's span.
        QTest::newRow("free coursework shows its times") << free << "9:00 AM – 10:00 AM";
    }

    void rowTimeText()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(QString, text);
        QCOMPARE(menuRowTimeText(item), text);
    }

    // en_US gives 12-hour times and the short "p" suffix; en_GB and the C locale give 24-hour
    // times. The header's date order and month spelling follow each locale too.
    void timesFollowTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<QString>("row");
        QTest::addColumn<QString>("header");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << "· 2:00" + nnbsp + "p"
                               << "2:00 PM – 4:00 PM" << "Monday, Sep 8";
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << "· 14:00" << "14:00 – 16:00"
                               << "Monday, 8 Sept";
        QTest::newRow("C") << QLocale::c() << "· 14:00" << "14:00 – 16:00" << "Monday, Sep 8";
    }

    void timesFollowTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, suffix);
        QFETCH(QString, row);
        QFETCH(QString, header);
        // Changes the process default for this row only; init() puts en_US back before the next
        // one.
        QLocale::setDefault(locale);
        const CalendarEvent lab = lesson("Lab", at(14), at(16));
        QCOMPARE(labelTimeSuffix(lab, at(8)), suffix);
        QCOMPARE(menuRowTimeText(lab), row);
        // The arguments after `now` are signed in and not busy.
        QCOMPARE(menuContent({lab}, at(8), true, false).header, header);
    }

    // Signed out hides the rows and refresh, whatever the count. No items with a session gives
    // NothingElse with refresh on. Nine items are capped at eight rows. Busy keeps the rows but
    // turns refresh off.
    void content_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<MenuContent::Body>("body");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("refresh");
        using B = MenuContent::Body;
        QTest::newRow("signed out") << 3 << false << false << B::NotSignedIn << 0 << false;
        QTest::newRow("nothing else today") << 0 << true << false << B::NothingElse << 0 << true;
        QTest::newRow("nine items, eight rows") << 9 << true << false << B::Rows << 8 << true;
        QTest::newRow("busy") << 2 << true << true << B::Rows << 2 << false;
    }

    void content()
    {
        QFETCH(int, count);
        QFETCH(bool, signedIn);
        QFETCH(bool, busy);
        QFETCH(MenuContent::Body, body);
        QFETCH(int, rows);
        QFETCH(bool, refresh);
        QList<CalendarEvent> items;
        // Item i runs from 10+i to 11+i, so all of them are after the 9:00 `now`, and item "0" is
        // the earliest.
        for (int i = 0; i < count; ++i)
            items << lesson(QString::number(i), at(10 + i), at(11 + i));
        const MenuContent content = menuContent(items, at(9), signedIn, busy);
        QCOMPARE(content.body, body);
        QCOMPARE(content.rows.size(), rows);
        QCOMPARE(content.refreshEnabled, refresh);
        // The first row is item "0", so the rows keep start order.
        if (rows)
            QCOMPARE(content.rows.first().id, "0");
    }

    // Swaps in an in-memory store; it is reset to nullptr at the end so nothing reaches it after
    // it goes out of scope.
    void signedInUnlessMissing()
    {
        platform::MemorySecretStore store;
        GoogleToken::setSecretStore(&store);
        QVERIFY(!isSignedIn());
        QCOMPARE(GoogleToken::saveKeychain("token"), platform::SecretStore::Ok);
        QVERIFY(isSignedIn());
        // Once a token is saved, a store that fails to answer still counts as signed in.
        store.setFailure(7); // a locked keyring
        QVERIFY(isSignedIn());
        GoogleToken::setSecretStore(nullptr);
    }

    // Items from a calendar on this computer get a bar in their calendar's colour, Google Tasks a
    // task dot, and everything else a plain dot.
    void markers()
    {
        CalendarEvent local = lesson("L", at(9), at(10));
        local.appleCalendar = true;
        local.calendarColour = "#ff0000";
        QCOMPARE(rowMarker(local).shape, RowMarker::Shape::Bar);
        QCOMPARE(rowMarker(local).colourHex, "#ff0000");
        QCOMPARE(rowMarker(googleTask(lesson("G", at(9), at(10)))).shape, RowMarker::Shape::TaskDot);
        QCOMPARE(rowMarker(lesson("C", at(9), at(10))).shape, RowMarker::Shape::Dot);
    }

    // The countdowns are in the highlight where it reads on the window
    // (4.5:1), else as near it as reads; the icon's layers in the text colour.
    void colours_data()
    {
        // Pure blue keeps a 4.5:1 contrast on the light window, so the highlight is used as it is.
        // On the dark window it does not reach that ratio, so the accent is some other colour,
        // which must still reach 4.5:1.
        QTest::addColumn<QColor>("window");
        QTest::addColumn<bool>("highlight");
        QTest::newRow("blue on light") << QColor(0xf0, 0xf0, 0xf0) << true;
        QTest::newRow("blue on dark") << QColor(0x20, 0x20, 0x20) << false;
    }

    void colours()
    {
        QFETCH(QColor, window);
        QFETCH(bool, highlight);
        QPalette palette;
        palette.setColor(QPalette::Window, window);
        palette.setColor(QPalette::Highlight, Qt::blue);
        palette.setColor(QPalette::WindowText, Qt::white);
        const MenuBarColours colours = MenuBarColours::from(palette);
        QCOMPARE(colours.menuAccent == QColor(Qt::blue), highlight);
        QVERIFY(vandrel::contrastRatio(colours.menuAccent, window) >= 4.5);
        // The Idle icon and the label base take WindowText; the Soon and Now tones are fixed
        // colours, whatever the palette holds.
        QCOMPARE(colours.iconColour(IconTone::Idle), QColor(Qt::white));
        QCOMPARE(colours.labelBase, QColor(Qt::white));
        QCOMPARE(colours.iconColour(IconTone::Soon), QColor(0xff, 0x95, 0x00));
        QCOMPARE(colours.iconColour(IconTone::Now), QColor(0xff, 0x3b, 0x30));
    }
};

QTEST_GUILESS_MAIN(TestMenuBarTexts)
#include "test_menubartexts.moc"
