// The local calendars as the timetable sees them: the item mapping, the
// shared settings, the ticked calendars and the merge with Google items.
// Runs with TZ=Europe/Berlin and its own XDG_DATA_HOME.
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"
#include "common/ZoneScope.h"
#include "localcal/CalendarFixture.h"

#include "Vandrel/data/local/AppleCalendarService.h"
#include "Vandrel/data/local/CalendarColour.h"
#include "Vandrel/data/local/LocalItemsMemo.h"
#include "Vandrel/data/store/SharedDefaults.h"

#include <QJsonArray>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QTimeZone>
#include <QtConcurrent/QtConcurrentRun>

#include <atomic>

using namespace vandrel;
using testing_support::idsOf;
namespace Service = vandrel::AppleCalendarService;

namespace {

// Parses "yyyy-MM-dd HH:mm" as a local time in the zone set by initMain (Europe/Berlin). utc()
// from CalendarFixture.h is the UTC counterpart.
QDateTime at(const QString &text)
{
    return QDateTime::fromString(text, QStringLiteral("yyyy-MM-dd HH:mm"));
}

// A one-hour item stored in UTC, whose id also serves as its title. With no calendar name given,
// its source key is "google:primary".
CalendarEvent google(const QString &id, const QString &start, std::optional<QString> calendar = {})
{
    CalendarEvent item(id, id, std::nullopt, at(start).toUTC(), at(start).addSecs(3600).toUTC(), false);
    item.calendarName = calendar;
    return item;
}

// The same one-hour item, marked as coming from a local calendar. Its calendar ID, or "apple" when
// it has none, becomes its source key.
CalendarEvent local(const QString &id, const QString &start, std::optional<QString> calendarID)
{
    CalendarEvent item = google(id, start);
    item.appleCalendar = true;
    item.appleCalendarID = calendarID;
    return item;
}

// Aborts the whole run with qFatal when the shared settings can't be opened, since every settings
// test depends on them. Values written through the returned object are what the service reads
// back.
platform::JsonSettings settings()
{
    std::optional<platform::JsonSettings> opened = sharedDefaults();
    if (!opened)
        qFatal("the shared settings cannot be opened");
    return *opened;
}

// What the memo is asked between its first and second read.
enum class Between { Nothing, NewFile, InPlace, NewCalendar, OtherTicks, NextDay };

// The lines of a timed VEVENT in Europe/Berlin, with the UID doubling as its summary. Start and
// end are given as "yyyyMMddTHHmmss".
QStringList timedEvent(const QString &uid, const QString &start, const QString &end)
{
    return {QStringLiteral("UID:") + uid, QStringLiteral("SUMMARY:") + uid,
            QStringLiteral("DTSTART;TZID=Europe/Berlin:") + start,
            QStringLiteral("DTEND;TZID=Europe/Berlin:") + end};
}

} // namespace

// Registers Between so that theMemoReadsAgainOnlyAfterAChange_data can use it as a column.
Q_DECLARE_METATYPE(Between)

class TestAppleCalendarService : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private Q_SLOTS:
    // QTest runs initTestCase once, before the first test, and init before each test function and
    // each of its data rows.
    void initTestCase();
    void init();

    void mapsAnEvent_data();
    void mapsAnEvent();
    void mapsAnAllDayEventAndItsCalendar();
    void refusesAnEventWithoutStartEndOrCalendar();
    void sourceKeys_data();
    void sourceKeys();
    void calendarColour_data();
    void calendarColour();
    void mergeSortsOnlyWhenLocalItemsWereAdded();
    void mergeDropsHiddenSources();

    void storesSetsSortedAndReadsOnlyStringArrays();
    void widgetSwitchDefaultsToTrue_data();
    void widgetSwitchDefaultsToTrue();
    void readsTheAccessAnswer();
    void readsNothingWithoutAccessOrTicks_data();
    void readsNothingWithoutAccessOrTicks();
    void importsTheTickedCalendarsInTheWindow();
    void keepsTheSameEventInTwoCalendarsApart();
    void ticksSortByNameNumerically();
    void mergeReadsTheStoredSettings();
    void mergeInBackgroundResumesOnTheCallersThread();
    void theMemoReadsAgainOnlyAfterAChange_data();
    void theMemoReadsAgainOnlyAfterAChange();
    void aReadOnAnotherThreadHoldsNothingUp();
    void floatingTimesFollowTheTimetablesZone_data();
    void floatingTimesFollowTheTimetablesZone();

private:
    // The temporary data home for the whole run, set as XDG_DATA_HOME in initTestCase.
    QTemporaryDir m_home;
    // Replaced in init, so every test and data row starts from an empty calendar root of its own.
    std::unique_ptr<CalendarFixture> m_fixture;
};

void TestAppleCalendarService::initTestCase()
{
    QVERIFY(m_home.isValid());
    // XDG_DATA_HOME is set before any test opens the shared settings, so the service reads this
    // run's own folder and not the user's data.
    qputenv("XDG_DATA_HOME", m_home.path().toUtf8());
}

void TestAppleCalendarService::init()
{
    m_fixture = std::make_unique<CalendarFixture>();
    // Every stored key is removed before each test, so access, ticks and hidden sources from one
    // test never reach the next. readsTheAccessAnswer depends on this when it expects
    // NotDetermined at the start.
    platform::JsonSettings stored = settings();
    for (const QString &key : stored.values().keys())
        stored.remove(key);
}

// A missing or empty title becomes "(No title)", but a title of blanks is kept as given. Location
// and notes are trimmed, and blank ones drop to none.
void TestAppleCalendarService::mapsAnEvent_data()
{
    QTest::addColumn<std::optional<QString>>("title");
    QTest::addColumn<std::optional<QString>>("location");
    QTest::addColumn<std::optional<QString>>("notes");
    QTest::addColumn<QString>("expectedTitle");
    QTest::addColumn<std::optional<QString>>("expectedLocation");
    QTest::addColumn<std::optional<QString>>("expectedNotes");

    const std::optional<QString> none;
    QTest::newRow("all given") << std::optional<QString>(QStringLiteral("Lab")) << std::optional<QString>(QStringLiteral(" Room 1\n"))
                               << std::optional<QString>(QStringLiteral("\tbring a pen ")) << QStringLiteral("Lab")
                               << std::optional<QString>(QStringLiteral("Room 1")) << std::optional<QString>(QStringLiteral("bring a pen"));
    QTest::newRow("no title") << none << none << none << QStringLiteral("(No title)") << none << none;
    QTest::newRow("empty title") << std::optional<QString>(QString()) << none << none << QStringLiteral("(No title)") << none << none;
    QTest::newRow("white-space title kept, blank location and notes dropped")
        << std::optional<QString>(QStringLiteral("   ")) << std::optional<QString>(QStringLiteral(" \t "))
        << std::optional<QString>(QStringLiteral("\n \r\n")) << QStringLiteral("   ") << none << none;
}

void TestAppleCalendarService::mapsAnEvent()
{
    QFETCH(std::optional<QString>, title);
    QFETCH(std::optional<QString>, location);
    QFETCH(std::optional<QString>, notes);
    platform::LocalEvent event;
    event.uid = QStringLiteral("uid-1");
    event.title = title;
    event.location = location;
    event.notes = notes;
    // Starts at 23:30 Berlin time on 10 March and runs 5400 s, ending at 01:00 the next day, so
    // the item crosses midnight.
    event.start = QDateTime(QDate(2025, 3, 10), QTime(23, 30), QTimeZone("Europe/Berlin"));
    event.end = event.start.addSecs(5400);
    event.isFree = true;
    // The calendar's colour carries an alpha byte, "#FF8800CC", which the item must lose.
    event.calendar = {QStringLiteral("cal"), QStringLiteral("Personal"), {}, QStringLiteral("#FF8800CC"), {}};

    const std::optional<CalendarEvent> item = Service::calendarEvent(event);

    QVERIFY(item);
    // The id is "apple:<calendar id>/<uid>:<start in epoch seconds>". The seconds tell occurrences
    // of one UID apart.
    QCOMPARE(item->id, QStringLiteral("apple:cal/uid-1:") + QString::number(event.start.toSecsSinceEpoch()));
    QTEST(item->title, "expectedTitle");
    QTEST(item->location, "expectedLocation");
    QTEST(item->notes, "expectedNotes");
    QCOMPARE(item->start, event.start);
    // The start keeps the same instant but is held in UTC, not in the Berlin zone it was given in.
    QCOMPARE(item->start.timeSpec(), Qt::UTC);
    QCOMPARE(item->end, event.end);
    QVERIFY(!item->isAllDay);
    QCOMPARE(item->isFree, true);
    QCOMPARE(item->appleCalendar, true);
    QCOMPARE(item->appleCalendarID, QStringLiteral("cal"));
    QCOMPARE(item->calendarName, QStringLiteral("Personal"));
    // The colour comes back as six lower-case hex digits without the alpha, and the Google-only
    // fields checked below stay empty.
    QCOMPARE(item->calendarColour, QStringLiteral("#ff8800"));
    QVERIFY(!item->htmlLink);
    QVERIFY(!item->googleTask && !item->taskID && !item->completed && !item->eventColour);
    QVERIFY(!item->taskListID && !item->apiTaskID);
}

// For an all-day event the end stays as the start of the next day. isFree is false when the event
// doesn't set it. The calendar's third field, "uni", is appended in brackets to its name, and a
// calendar with no colour leaves calendarColour empty.
void TestAppleCalendarService::mapsAnAllDayEventAndItsCalendar()
{
    platform::LocalEvent event;
    event.uid = QStringLiteral("d");
    event.start = QDate(2025, 3, 10).startOfDay();
    event.end = QDate(2025, 3, 11).startOfDay();
    event.isAllDay = true;
    event.calendar = {QStringLiteral("uni/cal"), QStringLiteral("Lectures"), QStringLiteral("uni"), {}, {}};

    const std::optional<CalendarEvent> item = Service::calendarEvent(event);

    QVERIFY(item);
    QVERIFY(item->isAllDay);
    QCOMPARE(item->end, QDate(2025, 3, 11).startOfDay());
    QCOMPARE(item->isFree, false);
    QCOMPARE(item->calendarName, QStringLiteral("Lectures (uni)"));
    QVERIFY(!item->calendarColour);
}

// An event with only a start, an end and a calendar id is enough to map. Clearing any one of the
// three makes calendarEvent return nothing.
void TestAppleCalendarService::refusesAnEventWithoutStartEndOrCalendar()
{
    platform::LocalEvent event;
    event.uid = QStringLiteral("x");
    event.start = at(QStringLiteral("2025-03-10 09:00"));
    event.end = at(QStringLiteral("2025-03-10 10:00"));
    event.calendar.id = QStringLiteral("cal");
    QVERIFY(Service::calendarEvent(event));
    platform::LocalEvent noStart = event;
    noStart.start = QDateTime();
    platform::LocalEvent noEnd = event;
    noEnd.end = QDateTime();
    platform::LocalEvent noCalendar = event;
    noCalendar.calendar = {};
    QVERIFY(!Service::calendarEvent(noStart));
    QVERIFY(!Service::calendarEvent(noEnd));
    QVERIFY(!Service::calendarEvent(noCalendar));
}

// What a calendar folder's "color" file may hold.
void TestAppleCalendarService::calendarColour_data()
{
    QTest::addColumn<std::optional<QString>>("text");
    QTest::addColumn<std::optional<QString>>("expected");
    // A null expected text stands for std::nullopt, meaning the colour is refused.
    const auto row = [](const char *name, std::optional<QString> text, const char *expected) {
        QTest::newRow(name) << text
                            << (expected ? std::optional<QString>(QString::fromLatin1(expected)) : std::nullopt);
    };
    // Eight hex digits keep the first six: the trailing alpha "CC" is dropped.
    row("alpha after the colour", QStringLiteral("#FF8800CC"), "#ff8800");
    // Blanks around the colour are trimmed, and each of the three digits is doubled: "#abc"
    // becomes "#aabbcc".
    row("three digits, blanks around", QStringLiteral(" #abc\n"), "#aabbcc");
    row("six digits", QStringLiteral("#1A2B3C"), "#1a2b3c");
    row("six digits and a line break", QStringLiteral("#0b8043\n"), "#0b8043");
    row("a name", QStringLiteral("red"), nullptr);
    row("digits without the sign", QStringLiteral("1a2b3c"), nullptr);
    row("seven digits", QStringLiteral("#1a2b3c4"), nullptr);
    row("not hex", QStringLiteral("#gg0000"), nullptr);
    // Only ASCII hex digits count, so full-width digits are refused even though they are digits.
    row("full-width digits", QStringLiteral("#１２３４５６"), nullptr);
    row("blank inside", QStringLiteral("#12 456"), nullptr);
    // An empty file and an absent file (std::nullopt, last row) are both refused.
    row("empty file", QString(), nullptr);
    row("not a colour", QStringLiteral("not a colour"), nullptr);
    row("no file", std::nullopt, nullptr);
}

void TestAppleCalendarService::calendarColour()
{
    QFETCH(std::optional<QString>, text);
    QTEST(calendarColourHex(text), "expected");
}

// A Google item's key is "google:" plus its calendar name, or "google:primary" when it has none. A
// local item's key is its calendar ID, or "apple" without one. Only the appleCalendar flag decides
// which of the two rules applies.
void TestAppleCalendarService::sourceKeys_data()
{
    QTest::addColumn<CalendarEvent>("item");
    QTest::addColumn<QString>("key");

    QTest::newRow("primary Google calendar") << google(QStringLiteral("g"), QStringLiteral("2025-03-10 09:00"))
                                            << QStringLiteral("google:primary");
    QTest::newRow("named Google calendar")
        << google(QStringLiteral("g"), QStringLiteral("2025-03-10 09:00"), QStringLiteral("Uni Timetable"))
        << QStringLiteral("google:Uni Timetable");
    QTest::newRow("local calendar") << local(QStringLiteral("a"), QStringLiteral("2025-03-10 09:00"), QStringLiteral("uni/cal"))
                                   << QStringLiteral("uni/cal");
    QTest::newRow("local item without a calendar id")
        << local(QStringLiteral("a"), QStringLiteral("2025-03-10 09:00"), std::nullopt) << QStringLiteral("apple");
    CalendarEvent notLocal = local(QStringLiteral("a"), QStringLiteral("2025-03-10 09:00"), QStringLiteral("x"));
    notLocal.appleCalendar = false;
    QTest::newRow("appleCalendar false is a Google item") << notLocal << QStringLiteral("google:primary");
}

void TestAppleCalendarService::sourceKeys()
{
    QFETCH(CalendarEvent, item);
    QTEST(Service::sourceKey(item), "key");
}

// The input holds an old local item, "stale". With no new local items, that item is dropped and
// the Google items keep their input order, late before early. Once one new local item is added,
// the result is sorted by start: early (10th), fresh (11th), late (12th).
void TestAppleCalendarService::mergeSortsOnlyWhenLocalItemsWereAdded()
{
    const QList<CalendarEvent> items{google(QStringLiteral("late"), QStringLiteral("2025-03-12 09:00")),
                                     local(QStringLiteral("stale"), QStringLiteral("2025-03-09 09:00"), QStringLiteral("cal")),
                                     google(QStringLiteral("early"), QStringLiteral("2025-03-10 09:00"))};

    QCOMPARE(idsOf(Service::mergeItems(items, {}, {})), (QStringList{QStringLiteral("late"), QStringLiteral("early")}));
    QCOMPARE(idsOf(Service::mergeItems(items, {local(QStringLiteral("fresh"), QStringLiteral("2025-03-11 09:00"),
                                                     QStringLiteral("cal"))},
                                       {})),
             (QStringList{QStringLiteral("early"), QStringLiteral("fresh"), QStringLiteral("late")}));
}

// The third argument lists hidden source keys. "gone" matches nothing and changes nothing. Hiding
// "google:primary" leaves a and c in input order. Hiding "apple" and "google:Uni" drops y and a
// and sorts the rest: c (11th), b (12th), x (13th). Hiding "cal" and "google:Club" gives a, b, y.
void TestAppleCalendarService::mergeDropsHiddenSources()
{
    const QList<CalendarEvent> items{google(QStringLiteral("b"), QStringLiteral("2025-03-12 09:00")),
                                     google(QStringLiteral("a"), QStringLiteral("2025-03-10 09:00"), QStringLiteral("Uni")),
                                     google(QStringLiteral("c"), QStringLiteral("2025-03-11 09:00"), QStringLiteral("Club"))};
    const QList<CalendarEvent> locals{local(QStringLiteral("x"), QStringLiteral("2025-03-13 09:00"), QStringLiteral("cal")),
                                      local(QStringLiteral("y"), QStringLiteral("2025-03-14 09:00"), std::nullopt)};

    QCOMPARE(idsOf(Service::mergeItems(items, {}, {QStringLiteral("google:primary"), QStringLiteral("gone")})),
             (QStringList{QStringLiteral("a"), QStringLiteral("c")}));
    QCOMPARE(idsOf(Service::mergeItems(items, locals, {QStringLiteral("apple"), QStringLiteral("google:Uni")})),
             (QStringList{QStringLiteral("c"), QStringLiteral("b"), QStringLiteral("x")}));
    QCOMPARE(idsOf(Service::mergeItems(items, locals, {QStringLiteral("cal"), QStringLiteral("google:Club")})),
             (QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("y")}));
}

void TestAppleCalendarService::storesSetsSortedAndReadsOnlyStringArrays()
{
    Service::saveSelectedIDs({QStringLiteral("b/x"), QStringLiteral("a"), QStringLiteral("B")});
    Service::saveHiddenInWindowIDs({QStringLiteral("google:primary"), QStringLiteral("apple")});

    // Sets are stored as JSON arrays sorted by code unit, so "B" comes before "a" and "b/x".
    QCOMPARE(settings().value(vandrel::SharedKey::appleCalendarIDs).toArray(),
             QJsonArray::fromStringList({QStringLiteral("B"), QStringLiteral("a"), QStringLiteral("b/x")}));
    QCOMPARE(settings().value(vandrel::SharedKey::appleCalendarsHiddenInWindow).toArray(),
             QJsonArray::fromStringList({QStringLiteral("apple"), QStringLiteral("google:primary")}));
    QCOMPARE(Service::selectedIDs(), (QSet<QString>{QStringLiteral("a"), QStringLiteral("B"), QStringLiteral("b/x")}));
    QCOMPARE(Service::hiddenInWindowIDs(), (QSet<QString>{QStringLiteral("apple"), QStringLiteral("google:primary")}));

    // An array holding anything other than strings reads as an empty set, not as the strings it
    // does hold. A value that isn't an array reads as empty too.
    settings().setValue(vandrel::SharedKey::appleCalendarIDs, QJsonArray{QStringLiteral("a"), 3});
    QVERIFY(Service::selectedIDs().isEmpty());
    settings().setValue(vandrel::SharedKey::appleCalendarsHiddenInWindow, QStringLiteral("apple"));
    QVERIFY(Service::hiddenInWindowIDs().isEmpty());
}

// Only a stored JSON false turns the switch off. An absent value or the string "false" reads as
// true.
void TestAppleCalendarService::widgetSwitchDefaultsToTrue_data()
{
    QTest::addColumn<QJsonValue>("stored");
    QTest::addColumn<bool>("expected");
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << true;
    QTest::newRow("false") << QJsonValue(false) << false;
    QTest::newRow("true") << QJsonValue(true) << true;
    QTest::newRow("a string") << QJsonValue(QStringLiteral("false")) << true;
}

void TestAppleCalendarService::widgetSwitchDefaultsToTrue()
{
    QFETCH(QJsonValue, stored);
    if (!stored.isUndefined())
        settings().setValue(vandrel::SharedKey::appleCalendarsInWidgets, stored);
    QTEST(Service::showInWidgets(), "expected");
}

void TestAppleCalendarService::readsTheAccessAnswer()
{
    // NotDetermined here relies on init having cleared the stored answer.
    QCOMPARE(Service::access(), Service::Access::NotDetermined);
    Service::saveAccess(Service::Access::Granted);
    QCOMPARE(settings().value(vandrel::SharedKey::localCalendarAccess).toString(), QStringLiteral("granted"));
    QCOMPARE(Service::access(), Service::Access::Granted);
    Service::saveAccess(Service::Access::Denied);
    QCOMPARE(Service::access(), Service::Access::Denied);
    // The answer is stored as a string such as "granted". Any other JSON type, like the bool true,
    // reads back as NotDetermined.
    settings().setValue(vandrel::SharedKey::localCalendarAccess, true);
    QCOMPARE(Service::access(), Service::Access::NotDetermined);
}

// Each row lacks one condition for reading: access is unanswered or denied, nothing is ticked, or
// only a calendar missing from disk is ticked.
void TestAppleCalendarService::readsNothingWithoutAccessOrTicks_data()
{
    QTest::addColumn<QJsonValue>("access");
    QTest::addColumn<QStringList>("ticked");
    const QStringList both{QStringLiteral("Cal 9"), QStringLiteral("Cal 10")};
    QTest::newRow("not determined") << QJsonValue(QJsonValue::Undefined) << both;
    QTest::newRow("denied") << QJsonValue(QStringLiteral("denied")) << both;
    QTest::newRow("nothing ticked") << QJsonValue(QStringLiteral("granted")) << QStringList();
    QTest::newRow("only a calendar that is gone") << QJsonValue(QStringLiteral("granted"))
                                                 << QStringList{QStringLiteral("gone")};
}

void TestAppleCalendarService::readsNothingWithoutAccessOrTicks()
{
    QFETCH(QJsonValue, access);
    QFETCH(QStringList, ticked);
    // Both calendars hold an event at 09:00 UTC today, so only the settings decide whether
    // anything is read.
    for (const QString &id : {QStringLiteral("Cal 9"), QStringLiteral("Cal 10")}) {
        m_fixture->addCalendar(id);
        m_fixture->writeEvents(id + QStringLiteral("/e.ics"),
                               {{QStringLiteral("UID:") + id, QStringLiteral("DTSTART:%1T090000Z")
                                                                  .arg(QDate::currentDate().toString(QStringLiteral("yyyyMMdd")))}});
    }
    settings().setValue(vandrel::SharedKey::localCalendarRoot, m_fixture->root());
    if (!access.isUndefined())
        settings().setValue(vandrel::SharedKey::localCalendarAccess, access);
    Service::saveSelectedIDs(QSet<QString>(ticked.begin(), ticked.end()));
    const QList<CalendarEvent> items{google(QStringLiteral("late"), QStringLiteral("2025-03-12 09:00")),
                                     google(QStringLiteral("early"), QStringLiteral("2025-03-10 09:00"))};

    // No local items and no ticked calendars come back. The merge keeps the two Google items in
    // input order, as when no local items are added.
    QVERIFY(Service::events(124).isEmpty());
    QVERIFY(Service::tickedCalendars().isEmpty());
    QCOMPARE(idsOf(Service::merge(items, false)), (QStringList{QStringLiteral("late"), QStringLiteral("early")}));
}

// Only "uni/cal" is ticked, so "other" is never read, and the ticked "gone" doesn't exist.
// before.ics falls on 31 January, outside the window. The weekly rule from 3 March loses 10 March
// to EXDATE, has its 17 March instance moved to 18 March 14:00 and retitled "moved", keeps 24
// March, and stops at the window's end.
void TestAppleCalendarService::importsTheTickedCalendarsInTheWindow()
{
    m_fixture->addCalendar(QStringLiteral("uni/cal"), QStringLiteral("Lectures"), QStringLiteral("#00AA00"));
    m_fixture->writeEvents(
        QStringLiteral("uni/cal/weekly.ics"),
        {timedEvent(QStringLiteral("weekly"), QStringLiteral("20250303T090000"), QStringLiteral("20250303T100000"))
             + QStringList{QStringLiteral("RRULE:FREQ=WEEKLY"), QStringLiteral("EXDATE;TZID=Europe/Berlin:20250310T090000")},
         {QStringLiteral("UID:weekly"), QStringLiteral("SUMMARY:moved"),
          QStringLiteral("RECURRENCE-ID;TZID=Europe/Berlin:20250317T090000"),
          QStringLiteral("DTSTART;TZID=Europe/Berlin:20250318T140000"),
          QStringLiteral("DTEND;TZID=Europe/Berlin:20250318T150000")}});
    m_fixture->writeEvents(QStringLiteral("uni/cal/before.ics"),
                           {timedEvent(QStringLiteral("before"), QStringLiteral("20250131T090000"),
                                       QStringLiteral("20250131T100000"))});
    m_fixture->writeEvents(QStringLiteral("uni/cal/day.ics"),
                           {{QStringLiteral("UID:day"), QStringLiteral("DTSTART;VALUE=DATE:20250301"),
                             QStringLiteral("DTEND;VALUE=DATE:20250302")}});
    // A file that isn't a calendar is skipped with a warning naming it, and the rest of the
    // calendar is still read.
    m_fixture->write(QStringLiteral("uni/cal/broken.ics"), "not a calendar");
    m_fixture->addCalendar(QStringLiteral("other"));
    m_fixture->writeEvents(QStringLiteral("other/o.ics"),
                           {timedEvent(QStringLiteral("other"), QStringLiteral("20250304T090000"),
                                       QStringLiteral("20250304T100000"))});
    Service::ImportSettings settings;
    settings.hasFullAccess = true;
    settings.tickedIDs = {QStringLiteral("uni/cal"), QStringLiteral("gone")};
    settings.root = m_fixture->root();
    // QTest fails the test if no warning matching "broken.ics" is logged, so the skip must be
    // reported.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("broken\\.ics")));

    // Window: 1 February to 26 March (today 2025-03-20 plus 6 days).
    const QList<CalendarEvent> items = Service::events(6, settings, at(QStringLiteral("2025-03-20 12:00")));

    QStringList seen;
    for (const CalendarEvent &item : items) {
        // toLocalTime shows each time in Berlin's wall-clock, the zone the .ics files were written
        // in.
        seen.append(item.id + QLatin1Char(' ') + item.title + QLatin1Char(' ') + item.start.toLocalTime().toString(QStringLiteral("MM-dd HH:mm")) + QLatin1Char('-')
                    + item.end.toLocalTime().toString(QStringLiteral("MM-dd HH:mm")));
        // The name carries the parent folder in brackets, "Lectures (uni)", and the "#00AA00"
        // colour file comes back in lower case on every item.
        QCOMPARE(item.calendarName, QStringLiteral("Lectures (uni)"));
        QCOMPARE(item.calendarColour, QStringLiteral("#00aa00"));
        QCOMPARE(item.appleCalendarID, QStringLiteral("uni/cal"));
    }
    // The lines are sorted so the comparison doesn't depend on the order events() returns.
    seen.sort();
    const auto id = [](const char *uid, const QString &start) {
        return QStringLiteral("apple:uni/cal/%1:%2").arg(QLatin1String(uid)).arg(at(start).toSecsSinceEpoch());
    };
    // The moved instance's id uses its new start, 18 March 14:00, not the 17 March date of its
    // RECURRENCE-ID.
    QCOMPARE(seen, (QStringList{
                       id("day", QStringLiteral("2025-03-01 00:00")) + QStringLiteral(" (No title) 03-01 00:00-03-02 00:00"),
                       id("weekly", QStringLiteral("2025-03-03 09:00")) + QStringLiteral(" weekly 03-03 09:00-03-03 10:00"),
                       id("weekly", QStringLiteral("2025-03-18 14:00")) + QStringLiteral(" moved 03-18 14:00-03-18 15:00"),
                       id("weekly", QStringLiteral("2025-03-24 09:00")) + QStringLiteral(" weekly 03-24 09:00-03-24 10:00"),
                   }));
}

// The calendar path is part of each id, so two events sharing one UID and start stay two items and
// neither replaces the other.
void TestAppleCalendarService::keepsTheSameEventInTwoCalendarsApart()
{
    // A calendar program that exports one event into two calendars keeps its UID.
    for (const QString &id : {QStringLiteral("home"), QStringLiteral("uni/cal")}) {
        m_fixture->addCalendar(id);
        m_fixture->writeEvents(id + QStringLiteral("/e.ics"),
                               {timedEvent(QStringLiteral("same"), QStringLiteral("20250310T090000"),
                                           QStringLiteral("20250310T100000"))});
    }
    Service::ImportSettings settings;
    settings.hasFullAccess = true;
    settings.tickedIDs = {QStringLiteral("home"), QStringLiteral("uni/cal")};
    settings.root = m_fixture->root();

    const QList<CalendarEvent> items = Service::events(6, settings, at(QStringLiteral("2025-03-20 12:00")));

    const QString seconds = QString::number(at(QStringLiteral("2025-03-10 09:00")).toSecsSinceEpoch());
    QStringList ids = idsOf(items);
    ids.sort();
    QCOMPARE(ids, (QStringList{QStringLiteral("apple:home/same:") + seconds,
                               QStringLiteral("apple:uni/cal/same:") + seconds}));
}

// The expected order is by display name, ignoring case and comparing digit runs as numbers: "Basic
// (e)", "cal 9", "Cal 10", then the two "Same". Two equal names come out c before d. The unticked
// "f" never appears, and only "a" has a colour.
void TestAppleCalendarService::ticksSortByNameNumerically()
{
    m_fixture->addCalendar(QStringLiteral("a"), QStringLiteral("Cal 10"), QStringLiteral("#0000ff"));
    m_fixture->addCalendar(QStringLiteral("b"), QStringLiteral("cal 9"));
    m_fixture->addCalendar(QStringLiteral("c"), QStringLiteral("Same"));
    m_fixture->addCalendar(QStringLiteral("d"), QStringLiteral("Same"));
    m_fixture->addCalendar(QStringLiteral("e/work"), QStringLiteral("Basic"));
    m_fixture->addCalendar(QStringLiteral("f"), QStringLiteral("unticked"));
    Service::ImportSettings settings;
    settings.hasFullAccess = true;
    settings.tickedIDs = {QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                          QStringLiteral("e/work")};
    settings.root = m_fixture->root();

    const QList<Service::Ticked> ticked = Service::tickedCalendars(settings);

    const QList<Service::Ticked> expected{
        {QStringLiteral("e/work"), QStringLiteral("Basic (e)"), std::nullopt},
        {QStringLiteral("b"), QStringLiteral("cal 9"), std::nullopt},
        {QStringLiteral("a"), QStringLiteral("Cal 10"), QStringLiteral("#0000ff")},
        {QStringLiteral("c"), QStringLiteral("Same"), std::nullopt},
        {QStringLiteral("d"), QStringLiteral("Same"), std::nullopt},
    };
    QCOMPARE(ticked, expected);
}

// All values come from the stored settings, and "cal" is ticked but hidden in the window.
void TestAppleCalendarService::mergeReadsTheStoredSettings()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    m_fixture->addCalendar(QStringLiteral("cal"));
    m_fixture->writeEvents(QStringLiteral("cal/e.ics"),
                           {{QStringLiteral("UID:e"), QStringLiteral("SUMMARY:local"),
                             QStringLiteral("DTSTART;VALUE=DATE:") + today}});
    settings().setValue(vandrel::SharedKey::localCalendarRoot, m_fixture->root());
    Service::saveAccess(Service::Access::Granted);
    Service::saveSelectedIDs({QStringLiteral("cal")});
    Service::saveHiddenInWindowIDs({QStringLiteral("cal")});
    const QDateTime now = QDateTime::currentDateTime();
    const QList<CalendarEvent> items{
        google(QStringLiteral("later"), now.addDays(2).toString(QStringLiteral("yyyy-MM-dd HH:mm"))),
        google(QStringLiteral("sooner"), now.addDays(1).toString(QStringLiteral("yyyy-MM-dd HH:mm")))};

    // The shared list starts with the local all-day item, since it begins at today's midnight,
    // before the Google items one and two days ahead. The window list leaves out the hidden "cal"
    // but still comes back in start order.
    const QList<CalendarEvent> shared = Service::merge(items, false);
    const QList<CalendarEvent> window = Service::merge(items, true);

    QCOMPARE(shared.size(), 3);
    QCOMPARE(shared[0].title, QStringLiteral("local"));
    QCOMPARE(idsOf(shared).mid(1), (QStringList{QStringLiteral("sooner"), QStringLiteral("later")}));
    QCOMPARE(idsOf(window), (QStringList{QStringLiteral("sooner"), QStringLiteral("later")}));
    // A calendar without a displayname file is named after its ID, "cal", and one without a color
    // file has no colour.
    QCOMPARE(Service::tickedCalendars(), (QList<Service::Ticked>{{QStringLiteral("cal"), QStringLiteral("cal"), {}}}));
}

// What the main window's reload awaits: the same items as the blocking
// merge, read on another thread, handed back on the caller's.
QCoro::Task<QThread *> mergeAndNoteThread(QList<CalendarEvent> items, QList<CalendarEvent> *merged)
{
    *merged = co_await Service::mergeInBackground(items, false);
    // Returns the thread the coroutine resumed on after the co_await, which the test compares with
    // its own.
    co_return QThread::currentThread();
}

void TestAppleCalendarService::mergeInBackgroundResumesOnTheCallersThread()
{
    const QString today = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
    m_fixture->addCalendar(QStringLiteral("cal"));
    // Fifty one-event files give the background read real work. Together with the one Google item,
    // the merge yields 51 items.
    for (int i = 0; i < 50; ++i) {
        m_fixture->writeEvents(QStringLiteral("cal/e%1.ics").arg(i),
                               {{QStringLiteral("UID:e%1").arg(i), QStringLiteral("SUMMARY:local %1").arg(i),
                                 QStringLiteral("DTSTART;VALUE=DATE:") + today}});
    }
    settings().setValue(vandrel::SharedKey::localCalendarRoot, m_fixture->root());
    Service::saveAccess(Service::Access::Granted);
    Service::saveSelectedIDs({QStringLiteral("cal")});
    const QList<CalendarEvent> items{google(QStringLiteral("g"), QStringLiteral("2025-03-10 09:00"))};

    QList<CalendarEvent> merged;
    // waitFor runs an event loop on this thread until the task ends, so the background read can
    // hand its result back here.
    QThread *resumedOn = QCoro::waitFor(mergeAndNoteThread(items, &merged));

    QCOMPARE(resumedOn, QThread::currentThread());
    // The background merge must match the blocking merge on the same stored settings, item for
    // item.
    QCOMPARE(merged, Service::merge(items, false));
    QCOMPARE(merged.size(), 51);
}

// `reads` counts calls to the wrapped read over the whole row, and `items` is the size of the
// answer after the change. Ticking only "elsewhere", which doesn't exist, gives 0 items. The next
// day still has the 20 March event in its window, giving 1.
void TestAppleCalendarService::theMemoReadsAgainOnlyAfterAChange_data()
{
    QTest::addColumn<Between>("between");
    QTest::addColumn<int>("reads");
    QTest::addColumn<int>("items");
    QTest::newRow("nothing changed: the first read serves") << Between::Nothing << 1 << 1;
    QTest::newRow("a file added to a calendar") << Between::NewFile << 2 << 2;
    QTest::newRow("a file written again in place") << Between::InPlace << 2 << 2;
    QTest::newRow("a ticked calendar appears") << Between::NewCalendar << 2 << 2;
    QTest::newRow("other calendars ticked") << Between::OtherTicks << 2 << 0;
    QTest::newRow("the next day: another window") << Between::NextDay << 2 << 1;
}

void TestAppleCalendarService::theMemoReadsAgainOnlyAfterAChange()
{
    QFETCH(Between, between);
    QFETCH(int, reads);
    QFETCH(int, items);
    m_fixture->addCalendar(QStringLiteral("cal"));
    m_fixture->writeEvents(QStringLiteral("cal/a.ics"), {timedEvent(QStringLiteral("a"), QStringLiteral("20250320T090000"),
                                                                   QStringLiteral("20250320T100000"))});
    Service::ImportSettings settings;
    settings.hasFullAccess = true;
    // "more" is ticked from the start although it is absent, so the NewCalendar row can create it
    // on disk later.
    settings.tickedIDs = {QStringLiteral("cal"), QStringLiteral("more")};
    settings.root = m_fixture->root();
    int read = 0;
    // The memo is built from a read function. Counting its calls shows when the memo served a
    // remembered answer instead of reading.
    LocalItemsMemo memo([&read](int daysAhead, const Service::ImportSettings &given, const QDateTime &now) {
        ++read;
        return Service::events(daysAhead, given, now);
    });
    QDateTime now = at(QStringLiteral("2025-03-20 12:00"));
    // Two calls with the same arguments read once: the second is served from the memo.
    QCOMPARE(memo.events(6, settings, now).size(), 1);
    QCOMPARE(memo.events(6, settings, now).size(), 1);
    QCOMPARE(read, 1);

    const QStringList second = timedEvent(QStringLiteral("b"), QStringLiteral("20250321T090000"), QStringLiteral("20250321T100000"));
    switch (between) {
    case Between::Nothing:
        break;
    case Between::NewFile:
        m_fixture->writeEvents(QStringLiteral("cal/b.ics"), {second});
        break;
    case Between::InPlace:
        m_fixture->writeEvents(QStringLiteral("cal/a.ics"),
                               {timedEvent(QStringLiteral("a"), QStringLiteral("20250320T090000"),
                                           QStringLiteral("20250320T100000")),
                                second});
        break;
    case Between::NewCalendar:
        m_fixture->addCalendar(QStringLiteral("more"));
        m_fixture->writeEvents(QStringLiteral("more/b.ics"), {second});
        break;
    case Between::OtherTicks:
        settings.tickedIDs = {QStringLiteral("elsewhere")};
        break;
    case Between::NextDay:
        now = now.addDays(1);
        break;
    }
    // The folder watcher gathers a burst of changes before it tells.
    QTest::qWait(600);
    // An answer is remembered only in the Nothing row. A file change, new ticks or a later `now`
    // each make the memo answer nothing.
    QCOMPARE(memo.recall(settings).remembered(6, settings, now).has_value(), reads == 1);
    // After a change the next call reads again, and the call after it is served from the memo, so
    // `read` stays at `reads`.
    QCOMPARE(memo.events(6, settings, now).size(), items);
    QCOMPARE(read, reads);
    QCOMPARE(memo.events(6, settings, now).size(), items);
    QCOMPARE(read, reads);
}

// The widget reads on a worker: while it reads, the memo's thread can still
// ask what is remembered and see a folder change, and the memo may go.
void TestAppleCalendarService::aReadOnAnotherThreadHoldsNothingUp()
{
    Service::ImportSettings settings;
    settings.hasFullAccess = true;
    settings.tickedIDs = {QStringLiteral("cal")};
    settings.root = m_fixture->root();
    const QDateTime now = at(QStringLiteral("2025-03-20 12:00"));
    QSemaphore entered;
    QSemaphore release;
    std::atomic<bool> heldTooLong = false;
    // The read function signals that it has started, then blocks until the test releases it, for
    // at most ten seconds.
    auto memo = std::make_unique<LocalItemsMemo>([&](int, const Service::ImportSettings &, const QDateTime &) {
        entered.release();
        // heldTooLong becomes true only if release never comes within ten seconds, meaning the
        // test thread was held up.
        heldTooLong = !release.tryAcquire(1, 10'000);
        return QList<CalendarEvent>{google(QStringLiteral("read"), QStringLiteral("2025-03-20 09:00"))};
    });
    // The recall is taken before the read starts and copied into the worker, so it stays usable
    // after the memo is destroyed.
    const LocalItemsRecall recall = memo->recall(settings);
    QFuture<QList<CalendarEvent>> read = QtConcurrent::run([recall, settings, now] { return recall.events(6, settings, now); });
    // The rest of the test runs only once the worker is inside the read.
    QVERIFY(entered.tryAcquire(1, 10'000));

    // While the read is in flight nothing is remembered, and asking doesn't wait for the worker.
    QVERIFY(!recall.remembered(6, settings, now));
    m_fixture->addCalendar(QStringLiteral("cal"));
    // A file is written into the ticked calendar while the read is still blocked, and the wait
    // gives the watcher time to report it.
    m_fixture->write(QStringLiteral("cal/new.ics"), "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n");
    QTest::qWait(600);
    // The memo is destroyed while the worker is still inside the read. The recall held by the
    // worker must not depend on it.
    memo.reset();
    release.release();
    QVERIFY(QTest::qWaitFor([&read] { return read.isFinished(); }));
    QVERIFY(!heldTooLong);
    // The worker still gets the answer its read function returned.
    QCOMPARE(idsOf(read.result()), QStringList{QStringLiteral("read")});
    // The change came during the read: what it read is not taken as current.
    QVERIFY(!recall.remembered(6, settings, now));
}

// A floating time is a wall-clock time in the zone every other day of the
// timetable is read in, also where Qt cannot read TZ as it is given.
void TestAppleCalendarService::floatingTimesFollowTheTimetablesZone_data()
{
    // 09:00 on 20 March 2025 in New York falls on daylight time (UTC−4), so it is 13:00 UTC. A
    // zone given as a path is read as the same zone. An offset no zone has is read as UTC, leaving
    // 09:00.
    QTest::addColumn<QByteArray>("tz");
    QTest::addColumn<QString>("startUtc");
    QTest::newRow("a name") << QByteArray("America/New_York") << QStringLiteral("2025-03-20 13:00");
    QTest::newRow("a path") << QByteArray(":/usr/share/zoneinfo/America/New_York") << QStringLiteral("2025-03-20 13:00");
    QTest::newRow("an offset no zone has: UTC") << QByteArray("ABC+99") << QStringLiteral("2025-03-20 09:00");
}

void TestAppleCalendarService::floatingTimesFollowTheTimetablesZone()
{
    QFETCH(QByteArray, tz);
    QFETCH(QString, startUtc);
    // The zone stays at tz until this object is destroyed at the end of the row.
    const ZoneScope zone(tz);
    m_fixture->addCalendar(QStringLiteral("cal"));
    m_fixture->writeEvents(QStringLiteral("cal/floating.ics"),
                           {{QStringLiteral("UID:f"), QStringLiteral("SUMMARY:Floating"),
                             QStringLiteral("DTSTART:20250320T090000"), QStringLiteral("DTEND:20250320T100000")}});
    Service::ImportSettings settings;
    settings.hasFullAccess = true;
    settings.tickedIDs = {QStringLiteral("cal")};
    settings.root = m_fixture->root();
    // `now` is given in UTC, so the window doesn't depend on how the zone under test is read.
    const QList<CalendarEvent> items = Service::events(6, settings, utc(QStringLiteral("2025-03-20 12:00")));
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().start, utc(startUtc));
    // The floating DTEND, one hour after DTSTART, converts with the same offset as the start.
    QCOMPARE(items.first().end, utc(startUtc).addSecs(3600));
}

// Builds main() around a QCoreApplication, without a GUI application, and calls initMain before
// the application is created.
QTEST_GUILESS_MAIN(TestAppleCalendarService)
#include "test_applecalendarservice.moc"
