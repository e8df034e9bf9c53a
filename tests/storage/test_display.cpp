/*
 * Checks the date, colour, contrast, focus-ring, window-size and text-formatting helpers, mostly
 * through data rows with a `_data` function each. initMain fixes the time zone to Europe/Berlin
 * before the application starts, and initTestCase makes en_US the default locale. Tests that
 * switch locale restore the default before comparing, because a failed QCOMPARE returns early and
 * would otherwise leave the next row in the wrong locale. The colour tests check both the exact
 * colour chosen and, through contrastRatio over seenOver, the contrast it reaches. The date tests
 * repeat each call with UTC input to show the result does not depend on the zone of the argument.
 */
#include "common/TestEnvironment.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/model/LocalTime.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <QLocale>
#include <QTest>

#include <cmath>
#include <limits>

using namespace vandrel;

namespace {

// Wall-clock time in the process's local zone, which is Berlin here; the time of day defaults to
// midnight.
QDateTime local(int y, int mo, int d, int h = 0, int mi = 0, int s = 0)
{
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s), Qt::LocalTime);
}

// Only Window and WindowText are set; every other role keeps QPalette's default.
QPalette palette(const QColor &window, const QColor &text)
{
    QPalette p;
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, text);
    return p;
}

// The doubles are narrowed to float for QColor::fromRgbF. Values outside 0..1 are passed through
// as given, which the colourHex clamping row relies on.
QColor rgbF(double r, double g, double b, double a = 1.0)
{
    return QColor::fromRgbF(float(r), float(g), float(b), float(a));
}

} // namespace

class TestDisplay : public QObject
{
    Q_OBJECT

public:
    // The zone this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZone("Europe/Berlin"); }

private slots:
    // A fixed default locale, so that expected texts in rows without their own locale do not
    // depend on the machine.
    void initTestCase() { QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates)); }

    void startOfPreviousMonth_data()
    {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDateTime>("expected");
        // The result is midnight on the first of the previous month; on 1 January that moves back
        // into December of the previous year.
        QTest::newRow("new year's midnight") << local(2025, 1, 1) << local(2024, 12, 1);
        QTest::newRow("last minute of March") << local(2025, 3, 31, 23, 59) << local(2025, 2, 1);
        // 30 March 2025 is a clock-change day in Berlin, so the start of the day is not 24 hours
        // from either neighbouring midnight.
        QTest::newRow("day of a clock change") << local(2025, 3, 30, 12) << local(2025, 2, 1);
        QTest::newRow("November") << local(2025, 11, 15, 8) << local(2025, 10, 1);
        QTest::newRow("leap February") << local(2024, 2, 29, 23) << local(2024, 1, 1);
    }

    void startOfPreviousMonth()
    {
        QFETCH(QDateTime, now);
        QFETCH(QDateTime, expected);
        QCOMPARE(vandrel::startOfPreviousMonth(now), expected);
        // The same instant whatever zone `now` is given in.
        QCOMPARE(vandrel::startOfPreviousMonth(now.toUTC()), expected);
    }

    void colourFromHex_data()
    {
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::addColumn<std::optional<QColor>>("expected");
        // "#1A2b3C" gives 0x1a = 26, 0x2b = 43 and 0x3c = 60.
        const std::optional<QColor> c1a2b3c = QColor(26, 43, 60);
        // Surrounding spaces and tabs are trimmed, case does not matter, and a single leading "#"
        // is optional.
        QTest::newRow("spaces and mixed case") << std::optional<QString>(QStringLiteral(" #1A2b3C ")) << c1a2b3c;
        QTest::newRow("no number sign") << std::optional<QString>(QStringLiteral("1a2b3c")) << c1a2b3c;
        QTest::newRow("tabs") << std::optional<QString>(QStringLiteral("\t#1a2b3c\t")) << c1a2b3c;
        QTest::newRow("white") << std::optional<QString>(QStringLiteral("#ffffff")) << std::optional<QColor>(Qt::white);
        QTest::newRow("absent") << std::optional<QString>() << std::optional<QColor>();
        // Rejected: a count other than six digits (five, or eight with alpha), a doubled "#",
        // non-hex characters, a sign, full-width digits, and colour names.
        QTest::newRow("five digits") << std::optional<QString>(QStringLiteral("#1a2b3")) << std::optional<QColor>();
        QTest::newRow("two number signs") << std::optional<QString>(QStringLiteral("##1a2b3c")) << std::optional<QColor>();
        QTest::newRow("with alpha") << std::optional<QString>(QStringLiteral("#1a2b3cff")) << std::optional<QColor>();
        QTest::newRow("not hex") << std::optional<QString>(QStringLiteral("#gg0000")) << std::optional<QColor>();
        // A trailing line break is not trimmed the way spaces and tabs are, so the string is
        // rejected.
        QTest::newRow("line break kept") << std::optional<QString>(QStringLiteral("#1a2b3c\n")) << std::optional<QColor>();
        QTest::newRow("sign inside") << std::optional<QString>(QStringLiteral("#-1a2b3")) << std::optional<QColor>();
        QTest::newRow("full-width digits") << std::optional<QString>(QStringLiteral("#１２３４５６")) << std::optional<QColor>();
        QTest::newRow("name") << std::optional<QString>(QStringLiteral("blue")) << std::optional<QColor>();
    }

    void colourFromHex()
    {
        QFETCH(std::optional<QString>, hex);
        QFETCH(std::optional<QColor>, expected);
        // std::optional's == makes two empty results compare equal, so the "absent" rows pass only
        // if nothing is returned.
        QCOMPARE(vandrel::colourFromHex(hex), expected);
    }

    void colourHex_data()
    {
        QTest::addColumn<std::optional<QColor>>("colour");
        QTest::addColumn<std::optional<QString>>("expected");
        QTest::newRow("none") << std::optional<QColor>() << std::optional<QString>();
        // 0.5 × 255 = 127.5 rounds to 128, which is 0x80.
        QTest::newRow("half is 80") << std::optional<QColor>(rgbF(0.5, 0.0, 1.0))
                                    << std::optional<QString>(QStringLiteral("#8000ff"));
        // Channels are clamped to 0..1 before scaling: 1.5 gives ff and -0.2 gives 00, while 0.2 ×
        // 255 = 51 gives 33.
        QTest::newRow("above one is ff, below zero 00")
            << std::optional<QColor>(rgbF(1.5, -0.2, 0.2)) << std::optional<QString>(QStringLiteral("#ff0033"));
        // Only the three colour channels appear; alpha 0x10 is dropped.
        QTest::newRow("alpha ignored") << std::optional<QColor>(QColor(0x12, 0xab, 0xef, 0x10))
                                       << std::optional<QString>(QStringLiteral("#12abef"));
    }

    void colourHex()
    {
        QFETCH(std::optional<QColor>, colour);
        // QTEST compares against the row's "expected" column directly, so no QFETCH is needed for
        // it.
        QTEST(vandrel::colourHex(colour), "expected");
    }

    // Text on a colour is white or black at 85 %, whichever reads better:
    // on every colour it reads at 4.5:1 at least (opaque black on the mid
    // greys where neither does). A mid colour such as lavender takes black.
    void textColourForHex_data()
    {
        QTest::addColumn<std::optional<QString>>("hex");
        QTest::addColumn<QColor>("expected");
        // Black at alpha 0.85, the usual dark text colour on a fill.
        const QColor black85 = rgbF(0, 0, 0, 0.85);
        const QColor white(Qt::white);
        const QColor paletteText(Qt::darkMagenta);
        QTest::newRow("light grey") << std::optional<QString>(QStringLiteral("#b3b3b3")) << black85;
        // #767676 on white measures about 4.54 (see the contrastRatio rows), just enough for white
        // text.
        QTest::newRow("just dark enough for white") << std::optional<QString>(QStringLiteral("#767676")) << white;
        // Between these greys, neither white nor 85 % black reaches 4.5:1, so opaque black is
        // expected.
        QTest::newRow("a mid grey: opaque black") << std::optional<QString>(QStringLiteral("#7a7a7a"))
                                                  << QColor(Qt::black);
        QTest::newRow("just light enough for 85 % black") << std::optional<QString>(QStringLiteral("#7e7e7e"))
                                                          << black85;
        QTest::newRow("banana") << std::optional<QString>(QStringLiteral("#f6bf26")) << black85;
        QTest::newRow("ticked grey") << std::optional<QString>(QStringLiteral("#bdbdbd")) << black85;
        QTest::newRow("lavender") << std::optional<QString>(QStringLiteral("#7986cb")) << black85;
        QTest::newRow("tomato") << std::optional<QString>(QStringLiteral("#d50000")) << white;
        QTest::newRow("grape") << std::optional<QString>(QStringLiteral("#8e24aa")) << white;
        // With no fill, or one that cannot be parsed, the palette's WindowText is returned; it is
        // dark magenta in the palette built below.
        QTest::newRow("absent") << std::optional<QString>() << paletteText;
        QTest::newRow("name") << std::optional<QString>(QStringLiteral("blue")) << paletteText;
    }

    void textColourForHex()
    {
        QFETCH(std::optional<QString>, hex);
        QFETCH(QColor, expected);
        const QColor text = vandrel::textColourForHex(hex, palette(Qt::white, Qt::darkMagenta));
        QCOMPARE(text, expected);
        // Only a parseable fill is checked for contrast; the text is measured as seenOver places
        // it on that fill.
        if (const std::optional<QColor> fill = vandrel::colourFromHex(hex))
            QVERIFY2(vandrel::contrastRatio(seenOver(text, *fill), *fill) >= readableContrast, qPrintable(fill->name()));
    }

    // Whatever the fill, its text colour reads at 4.5:1 at least.
    void textColourOnEveryFillReads()
    {
        // Each channel takes the values 0, 15, …, 255 (18 steps), giving 5832 fills. The message
        // names the fill and the ratio it reached.
        for (int r = 0; r < 256; r += 15) {
            for (int g = 0; g < 256; g += 15) {
                for (int b = 0; b < 256; b += 15) {
                    const QColor fill(r, g, b);
                    const double ratio = vandrel::contrastRatio(seenOver(textColourOn(fill), fill), fill);
                    QVERIFY2(ratio >= readableContrast, qPrintable(fill.name() + u' ' + QString::number(ratio)));
                }
            }
        }
    }

    // The keyboard's ring is the highlight where that stands out from what
    // lies under it (3:1), else the text colour on it: on a block filled in
    // the highlight it is not the highlight.
    void focusRingColour_data()
    {
        QTest::addColumn<QColor>("highlight");
        QTest::addColumn<QColor>("under");
        QTest::addColumn<bool>("highlighted");
        const QColor blue(0x30, 0x7a, 0xf0);
        // The same blue highlight is kept on both windows but replaced on a block of its own
        // colour and on the two blocks where it lacks 3:1.
        QTest::newRow("on the light window") << blue << QColor(0xf6, 0xf6, 0xf6) << true;
        QTest::newRow("on the dark window") << blue << QColor(0x2a, 0x2a, 0x2c) << true;
        QTest::newRow("on a block in the highlight") << blue << blue << false;
        QTest::newRow("on a block in peacock") << blue << QColor(0x03, 0x9b, 0xe5) << false;
        QTest::newRow("on a block in banana") << blue << QColor(0xf6, 0xbf, 0x26) << false;
    }

    void focusRingColour()
    {
        QFETCH(QColor, highlight);
        QFETCH(QColor, under);
        QFETCH(bool, highlighted);
        // The window is light and the text black; only the Highlight role varies between rows.
        QPalette p = palette(QColor(0xf6, 0xf6, 0xf6), Qt::black);
        p.setColor(QPalette::Highlight, highlight);
        const QColor ring = vandrel::focusRingColour(p, under);
        // The ring must equal the highlight exactly when the row says so, and in every case it
        // must reach 3:1 against what lies under it.
        QCOMPARE(ring == highlight, highlighted);
        QVERIFY2(vandrel::contrastRatio(seenOver(ring, under), under) >= 3.0, qPrintable(ring.name()));
    }

    // Text meant in a colour keeps it where it reads, and is moved towards
    // black or white only as far as 4.5:1 needs: the accents on the light
    // and the dark window, a translucent colour seen over its fill.
    void readableOn_data()
    {
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("fill");
        QTest::addColumn<bool>("kept");
        const QColor lightWindow(0xf6, 0xf6, 0xf6);
        const QColor darkWindow(0x2a, 0x2a, 0x2c);
        // A colour that already reads, such as black on white, is returned unchanged.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << true;
        QTest::newRow("highlight on the dark window") << QColor(0x30, 0x7a, 0xf0) << darkWindow << false;
        QTest::newRow("dark highlight on the dark window") << QColor(0x15, 0x53, 0x9e) << QColor(0x35, 0x35, 0x35)
                                                           << false;
        QTest::newRow("light orange on the light window") << rgbF(0.85, 0.40, 0.0) << lightWindow << false;
        QTest::newRow("dark orange on the dark window") << rgbF(1.0, 0.62, 0.25) << darkWindow << true;
        // Half-transparent white is judged as it looks over its fill: too faint on the light
        // window, readable on the dark one.
        QTest::newRow("white at half on the light window") << rgbF(1, 1, 1, 0.5) << lightWindow << false;
        QTest::newRow("white at half on the dark window") << rgbF(1, 1, 1, 0.5) << darkWindow << true;
        // A grey on an identical grey starts at 1:1 and has to be moved.
        QTest::newRow("grey on its own grey") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80) << false;
    }

    void readableOn()
    {
        QFETCH(QColor, text);
        QFETCH(QColor, fill);
        QFETCH(bool, kept);
        const QColor shown = vandrel::readableOn(text, fill);
        QVERIFY2(vandrel::contrastRatio(seenOver(shown, fill), fill) >= readableContrast, qPrintable(shown.name()));
        // `kept` requires the result to be the very same colour, not merely a similar one.
        QCOMPARE(shown == text, kept);
        if (!kept) // no further than needed
            QVERIFY2(vandrel::contrastRatio(shown, fill) < readableContrast + 0.1, qPrintable(QString::number(vandrel::contrastRatio(shown, fill))));
    }

    void accents_data()
    {
        // The column holds pointers to const AdaptiveColour, the objects returned by orangeAccent
        // and the other accents.
        QTest::addColumn<const AdaptiveColour *>("accent");
        QTest::addColumn<QColor>("light");
        QTest::addColumn<QColor>("dark");
        QTest::newRow("orange") << &orangeAccent() << rgbF(0.85, 0.40, 0.0) << rgbF(1.0, 0.62, 0.25);
        QTest::newRow("green") << &greenAccent() << rgbF(0.0, 0.30, 0.12) << rgbF(0.45, 0.82, 0.55);
        QTest::newRow("red") << &redAccent() << rgbF(0.55, 0.0, 0.0) << rgbF(1.0, 0.45, 0.42);
    }

    void accents()
    {
        QFETCH(const AdaptiveColour *, accent);
        QFETCH(QColor, light);
        QFETCH(QColor, dark);
        // A light window palette (f0f0f0 with black text) must resolve to the light variant, and a
        // dark one (202020 with eeeeee text) to the dark variant.
        QCOMPARE(accent->resolved(palette(QColor(0xf0, 0xf0, 0xf0), Qt::black)), light);
        QCOMPARE(accent->resolved(palette(QColor(0x20, 0x20, 0x20), QColor(0xee, 0xee, 0xee))), dark);
    }

    void contrastRatio_data()
    {
        QTest::addColumn<QColor>("a");
        QTest::addColumn<QColor>("b");
        QTest::addColumn<double>("ratio");
        // The ratio is the same in both orders: 21 for black and white, 1 for identical colours.
        QTest::newRow("black on white") << QColor(Qt::black) << QColor(Qt::white) << 21.0;
        QTest::newRow("white on black") << QColor(Qt::white) << QColor(Qt::black) << 21.0;
        QTest::newRow("alike") << QColor(0x80, 0x80, 0x80) << QColor(0x80, 0x80, 0x80) << 1.0;
        QTest::newRow("mid grey on white") << QColor(0x76, 0x76, 0x76) << QColor(Qt::white) << 4.54;
    }

    void contrastRatio()
    {
        QFETCH(QColor, a);
        QFETCH(QColor, b);
        QFETCH(double, ratio);
        // Results within 0.01 of the expected value pass, since the measured ratio is not a round
        // number.
        QVERIFY2(std::abs(vandrel::contrastRatio(a, b) - ratio) < 0.01, qPrintable(QString::number(vandrel::contrastRatio(a, b))));
    }

    // Secondary text keeps a placeholder colour that can be read, and is moved
    // towards the text colour only as far as needed for one that cannot.
    void readableSecondary_data()
    {
        QTest::addColumn<QColor>("window");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<QColor>("placeholder");
        QTest::addColumn<bool>("kept");
        // A placeholder that already reads is kept, and a pale or dark one is changed, whether it
        // is opaque or half transparent.
        QTest::newRow("light, readable") << QColor(Qt::white) << QColor(Qt::black) << QColor(0x60, 0x60, 0x60) << true;
        QTest::newRow("light, too pale") << QColor(Qt::white) << QColor(Qt::black) << QColor(0xc0, 0xc0, 0xc0) << false;
        QTest::newRow("dark, readable") << QColor(0x20, 0x20, 0x20) << QColor(0xee, 0xee, 0xee)
                                        << QColor(0xa0, 0xa0, 0xa0) << true;
        QTest::newRow("dark, 1.3:1") << QColor(0x32, 0x32, 0x32) << QColor(0xee, 0xee, 0xee)
                                     << QColor(0x4a, 0x4a, 0x4a) << false;
        QTest::newRow("dark, half-transparent text") << QColor(0x32, 0x32, 0x32) << QColor(0xee, 0xee, 0xee)
                                                     << QColor(0x30, 0x30, 0x30, 128) << false;
    }

    void readableSecondary()
    {
        QFETCH(QColor, window);
        QFETCH(QColor, text);
        QFETCH(QColor, placeholder);
        QFETCH(bool, kept);
        QPalette p = palette(window, text);
        p.setColor(QPalette::PlaceholderText, placeholder);
        const QColor shown = vandrel::readableSecondary(p);
        // The result must read at 4.5:1 against the window, measured directly without seenOver.
        QVERIFY2(vandrel::contrastRatio(shown, window) >= 4.5, qPrintable(shown.name()));
        QCOMPARE(shown == placeholder, kept);
        // Still secondary: less contrast than the text itself.
        QVERIFY(vandrel::contrastRatio(shown, window) < vandrel::contrastRatio(text, window));
    }

    // A window's first size within a screen's free area, title bar included:
    // 1366x768 with a 28 px panel, and 1280x900 at twice the scale.
    void fittedWindowSize_data()
    {
        QTest::addColumn<QSize>("wanted");
        // `available` is a screen's free area. The rows show the height capped at that area's
        // height minus 40 for the title bar, and the width capped at its width.
        QTest::addColumn<QRect>("available");
        QTest::addColumn<QSize>("fitted");
        QTest::newRow("roomy") << QSize(760, 720) << QRect(0, 0, 1920, 1050) << QSize(760, 720);
        // 740 − 40 = 700, so a wanted height of 720 becomes 700 while the width of 760 fits.
        QTest::newRow("1366x768") << QSize(760, 720) << QRect(0, 28, 1366, 740) << QSize(760, 700);
        // At twice the scale the area is 640 × 438: the width is cut to 640, and 438 − 40 gives a
        // height of 398.
        QTest::newRow("1280x900 at 2x") << QSize(760, 720) << QRect(0, 0, 640, 438) << QSize(640, 398);
        QTest::newRow("weekly editor, 1366x768") << QSize(500, 790) << QRect(0, 0, 1366, 740) << QSize(500, 700);
        // An empty QRect means no screen is known, and the wanted size is returned unchanged.
        QTest::newRow("no screen") << QSize(760, 720) << QRect() << QSize(760, 720);
    }

    void fittedWindowSize()
    {
        QFETCH(QSize, wanted);
        QFETCH(QRect, available);
        QFETCH(QSize, fitted);
        QCOMPARE(vandrel::fittedWindowSize(wanted, available), fitted);
    }

    void dayHeading_data()
    {
        QTest::addColumn<QDateTime>("day");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QString>("expected");
        const QDateTime now = local(2025, 1, 15, 18, 0);
        // The same calendar day gets the "Today · " prefix and the next day "Tomorrow · "; any
        // other day, including yesterday, gets the plain date.
        QTest::newRow("earlier today") << local(2025, 1, 15, 9, 0) << now << QStringLiteral("Today · Wednesday, Jan 15");
        QTest::newRow("midnight today") << local(2025, 1, 15) << now << QStringLiteral("Today · Wednesday, Jan 15");
        // 23:59 on the 16th is almost 30 hours after 18:00 on the 15th, yet it is "Tomorrow", so
        // the test compares calendar dates, not elapsed time.
        QTest::newRow("tomorrow late") << local(2025, 1, 16, 23, 59) << now << QStringLiteral("Tomorrow · Thursday, Jan 16");
        QTest::newRow("day after tomorrow") << local(2025, 1, 17) << now << QStringLiteral("Friday, Jan 17");
        QTest::newRow("yesterday") << local(2025, 1, 14, 23, 59) << now << QStringLiteral("Tuesday, Jan 14");
        QTest::newRow("tomorrow across the year")
            << local(2026, 1, 1, 8) << local(2025, 12, 31, 23, 30) << QStringLiteral("Tomorrow · Thursday, Jan 1");
        // 30 March 2025 has only 23 hours in Berlin, yet the next date is still "Tomorrow".
        QTest::newRow("tomorrow across a clock change")
            << local(2025, 3, 31, 0, 30) << local(2025, 3, 30, 1, 0) << QStringLiteral("Tomorrow · Monday, Mar 31");
    }

    void dayHeading()
    {
        QFETCH(QDateTime, day);
        QFETCH(QDateTime, now);
        QFETCH(QString, expected);
        QCOMPARE(vandrel::dayHeading(day, now), expected);
        // Passing both instants in UTC must give the same text, so both are turned into local
        // dates before comparing.
        QCOMPARE(vandrel::dayHeading(day.toUTC(), now.toUTC()), expected);
    }

    // The three fields come in the order and form each locale gives them.
    void dayHeadingFollowsTheLocale_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("Wednesday, Jan 15");
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral("Wednesday, 15 Jan");
        QTest::newRow("de_DE") << QLocale(QLocale::German, QLocale::Germany) << QStringLiteral("Mittwoch, 15. Jan.");
        QTest::newRow("fr_FR") << QLocale(QLocale::French, QLocale::France) << QStringLiteral("mercredi 15 janv.");
        QTest::newRow("ja_JP") << QLocale(QLocale::Japanese, QLocale::Japan) << QStringLiteral("1月15日水曜日");
        QTest::newRow("C") << QLocale::c() << QStringLiteral("Wednesday, Jan 15");
        // Serbian in Latin script must keep Latin letters.
        QTest::newRow("sr_Latn_RS keeps its script")
            << QLocale(QLocale::Serbian, QLocale::LatinScript, QLocale::Serbia) << QStringLiteral("sreda 15. jan");
    }

    void dayHeadingFollowsTheLocale()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        // The day falls two weeks after `now`, so no Today or Tomorrow prefix is added and only
        // the locale's date form is compared.
        const QString text = vandrel::dayHeading(local(2025, 1, 15, 12), local(2025, 1, 1, 12));
        // The default is restored before comparing, so a failed row does not leave its locale
        // behind for the next one.
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(text, expected);
    }

    // Times of day in three locales; the same local wall-clock time in every
    // zone the test runs in (the instant is passed in UTC too).
    void timesOfDay_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QDateTime>("instant");
        QTest::addColumn<QString>("shortText");
        QTest::addColumn<QString>("narrowText");
        const QLocale us(QLocale::English, QLocale::UnitedStates);
        const QLocale gb(QLocale::English, QLocale::UnitedKingdom);
        const QDateTime morning = local(2025, 9, 8, 9, 5);
        const QDateTime afternoon = local(2025, 9, 8, 14, 0);
        const QDateTime midnight = local(2025, 9, 8, 0, 0);
        // U+202F, the narrow no-break space that the narrow en_US form puts before its
        // single-letter "a" or "p".
        const QString nnbsp(QChar(0x202F));
        QTest::newRow("en_US morning") << us << morning << QStringLiteral("9:05 AM") << "9:05" + nnbsp + "a";
        QTest::newRow("en_US afternoon") << us << afternoon << QStringLiteral("2:00 PM") << "2:00" + nnbsp + "p";
        // Midnight on the 12-hour clock is shown as 12, not 0.
        QTest::newRow("en_US midnight") << us << midnight << QStringLiteral("12:00 AM") << "12:00" + nnbsp + "a";
        QTest::newRow("en_GB morning") << gb << morning << QStringLiteral("09:05") << QStringLiteral("09:05");
        QTest::newRow("en_GB afternoon") << gb << afternoon << QStringLiteral("14:00") << QStringLiteral("14:00");
        // C's short format carries seconds; they are left out, and the clock stays 24-hour.
        QTest::newRow("C morning") << QLocale::c() << local(2025, 9, 8, 9, 5, 30)
                                   << QStringLiteral("09:05") << QStringLiteral("09:05");
        // The C locale keeps the 24-hour clock in both forms.
        QTest::newRow("C afternoon") << QLocale::c() << afternoon << QStringLiteral("14:00") << QStringLiteral("14:00");
    }

    void timesOfDay()
    {
        QFETCH(QLocale, locale);
        QFETCH(QDateTime, instant);
        QFETCH(QString, shortText);
        QFETCH(QString, narrowText);
        QLocale::setDefault(locale);
        // Each text is produced from both the local and the UTC form of the instant, and all must
        // show the same local time.
        const QStringList texts{shortTime(instant), shortTime(instant.toUTC()), narrowTime(instant),
                                narrowTime(instant.toUTC())};
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(texts, (QStringList{shortText, shortText, narrowText, narrowText}));
    }

    void weekdayMonthDay_data()
    {
        QTest::addColumn<QLocale>("locale");
        QTest::addColumn<QString>("expected");
        QTest::newRow("en_US") << QLocale(QLocale::English, QLocale::UnitedStates) << QStringLiteral("Monday, Sep 8");
        // en_GB puts the day before the month and abbreviates September as "Sept".
        QTest::newRow("en_GB") << QLocale(QLocale::English, QLocale::UnitedKingdom) << QStringLiteral("Monday, 8 Sept");
        QTest::newRow("C") << QLocale::c() << QStringLiteral("Monday, Sep 8");
    }

    void weekdayMonthDay()
    {
        QFETCH(QLocale, locale);
        QFETCH(QString, expected);
        QLocale::setDefault(locale);
        const QString text = vandrel::weekdayMonthDay(QDate(2025, 9, 8));
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        QCOMPARE(text, expected);
    }

    void eventIDFromDeepLink_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<std::optional<QString>>("expected");
        // The id value is percent-decoded.
        QTest::newRow("percent-encoded") << QStringLiteral("quorlet://event?id=abc%20def") << std::optional<QString>(QStringLiteral("abc def"));
        // The first "id" item decides; later ones are ignored.
        QTest::newRow("first id wins") << QStringLiteral("quorlet://anything?x=1&id=7&id=8") << std::optional<QString>(QStringLiteral("7"));
        // An id item without "=" gives no id, while "id=" gives an empty string, which is distinct
        // from none.
        QTest::newRow("id without a value") << QStringLiteral("quorlet://event?id") << std::optional<QString>();
        QTest::newRow("id with an empty value") << QStringLiteral("quorlet://event?id=") << std::optional<QString>(QString());
        // The first "id" item has no value, so the result is none even though a later item has
        // one.
        QTest::newRow("valueless id first") << QStringLiteral("quorlet://event?id&id=8") << std::optional<QString>();
        // Unlike in queryItems, "+" is not turned into a space.
        QTest::newRow("plus stays") << QStringLiteral("quorlet://event?id=a+b") << std::optional<QString>(QStringLiteral("a+b"));
        // Item names are percent-decoded before comparing.
        QTest::newRow("encoded name") << QStringLiteral("quorlet://event?%69d=9") << std::optional<QString>(QStringLiteral("9"));
        QTest::newRow("other scheme") << QStringLiteral("https://event?id=1") << std::optional<QString>();
        // The scheme must match exactly as written in lower case, and the item name is
        // case-sensitive as well.
        QTest::newRow("scheme in capitals") << QStringLiteral("QUORLET://event?id=1") << std::optional<QString>();
        QTest::newRow("no query") << QStringLiteral("quorlet://event") << std::optional<QString>();
        QTest::newRow("no id item") << QStringLiteral("quorlet://event?ID=1") << std::optional<QString>();
        // A raw space makes the link invalid, and nothing is returned.
        QTest::newRow("not a URL") << QStringLiteral("quorlet://event?id=a b") << std::optional<QString>();
    }

    void eventIDFromDeepLink()
    {
        QFETCH(QString, link);
        QFETCH(std::optional<QString>, expected);
        QCOMPARE(vandrel::eventIDFromDeepLink(link), expected);
    }

    void durationText_data()
    {
        QTest::addColumn<double>("seconds");
        QTest::addColumn<QString>("expected");
        // Only whole minutes are shown, with seconds truncated: 59.9 gives 0m and 3599 gives 59m.
        QTest::newRow("59.9") << 59.9 << QStringLiteral("0m");
        QTest::newRow("60") << 60.0 << QStringLiteral("1m");
        QTest::newRow("3599") << 3599.0 << QStringLiteral("59m");
        // From one hour on, hours and minutes are both shown, even when the minutes are zero; 7500
        // s is 2 h and 300 s, so "2h 5m".
        QTest::newRow("3600") << 3600.0 << QStringLiteral("1h 0m");
        QTest::newRow("3660") << 3660.0 << QStringLiteral("1h 1m");
        QTest::newRow("7500") << 7500.0 << QStringLiteral("2h 5m");
        // Hours do not wrap at 24: 100799.9 s is 27 h (97200 s) plus 59 min (3540 s), with the
        // remaining 59.9 s dropped.
        QTest::newRow("27h 59m") << 100799.9 << QStringLiteral("27h 59m");
        // Negative and NaN inputs both give "0m".
        QTest::newRow("-3600") << -3600.0 << QStringLiteral("0m");
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << QStringLiteral("0m");
    }

    void durationText()
    {
        QFETCH(double, seconds);
        QFETCH(QString, expected);
        QCOMPARE(vandrel::durationText(seconds), expected);
    }
};

// QTEST_MAIN calls TestDisplay::initMain before the application is created, so the zone is set
// before anything reads local time.
QTEST_MAIN(TestDisplay)
#include "test_display.moc"
