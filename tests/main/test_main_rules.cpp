// The main window's rules without a window: the chip list, the flow
// geometry, the texts, the focus target and the launch arguments.
#include "Vandrel/data/signin/SignInErrors.h"
#include "Vandrel/data/google/GoogleErrors.h"
#include "Vandrel/main/FlowLayout.h"
#include "Vandrel/main/FocusTarget.h"
#include "Vandrel/main/GoogleCalendars.h"
#include "Vandrel/main/LaunchRequest.h"
#include "Vandrel/main/MainWindowTexts.h"
#include "Vandrel/main/TimetableViewMode.h"

#include <QTest>

using namespace vandrel;
using namespace vandrel::mainwindow;

namespace {

// Builds a one-hour, non-all-day event and passes the id as both of the first two constructor
// arguments, so rows differ only in calendar name, colour and the local flag. An absent calendar
// name is what the chip rows treat as the primary calendar.
CalendarEvent item(const QString &id, std::optional<QString> calendar, std::optional<QString> colour = {},
                   bool local = false)
{
    // A fixed UTC start keeps every event the same in time, so no chip row depends on the clock or
    // the machine's zone.
    const QDateTime start(QDate(2026, 3, 2), QTime(9, 0), Qt::UTC);
    CalendarEvent event(id, id, std::nullopt, start, start.addSecs(3600), false);
    event.calendarName = std::move(calendar);
    event.calendarColour = std::move(colour);
    // A local item is marked as an Apple calendar item with its own ID, and the "local items make
    // no chip" row expects googleCalendars to skip it even though it carries a name and a colour.
    if (local) {
        event.appleCalendar = true;
        event.appleCalendarID = QStringLiteral("work/uni");
    }
    return event;
}

QStringList namesOf(const QList<Chip> &chips)
{
    QStringList names;
    for (const Chip &chip : chips)
        names.append(chip.id + QLatin1Char('=') + chip.name + QLatin1Char('=') + chip.colourHex.value_or(QString()));
    return names;
}

// Turns (width, height) pairs into child sizes so each flow row fits on a few lines.
QList<QSize> sizes(std::initializer_list<std::pair<int, int>> list)
{
    QList<QSize> result;
    for (const auto &[w, h] : list)
        result.append(QSize(w, h));
    return result;
}

} // namespace

// Each foo_data slot declares columns and rows, and the matching foo slot reads them with QFETCH.
// The type named in QFETCH must be exactly the type given to addColumn for that column, or the
// test stops.
class TestMainRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // --- the Google chips ---

    void googleChips_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("items");
        QTest::addColumn<std::optional<QString>>("email");
        QTest::addColumn<QStringList>("expected");

        // Two events without a calendar name collapse into one chip, whose id is "google:primary"
        // and whose name is the signed-in account's email.
        QTest::newRow("primary named by the account") << QList<CalendarEvent>{item("a", {}), item("b", {})}
                                                      << std::optional<QString>("alex@example.edu")
                                                      << QStringList{"google:primary=alex@example.edu="};
        // Without an email, the primary chip's name falls back to "Google Calendar".
        QTest::newRow("primary without an account") << QList<CalendarEvent>{item("a", {})} << std::optional<QString>()
                                                    << QStringList{"google:primary=Google Calendar="};
        // Chip ids are "google:" plus the calendar name. After the primary chip, the expected
        // order puts "art" before "Maths 2" before "Maths 10", so numbers compare by value and
        // letter case is not decisive. A plain code-point sort would give "Maths 10", "Maths 2",
        // "art".
        QTest::newRow("primary first, then names with numbers by value")
            << QList<CalendarEvent>{item("1", QString("Maths 10")), item("2", QString("art")),
                                    item("3", QString("Maths 2")), item("4", {})}
            << std::optional<QString>("a@b.c")
            << QStringList{"google:primary=a@b.c=", "google:art=art=", "google:Maths 2=Maths 2=",
                           "google:Maths 10=Maths 10="};
        // The first event has no colour, so the chip takes the second event's "#7bd148". An absent
        // colour does not count as the first one seen, and the third event's colour is ignored.
        QTest::newRow("first colour seen wins, later ones never replace it")
            << QList<CalendarEvent>{item("1", QString("Lab")), item("2", QString("Lab"), QString("#7bd148")),
                                    item("3", QString("Lab"), QString("#ffad46"))}
            << std::optional<QString>() << QStringList{"google:Lab=Lab=#7bd148"};
        QTest::newRow("local items make no chip")
            << QList<CalendarEvent>{item("1", QString("Work"), QString("#123456"), true), item("2", QString("Lab"))}
            << std::optional<QString>() << QStringList{"google:Lab=Lab="};
        // An empty event list gives no chips at all, not even a primary one.
        QTest::newRow("no items") << QList<CalendarEvent>{} << std::optional<QString>() << QStringList{};
    }

    void googleChips()
    {
        QFETCH(QList<CalendarEvent>, items);
        QFETCH(std::optional<QString>, email);
        QFETCH(QStringList, expected);
        QCOMPARE(namesOf(googleCalendars(items, email)), expected);
    }

    void calendarOrderIgnoresCaseAndPutsPrimaryFirst()
    {
        const Chip primary{QStringLiteral("google:primary"), QStringLiteral("zed@x.y"), {}};
        const Chip art{QStringLiteral("google:Art"), QStringLiteral("Art"), {}};
        const Chip biology{QStringLiteral("google:biology"), QStringLiteral("biology"), {}};
        QVERIFY(calendarOrder(primary, art));
        QVERIFY(!calendarOrder(art, primary));
        QVERIFY(calendarOrder(art, biology));
        QVERIFY(!calendarOrder(biology, art));
    }

    // --- the flow ---

    void flow_data()
    {
        QTest::addColumn<QList<QSize>>("children");
        QTest::addColumn<std::optional<int>>("width");
        QTest::addColumn<QList<QRect>>("frames");
        QTest::addColumn<QSize>("size");

        // With no children, the height is 0 and the reported width is the given width, or 0 when
        // there is none.
        QTest::newRow("no children, a width") << QList<QSize>{} << std::optional<int>(200) << QList<QRect>{}
                                              << QSize(200, 0);
        QTest::newRow("no children, no width") << QList<QSize>{} << std::optional<int>() << QList<QRect>{}
                                               << QSize(0, 0);
        // Tracing with gaps of 6: the first child sits at x 0–50 and the second at 56–106, which
        // fits in 120. The third would end at 162, so it wraps to y = 20 + 6 = 26. The height is
        // 26 + 20 = 46, and the width reported is the given 120.
        QTest::newRow("wraps at the width") << sizes({{50, 20}, {50, 20}, {50, 20}}) << std::optional<int>(120)
                                            << QList<QRect>{{0, 0, 50, 20}, {56, 0, 50, 20}, {0, 26, 50, 20}}
                                            << QSize(120, 46);
        // Without a width nothing wraps, and the width is the extent of the last child, 112 + 50 =
        // 162.
        QTest::newRow("one line without a width") << sizes({{50, 20}, {50, 20}, {50, 20}}) << std::optional<int>()
                                                  << QList<QRect>{{0, 0, 50, 20}, {56, 0, 50, 20}, {112, 0, 50, 20}}
                                                  << QSize(162, 20);
        // The second child ends at 56 + 50 = 106, exactly the width, and stays on the line.
        // Together with the next row, this shows the fit test is right edge ≤ width.
        QTest::newRow("a child ending exactly at the edge stays")
            << sizes({{50, 20}, {50, 20}}) << std::optional<int>(106)
            << QList<QRect>{{0, 0, 50, 20}, {56, 0, 50, 20}} << QSize(106, 20);
        // With a width of 105, the same second child ends one point past the edge and moves to y
        // 26.
        QTest::newRow("one point over the edge wraps")
            << sizes({{50, 20}, {50, 20}}) << std::optional<int>(105)
            << QList<QRect>{{0, 0, 50, 20}, {0, 26, 50, 20}} << QSize(105, 46);
        // The 300-wide child cannot follow the first (46 + 300 > 200), so it starts a new line and
        // is cut to the full 200. The third child wraps again, because after a full-width child
        // the next x would be 206. Lines fall at y 0, 26 and 52, giving a height of 52 + 20 = 72.
        QTest::newRow("a child wider than the line is narrowed, alone on its line")
            << sizes({{40, 20}, {300, 20}, {40, 20}}) << std::optional<int>(200)
            << QList<QRect>{{0, 0, 40, 20}, {0, 26, 200, 20}, {0, 52, 40, 20}} << QSize(200, 72);
        // The first line is as tall as its tallest child (30), so the next line starts at 30 + 6 =
        // 36. Children keep their own heights and share the line's top, and the total is 36 + 20 =
        // 56.
        QTest::newRow("the tallest child sets the line, tops aligned")
            << sizes({{50, 10}, {50, 30}, {50, 20}}) << std::optional<int>(120)
            << QList<QRect>{{0, 0, 50, 10}, {56, 0, 50, 30}, {0, 36, 50, 20}} << QSize(120, 56);
    }

    void flow()
    {
        QFETCH(QList<QSize>, children);
        QFETCH(std::optional<int>, width);
        QFETCH(QList<QRect>, frames);
        QFETCH(QSize, size);
        // Both spacing arguments are 6 here, so every gap in the expected frames is 6.
        const FlowGeometry geometry = flowGeometry(children, width, 6, 6);
        QCOMPARE(geometry.frames, frames);
        QCOMPARE(geometry.size, size);
    }

    // --- texts ---

    void emptyState_data()
    {
        const Chip a{QStringLiteral("google:primary"), QStringLiteral("me"), {}};
        const Chip b{QStringLiteral("google:Lab"), QStringLiteral("Lab"), {}};
        QTest::addColumn<QList<Chip>>("chips");
        QTest::addColumn<QStringList>("hidden");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("allHidden");

        // With nothing hidden, the text is the plain "nothing scheduled" sentence, whatever the
        // chips are.
        QTest::newRow("nothing hidden") << QList<Chip>{a, b} << QStringList{}
                                        << "Nothing scheduled in the next 124 days." << false;
        // Only when every chip's id is in the hidden set do both the all-hidden text and
        // allCalendarsHidden apply.
        QTest::newRow("every chip hidden") << QList<Chip>{a, b} << QStringList{a.id, b.id}
                                           << "All calendars are hidden. Click a calendar above to show it." << true;
        QTest::newRow("one of two hidden")
            << QList<Chip>{a, b} << QStringList{b.id}
            << "Nothing to show. Some calendars are hidden — click them above to show them." << false;
        // A hidden key that matches no chip still selects the "some hidden" text, but
        // allCalendarsHidden stays false because chip a is shown.
        QTest::newRow("a leftover key without a chip")
            << QList<Chip>{a} << QStringList{QStringLiteral("google:Gone")}
            << "Nothing to show. Some calendars are hidden — click them above to show them." << false;
        // An empty chip list never counts as all hidden, even with keys in the set. The text is
        // the "some hidden" one.
        QTest::newRow("no chips, a key hidden")
            << QList<Chip>{} << QStringList{a.id}
            << "Nothing to show. Some calendars are hidden — click them above to show them." << false;
    }

    void emptyState()
    {
        QFETCH(QList<Chip>, chips);
        QFETCH(QStringList, hidden);
        QFETCH(QString, text);
        QFETCH(bool, allHidden);
        // The functions take a set, so the listed ids are turned into a QSet; a duplicate id would
        // collapse here.
        const QSet<QString> hiddenSet(hidden.begin(), hidden.end());
        QCOMPARE(emptyStateText(chips, hiddenSet), text);
        QCOMPARE(allCalendarsHidden(chips, hiddenSet), allHidden);
    }

    void signedOutMessages_data()
    {
        QTest::addColumn<bool>("justSignedOut");
        QTest::addColumn<bool>("everywhere");
        QTest::addColumn<bool>("keyringMissing");
        QTest::addColumn<QString>("message");
        // everywhere is true in this row but has no effect without justSignedOut, so the sign-in
        // prompt is expected.
        QTest::newRow("never signed out here")
            << false << true << false << "Sign in with your Google account to see your Vandrel, events and tasks.";
        QTest::newRow("signed out here") << true << false << false
                                         << "You are signed out. Your cached items have been cleared.";
        // After a sign-out with everywhere set, the all-devices message replaces the plain
        // signed-out one.
        QTest::newRow("signed out everywhere")
            << true << true << false
            << QString::fromUtf8("You are signed out on all your devices, and Vandrel’s access to your Google account "
                                 "has been removed.");
        // What to do first wins over what happened last.
        const QString noKeyring = QStringLiteral(
            "No keyring is running, and Vandrel keeps your Google sign-in only in one. Start a keyring that offers "
            "the Secret Service, such as GNOME Keyring or KWallet, then sign in.");
        QTest::newRow("no keyring") << false << false << true << noKeyring;
        // All three flags set still give the keyring message, so a missing keyring outranks both
        // sign-out flags.
        QTest::newRow("no keyring after a sign-out") << true << true << true << noKeyring;
    }

    void signedOutMessages()
    {
        QFETCH(bool, justSignedOut);
        QFETCH(bool, everywhere);
        QFETCH(bool, keyringMissing);
        QFETCH(QString, message);
        QCOMPARE(signedOutMessage(justSignedOut, everywhere, keyringMissing), message);
    }

    void header_data()
    {
        QTest::addColumn<bool>("signedIn");
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("refreshAndNew");
        QTest::addColumn<bool>("enabled");
        // The rows expect Refresh and New to show exactly when signed in, and the header to be
        // enabled exactly when not busy, whether signed in or not.
        QTest::newRow("signed in, idle") << true << false << true << true;
        QTest::newRow("signed in, busy") << true << true << true << false;
        QTest::newRow("signed out") << false << false << false << true;
        QTest::newRow("signed out, signing in") << false << true << false << false;
    }

    void header()
    {
        QFETCH(bool, signedIn);
        QFETCH(bool, busy);
        QFETCH(bool, refreshAndNew);
        QFETCH(bool, enabled);
        const HeaderState state = headerState(signedIn, busy);
        QCOMPARE(state.showsRefresh, refreshAndNew);
        QCOMPARE(state.showsNew, refreshAndNew);
        QCOMPARE(state.enabled, enabled);
    }

    void updatedStatusLine_data()
    {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<qsizetype>("count");
        QTest::addColumn<QString>("status");
        // A count of 1 still reads "1 items"; the line has no singular form.
        QTest::newRow("en_US, one item, no singular") << "en_US" << qsizetype(1) << QString::fromUtf8("Updated 2:05 PM · 1 items");
        QTest::newRow("en_GB") << "en_GB" << qsizetype(42) << QString::fromUtf8("Updated 14:05 · 42 items");
        // The instant has 33 seconds, yet every expected line stops at minutes, including in the C
        // locale.
        QTest::newRow("C, whose short form has seconds") << "C" << qsizetype(3) << QString::fromUtf8("Updated 14:05 · 3 items");
        // Zero is printed as "0 items", with no special empty wording.
        QTest::newRow("de_DE") << "de_DE" << qsizetype(0) << QString::fromUtf8("Updated 14:05 · 0 items");
    }

    void updatedStatusLine()
    {
        QFETCH(QString, locale);
        QFETCH(qsizetype, count);
        QFETCH(QString, status);
        // The default locale is set only for the call and put back to C before QCOMPARE. A failing
        // QCOMPARE returns from the slot, so restoring afterwards would leave the locale changed
        // for later tests.
        QLocale::setDefault(QLocale(locale));
        // The time of day is fixed at 14:05:33 and the date is today's, so the expected text
        // depends only on the time and the locale.
        const QDateTime instant(QDate::currentDate(), QTime(14, 5, 33), systemZone());
        QString text = updatedStatus(instant, count);
        QLocale::setDefault(QLocale::c());
        text.replace(QChar(0x202F), QLatin1Char(' ')); // some CLDR data puts a narrow space before PM
        QCOMPARE(text, status);
    }

    void signInFailures()
    {
        // A cancelled and a timed-out sign-in must be silent and give an empty status. An HTTP 400
        // refusal must be reported, with a "Sign-in failed. " prefix and without the server's
        // error code in the text.
        const auto cancelled = std::make_exception_ptr(SignInCancelled(SignInCancelled::Reason::Cancelled));
        const auto timedOut = std::make_exception_ptr(SignInCancelled(SignInCancelled::Reason::TimedOut));
        const auto refused = std::make_exception_ptr(AuthError::http(400, QStringLiteral("invalid_grant")));
        QVERIFY(isSilentSignInFailure(cancelled));
        QVERIFY(isSilentSignInFailure(timedOut));
        QCOMPARE(signInFailureStatus(cancelled), QString());
        QCOMPARE(signInFailureStatus(timedOut), QString());
        QVERIFY(!isSilentSignInFailure(refused));
        QVERIFY(signInFailureStatus(refused).startsWith(QLatin1String("Sign-in failed. ")));
        QVERIFY(!signInFailureStatus(refused).contains(QLatin1String("invalid_grant")));
    }

    void chipTexts()
    {
        // The help text names the action a click takes, so a shown chip says "Hide".
        QCOMPARE(chipHelpText(QStringLiteral("Lab"), true), QStringLiteral("Hide Lab in this window"));
        QCOMPARE(chipHelpText(QStringLiteral("Lab"), false), QStringLiteral("Show Lab in this window"));
        QCOMPARE(chipAccessibleValue(true), QStringLiteral("Shown"));
        QCOMPARE(chipAccessibleValue(false), QStringLiteral("Hidden"));
        // With true, toggledHiddenSet returns the set with the id added; with false, it returns
        // the set with the id removed. The next line removes "x" from the result of this call.
        const QSet<QString> hidden = toggledHiddenSet({QStringLiteral("x")}, QStringLiteral("y"), true);
        QCOMPARE(hidden, (QSet<QString>{QStringLiteral("x"), QStringLiteral("y")}));
        QCOMPARE(toggledHiddenSet(hidden, QStringLiteral("x"), false), QSet<QString>{QStringLiteral("y")});
    }

    void viewModes_data()
    {
        QTest::addColumn<QString>("raw");
        QTest::addColumn<TimetableViewMode>("mode");
        // Only the exact lower-case names map to a mode.
        QTest::newRow("list") << "list" << TimetableViewMode::List;
        QTest::newRow("month") << "month" << TimetableViewMode::Month;
        QTest::newRow("week") << "week" << TimetableViewMode::Week;
        // Any other value, including a case variant or an empty string, falls back to List.
        QTest::newRow("another case") << "Week" << TimetableViewMode::List;
        QTest::newRow("bogus") << "bogus" << TimetableViewMode::List;
        QTest::newRow("empty") << "" << TimetableViewMode::List;
    }

    void viewModes()
    {
        QFETCH(QString, raw);
        QFETCH(TimetableViewMode, mode);
        // Both sides are compared as int, so a failing row prints plain numbers.
        QCOMPARE(int(viewModeFromString(raw)), int(mode));
    }

    // --- the application ---

    void focusTarget_data()
    {
        // main is the reference window, and each variant below changes one trait of it. settings
        // differs from about only in its last field.
        const WindowTraits main{false, true, true, QStringLiteral("Vandrel"), false};
        WindowTraits minimized = main;
        minimized.minimized = true;
        const WindowTraits settings{false, true, true, QStringLiteral("Settings"), true};
        const WindowTraits about{false, true, true, QStringLiteral("About"), false};
        WindowTraits panel = minimized;
        panel.isPanel = true;
        WindowTraits untitled = minimized;
        untitled.titled = false;

        QTest::addColumn<QList<WindowTraits>>("windows");
        QTest::addColumn<std::optional<qsizetype>>("target");
        // No windows, or only the Settings and About windows, give no target.
        QTest::newRow("none") << QList<WindowTraits>{} << std::optional<qsizetype>();
        QTest::newRow("only Settings and About") << QList<WindowTraits>{settings, about} << std::optional<qsizetype>();
        // Among equal windows, the first index wins.
        QTest::newRow("neither minimised: the first") << QList<WindowTraits>{main, main} << std::optional<qsizetype>(0);
        // A minimised window is preferred over a visible one that comes earlier.
        QTest::newRow("the minimised one first") << QList<WindowTraits>{main, minimized} << std::optional<qsizetype>(1);
        // Settings is passed over even when it comes first, and main at index 1 is chosen.
        QTest::newRow("a minimised Settings window is never chosen")
            << QList<WindowTraits>{settings, main} << std::optional<qsizetype>(1);
        // The panel and the untitled window are both minimised copies, yet both are skipped for
        // the plain window at index 2.
        QTest::newRow("panels and untitled windows are skipped")
            << QList<WindowTraits>{panel, untitled, main} << std::optional<qsizetype>(2);
    }

    void focusTarget()
    {
        QFETCH(QList<WindowTraits>, windows);
        QFETCH(std::optional<qsizetype>, target);
        QCOMPARE(chooseFocusTarget(windows), target);
    }

    void launchArguments_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("link");
        QTest::addColumn<bool>("background");
        QTest::addColumn<int>("warnings");
        QTest::addColumn<QString>("error");
        QTest::newRow("nothing") << QStringList{} << QString() << false << 0 << QString();
        // A valid event link is kept as typed and compared fully encoded.
        QTest::newRow("an item link") << QStringList{"quorlet://event?id=abc"} << "quorlet://event?id=abc" << false << 0
                                      << QString();
        // Percent escapes in the id are kept, not decoded.
        QTest::newRow("an encoded id") << QStringList{"quorlet://event?id=a%2Fb%20c"} << "quorlet://event?id=a%2Fb%20c"
                                       << false << 0 << QString();
        // Qt's own options and their values ("offscreen", "Fusion", "800x600") must cause neither
        // a warning nor an error, so the values are not treated as stray words.
        QTest::newRow("Qt's own options are Qt's")
            << QStringList{"-platform", "offscreen", "-reverse", "--style", "Fusion", "-geometry", "800x600"}
            << QString() << false << 0 << QString();
        // An unknown option is an error, not a warning. Only the first line of the error is
        // compared, and the usage follows it.
        QTest::newRow("unknown option") << QStringList{"--frobnicate"} << QString() << false << 0
                                        << "vandrel: unknown option --frobnicate";
        // The error stands even beside a valid link, and the link is still parsed.
        QTest::newRow("unknown option beside a link")
            << QStringList{"quorlet://event?id=k", "--bogus"} << "quorlet://event?id=k" << false << 0
            << "vandrel: unknown option --bogus";
        // A word without a leading dash only adds one warning, and no error.
        QTest::newRow("unknown word") << QStringList{"frobnicate"} << QString() << false << 1 << QString();
        QTest::newRow("a lone dash is a word") << QStringList{"-"} << QString() << false << 1 << QString();
        // A link without an id, with an empty id, with another host or with an upper-case scheme
        // is not taken as a link; each adds one warning.
        QTest::newRow("no id") << QStringList{"quorlet://event"} << QString() << false << 1 << QString();
        QTest::newRow("empty id") << QStringList{"quorlet://event?id="} << QString() << false << 1 << QString();
        QTest::newRow("another host") << QStringList{"quorlet://settings?id=abc"} << QString() << false << 1
                                      << QString();
        QTest::newRow("upper-case scheme") << QStringList{"QUORLET://event?id=abc"} << QString() << false << 1
                                           << QString();
        // A stray word before a valid link gives one warning, and the link is still taken.
        QTest::newRow("a link and junk") << QStringList{"x", "quorlet://event?id=k"} << "quorlet://event?id=k" << false
                                         << 1 << QString();
        QTest::newRow("the start at login") << QStringList{"--background"} << QString() << true << 0 << QString();
        // Only the two-dash form means background, so "-background" is an unknown option.
        QTest::newRow("one dash is not it") << QStringList{"-background"} << QString() << false << 0
                                            << "vandrel: unknown option -background";
        QTest::newRow("at login with a link") << QStringList{"--background", "quorlet://event?id=k"}
                                              << "quorlet://event?id=k" << true << 0 << QString();
    }

    void launchArguments()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, link);
        QFETCH(bool, background);
        QFETCH(int, warnings);
        QFETCH(QString, error);
        const LaunchRequest request = parseLaunchArguments(arguments);
        // A missing link compares as an empty string, matching the rows that expect no link.
        QCOMPARE(request.link ? request.link->toString(QUrl::FullyEncoded) : QString(), link);
        QCOMPARE(request.background, background);
        QCOMPARE(request.warnings.size(), warnings);
        // Only the first line is compared, so the usage text after it does not have to be listed
        // in each row.
        QCOMPARE(request.error.section(QLatin1Char('\n'), 0, 0), error);
        // The usage follows an unknown option.
        QCOMPARE(request.error.contains(QLatin1String("\nUsage: vandrel ")), !error.isEmpty());
    }

    void printedArgumentsShowNoControlCharacters()
    {
        // The argument holds ESC (0x1b) and BEL (0x07) characters. Once as a word and once as an
        // option name, neither may reach the printed warning or error text.
        const LaunchRequest request = parseLaunchArguments({QStringLiteral("\x1b]0;pwned\x07")});
        QCOMPARE(request.warnings.size(), 1);
        QVERIFY(!request.warnings.first().contains(QChar(0x1b)));
        QVERIFY(!request.warnings.first().contains(QChar(0x07)));
        const LaunchRequest option = parseLaunchArguments({QStringLiteral("--\x1b]0;pwned\x07")});
        QVERIFY(option.error.startsWith(QStringLiteral("vandrel: unknown option --")));
        QVERIFY(!option.error.contains(QChar(0x1b)));
        QVERIFY(!option.error.contains(QChar(0x07)));
    }

    void headlessCommands()
    {
        // A command word such as "intent" or "ask" in first place makes the launch headless. The
        // same word inside a link, or an empty list, does not.
        QVERIFY(isHeadlessCommand({QStringLiteral("intent"), QStringLiteral("next-class")}));
        QVERIFY(isHeadlessCommand({QStringLiteral("ask"), QStringLiteral("what's next")}));
        QVERIFY(!isHeadlessCommand({QStringLiteral("quorlet://event?id=intent")}));
        QVERIFY(!isHeadlessCommand({}));
    }

    void handOverLines_data()
    {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("link");
        // A hand-over line is "activate", "background", or "open" followed by a link.
        QTest::newRow("activate") << QByteArray("activate") << true << QString();
        QTest::newRow("background") << QByteArray("background") << true << QString();
        QTest::newRow("open") << QByteArray("open quorlet://event?id=abc") << true << "quorlet://event?id=abc";
        // An open line with any scheme other than the event link, or with a malformed event link,
        // is rejected like an unknown word.
        QTest::newRow("open another scheme") << QByteArray("open file:///etc/passwd") << false << QString();
        QTest::newRow("open a malformed link") << QByteArray("open quorlet://event") << false << QString();
        QTest::newRow("anything else") << QByteArray("quit") << false << QString();
    }

    void handOverLines()
    {
        QFETCH(QByteArray, line);
        QFETCH(bool, accepted);
        QFETCH(QString, link);
        // A nullopt means the line was rejected, and only an accepted line's link is checked.
        const std::optional<LaunchRequest> request = decodeRequest(line);
        QCOMPARE(bool(request), accepted);
        if (request)
            QCOMPARE(request->link ? request->link->toString(QUrl::FullyEncoded) : QString(), link);
    }

    void handOverRoundTrip()
    {
        // The id holds an escaped character, and the request must survive encoding to a line and
        // decoding back with equal fields.
        const LaunchRequest request = parseLaunchArguments({QStringLiteral("quorlet://event?id=x%26y")});
        QCOMPARE(decodeRequest(encodeRequest(request)), request);
        // The empty request also survives the round trip.
        QCOMPARE(decodeRequest(encodeRequest(LaunchRequest{})), LaunchRequest{});
        const LaunchRequest atLogin = parseLaunchArguments({QStringLiteral("--background")});
        QCOMPARE(decodeRequest(encodeRequest(atLogin)), atLogin);
        // The background flag alone must survive the line format, or the request would decode as
        // the empty one.
        QVERIFY(decodeRequest(encodeRequest(atLogin)) != LaunchRequest{});
        // A link is handled as a link also when it comes with --background.
        const LaunchRequest linked
            = parseLaunchArguments({QStringLiteral("--background"), QStringLiteral("quorlet://event?id=k")});
        // Only the link is compared here, so this check says nothing about the background flag of
        // the decoded request.
        QCOMPARE(decodeRequest(encodeRequest(linked))->link, linked.link);
    }
};

// QTEST_GUILESS_MAIN runs the tests under a QCoreApplication, so no display is needed. Because the
// Q_OBJECT class lives in this .cpp file, its moc output is included at the end.
QTEST_GUILESS_MAIN(TestMainRules)
#include "test_main_rules.moc"
