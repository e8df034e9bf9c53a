// What the widget reads: the cache kept from the start of today, the sample
// items while there is no cache, nothing for an unreadable one, the local
// calendars merged only for a signed-in widget that may show them, and the
// cut to a family's days.
#include "common/SampleItems.h"
#include "common/TestEnvironment.h"

#include "Tessaly/core/Provider.h"
#include "Tessaly/core/WidgetData.h"
#include "Vandrel/data/store/EventCache.h"
#include "Vandrel/data/store/SharedDefaults.h"
#include "Vandrel/data/store/TokenStore.h"
#include "platform/MemorySecretStore.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace tessaly;
using testing_support::idsOf;
using testing_support::local;

namespace {

// Builds a timed or all-day item titled "Item <id>", with start and end turned to UTC, and fills
// notes and htmlLink so that tests can check the full record survives a load and is stripped by
// eventsWithin.
CalendarEvent item(const QString &id, const QDateTime &start, const QDateTime &end, bool allDay = false)
{
    CalendarEvent e(id, QStringLiteral("Item ") + id, std::nullopt, start.toUTC(), end.toUTC(), allDay);
    e.notes = QStringLiteral("notes");
    e.htmlLink = QStringLiteral("https://calendar.google.com/event?eid=") + id;
    return e;
}

// The five states of the cache file that the load test sets up; the data table carries them as
// int, and the test casts them back with Cache(cache).
enum class Cache { Missing, Items, EmptyList, Damaged, BadRecord };

} // namespace

class TestWidgetData : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // A fresh temporary home for each test function, so the cache, defaults and calendar files of
    // one row never reach the next; cleanup deletes it.
    std::unique_ptr<QTemporaryDir> m_home;
    // An in-memory secret store that GoogleToken is pointed at for the test; cleanup clears that
    // pointer before destroying the store.
    std::unique_ptr<platform::MemorySecretStore> m_store;

    // Writes raw bytes at the EventStore's path, bypassing encode, to plant an empty, damaged or
    // altered cache; it dereferences fileURL, so the shared folder must be creatable in the
    // temporary home.
    void writeCache(const QByteArray &bytes)
    {
        QFile file(*vandrel::EventStore::fileURL());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    // Stores a refresh token; with launchedBefore false the hasLaunchedBefore flag stays unset,
    // which the "fresh install" row uses to show that a token alone does not count as signed in.
    void signIn(bool launchedBefore = true)
    {
        QCOMPARE(vandrel::GoogleToken::saveKeychain(QStringLiteral("rt")), platform::SecretStore::Ok);
        if (launchedBefore)
            QVERIFY(vandrel::sharedDefaults()->setValue(vandrel::SharedKey::hasLaunchedBefore, true));
    }

    // What the widget loads at `now` (the real time by default).
    static QList<CalendarEvent> loaded(const std::optional<QDateTime> &now = std::nullopt)
    {
        // With no time given the clock stays empty and the Provider reads the real time; otherwise
        // it always returns the fixed moment.
        Provider::Clock clock;
        if (now)
            clock = [at = *now] { return at; };
        // A new Provider reads the stored state again on each call, so whatever the test wrote
        // just before is what this returns.
        return Provider(Provider::defaultRaceLimit, clock).snapshot().events;
    }

    // One ticked, granted local calendar with an event on `date` (today by
    // default) at 12:00.
    void addLocalCalendar(QDate date = QDate::currentDate())
    {
        // The calendar's folder name "mine" is the ID that appleCalendarIDs selects below.
        const QString root = m_home->filePath(QStringLiteral("calendars"));
        QVERIFY(QDir().mkpath(root + QStringLiteral("/mine")));
        QFile file(root + QStringLiteral("/mine/e.ics"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        // arg replaces both %1 markers, so the event runs 12:00 to 13:00 on that day; the times
        // carry no zone suffix.
        const QString day = date.toString(QStringLiteral("yyyyMMdd"));
        file.write(QStringLiteral("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//EN\r\nBEGIN:VEVENT\r\nUID:loc1\r\n"
                                  "SUMMARY:Choir\r\nDTSTART:%1T120000\r\nDTEND:%1T130000\r\nEND:VEVENT\r\n"
                                  "END:VCALENDAR\r\n")
                       .arg(day)
                       .toUtf8());
        // Root, granted access and the selection of "mine" together make the calendar ticked and
        // granted; leaving any one out would keep it out of the load.
        auto defaults = vandrel::sharedDefaults();
        QVERIFY(defaults);
        defaults->setValue(vandrel::SharedKey::localCalendarRoot, root);
        defaults->setValue(vandrel::SharedKey::localCalendarAccess, QStringLiteral("granted"));
        defaults->setValue(vandrel::SharedKey::appleCalendarIDs, QJsonArray{QStringLiteral("mine")});
    }

private Q_SLOTS:
    void init()
    {
        // The home must be switched before the store and defaults are used, because the cache and
        // defaults paths follow it.
        m_home = std::make_unique<QTemporaryDir>();
        testenv::useHome(m_home->path());
        m_store = std::make_unique<platform::MemorySecretStore>();
        vandrel::GoogleToken::setSecretStore(m_store.get());
    }

    void cleanup()
    {
        // Cleared first so that GoogleToken never holds a pointer to the destroyed store.
        vandrel::GoogleToken::setSecretStore(nullptr);
        m_store.reset();
        m_home.reset();
    }

    void loadKeepsWhatEndsAfterTheStartOfToday_data()
    {
        QTest::addColumn<int>("cache");
        QTest::addColumn<QStringList>("expected");
        const QStringList samples{QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3")};
        // Only a readable cache yields its items; a missing file yields the three samples, while
        // an empty, damaged or partly malformed file yields nothing, not the samples.
        QTest::newRow("cached items") << int(Cache::Items)
                                      << QStringList{QStringLiteral("morning"), QStringLiteral("evening")};
        QTest::newRow("no file: the samples") << int(Cache::Missing) << samples;
        QTest::newRow("an empty list") << int(Cache::EmptyList) << QStringList();
        QTest::newRow("a damaged file") << int(Cache::Damaged) << QStringList();
        QTest::newRow("one bad record") << int(Cache::BadRecord) << QStringList();
    }

    void loadKeepsWhatEndsAfterTheStartOfToday()
    {
        QFETCH(int, cache);
        QFETCH(QStringList, expected);
        // At 20:00 on March 2 the cut is 00:00 that day: "evening" (ends 22:00) and "morning"
        // (ends 08:00, already past) are kept, "yesterday late" ends at 23:59 the day before and
        // goes, and the all-day item ending exactly at midnight goes too, so an end equal to the
        // start of today is not after it; "morning" comes first, so the load orders by start.
        const QDateTime now = local(2026, 3, 2, 20, 0);
        const QList<CalendarEvent> items{
            item(QStringLiteral("evening"), local(2026, 3, 2, 21), local(2026, 3, 2, 22)),
            item(QStringLiteral("yesterday late"), local(2026, 3, 1, 23), local(2026, 3, 1, 23, 59)),
            item(QStringLiteral("yesterday all day"), local(2026, 3, 1), local(2026, 3, 2), true),
            item(QStringLiteral("morning"), local(2026, 3, 2, 7), local(2026, 3, 2, 8)),
        };
        switch (Cache(cache)) {
        case Cache::Missing:
            break;
        case Cache::Items:
            QVERIFY(vandrel::EventStore::save(items));
            break;
        case Cache::EmptyList:
            writeCache("[]");
            break;
        case Cache::Damaged:
            writeCache("[{\"id\":");
            break;
        case Cache::BadRecord: {
            QByteArray bytes = vandrel::EventStore::encode(items);
            // Turns the isAllDay value into a string wherever encode wrote false; the file is
            // still valid JSON but its records hold the wrong type.
            bytes.replace("\"isAllDay\":false", "\"isAllDay\":\"no\"");
            writeCache(bytes);
            break;
        }
        }
        const QList<CalendarEvent> kept = loaded(now);
        QCOMPARE(idsOf(kept), expected);
        // The full records: notes and links stay until a family's cut.
        if (Cache(cache) == Cache::Items)
            QCOMPARE(kept[0].notes, std::optional<QString>(QStringLiteral("notes")));
    }

    void samplesAreTodays()
    {
        const QTimeZone zone("Europe/Berlin");
        // Each sample is placed on the day of the given moment in the given zone; here that is the
        // spring-forward Sunday.
        const QList<CalendarEvent> samples = sampleEvents(local(2026, 3, 29, 8, 30), zone);
        QCOMPARE(samples.size(), 3);
        QVERIFY(samples[0].isAllDay);
        QVERIFY(samples[0].isTask());
        QCOMPARE(samples[0].start, local(2026, 3, 29));
        // The day is 23 hours long: the end is the next midnight, not start + 24 h.
        QCOMPARE(samples[0].end, local(2026, 3, 30));
        QCOMPARE(samples[1].title, QStringLiteral("Ethnomusicology (MUSC-424)"));
        // The location is optional, so this dereference relies on the second sample having one.
        QVERIFY(samples[1].location->endsWith(QStringLiteral(" 11-452")));
        QCOMPARE(samples[1].start, local(2026, 3, 29, 11));
        QCOMPARE(samples[1].end, local(2026, 3, 29, 13, 50));
        QCOMPARE(samples[2].location, std::optional<QString>(QStringLiteral("11-326")));
        QCOMPARE(samples[2].end, local(2026, 3, 29, 16, 30));
    }

    void localCalendarsJoinOnlyASignedInWidget_data()
    {
        QTest::addColumn<bool>("tokenStored");
        QTest::addColumn<bool>("launchedBefore");
        QTest::addColumn<bool>("inWidgets");
        QTest::addColumn<int>("localItems");
        // Only the row that has a stored token, the launched flag and the widget switch on gets
        // the local item; taking away any one gives none.
        QTest::newRow("signed in, allowed") << true << true << true << 1;
        QTest::newRow("signed out") << false << true << true << 0;
        QTest::newRow("fresh install") << true << false << true << 0;
        QTest::newRow("switched off for widgets") << true << true << false << 0;
    }

    void localCalendarsJoinOnlyASignedInWidget()
    {
        QFETCH(bool, tokenStored);
        QFETCH(bool, launchedBefore);
        QFETCH(bool, inWidgets);
        QFETCH(int, localItems);
        // Dated today because loaded() here runs on the real clock.
        addLocalCalendar();
        if (tokenStored)
            signIn(launchedBefore);
        else
            QVERIFY(vandrel::sharedDefaults()->setValue(vandrel::SharedKey::hasLaunchedBefore, true));
        vandrel::sharedDefaults()->setValue(vandrel::SharedKey::appleCalendarsInWidgets, inWidgets);

        const QList<CalendarEvent> items = loaded();
        // No cache is saved, so the three samples are loaded and the local item, if any, joins
        // them.
        QCOMPARE(items.size(), 3 + localItems);
        const auto local = std::count_if(items.begin(), items.end(), [](const CalendarEvent &e) {
            return e.isFromLocalCalendar();
        });
        QCOMPARE(int(local), localItems);
        // In the standard order: the all-day task first, the 12:00 item after the 11:00 class.
        if (localItems) {
            QCOMPARE(items[0].id, QStringLiteral("1"));
            QCOMPARE(items[1].id, QStringLiteral("2"));
            QVERIFY(items[2].isFromLocalCalendar());
        }
    }

    // The local calendars are read for the days of the moment asked about,
    // and the snapshot (what --render draws) and the timeline (what
    // --print-timeline prints) hold the same items.
    void localEventsOfTheMomentAskedAbout_data()
    {
        QTest::addColumn<QDate>("day");
        QTest::newRow("today") << QDate::currentDate();
        QTest::newRow("a day long past") << QDate(2024, 3, 4);
        QTest::newRow("a day a year ahead") << QDate::currentDate().addYears(1);
    }

    void localEventsOfTheMomentAskedAbout()
    {
        QFETCH(QDate, day);
        addLocalCalendar(day);
        signIn();
        // An empty saved list replaces the samples, so the local event is the only item and the
        // snapshot holds exactly one.
        QVERIFY(vandrel::EventStore::save({}));
        // 08:00 Berlin time on the chosen day, four hours before the local event; the past and
        // future rows show the read follows this moment, not the real date.
        const QDateTime now = day.startOfDay(QTimeZone("Europe/Berlin")).addSecs(8 * 3600);
        const Provider provider(Provider::defaultRaceLimit, [now] { return now; });
        const QList<CalendarEvent> snapshot = provider.snapshot().events;
        QCOMPARE(snapshot.size(), 1);
        QVERIFY(snapshot[0].isFromLocalCalendar());
        const Timeline timeline = provider.timeline(WidgetFamily::Medium);
        QVERIFY(!timeline.entries.isEmpty());
        // Every timeline entry must list the same ids as the snapshot, in the same order.
        for (const CalendarEntry &entry : timeline.entries)
            QCOMPARE(idsOf(entry.events), idsOf(snapshot));
    }

    void eventsWithinCutsAtAFamilysDays_data()
    {
        QTest::addColumn<int>("days");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("two days") << 2 << QStringList{QStringLiteral("today"), QStringLiteral("tomorrow late")};
        QTest::newRow("six days") << 6
                                  << QStringList{QStringLiteral("today"), QStringLiteral("tomorrow late"),
                                                 QStringLiteral("day after"), QStringLiteral("sixth day late")};
    }

    void eventsWithinCutsAtAFamilysDays()
    {
        QFETCH(int, days);
        QFETCH(QStringList, expected);
        // From 08:30 on March 2, two days keep items starting before 00:00 March 4 ("tomorrow
        // late" at 23:59 is in, "day after" at midnight is out); six days keep those starting
        // before 00:00 March 8, so "sixth day late" is in and "seventh day" is out.
        const QList<CalendarEvent> items{
            item(QStringLiteral("today"), local(2026, 3, 2, 9), local(2026, 3, 2, 10)),
            item(QStringLiteral("tomorrow late"), local(2026, 3, 3, 23, 59), local(2026, 3, 4, 1)),
            item(QStringLiteral("day after"), local(2026, 3, 4), local(2026, 3, 4, 1)),
            item(QStringLiteral("sixth day late"), local(2026, 3, 7, 23), local(2026, 3, 8)),
            item(QStringLiteral("seventh day"), local(2026, 3, 8), local(2026, 3, 8, 1)),
        };
        const QList<CalendarEvent> kept = eventsWithin(items, days, local(2026, 3, 2, 8, 30), QTimeZone("Europe/Berlin"));
        QCOMPARE(idsOf(kept), expected);
        // The cut also drops notes and links, which the load still keeps.
        for (const CalendarEvent &e : kept) {
            QVERIFY(!e.notes);
            QVERIFY(!e.htmlLink);
        }
    }

    void noSharedFolderGivesNothing()
    {
        // A file where the shared folder should be: it cannot be made.
        const QString data = m_home->filePath(QStringLiteral("data"));
        // A plain file named "data" in the home blocks the shared folder, so fileURL gives no path
        // and the load returns nothing rather than the samples.
        QFile blocker(data);
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!vandrel::EventStore::fileURL());
        QVERIFY(loaded().isEmpty());
    }
};

QTEST_GUILESS_MAIN(TestWidgetData)
#include "test_widget_data.moc"
