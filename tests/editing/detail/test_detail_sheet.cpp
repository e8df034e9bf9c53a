// The item detail sheet without a window: the when line, the web link with
// the account, whether notes count, and the buttons and hints at its foot.
#include "common/TestEnvironment.h"

#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/editing/ui/detail/DetailSheetLogic.h"
#include "common/ZoneScope.h"

#include <QTest>
#include <QTimeZone>

using namespace vandrel;
using namespace vandrel::detail;

namespace {

// Every helper below builds its times in this zone and then converts them to UTC.
const QTimeZone berlin("Europe/Berlin");

QDateTime at(int d, int h, int m = 0)
{
    // Example: at(3, 9) is 3 March 09:00 in Berlin, which is 08:00 UTC.
    return QDateTime(QDate(2025, 3, d), QTime(h, m), berlin).toUTC();
}

CalendarEvent timed(int d, int h, int m, int endH, int endM)
{
    // The start and end fall on the same day, and the item has no location.
    return CalendarEvent(QStringLiteral("e1"), QStringLiteral("COMP2310 Lecture"), std::nullopt, at(d, h, m),
                         at(d, endH, endM), false);
}

// The end is the midnight after the last day. So allDay(3, 3) runs from 3 March 00:00 to 6 March
// 00:00 Berlin time, and its UTC start falls on 2 March at 23:00.
CalendarEvent allDay(int first, int days)
{
    return CalendarEvent(QStringLiteral("e2"), QStringLiteral("Field trip"), std::nullopt, at(first, 0),
                         at(first + days, 0), true);
}

// Passing false leaves out the task IDs, and the sheet then offers only Open.
CalendarEvent googleTask(CalendarEvent item, bool identifiers = true)
{
    item.googleTask = true;
    if (identifiers) {
        item.taskListID = QStringLiteral("list1");
        item.apiTaskID = QStringLiteral("t1");
    }
    return item;
}

CalendarEvent withLink(const char *link)
{
    // Link rows use a 9:00–10:00 item on 3 March. Only the link differs between them.
    CalendarEvent item = timed(3, 9, 0, 10, 0);
    item.htmlLink = QString::fromUtf8(link);
    return item;
}

CalendarEvent fromCalendar(CalendarEvent item, const char *name)
{
    // A calendar name marks the item as coming from another calendar, which limits the sheet to
    // Open, and only when there is a link.
    item.calendarName = QString::fromUtf8(name);
    return item;
}

CalendarEvent local(CalendarEvent item)
{
    // A local item has no actions section on the sheet.
    item.appleCalendar = true;
    item.calendarName = QStringLiteral("Choir");
    return item;
}

CalendarEvent freeItem(CalendarEvent item, std::optional<bool> completed = std::nullopt)
{
    // A free item gets a Close Task button. completed set to true turns it into Reopen Task.
    item.isFree = true;
    item.completed = completed;
    return item;
}

// Stands for any resolved link that is passed to detailActions.
const QUrl someLink(QStringLiteral("https://www.google.com/calendar/event?eid=x"));

} // namespace

// These declarations let the types be used as data columns with addColumn and QFETCH.
Q_DECLARE_METATYPE(CalendarEvent)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(DetailScopes)

class TestDetailSheet : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private Q_SLOTS:
    void whenLine_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<QString>("text");
        // A timed task shows only its due time. An all-day task shows no time, and a multi-day
        // item shows only its first day.
        QTest::newRow("timed class") << timed(3, 9, 0, 10, 15) << "Monday, Mar 3 · 9:00 AM – 10:15 AM";
        QTest::newRow("timed task") << googleTask(timed(3, 14, 30, 15, 0)) << "Due Monday, Mar 3 at 2:30 PM";
        QTest::newRow("all-day task") << googleTask(allDay(3, 1)) << "Due Monday, Mar 3";
        QTest::newRow("three days show the first") << allDay(3, 3) << "Monday, Mar 3 · All day";
        // Late in the evening in Berlin is already the next day in UTC.
        QTest::newRow("the local day counts") << timed(3, 0, 30, 1, 0) << "Monday, Mar 3 · 12:30 AM – 1:00 AM";
    }

    void whenLine()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(QString, text);
        // Current locale data puts a narrow no-break space before AM and PM. Replacing it lets the
        // expected text use a plain space.
        QCOMPARE(whenText(item).replace(QChar(0x202F), QLatin1Char(' ')), text);
    }

    // Every form of TZ names the same zone: the local day, the times, and
    // the days an all-day item covers.
    void systemZoneFromEveryTZForm_data()
    {
        QTest::addColumn<QByteArray>("tz");
        // Each TZ spelling of Berlin becomes its own row, and ZoneScope applies that spelling for
        // the duration of the row.
        for (const QByteArray &tz : tzForms("Europe/Berlin"))
            QTest::newRow(tz.constData()) << tz;
    }

    void systemZoneFromEveryTZForm()
    {
        QFETCH(QByteArray, tz);
        const ZoneScope zone(tz);
        QCOMPARE(whenText(timed(3, 0, 30, 1, 0)).replace(QChar(0x202F), QLatin1Char(' ')),
                 QStringLiteral("Monday, Mar 3 · 12:30 AM – 1:00 AM"));
        QCOMPARE(whenText(allDay(3, 3)), QStringLiteral("Monday, Mar 3 · All day"));
        // A one-day all-day item can be closed, while one covering two days cannot.
        QVERIFY(canToggleDone(allDay(3, 1)));
        QVERIFY(!canToggleDone(allDay(3, 2)));
    }

    void link_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QString>("link");
        const std::optional<QString> alex = QStringLiteral("alex@example.edu");
        const std::optional<QString> none;

        // Rules the rows pin down: the link must be https, and the host must be google.com or one
        // of its subdomains. The account is added only when the link names none and the stored
        // account is present and not empty. A link with a query gets "&authuser=", and one without
        // a query gets "?authuser=".
        QTest::newRow("calendar link gains the account")
            << withLink("https://www.google.com/calendar/event?eid=abc") << alex
            << "https://www.google.com/calendar/event?eid=abc&authuser=alex@example.edu";
        QTest::newRow("no query at all") << withLink("https://calendar.google.com/event") << alex
                                         << "https://calendar.google.com/event?authuser=alex@example.edu";
        QTest::newRow("tasks link") << withLink("https://tasks.google.com/task/t1") << alex
                                    << "https://tasks.google.com/task/t1?authuser=alex@example.edu";
        // An account already named in the link wins over the stored one.
        QTest::newRow("an account named stays") << withLink("https://www.google.com/calendar/event?authuser=2") << alex
                                                << "https://www.google.com/calendar/event?authuser=2";
        QTest::newRow("no stored account") << withLink("https://www.google.com/calendar/event?eid=abc") << none
                                           << "https://www.google.com/calendar/event?eid=abc";
        QTest::newRow("empty stored account") << withLink("https://www.google.com/e") << std::optional<QString>("")
                                              << "https://www.google.com/e";
        QTest::newRow("another host") << withLink("https://example.edu/e") << alex << "https://example.edu/e";
        // Matching is on whole domain labels, so a host that merely begins with google.com, or
        // ends in a longer name, is left alone.
        QTest::newRow("a host that only contains the domain")
            << withLink("https://google.com.evil.example/e") << alex << "https://google.com.evil.example/e";
        QTest::newRow("a look-alike host") << withLink("https://notgoogle.com/e") << alex << "https://notgoogle.com/e";
        QTest::newRow("plain http is left alone") << withLink("http://www.google.com/e") << alex
                                                  << "http://www.google.com/e";
        QTest::newRow("the domain itself") << withLink("https://google.com/e") << alex
                                           << "https://google.com/e?authuser=alex@example.edu";
        // The '+' is encoded as %2B, because inside a query a bare '+' can be read as a space.
        QTest::newRow("an account with a plus is encoded")
            << withLink("https://www.google.com/e") << std::optional<QString>("a+b@example.edu")
            << "https://www.google.com/e?authuser=a%2Bb@example.edu";
        QTest::newRow("no link") << timed(3, 9, 0, 10, 0) << alex << "<none>";
        // A link that cannot be parsed yields no link at all, not the raw text.
        QTest::newRow("unparsable") << withLink("https://exa mple.com/%zz") << alex << "<none>";
        // A link with a scheme other than http or https is passed back unchanged.
        QTest::newRow("local item's link passes") << withLink("ical://ekevent/abc") << alex << "ical://ekevent/abc";
    }

    void link()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(std::optional<QString>, email);
        QFETCH(QString, link);
        const std::optional<QUrl> url = googleLink(item, email);
        // FullyEncoded output makes the %2B visible in the comparison.
        QCOMPARE(url ? url->toString(QUrl::FullyEncoded) : QStringLiteral("<none>"), link);
    }

    void notes_data()
    {
        QTest::addColumn<std::optional<QString>>("notes");
        QTest::addColumn<bool>("shown");
        QTest::newRow("absent") << std::optional<QString>() << false;
        QTest::newRow("empty") << std::optional<QString>("") << false;
        QTest::newRow("white space") << std::optional<QString>(" \n\t ") << false;
        // Breaks, non-breaking spaces and empty paragraphs alone count as empty.
        QTest::newRow("only breaks and spaces") << std::optional<QString>("<br><br/>&nbsp;&nbsp;<p></p>") << false;
        QTest::newRow("text in tags") << std::optional<QString>("<p>Bring <b>laptop</b></p>") << true;
        QTest::newRow("plain text") << std::optional<QString>("  Room change  ") << true;
        QTest::newRow("a lone less-than") << std::optional<QString>("a < b") << true;
        QTest::newRow("a bracketed word alone") << std::optional<QString>("<laptop>") << true;
        // Next to a real tag, the unknown tag is read as markup, so nothing readable is left.
        // Alone, as in the row above, it counts as typed text.
        QTest::newRow("an unknown tag beside breaks") << std::optional<QString>("<br><laptop>") << false;
        QTest::newRow("tags named in typed text") << std::optional<QString>("the <p> and <ul> tags") << true;
        QTest::newRow("a typed tag alone") << std::optional<QString>("<p>") << true;
        // Tag names match regardless of case, so "<P></p>" is an empty paragraph. A lone "<p>", by
        // contrast, is kept as typed text.
        QTest::newRow("an empty paragraph, closed") << std::optional<QString>("<P></p>") << false;
    }

    void notes()
    {
        QFETCH(std::optional<QString>, notes);
        QFETCH(bool, shown);
        QCOMPARE(hasNotes(notes), shown);
    }

    void actions_data()
    {
        QTest::addColumn<CalendarEvent>("item");
        QTest::addColumn<bool>("withLink");
        QTest::addColumn<DetailScopes>("scopes");
        QTest::addColumn<bool>("working");
        // Shown buttons, enabled ones in capitals: o open, e edit, d delete,
        // c convert, t close/reopen; "-" when the section is absent.
        QTest::addColumn<QString>("buttons");
        QTest::addColumn<QString>("toggleLabel");
        QTest::addColumn<QString>("hints");

        // A default DetailScopes grants what these rows need, as shown by every button being
        // enabled in the "granted" rows.
        const DetailScopes granted;
        const DetailScopes noEvents{false, true};
        const DetailScopes noTasks{true, false};
        const CalendarEvent lecture = timed(3, 9, 0, 10, 0);

        // A busy event gets no close or reopen button.
        QTest::newRow("own busy event") << lecture << true << granted << false << "OED" << "" << "";
        QTest::newRow("own free item closes") << freeItem(lecture) << true << granted << false << "OEDT"
                                              << "Close Task" << "";
        // Without a link, the Open button is not shown at all.
        QTest::newRow("own closed item reopens") << freeItem(lecture, true) << false << granted << false << "EDT"
                                                 << "Reopen Task" << "";
        // While an action runs, every button except Open is shown but disabled, and the toggle
        // shows progress.
        QTest::newRow("working disables all but open")
            << freeItem(lecture) << true << granted << true << "Oedt" << "Close Task" << "";
        QTest::newRow("calendar scope refused")
            << freeItem(lecture) << true << noEvents << false << "Oedt" << "Close Task" << "change toggle:calendar";
        QTest::newRow("one-day all-day closes") << allDay(3, 1) << false << granted << false << "EDT" << "Close Task"
                                                << "";
        QTest::newRow("two-day all-day does not") << allDay(3, 2) << false << granted << false << "ED" << "" << "";
        // Items from another calendar only ever offer Open. Without a link, the whole section is
        // absent.
        QTest::newRow("other calendar with a link") << fromCalendar(freeItem(lecture), "Maths") << true << granted
                                                    << false << "O" << "" << "";
        QTest::newRow("other calendar without a link")
            << fromCalendar(lecture, "Maths") << false << granted << false << "-" << "" << "";
        QTest::newRow("local item") << local(lecture) << false << granted << false << "-" << "" << "";
        // A Google Task never offers Edit or Delete. It offers Convert instead, together with a
        // hint about converting.
        QTest::newRow("google task") << googleTask(lecture) << true << granted << false << "OCT" << "Close Task"
                                     << "convert";
        // Refusing the tasks scope disables only the toggle and adds a hint that ends by naming
        // tasks.
        QTest::newRow("google task, tasks refused")
            << googleTask(lecture) << true << noTasks << false << "Ot" << "Close Task" << "toggle:tasks";
        // Refusing the calendar scope does not affect a Google Task.
        QTest::newRow("google task, calendar refused")
            << googleTask(lecture) << true << noEvents << false << "OT" << "Close Task" << "";
        QTest::newRow("google task without identifiers")
            << googleTask(lecture, false) << true << granted << false << "O" << "" << "";
        QTest::newRow("google task working") << googleTask(lecture) << true << granted << true << "Oct"
                                             << "Close Task" << "convert";
    }

    void actions()
    {
        QFETCH(CalendarEvent, item);
        QFETCH(bool, withLink);
        QFETCH(DetailScopes, scopes);
        QFETCH(bool, working);
        QFETCH(QString, buttons);
        QFETCH(QString, toggleLabel);
        QFETCH(QString, hints);

        // The link argument decides only whether Open can be shown. Its value is not examined
        // here.
        const DetailActions actions = detailActions(item, withLink ? std::optional(someLink) : std::nullopt, scopes,
                                                    working);
        QString shown;
        // A shown button adds its letter, in upper case if enabled and lower case if disabled.
        // Hidden buttons add nothing.
        const auto add = [&](const DetailButton &b, char letter) {
            if (b.shown)
                shown += b.enabled ? QChar(QLatin1Char(letter)).toUpper() : QChar(QLatin1Char(letter));
        };
        // The fixed order o, e, d, c, t is what makes the resulting string comparable.
        add(actions.open, 'o');
        add(actions.edit, 'e');
        add(actions.remove, 'd');
        add(actions.convert, 'c');
        add(actions.toggleDone, 't');
        // When there is no actions section at all, the row expects "-".
        QCOMPARE(actions.present ? shown : QStringLiteral("-"), buttons);
        QCOMPARE(actions.toggleDone.shown ? actions.toggleDone.label : QString(), toggleLabel);
        // Progress shows only while an action is running and the toggle is shown.
        QCOMPARE(actions.toggleShowsProgress, working && actions.toggleDone.shown);

        QStringList said;
        if (!actions.convertHint.isEmpty())
            said << QStringLiteral("convert");
        if (!actions.changeHint.isEmpty())
            said << QStringLiteral("change");
        // The last word of the toggle hint, minus its final character, names the refused scope.
        // For example, a hint ending "calendar." gives "toggle:calendar".
        if (!actions.toggleHint.isEmpty())
            said << QStringLiteral("toggle:") + actions.toggleHint.section(QLatin1Char(' '), -1).chopped(1);
        QCOMPARE(said.join(QLatin1Char(' ')), hints);
    }
};

// These tests build no widgets, so a GUI-less application is enough.
QTEST_GUILESS_MAIN(TestDetailSheet)
#include "test_detail_sheet.moc"
