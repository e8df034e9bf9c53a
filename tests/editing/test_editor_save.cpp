// Saving from the editor against the loopback stand-in: what a new item, a
// repeating one and an edit send, when Save is enabled, and what the student
// reads when a save fails.
#include "EditingTestSupport.h"

#include "common/NetTestSupport.h"
#include "common/TestEnvironment.h"

#include "Vandrel/data/changes/CalendarServiceSend.h"
#include "Vandrel/data/changes/EventRequests.h"
#include "Vandrel/data/changes/FutureEvents.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/editing/EditorSave.h"
#include "Vandrel/editing/EditorState.h"

#include <QJsonDocument>
#include <QSignalSpy>
#include <QTest>

using namespace vandrel;
using editingtest::at;
using editingtest::clock;
using editingtest::object;

namespace {

// The zone every expected wall-clock time and date is read in; initMain also sets the process zone
// to it, so local conversions inside the editor agree with these helpers.
const QTimeZone berlin("Europe/Berlin");
// Weekday numbers as `weekdayNumber` and `setRepeatDays` take them in this test; `thursday` checks
// the chosen start day and `monday` is the ticked repeat day.
constexpr int monday = 2, thursday = 5;

// Takes the current UTC instant and reads its date in Berlin, so "today" follows the test zone and
// not the machine's zone near midnight.
QDate today()
{
    return QDateTime::currentDateTimeUtc().toTimeZone(berlin).date();
}

// Only ever used as an instant (a reference "now" or a search start), so its zone does not matter.
QDateTime nowHere()
{
    return QDateTime::currentDateTimeUtc();
}

// What a save did: the identifier `onSaved` got, and whether the sheet was told to close.
struct SaveRun {
    // Identifiers passed to `onSaved`, in call order; empty when a save fails before Google
    // accepts it.
    QStringList saved;
    // Counts `dismissRequested` emissions during one `save` call; a successful save is expected to
    // emit it once.
    int dismissed = 0;
    // Whether `saving()` was still true while `onSaved` ran; stays false if the state was already
    // destroyed, because the QPointer is checked first.
    bool savingDuringOnSaved = false;
};

// Records one `onSaved` call into the shared run and reads `saving()` through the guarded pointer,
// which is null once the editor state is gone.
QCoro::Task<> remember(QPointer<EditorState> state, std::shared_ptr<SaveRun> run, QString id)
{
    run->saved.append(id);
    run->savingDuringOnSaved = state && state->saving();
    co_return;
}

// Builds the `OnSaved` callback. It captures the QPointer and the shared_ptr by value, so the
// record lives as long as the save task even after the caller drops the state.
OnSaved rememberIn(QPointer<EditorState> state, std::shared_ptr<SaveRun> run)
{
    return [state, run](QString id) { return remember(state, run, id); };
}

// Runs one save to completion synchronously. `waitFor` spins until `saveEditor`'s task finishes,
// and the dismiss handler counts sheet-close requests only for this run.
SaveRun save(EditorState &state)
{
    auto run = std::make_shared<SaveRun>();
    // The lambda holds the shared run, so counting stays valid even though the connection outlives
    // this scope until it is disconnected.
    const QMetaObject::Connection closing =
        QObject::connect(&state, &EditorState::dismissRequested, [run] { ++run->dismissed; });
    QCoro::waitFor(saveEditor(QPointer<EditorState>(&state), rememberIn(&state, run)));
    // Disconnecting keeps a later `save` on the same state from counting into this run's
    // `dismissed`.
    QObject::disconnect(closing);
    return *run;
}

// The timed lecture of the stand-in's calendar tomorrow, as the cache holds it.
CalendarEvent lecture()
{
    // Tomorrow 09:00–10:00 Berlin time, held as UTC instants as the cache holds them; it matches
    // `lectureResource`, the server's copy of the same item.
    const QDate day = today().addDays(1);
    CalendarEvent item(QStringLiteral("ev1"), QStringLiteral("Lecture"), QStringLiteral("Room 1"),
                       atLocalTime(day, 9, 0, 0, berlin).toUTC(), atLocalTime(day, 10, 0, 0, berlin).toUTC(), false);
    // The HTML notes let the edit tests check that the editor opens them as plain text and that an
    // unrelated edit leaves the server's HTML untouched.
    item.notes = QStringLiteral("<b>Bring</b> a pen");
    item.eventColour = QStringLiteral("#3f51b5");
    return item;
}

// An all-day item of the stand-in's calendar from tomorrow over `days`, as
// the cache holds it: busy, or marked free.
CalendarEvent allDay(int days, bool free)
{
    // Tomorrow over `days` whole days, built with the support helper in the Berlin zone; `isFree`
    // is set only for the free variant, so the default applies otherwise.
    CalendarEvent item = editingtest::allDayItem(QStringLiteral("ev1"), QStringLiteral("Lecture"), berlin,
                                                 today().addDays(1), days);
    if (free)
        item.isFree = true;
    return item;
}

// The server copy of `allDay`. The end date is the day after the last day: with days = 3 the item
// starts at daysFromToday 1 and ends at 4.
QJsonObject allDayResource(int days, bool free)
{
    QJsonObject resource = object("{'id': 'ev1', 'summary': 'Lecture', 'start': {'daysFromToday': 1}}");
    resource.insert("end", QJsonObject{{"daysFromToday", 1 + days}});
    // "transparent" marks the item free. With no key the server copy is read as busy, which the
    // edit test checks with an "opaque" default.
    if (free)
        resource.insert("transparency", "transparent");
    return resource;
}

// The server copy of `lecture()`: same id, title, room, notes and hour, with the colour given as a
// colorId.
QJsonObject lectureResource()
{
    return object("{'id': 'ev1', 'summary': 'Lecture', 'location': 'Room 1', 'colorId': '9',"
                  " 'description': '<b>Bring</b> a pen',"
                  " 'start': {'daysFromToday': 1, 'time': '09:00'}, 'durationMinutes': 60}");
}

// Sorted so body comparisons do not depend on JSON key order.
QStringList keysOf(const QJsonObject &body)
{
    QStringList keys = body.keys();
    keys.sort();
    return keys;
}

// A body that is not a JSON object parses to an empty object, so `keysOf` then gives an empty
// list.
QJsonObject bodyOf(const fakegoogle::LoggedRequest &request)
{
    return QJsonDocument::fromJson(request.body).object();
}

// Reads a timed field's `dateTime` and gives its date in Berlin; a date-only field has no
// `dateTime` and gives an invalid date.
QDate dayOf(const QJsonObject &time)
{
    return QDateTime::fromString(time.value(u"dateTime").toString(), Qt::ISODate).toTimeZone(berlin).date();
}

} // namespace

// Each slot, and each data row, gets its own freshly built Google service through
// `init`/`cleanup`, so requests and stored events never leak between cases.
class TestEditorSave : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private:
    // Owns the local Google service the editor and `CalendarService` talk to; `load` seeds its
    // events, `requests` returns the logged calls, and `fake()` gives access to routes and faults.
    std::unique_ptr<editingtest::StandIn> m_google;

private Q_SLOTS:
    // Recreated before every test function and every data row.
    void init() { m_google = std::make_unique<editingtest::StandIn>(); }
    void cleanup() { m_google.reset(); }

    // --- creating ---

    void repeatingCourseworkAcrossAClockChange()
    {
        // An empty calendar; the only POST is the editor's.
        QVERIFY(m_google->load({}));
        // A Thursday ten days before the next clock change, Monday ticked:
        // Mondays before and after the change.
        const QDate change =
            berlin.nextTransition(nowHere().addDays(14)).atUtc.toTimeZone(berlin).date(); // a Sunday
        // Ten days before a Sunday is a Thursday; the check below guards that assumption, since
        // the date depends on when the test runs.
        const QDate thursdayBefore = change.addDays(-10);
        QCOMPARE(weekdayNumber(thursdayBefore), thursday);

        const auto state = EditorState::forCreate(thursdayBefore, nowHere(), berlin, {});
        state->setIsCoursework(true);
        state->setKind(CourseworkKind::assignment);
        state->setDetail("Essay");
        state->setRepeatRule(RepeatRule::weekly);
        // Monday ticked, repeating until the Monday a week after the change: with the change on
        // day C, the occurrences fall on C−6, C+1 and C+8.
        state->setRepeatDays({monday});
        state->setRepeatUntil(change.addDays(8));
        // Save must be enabled before `save`, otherwise the run below would test nothing useful.
        QVERIFY(state->canSave());
        const SaveRun run = save(*state);

        const auto posts = m_google->requests("POST");
        QCOMPARE(posts.size(), 1);
        const QJsonObject body = bodyOf(posts[0]);
        // The summary is built from the coursework kind in capitals followed by the detail text.
        QCOMPARE(body.value(u"summary").toString(), "ASSIGNMENT Essay");
        // Coursework is sent as free time ("transparent"), unlike a plain event.
        QCOMPARE(body.value(u"transparency").toString(), "transparent");
        QCOMPARE(body.value(u"colorId").toString(), "9");
        QCOMPARE(body.value(u"recurrence").toArray().size(), 1);
        QVERIFY(body.value(u"recurrence")[0].toString().startsWith("RRULE:FREQ=WEEKLY;INTERVAL=1;BYDAY=MO;UNTIL="));
        // The first occurrence is the first ticked weekday on or after the start: Thursday C−10
        // plus four days gives Monday C−6.
        QCOMPARE(dayOf(body.value(u"start").toObject()), change.addDays(-6)); // the next Monday
        QCOMPARE(run.saved.size(), 1);
        QCOMPARE(run.dismissed, 1);
        // `saving()` stays true while `onSaved` runs and is cleared only after the callback, as
        // the next check shows.
        QVERIFY(run.savingDuringOnSaved);
        QVERIFY(!state->saving());

        // Read back: one wall-clock time on both sides of the change.
        const QString token = QCoro::waitFor(GoogleToken::accessToken());
        const auto events = nettest::run(CalendarService::futureEvents(nowHere(), token));
        QVERIFY(events.value);
        QStringList seen;
        for (const auto &event : *events.value) {
            // Instances of the new series carry its id as `recurringID`; other events are skipped.
            if (event.recurringID == run.saved.first())
                seen.append(event.start.toTimeZone(berlin).toString("yyyy-MM-dd HH:mm"));
        }
        const QString day = QStringLiteral("yyyy-MM-dd");
        // All three Mondays keep the same wall-clock time although the UTC offset differs before
        // and after the change.
        QCOMPARE(seen, QStringList({change.addDays(-6).toString(day) + " 23:45", change.addDays(1).toString(day) + " 23:45",
                                    change.addDays(8).toString(day) + " 23:45"}));
    }

    void anEventIsBusyAndTakesItsCalendarsColour()
    {
        QVERIFY(m_google->load({}));
        // A plain event two days ahead, with neither coursework nor repeat set.
        const auto state = EditorState::forCreate(today().addDays(2), nowHere(), berlin, {});
        // The padded detail and the trailing newline in the location are trimmed before sending,
        // as the expected values show.
        state->setDetail("  Dentist ");
        state->setLocation(" Main St 12\n");
        const SaveRun run = save(*state);
        QCOMPARE(run.saved.size(), 1);
        const QJsonObject body = bodyOf(m_google->requests("POST").value(0));
        // Only these keys are sent: no colorId, no description and no recurrence for a plain
        // event.
        QCOMPARE(keysOf(body), QStringList({"end", "location", "start", "summary", "transparency"}));
        QCOMPARE(body.value(u"summary").toString(), "Dentist");
        QCOMPARE(body.value(u"transparency").toString(), "opaque");
        QCOMPARE(body.value(u"location").toString(), "Main St 12");
        // The stored event is found under the identifier `onSaved` received, which shows the id
        // passed on is the server's.
        QCOMPARE(m_google->event(run.saved.first()).value(u"summary").toString(), "Dentist");
    }

    void anAllDayItemCoversItsDays()
    {
        QVERIFY(m_google->load({}));
        // Coursework created on a fixed future day starts out all-day, as the next check requires.
        const auto state = EditorState::forCreate(QDate(2030, 5, 6), nowHere(), berlin, {});
        state->setIsCoursework(true);
        state->setDetail("Read");
        QVERIFY(state->allDay());
        save(*state);
        const QJsonObject body = bodyOf(m_google->requests("POST").value(0));
        // All-day items send dates, with the end date on the day after the last day.
        QCOMPARE(body.value(u"start").toObject().value(u"date").toString(), "2030-05-06");
        QCOMPARE(body.value(u"end").toObject().value(u"date").toString(), "2030-05-07");
        // This single coursework item carries no colorId, unlike the repeating one above.
        QVERIFY(!body.contains(u"colorId"));
    }

    // --- editing ---

    void edit_data()
    {
        // An all-day item's label is split in `edit`: the first word gives free or busy, the
        // second the number of days.
        QTest::addColumn<QString>("item"); // the timed lecture, or an all-day item: "busy 1 day", "free 3 days"
        QTest::addColumn<QString>("change");
        QTest::addColumn<QStringList>("keys");
        // Searched for in the raw body bytes; an empty value skips that check.
        QTest::addColumn<QString>("expected"); // raw JSON the body holds

        // Any time or day change sends both start and end, even when only one of them moved.
        const QStringList dates{"end", "start"};
        const QString lecture = QStringLiteral("lecture");
        QTest::newRow("title only") << lecture << "title" << QStringList{"summary"} << "\"summary\":\"Lecture 2\"";
        QTest::newRow("location only") << lecture << "location" << QStringList{"location"} << "\"location\":\"Room 9\"";
        QTest::newRow("cleared location") << lecture << "no location" << QStringList{"location"} << "\"location\":\"\"";
        QTest::newRow("notes only, replacing the HTML")
            << lecture << "notes" << QStringList{"description"} << "\"description\":\"Bring a pen and paper\"";
        QTest::newRow("an end time only") << lecture << "end time" << dates << "T10:30:00";
        // Moving the start to 08:30 also moves the end, keeping the hour length, so both keys go
        // out.
        QTest::newRow("a start time only, the end following") << lecture << "start time" << dates << "T08:30:00";
        // Moving the day keeps the 09:00 start time.
        QTest::newRow("the day only") << lecture << "day" << dates << "T09:00:00";
        QTest::newRow("all-day") << lecture << "all-day" << dates << "\"date\":\"";
        // Changing a value and changing it back sends an empty patch body.
        QTest::newRow("a time changed and changed back") << lecture << "time back" << QStringList{} << "";
        QTest::newRow("the kind only") << lecture << "coursework" << QStringList{"transparency"}
                                       << "\"transparency\":\"transparent\"";
        // Choosing the calendar's colour on an item that has one sends null, which clears the
        // item's own colour.
        QTest::newRow("calendar colour on 9 sends null")
            << lecture << "calendar colour" << QStringList{"colorId"} << "\"colorId\":null";
        QTest::newRow("another colour") << lecture << "colour 5" << QStringList{"colorId"} << "\"colorId\":\"5\"";
        // Picking the colour the item already has sends nothing.
        QTest::newRow("the same colour again sends none") << lecture << "colour 9" << QStringList{} << "";
        // The editor opens these with the other type than Google's, as the
        // timetable shows them: the type nobody chose is not sent.
        QTest::newRow("busy one-day all-day item, location only")
            << "busy 1 day" << "location" << QStringList{"location"} << "\"location\":\"Room 9\"";
        QTest::newRow("free three-day all-day item, location only")
            << "free 3 days" << "location" << QStringList{"location"} << "\"location\":\"Room 9\"";
        QTest::newRow("busy one-day all-day item, the title only")
            << "busy 1 day" << "title" << QStringList{"summary"} << "\"summary\":\"Lecture 2\"";
        // Flipping the type away and back in the editor counts as a choice, so transparency is
        // sent.
        QTest::newRow("busy one-day all-day item, made coursework by the student")
            << "busy 1 day" << "event then coursework" << QStringList{"transparency"}
            << "\"transparency\":\"transparent\"";
        QTest::newRow("free three-day all-day item, made an event by the student")
            << "free 3 days" << "coursework then event" << QStringList{"transparency"}
            << "\"transparency\":\"opaque\"";
    }

    // Meanwhile the title changed on another device: only what the student
    // changed reaches Google, the rest stays as Google has it.
    void edit()
    {
        QFETCH(QString, item);
        QFETCH(QString, change);
        QFETCH(QStringList, keys);
        QFETCH(QString, expected);
        // "lecture" has no second word, so `days` is 0 for it and is unused.
        const bool timed = item == u"lecture";
        const int days = item.section(u' ', 1, 1).toInt();
        const bool free = item.startsWith(u"free");
        // The server holds the matching copy of whichever item the editor opens.
        QVERIFY(m_google->load({timed ? lectureResource() : allDayResource(days, free)}));

        const auto state = EditorState::forEdit(timed ? lecture() : allDay(days, free), berlin, {});
        if (timed)
            QCOMPARE(state->notes(), "Bring a pen");
        else
            QCOMPARE(state->isCoursework(), !free); // the opposite of what Google has
        // Changes the title directly on the server after the editor opened, standing for an edit
        // from another device.
        const QString token = QCoro::waitFor(GoogleToken::accessToken());
        QCoro::waitFor(CalendarService::send("PATCH", CalendarService::eventURL("ev1"),
                                             QJsonObject{{"summary", "Lecture (moved)"}}, token));
        // Clears that request from the log so only the editor's PATCH is counted below.
        m_google->fake().clearRequests();

        if (change == u"title")
            state->setTitle("Lecture 2");
        else if (change == u"location")
            state->setLocation("Room 9");
        else if (change == u"no location")
            state->setLocation(QString());
        else if (change == u"notes")
            state->setNotes("Bring a pen and paper ");
        else if (change == u"end time")
            state->setEndTime(state->timeOnDay(10, 30));
        else if (change == u"start time")
            state->setStartTime(state->timeOnDay(8, 30));
        else if (change == u"day")
            state->setDay(state->day().addDays(1));
        else if (change == u"all-day")
            state->setAllDay(true);
        else if (change == u"time back") {
            // A move to 11:00 and back to 09:00 ends where it started.
            state->setStartTime(state->timeOnDay(11, 0));
            state->setStartTime(state->timeOnDay(9, 0));
        } else if (change == u"coursework")
            state->setIsCoursework(true);
        else if (change.contains(u" then ")) {
            // "event then coursework" sets false, then true; "coursework then event" sets true,
            // then false. The second call decides the final type.
            state->setIsCoursework(change.startsWith(u"coursework"));
            state->setIsCoursework(change.endsWith(u"coursework"));
        }
        else if (change == u"calendar colour")
            state->setColourChoice(std::optional<QString>());
        else if (change.startsWith(u"colour "))
            state->setColourChoice(std::optional<QString>(change.mid(7)));
        const SaveRun run = save(*state);
        // An edit reports the item's own identifier.
        QCOMPARE(run.saved, QStringList{"ev1"});

        const auto patches = m_google->requests("PATCH");
        QCOMPARE(patches.size(), 1);
        // The PATCH goes to this item's path on the primary calendar.
        QCOMPARE(patches[0].rawPath, QByteArray("/calendar/v3/calendars/primary/events/ev1"));
        QCOMPARE(keysOf(bodyOf(patches[0])), keys);
        if (!expected.isEmpty())
            QVERIFY2(patches[0].body.contains(expected.toUtf8()), patches[0].body.constData());

        const QJsonObject stored = m_google->event("ev1");
        // The other device's title survives unless the student changed the title too.
        QCOMPARE(stored.value(u"summary").toString(), change == u"title" ? "Lecture 2" : "Lecture (moved)");
        // Notes not edited keep the server's HTML as it was.
        if (!change.contains(u"notes") && timed)
            QCOMPARE(stored.value(u"description").toString(), "<b>Bring</b> a pen");
        if (!keys.contains("start") && timed)
            QCOMPARE(dayOf(stored.value(u"start").toObject()), today().addDays(1));
        if (!timed)
            QCOMPARE(stored.value(u"start").toObject().value(u"date").toString(), today().addDays(1).toString(Qt::ISODate));
        if (!keys.contains("transparency"))
            QCOMPARE(stored.value(u"transparency").toString(QStringLiteral("opaque")), free ? "transparent" : "opaque");
    }

    void notesSurviveAnEdit_data()
    {
        QTest::addColumn<QString>("description");
        // What the editor shows once opened: typed text as typed, and HTML turned into plain text.
        QTest::addColumn<QString>("opened");
        // Typed text with angle brackets and percent signs must not be taken for HTML.
        const QString typed = "Bring <laptop> and charger\nRoom 2, grade must be >50% and <75%\n"
                              "Zoom: https://example.edu/zoom/123";
        QTest::newRow("typed brackets") << typed << typed;
        QTest::newRow("tags named in typed text")
            << "HTML lab: practise the <p> and <ul> tags" << "HTML lab: practise the <p> and <ul> tags";
        // An anchor becomes "label (href)" and a break becomes a newline.
        QTest::newRow("a link and a break") << "<a href=\"u\">label</a><br>x" << "label (u)\nx";
        QTest::newRow("Google's link and a second line")
            << "<a href=\"https://example.edu/x\">x</a><br>Second line" << "x (https://example.edu/x)\nSecond line";
    }

    // Typed notes reach the editor as typed, and an HTML note's links keep
    // their addresses: a notes edit sends both whole.
    void notesSurviveAnEdit()
    {
        QFETCH(QString, description);
        QFETCH(QString, opened);
        // The description is stored on the server and set on the cached item alike, as both are
        // given to the editor.
        QJsonObject resource = lectureResource();
        resource.insert("description", description);
        QVERIFY(m_google->load({resource}));
        CalendarEvent item = lecture();
        item.notes = description;
        const auto state = EditorState::forEdit(item, berlin, {});
        QCOMPARE(state->notes(), opened);
        // The appended line has angle brackets too, so the sent text must be taken as plain text
        // and not re-encoded.
        state->setNotes(opened + "\nDr Smith <smith@uni.edu>");
        save(*state);
        const QString sent = opened + "\nDr Smith <smith@uni.edu>";
        // The exact plain text the editor holds is sent, and the server keeps it unchanged.
        QCOMPARE(bodyOf(m_google->requests("PATCH").value(0)).value(u"description").toString(), sent);
        QCOMPARE(m_google->event("ev1").value(u"description").toString(), sent);
    }

    void calendarColourOnAnItemWithoutOneSendsNoKey()
    {
        QVERIFY(m_google->load({lectureResource()}));
        CalendarEvent item = lecture();
        // With no colour on the cached item, choosing the calendar colour is not a change.
        item.eventColour.reset();
        const auto state = EditorState::forEdit(item, berlin, {});
        state->setColourChoice(std::optional<QString>());
        save(*state);
        // No key is sent at all, where an item that has its own colour gets null.
        QVERIFY(!bodyOf(m_google->requests("PATCH").value(0)).contains(u"colorId"));
    }

    void aClosedItemKeepsItsMark_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("summary");
        // A completed item's title gains the check mark in front when it has none.
        QTest::newRow("mark added") << "Essay" << "\u2713 Essay";
        // A different mark already typed by the student is kept, and no second mark is added.
        QTest::newRow("a heavy mark the student typed stays") << "\u2714 Essay" << "\u2714 Essay";
    }

    void aClosedItemKeepsItsMark()
    {
        QFETCH(QString, title);
        QFETCH(QString, summary);
        QVERIFY(m_google->load({lectureResource()}));
        CalendarEvent item = lecture();
        // Completion comes from the cached item; the server copy holds no such field.
        item.completed = true;
        const auto state = EditorState::forEdit(item, berlin, {});
        state->setTitle(title);
        save(*state);
        QCOMPARE(bodyOf(m_google->requests("PATCH").value(0)).value(u"summary").toString(), summary);
    }

    void anOccurrenceChangesAlone()
    {
        // A weekly series of three, starting tomorrow at 14:00.
        QVERIFY(m_google->load({object("{'id': 'seminar', 'summary': 'Seminar', 'recurrence': ['RRULE:FREQ=WEEKLY;COUNT=3'],"
                                       " 'start': {'daysFromToday': 1, 'time': '14:00'}, 'durationMinutes': 60}")}));
        const QString token = QCoro::waitFor(GoogleToken::accessToken());
        const auto before = nettest::run(CalendarService::futureEvents(nowHere(), token));
        QVERIFY(before.value && before.value->size() == 3);
        // The second instance's own id addresses that one occurrence, not the series.
        const CalendarService::TitledEvent second = before.value->at(1);

        // Opens the occurrence with its own start and an hour's length, as the series defines.
        CalendarEvent item(second.id, "Seminar", std::nullopt, second.start, second.start.addSecs(3600), false);
        const auto state = EditorState::forEdit(item, berlin, {});
        state->setTitle("Seminar (room change)");
        // The save reports the occurrence's id, not the series id.
        QCOMPARE(save(*state).saved, QStringList{second.id});

        const auto after = nettest::run(CalendarService::futureEvents(nowHere(), token));
        QVERIFY(after.value);
        QStringList titles;
        for (const auto &event : *after.value)
            titles.append(event.title);
        // Only the edited occurrence is retitled; the first and third keep the series title.
        QCOMPARE(titles, QStringList({"Seminar", "Seminar (room change)", "Seminar"}));
    }

    // --- when Save is enabled ---

    void canSave_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<bool>("allDay");
        QTest::addColumn<int>("rule");
        // Together with `rule`, this decides whether the repeat end reaches the first occurrence.
        QTest::addColumn<int>("untilOffset"); // days after the chosen Thursday
        QTest::addColumn<bool>("withWeekday");
        QTest::addColumn<bool>("expected");

        // Data columns hold the rule as an int; `canSave` casts it back.
        const int never = int(RepeatRule::never), weekly = int(RepeatRule::weekly);
        QTest::newRow("ready") << "Lab" << "10:00" << "11:00" << false << never << 0 << true << true;
        // A title of only spaces counts as empty.
        QTest::newRow("empty title") << "  " << "10:00" << "11:00" << false << never << 0 << true << false;
        QTest::newRow("end equals start") << "Lab" << "10:00" << "10:00" << false << never << 0 << true << false;
        // Times do not wrap past midnight for a new item: 23:00 to 01:00 on one day ends before it
        // starts.
        QTest::newRow("end before start") << "Lab" << "23:00" << "01:00" << false << never << 0 << true << false;
        // All-day ignores the times, so the same reversed times still allow saving.
        QTest::newRow("all-day needs only a title") << "Lab" << "23:00" << "01:00" << true << never << 0 << true
                                                    << true;
        // Monday ticked from a Thursday: the first occurrence is four days on.
        QTest::newRow("last day before the first occurrence")
            << "Lab" << "10:00" << "11:00" << false << weekly << 3 << true << false;
        QTest::newRow("last day on the first occurrence")
            << "Lab" << "10:00" << "11:00" << false << weekly << 4 << true << true;
        // A weekly repeat with no weekday ticked cannot be saved, however far its end.
        QTest::newRow("no weekday") << "Lab" << "10:00" << "11:00" << true << weekly << 30 << false << false;
    }

    void canSave()
    {
        QFETCH(QString, title);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(bool, allDay);
        QFETCH(int, rule);
        QFETCH(int, untilOffset);
        QFETCH(bool, withWeekday);
        QFETCH(bool, expected);

        // A fixed Thursday, opened at 08:00 the same day, so the day offsets in the data rows need
        // no calendar lookup.
        const QDate thursdayDay(2025, 3, 20);
        const auto state = EditorState::forCreate(thursdayDay, at(berlin, 2025, 3, 20, 8), berlin, {});
        state->setDetail(title);
        const QTime s = QTime::fromString(start, "HH:mm"), e = QTime::fromString(end, "HH:mm");
        state->setStartTime(state->timeOnDay(s.hour(), s.minute()));
        state->setEndTime(state->timeOnDay(e.hour(), e.minute()));
        // Set after the times so the times are already in place when all-day is switched.
        state->setAllDay(allDay);
        state->setRepeatRule(RepeatRule(rule));
        state->setRepeatDays(withWeekday ? QSet<int>{monday} : QSet<int>{});
        state->setRepeatUntil(thursdayDay.addDays(untilOffset));
        QCOMPARE(state->canSave(), expected);
        // While a save is running, Save is disabled whatever the form holds.
        state->setSaving(true);
        QVERIFY(!state->canSave());
    }

    // An edited timed item keeps the days between its start and its end;
    // only the times the student changes move.
    void anEditKeepsItsDaySpan_data()
    {
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<QString>("newEnd"); // "HH:mm" set in the form; empty: untouched
        QTest::addColumn<QDateTime>("sentEnd");

        // Three calendar days, 10:00 on the first to 16:00 on the third.
        const QDateTime tripStart = at(berlin, 2026, 12, 19, 10), tripEnd = at(berlin, 2026, 12, 21, 16);
        QTest::newRow("three days, title only") << tripStart << tripEnd << "" << tripEnd;
        // The new end time stays on the end's own day, so 09:00 is still after the 10:00 start two
        // days earlier.
        QTest::newRow("three days, earlier end time") << tripStart << tripEnd << "09:00"
                                                      << at(berlin, 2026, 12, 21, 9);
        const QDateTime party = at(berlin, 2026, 12, 19, 22);
        QTest::newRow("past midnight") << party << at(berlin, 2026, 12, 20, 2) << "" << at(berlin, 2026, 12, 20, 2);
        QTest::newRow("past midnight, a later end") << party << at(berlin, 2026, 12, 20, 2) << "03:00"
                                                    << at(berlin, 2026, 12, 20, 3);
        // With no hour given, `at` gives midnight, so this party ends at 00:00 the next day.
        QTest::newRow("to midnight") << party << at(berlin, 2026, 12, 20) << "" << at(berlin, 2026, 12, 20);
        // A one-day item's end just moves within that day.
        QTest::newRow("within one day") << at(berlin, 2026, 12, 19, 9) << at(berlin, 2026, 12, 19, 10) << "11:30"
                                        << at(berlin, 2026, 12, 19, 11, 30);
    }

    void anEditKeepsItsDaySpan()
    {
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(QString, newEnd);
        QFETCH(QDateTime, sentEnd);
        // Builds a server time in the offset Berlin has at that instant, with the zone name, as
        // the service stores timed events.
        const auto resourceTime = [](const QDateTime &instant) {
            return QJsonObject{{"dateTime", instant.toTimeZone(berlin).toOffsetFromUtc(berlin.offsetFromUtc(instant))
                                                .toString(Qt::ISODate)},
                               {"timeZone", "Europe/Berlin"}};
        };
        QVERIFY(m_google->load({QJsonObject{{"id", "trip"},
                                            {"summary", "Trip"},
                                            {"start", resourceTime(start)},
                                            {"end", resourceTime(end)}}}));

        const auto state = EditorState::forEdit(CalendarEvent("trip", "Trip", std::nullopt, start, end, false), berlin, {});
        // A title change makes sure a PATCH happens even when the times stay as they are.
        state->setTitle("Trip to Lyon");
        if (!newEnd.isEmpty()) {
            const QTime time = QTime::fromString(newEnd, "HH:mm");
            state->setEndTime(state->timeOnDay(time.hour(), time.minute()));
        }
        QVERIFY(state->canSave());
        QCOMPARE(save(*state).saved, QStringList{"trip"});

        const auto patches = m_google->requests("PATCH");
        QCOMPARE(patches.size(), 1);
        const QJsonObject body = bodyOf(patches[0]);
        const auto instant = [](const QJsonObject &time) {
            return QDateTime::fromString(time.value(u"dateTime").toString(), Qt::ISODate);
        };
        if (newEnd.isEmpty()) {
            // Leaving the times alone sends neither start nor end.
            QVERIFY(!body.contains(u"start") && !body.contains(u"end"));
        } else {
            // A changed end sends the start unchanged alongside it.
            QCOMPARE(instant(body.value(u"start").toObject()), start);
            QCOMPARE(instant(body.value(u"end").toObject()), sentEnd);
        }
        const QJsonObject stored = m_google->event("trip");
        // The stored start and end match, whether or not times were sent.
        QCOMPARE(instant(stored.value(u"start").toObject()), start);
        QCOMPARE(instant(stored.value(u"end").toObject()), sentEnd);
    }

    // Within one day nothing changes: an end moved before the start cannot be saved.
    void anEditWithinOneDayCannotEndBeforeItStarts()
    {
        // 22:30 to 23:00 on a single day.
        const CalendarEvent late("late", "Party", std::nullopt, at(berlin, 2026, 12, 19, 22, 30),
                                 at(berlin, 2026, 12, 19, 23), false);
        const auto state = EditorState::forEdit(late, berlin, {});
        QVERIFY(state->canSave());
        // 22:00 lies before the 22:30 start on the same day, with no day span to carry it over.
        state->setEndTime(state->timeOnDay(22, 0));
        QVERIFY(!state->canSave());
    }

    // --- failures ---

    void failure_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("sentence");
        QTest::addColumn<bool>("logged");

        // Not logged: the permission failure gets its own sentence with no generic prefix.
        QTest::newRow("refused") << "403"
                                 << "The app needs permission to change your calendar. Sign out and sign in again, "
                                    "allowing changes to your calendar, then try once more."
                                 << false;
        QTest::newRow("no sign-in") << "signed out" << "Not signed in to Google." << false;
        // Network and server failures use the generic prefix plus a cause, and log a warning.
        QTest::newRow("dropped connection") << "drop"
                                            << "Couldn't save to Google Calendar. Couldn't reach Google. Check your "
                                               "connection and try again."
                                            << true;
        QTest::newRow("server error") << "500"
                                      << "Couldn't save to Google Calendar. Google is having trouble right now. "
                                         "Please try again later."
                                      << true;
    }

    void failure()
    {
        QFETCH(QString, fault);
        QFETCH(QString, sentence);
        QFETCH(bool, logged);
        QVERIFY(m_google->load({}));
        // The create route that each failure is attached to.
        const QString events = QStringLiteral("/calendar/v3/calendars/primary/events");
        if (fault == u"403")
            m_google->fake().failRoute("POST", events, 403, R"({"error":{"code":403,"message":"Insufficient Permission"}})");
        else if (fault == u"500")
            m_google->fake().failRoute("POST", events, 500, "{}");
        else if (fault == u"drop")
            m_google->fake().dropRoute("POST", events);
        else
            m_google->signOut();
        if (logged)
            QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Save failed: "));

        const auto state = EditorState::forCreate(today().addDays(1), nowHere(), berlin, {});
        state->setDetail("Dentist");
        const SaveRun run = save(*state);
        // The sentence shown to the student, exactly as the data row gives it.
        QCOMPARE(state->error(), std::optional<QString>(sentence));
        QVERIFY(run.saved.isEmpty());
        // A failed save neither calls `onSaved` nor closes the sheet.
        QCOMPARE(run.dismissed, 0);
        QVERIFY(!state->saving());
        // The form keeps what was typed and allows a retry.
        QCOMPARE(state->detail(), "Dentist");
        QVERIFY(state->canSave());

        // The next save starts by clearing the sentence.
        m_google->fake().clearFaults();
        if (fault == u"signed out")
            QVERIFY(m_google->load({}));
        QCOMPARE(save(*state).saved.size(), 1);
        // A successful retry leaves no error sentence behind.
        QCOMPARE(state->error(), std::nullopt);
    }

    void aBadIdentifierSendsNothing()
    {
        QVERIFY(m_google->load({}));
        CalendarEvent item = lecture();
        // An identifier the editor refuses before sending anything.
        item.id = "..";
        const auto state = EditorState::forEdit(item, berlin, {});
        // Reported as the `invalidIdentifier` warning, with a sentence under the generic prefix.
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Save failed: invalidIdentifier"));
        QVERIFY(save(*state).saved.isEmpty());
        QVERIFY(state->error()->startsWith("Couldn't save to Google Calendar. "));
        // Not even the token or other requests reach the service.
        QVERIFY(m_google->fake().requests().isEmpty());
    }

    void aSaveOutlivesItsSheet()
    {
        QVERIFY(m_google->load({}));
        // Holds back the create request so the save is still in flight when the state goes.
        m_google->fake().stallRoute("POST", "/calendar/v3/calendars/primary/events", 1, 300);
        auto state = EditorState::forCreate(today().addDays(1), nowHere(), berlin, {});
        state->setDetail("Dentist");
        auto run = std::make_shared<SaveRun>();
        // The task is started but not yet awaited; it runs up to its first suspension, which
        // already sets `saving()`.
        QCoro::Task<> task = saveEditor(QPointer<EditorState>(state.get()), rememberIn(state.get(), run));
        QVERIFY(state->saving());
        // Destroying the state nulls the QPointer the save and callback hold.
        state.reset(); // Cancel: the sheet and its state go
        // The save still completes without its state.
        QCoro::waitFor(std::move(task));
        // `onSaved` still runs and gets the new id, and the event exists on the server.
        QCOMPARE(run->saved.size(), 1);
        QVERIFY(!m_google->event(run->saved.first()).isEmpty());
    }
};

// Runs the tests without a GUI application; `initMain` runs first, so the zone is set before any
// test code.
QTEST_GUILESS_MAIN(TestEditorSave)
#include "test_editor_save.moc"
