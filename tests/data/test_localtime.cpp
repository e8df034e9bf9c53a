/*
 * Qt Test cases for the local-time helpers: placing a wall-clock time in a zone across
 * daylight-saving gaps and repeats, parsing ISO text with Berlin as the default zone, the cache
 * staleness window, and deriving the system zone from TZ. Expected values are ISO strings carrying
 * the zone's offset at that instant, so each row shows both the wall time and the offset chosen.
 * `ZoneScope` sets TZ for one row only.
 */
#include "common/ZoneScope.h"

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/store/EventCache.h"

#include <QTest>

using namespace vandrel;

class TestLocalTime : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    // A skipped time moves to the end of the gap, and a repeated time takes the earlier of its two
    // instants.
    void searchesForward_data()
    {
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QDate>("day");
        QTest::addColumn<QTime>("time");
        QTest::addColumn<QString>("expected");

        const QDate spring(2025, 3, 9), fall(2025, 11, 2);
        QTest::newRow("plain") << QByteArray("America/New_York") << QDate(2025, 3, 20) << QTime(9, 15)
                               << "2025-03-20T09:15:00-04:00";
        // 02:30 does not exist on this day. It maps to 03:00 (the first wall time after the gap),
        // not to 03:30.
        QTest::newRow("skipped goes to the end of the gap")
            << QByteArray("America/New_York") << spring << QTime(2, 30) << "2025-03-09T03:00:00-04:00";
        QTest::newRow("start of the gap") << QByteArray("America/New_York") << spring << QTime(2, 0)
                                          << "2025-03-09T03:00:00-04:00";
        QTest::newRow("just before the gap") << QByteArray("America/New_York") << spring << QTime(1, 59, 59)
                                             << "2025-03-09T01:59:59-05:00";
        QTest::newRow("repeated takes the first") << QByteArray("America/New_York") << fall << QTime(1, 30)
                                                  << "2025-11-02T01:30:00-04:00";
        QTest::newRow("after the repeat") << QByteArray("America/New_York") << fall << QTime(2, 0)
                                          << "2025-11-02T02:00:00-05:00";
        // This zone shifts by only 30 minutes, so 02:10 lands at 02:30 +11:00.
        QTest::newRow("half-hour gap") << QByteArray("Australia/Lord_Howe") << QDate(2025, 10, 5) << QTime(2, 10)
                                       << "2025-10-05T02:30:00+11:00";
        // This day starts at 01:00, so midnight maps there.
        QTest::newRow("day without a midnight") << QByteArray("America/Santiago") << QDate(2026, 9, 6)
                                                << QTime(0, 0) << "2026-09-06T01:00:00-03:00";
    }

    void searchesForward()
    {
        QFETCH(QByteArray, zone);
        QFETCH(QDate, day);
        QFETCH(QTime, time);
        QFETCH(QString, expected);
        const QTimeZone tz(zone);
        const QDateTime instant = atLocalTime(day, time.hour(), time.minute(), time.second(), tz);
        // Converting to a fixed offset taken from the zone at that instant makes the string show
        // the offset that was chosen.
        QCOMPARE(instant.toOffsetFromUtc(tz.offsetFromUtc(instant)).toString(Qt::ISODate), expected);
    }

    // "--now" and the like: without an offset, a wall-clock time placed as above.
    void isoDateTimes_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected"); // empty: not well formed
        QTest::newRow("local") << "2026-03-02T08:30:00" << "2026-03-02T08:30:00+01:00";
        // Berlin skips 02:00–03:00 on this day, so the result is 03:00 +02:00.
        QTest::newRow("in the spring gap") << "2025-03-30T02:30:00" << "2025-03-30T03:00:00+02:00";
        // The first 02:30 falls while summer time is still on, hence +02:00.
        QTest::newRow("repeated in the autumn") << "2025-10-26T02:30:00" << "2025-10-26T02:30:00+02:00";
        QTest::newRow("a date alone") << "2026-03-02" << "2026-03-02T00:00:00+01:00";
        // An explicit Z is honoured: 08:30 UTC is 09:30 in Berlin in winter.
        QTest::newRow("UTC") << "2026-03-02T08:30:00Z" << "2026-03-02T09:30:00+01:00";
        // An explicit offset bypasses the gap: 02:30+05:00 is 21:30 UTC, which is 22:30 in Berlin
        // on the day before.
        QTest::newRow("an offset") << "2025-03-30T02:30:00+05:00" << "2025-03-29T22:30:00+01:00";
        QTest::newRow("a word") << "yesterday" << "";
        QTest::newRow("no such day") << "2026-02-30T08:00:00" << "";
        QTest::newRow("no such hour") << "2026-03-02T25:00:00" << "";
        QTest::newRow("empty") << "" << "";
    }

    void isoDateTimes()
    {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        const QTimeZone berlin("Europe/Berlin");
        const std::optional<QDateTime> instant = isoDateTime(text, berlin);
        QCOMPARE(instant.has_value(), !expected.isEmpty());
        if (instant)
            QCOMPARE(instant->toOffsetFromUtc(berlin.offsetFromUtc(*instant)).toString(Qt::ISODate), expected);
    }

    // Age is in seconds, and negative means the cache date lies ahead of now. The rows show stale
    // past 900 s old, or more than 300 s ahead.
    void staleness_data()
    {
        QTest::addColumn<qint64>("age");
        QTest::addColumn<bool>("stale");
        QTest::newRow("899") << qint64(899) << false;
        QTest::newRow("900") << qint64(900) << false;
        QTest::newRow("901") << qint64(901) << true;
        // Another program's clock may run a little ahead; a date further
        // ahead was left before the clock was set back.
        QTest::newRow("a minute ahead") << qint64(-60) << false;
        QTest::newRow("five minutes ahead") << qint64(-300) << false;
        QTest::newRow("five minutes and a second ahead") << qint64(-301) << true;
        QTest::newRow("an hour ahead") << qint64(-3600) << true;
        QTest::newRow("a day ahead") << qint64(-86400) << true;
    }

    void staleness()
    {
        QFETCH(qint64, age);
        QFETCH(bool, stale);
        const QDateTime now(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
        // The cache date is `now` minus the age, so a negative age puts it in the future.
        QCOMPARE(EventStore::isCacheStale(now.addSecs(-age), now), stale);
    }

    // The one zone every program reads days in: TZ as the zone database
    // names it or as a rule with an offset, else UTC when it reads as no
    // zone (a word that names no zone file) or as an offset no zone has.
    void systemZoneFromTz_data()
    {
        // Any TZ value that is rejected must give UTC, not an invalid zone.
        QTest::addColumn<QByteArray>("tz");
        QTest::addColumn<QByteArray>("zoneId");
        QTest::addColumn<int>("offset"); // on 2026-01-15 at noon UTC
        QTest::newRow("a name") << QByteArray("Europe/Berlin") << QByteArray("Europe/Berlin") << 3600;
        QTest::newRow("a name after a colon") << QByteArray(":Europe/Berlin") << QByteArray("Europe/Berlin") << 3600;
        // A file path under the zone folder resolves to the zone name that follows it.
        QTest::newRow("a path") << QByteArray(":/usr/share/zoneinfo/America/New_York")
                                << QByteArray("America/New_York") << -18000;
        QTest::newRow("UTC") << QByteArray("UTC") << QByteArray("UTC") << 0;
        QTest::newRow("a rule with a sane offset") << QByteArray("EST5EDT") << QByteArray("EST5EDT") << -18000;
        // POSIX TZ rules invert the sign, so "-3" means three hours east: 10800 s.
        QTest::newRow("a rule of no zone file") << QByteArray("ABC-3") << QByteArray("ABC-3") << 10800;
        // A quoted name with -3:30 gives 3.5 h east: 12600 s.
        QTest::newRow("a rule with a quoted name") << QByteArray("<+0330>-3:30") << QByteArray("<+0330>-3:30")
                                                   << 12600;
        QTest::newRow("a bare word") << QByteArray("garbage") << QByteArray("UTC") << 0;
        QTest::newRow("a short bare word") << QByteArray("xyz") << QByteArray("UTC") << 0;
        QTest::newRow("a word and an offset of 123 hours") << QByteArray("nonsense123") << QByteArray("UTC") << 0;
        QTest::newRow("a folder of zones") << QByteArray("Europe") << QByteArray("UTC") << 0;
        QTest::newRow("signs and minutes out of place") << QByteArray("XYZ+-19:-46") << QByteArray("UTC") << 0;
        // Offsets of 99 and 15 hours are rejected, though a 3-hour one is accepted.
        QTest::newRow("an offset of 99 hours") << QByteArray("ABC+99") << QByteArray("UTC") << 0;
        QTest::newRow("an offset of 15 hours") << QByteArray("ABC-15") << QByteArray("UTC") << 0;
        QTest::newRow("garbage") << QByteArray("%%not a zone%%") << QByteArray("UTC") << 0;
        QTest::newRow("a missing file") << QByteArray(":/nowhere/zone") << QByteArray("UTC") << 0;
    }

    void systemZoneFromTz()
    {
        QFETCH(QByteArray, tz);
        QFETCH(QByteArray, zoneId);
        QFETCH(int, offset);
        // TZ is set only while `scope` lives, and `systemZone` is read inside it.
        const ZoneScope scope(tz);
        const QTimeZone zone = systemZone();
        QVERIFY(zone.isValid());
        QCOMPARE(zone.id(), zoneId);
        const QDateTime noon(QDate(2026, 1, 15), QTime(12, 0), Qt::UTC);
        QCOMPARE(zone.offsetFromUtc(noon), offset);
        // The day and the start of the day follow the same zone.
        QCOMPARE(startOfLocalDay(noon).toUTC(), QDateTime(QDate(2026, 1, 15), QTime(0, 0), Qt::UTC).addSecs(-offset));
        QCOMPARE(LocalDays().dateOf(noon), QDate(2026, 1, 15));
    }

    void missingCacheIsStale()
    {
        // With no cache date at all, the cache is stale whatever the time now.
        QVERIFY(EventStore::isCacheStale(std::nullopt, QDateTime::currentDateTimeUtc()));
    }
};

QTEST_GUILESS_MAIN(TestLocalTime)
#include "test_localtime.moc"
