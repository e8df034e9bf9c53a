// The entry dates of a timeline: the moments at which a family's lists and
// countdowns change, measured in absolute seconds, with the next midnight
// taken from the calendar, across clock changes too.
#include "common/TestEnvironment.h"

#include "Tessaly/core/Timeline.h"
#include "Tessaly/core/WidgetData.h"

#include <QTest>

using namespace tessaly;

namespace {

// The zone every test uses except the clock-change rows, which name their own; it matches the zone
// initMain installs for the process.
const QTimeZone berlin("Europe/Berlin");

// Reads an ISO 8601 text with its written UTC offset, so each test moment names one absolute
// instant whatever the local zone is.
QDateTime at(const QString &iso)
{
    return QDateTime::fromString(iso, Qt::ISODate);
}

CalendarEvent timed(const QString &id, const QString &start, const QString &end)
{
    // Both ends are turned into UTC before the event is built, so the offset written in a test
    // only chooses the instant and cannot leak into the event.
    return CalendarEvent(id, id, std::nullopt, at(start).toUTC(), at(end).toUTC(), false);
}

// Prints every moment with its offset, so a comparison checks the offset a moment is reported in
// as well as the instant; that is how the clock-change rows tell summer time from winter time.
QStringList texts(const QList<QDateTime> &moments)
{
    QStringList list;
    for (const QDateTime &moment : moments)
        list << moment.toString(Qt::ISODate);
    return list;
}

// Wall-clock times of 2026-03-02 in Berlin, "+01:00" added.
QStringList onMarch2(const QStringList &times)
{
    QStringList list;
    for (const QString &time : times)
        list << QStringLiteral("2026-03-02T%1:00+01:00").arg(time);
    // Each expected list ends with the next midnight, so the rows pass only the moments before it.
    list << QStringLiteral("2026-03-03T00:00:00+01:00");
    return list;
}

} // namespace

class TestWidgetTimeline : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private Q_SLOTS:
    // Rows for a class from 10:00 to 11:00 seen from several moments of the same morning.
    void oneClassFromTenToEleven_data()
    {
        QTest::addColumn<QString>("now");
        QTest::addColumn<QStringList>("expected");
        // Three hours ahead: whole hours up to the start, then the end.
        QTest::newRow("07:00") << "07:00" << onMarch2({"07:00", "08:00", "09:00", "10:00", "11:00"});
        // Ninety minutes ahead: five-minute steps from 08:35 to 08:55, then 09:00 and the whole
        // hours, so the steps run only through the first half hour after now.
        QTest::newRow("08:30") << "08:30"
                               << onMarch2({"08:30", "08:35", "08:40", "08:45", "08:50", "08:55", "09:00", "10:00",
                                            "11:00"});
        QTest::newRow("09:50") << "09:50" << onMarch2({"09:50", "09:55", "10:00", "11:00"});
        QTest::newRow("running") << "10:30" << onMarch2({"10:30", "11:00"});
        // Now coincides with the end, so the two count once and only midnight follows.
        QTest::newRow("ended") << "11:00" << onMarch2({"11:00"});
    }

    void oneClassFromTenToEleven()
    {
        QFETCH(QString, now);
        QFETCH(QStringList, expected);
        const QList<CalendarEvent> events{timed("c", "2026-03-02T10:00:00+01:00", "2026-03-02T11:00:00+01:00")};
        QCOMPARE(texts(timelineMoments(events, at("2026-03-02T" + now + ":00+01:00"), berlin)), expected);
    }

    void whatAddsNoMoments_data()
    {
        QTest::addColumn<CalendarEvent>("event");
        CalendarEvent allDay = timed("a", "2026-03-02T00:00:00+01:00", "2026-03-03T00:00:00+01:00");
        allDay.isAllDay = true;
        // Its start and end are the same instant.
        CalendarEvent googleTask = timed("g", "2026-03-02T10:00:00+01:00", "2026-03-02T10:00:00+01:00");
        googleTask.googleTask = true;
        CalendarEvent free = timed("f", "2026-03-02T10:00:00+01:00", "2026-03-02T11:00:00+01:00");
        free.isFree = true;
        // A default event has an empty id, which the test turns into an empty list.
        QTest::newRow("no items") << CalendarEvent();
        QTest::newRow("all-day") << allDay;
        QTest::newRow("Google Task") << googleTask;
        QTest::newRow("free item of the primary calendar") << free;
    }

    void whatAddsNoMoments()
    {
        QFETCH(CalendarEvent, event);
        // Every row must leave only now and the next midnight.
        const QList<CalendarEvent> events = event.id.isEmpty() ? QList<CalendarEvent>() : QList{event};
        QCOMPARE(texts(timelineMoments(events, at("2026-03-02T09:00:00+01:00"), berlin)), onMarch2({"09:00"}));
    }

    void freeItemOfAnotherCalendarAndACompletedClassCount_data()
    {
        QTest::addColumn<bool>("otherCalendar");
        QTest::addColumn<bool>("completed");
        QTest::newRow("free, another calendar") << true << false;
        QTest::newRow("completed class") << false << true;
    }

    // Both rows must give the same moments as an ordinary class, so neither a free event with a
    // calendar name nor a completed one is left out.
    void freeItemOfAnotherCalendarAndACompletedClassCount()
    {
        QFETCH(bool, otherCalendar);
        QFETCH(bool, completed);
        CalendarEvent event = timed("c", "2026-03-02T10:00:00+01:00", "2026-03-02T11:00:00+01:00");
        if (otherCalendar) {
            event.isFree = true;
            event.calendarName = QStringLiteral("Music");
        }
        if (completed)
            event.completed = true;
        QCOMPARE(texts(timelineMoments({event}, at("2026-03-02T07:00:00+01:00"), berlin)),
                 onMarch2({"07:00", "08:00", "09:00", "10:00", "11:00"}));
    }

    void fiveMinuteStepsOnlyWithinTwoHours_data()
    {
        QTest::addColumn<int>("secondsAhead");
        QTest::addColumn<int>("steps");
        // Exactly 7,200 s ahead still gets the steps 08:05 to 08:25, five of them.
        QTest::newRow("7,200 s") << 7200 << 5;
        // One second more and no five-minute step is added.
        QTest::newRow("7,201 s") << 7201 << 0;
        // The start at 08:10 is itself a multiple of 300 s, but the m < start filter drops it,
        // leaving only 08:05.
        QTest::newRow("10 minutes: the step at the start is no step") << 600 << 1;
        // The start at 08:29 lies after all five steps 08:05 to 08:25.
        QTest::newRow("29 minutes") << 1740 << 5;
    }

    void fiveMinuteStepsOnlyWithinTwoHours()
    {
        QFETCH(int, secondsAhead);
        QFETCH(int, steps);
        const QDateTime now = at("2026-03-02T08:00:00+01:00");
        const QDateTime start = now.addSecs(secondsAhead);
        // The class lasts three hours, so its end lies far outside the counted window.
        const CalendarEvent event(QStringLiteral("c"), QStringLiteral("c"), std::nullopt, start.toUTC(),
                                  start.addSecs(3600 * 3).toUTC(), false);
        const QList<QDateTime> moments = timelineMoments({event}, now, berlin);
        int found = 0;
        for (const QDateTime &m : moments) {
            const qint64 offset = now.secsTo(m);
            // Only positive multiples of 300 s under 1,800 s and before the start are counted, so
            // whole hours, the start and now itself are left out.
            if (offset > 0 && offset % 300 == 0 && offset < 1800 && m < start)
                ++found;
        }
        QCOMPARE(found, steps);
        QCOMPARE(moments.first(), now);
    }

    void sixtyOneMomentsAreCutToSixty()
    {
        // Sixteen classes of an hour, one every 50 minutes from 03:10: four
        // distinct moments each, 66 with now and the next midnight.
        const QDateTime now = at("2026-03-02T00:10:00+01:00");
        QList<CalendarEvent> events;
        for (int i = 0; i < 16; ++i) {
            // Class i starts at 03:10 plus i times 50 minutes; the last, i = 15, runs from 15:40
            // to 16:40.
            const QDateTime start = now.addSecs(3 * 3600 + i * 50 * 60);
            events << CalendarEvent(QString::number(i), QStringLiteral("c"), std::nullopt, start.toUTC(),
                                    start.addSecs(3600).toUTC(), false);
        }
        const QList<QDateTime> moments = timelineMoments(events, now, berlin);
        // maxEntries is the limit the trimmed list must reach exactly.
        QCOMPARE(moments.size(), maxEntries);
        QCOMPARE(moments.first(), now);
        // The earliest 60 are kept: the last class's end is the latest moment and is dropped.
        QVERIFY(!moments.contains(events.last().end));
        // The kept moments must still come in ascending order after the cut.
        QVERIFY(std::is_sorted(moments.begin(), moments.end()));
    }

    void clockChanges_data()
    {
        QTest::addColumn<QString>("zone");
        QTest::addColumn<QString>("now");
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QStringList>("expected");

        // The horizon is 86,400 s, which the short day shows as 11:00 on the wall clock.
        QTest::newRow("Berlin, spring forward")
            << "Europe/Berlin" << "2026-03-28T10:00:00+01:00"
            << QList<CalendarEvent>{timed("c", "2026-03-29T09:00:00+02:00", "2026-03-29T10:30:00+02:00")}
            << QStringList{"2026-03-28T10:00:00+01:00", "2026-03-29T00:00:00+01:00", "2026-03-29T07:00:00+02:00",
                           "2026-03-29T08:00:00+02:00", "2026-03-29T09:00:00+02:00", "2026-03-29T09:30:00+02:00",
                           "2026-03-29T10:30:00+02:00"};
        // 02:30 summer time comes before 02:15 winter time.
        QTest::newRow("Berlin, the repeated hour")
            << "Europe/Berlin" << "2026-10-25T01:00:00+02:00"
            << QList<CalendarEvent>{timed("a", "2026-10-25T02:30:00+02:00", "2026-10-25T02:45:00+02:00"),
                                    timed("b", "2026-10-25T02:15:00+01:00", "2026-10-25T02:45:00+01:00")}
            << QStringList{"2026-10-25T01:00:00+02:00", "2026-10-25T01:05:00+02:00", "2026-10-25T01:10:00+02:00",
                           "2026-10-25T01:15:00+02:00", "2026-10-25T01:20:00+02:00", "2026-10-25T01:25:00+02:00",
                           "2026-10-25T01:30:00+02:00", "2026-10-25T01:45:00+02:00", "2026-10-25T02:15:00+02:00",
                           "2026-10-25T02:30:00+02:00", "2026-10-25T02:45:00+02:00", "2026-10-25T02:15:00+01:00",
                           "2026-10-25T02:45:00+01:00", "2026-10-26T00:00:00+01:00"};
        // Midnight does not exist on 2026-09-06 in Santiago: the day starts at 01:00.
        QTest::newRow("Santiago, no midnight")
            << "America/Santiago" << "2026-09-05T12:00:00-04:00" << QList<CalendarEvent>{}
            << QStringList{"2026-09-05T12:00:00-04:00", "2026-09-06T01:00:00-03:00"};
    }

    void clockChanges()
    {
        QFETCH(QString, zone);
        QFETCH(QString, now);
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QStringList, expected);
        // The zone id comes from the row and is given to QTimeZone as Latin-1 bytes.
        QCOMPARE(texts(timelineMoments(events, at(now), QTimeZone(zone.toLatin1()))), expected);
    }

    void everyEntryCarriesTheFamilysDays_data()
    {
        QTest::addColumn<int>("family");
        QTest::addColumn<int>("events");
        // Small and medium entries carry two events and large six, out of the eight loaded.
        QTest::newRow("small") << int(WidgetFamily::Small) << 2;
        QTest::newRow("medium") << int(WidgetFamily::Medium) << 2;
        QTest::newRow("large") << int(WidgetFamily::Large) << 6;
    }

    void everyEntryCarriesTheFamilysDays()
    {
        QFETCH(int, family);
        QFETCH(int, events);
        QList<CalendarEvent> loaded;
        // One class from 10:00 to 11:00 on each of eight days starting 2026-03-02.
        for (int day = 0; day < 8; ++day) {
            const QString date = QDate(2026, 3, 2).addDays(day).toString(Qt::ISODate);
            loaded << timed(QString::number(day), date + "T10:00:00+01:00", date + "T11:00:00+01:00");
        }
        // Only the first event has notes, so the check below shows the entries' events do not
        // carry them.
        loaded[0].notes = QStringLiteral("n");
        const QDateTime now = at("2026-03-02T08:30:00+01:00");
        const Timeline timeline = makeTimeline(WidgetFamily(family), loaded, false, now, berlin);
        // Half an hour after now: 08:30 plus 1,800 s is 09:00.
        QCOMPARE(timeline.reloadAfter, now.addSecs(1800));
        QCOMPARE(timeline.entries.first().date, now);
        // Every entry is checked, not only the first, for its event count, its sign-in flag and
        // the missing notes.
        for (const CalendarEntry &entry : timeline.entries) {
            QCOMPARE(entry.events.size(), events);
            QVERIFY(!entry.signedIn);
            QVERIFY(!entry.events[0].notes);
        }
    }
};

QTEST_GUILESS_MAIN(TestWidgetTimeline)
#include "test_widget_timeline.moc"
