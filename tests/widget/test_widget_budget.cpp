// Offscreen renders of the families at their window sizes with full line
// budgets: every row placed inside the content area, nothing clipped. The
// PNGs go to build/screenshots for a look.
#include "common/TestEnvironment.h"

#include "WidgetFixtures.h"

#include "Tessaly/views/FamilyPainter.h"
#include "Tessaly/views/FamilyView.h"
#include "Tessaly/views/WidgetWindow.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <QApplication>
#include <QDir>
#include <QScopeGuard>
#include <QTest>
#include <QToolButton>

using namespace tessaly;
using namespace widgettest;

namespace {

// All-day items with ids made of the prefix and the index, and long numbered titles, on the day
// `days` after the fixture day. For example, tasks(2, 1, "n") gives n0 and n1, titled chapter 1
// and chapter 2, both on the next day.
QList<CalendarEvent> tasks(int count, int days, const QString &prefix)
{
    QList<CalendarEvent> items;
    for (int i = 0; i < count; ++i)
        items << allDay(prefix + QString::number(i), QStringLiteral("Reading: chapter %1 and the notes").arg(i + 1), days);
    return items;
}

// The i-th class runs from 11+i o'clock to 50 minutes past. Each has a location, and every odd one
// has an event colour, so rows with and without a fill alternate. The hour grows with i, so counts
// above 13 leave the valid hour range.
QList<CalendarEvent> classes(int count, int days, const QString &prefix)
{
    QList<CalendarEvent> items;
    for (int i = 0; i < count; ++i) {
        CalendarEvent e = timed(prefix + QString::number(i), QStringLiteral("MUSC-42%1 Ethnomusicology").arg(i),
                                QTime(11 + i, 0).toString(QStringLiteral("HH:mm")),
                                QTime(11 + i, 50).toString(QStringLiteral("HH:mm")), days);
        e.location = QStringLiteral("Harrow Hall 11-45%1").arg(i);
        if (i % 2)
            e.eventColour = QStringLiteral("#039be5");
        items << e;
    }
    return items;
}

// Creates the screenshot folder on demand. The result of mkpath is not checked, so a folder that
// cannot be made shows up only as a failed save in the caller.
QString screenshotPath(const QString &name)
{
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    QDir().mkpath(folder);
    return folder + QLatin1Char('/') + name + QStringLiteral(".png");
}

} // namespace

// Each render keeps its view and its link areas in members, so the slot that called render can
// inspect them afterwards.
class TestWidgetBudget : public QObject
{
    Q_OBJECT

public:
    // The zone and locale this test is written for, whatever the environment holds.
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private:
    // Copied out of the view by render; the slots read the rects and URLs from it.
    QList<LinkArea> m_links; // of the last render
    // Kept alive after render so that placedTexts() can still be read; the next render replaces
    // it.
    std::unique_ptr<FamilyView> m_view; // the last render's

    // Renders the family, saves the PNG and checks that everything placed is
    // inside the content area.
    void render(WidgetFamily family, const QList<CalendarEvent> &events, const QString &date, const QString &name,
                RenderingMode mode = RenderingMode::FullColour, bool signedIn = true)
    {
        // A fresh view for each render, so nothing from an earlier data row carries over.
        m_view = std::make_unique<FamilyView>(family);
        FamilyView &view = *m_view;
        view.setRenderingMode(mode);
        const QDateTime now = at(date);
        // A fixed clock makes everything the view derives from the time depend only on the data
        // row, not on when the test runs.
        view.setClock([now] { return now; });
        CalendarEntry e = entry(now, events);
        e.signedIn = signedIn;
        view.setEntry(e);
        // Sizes the view to the family's own window size; grab() then paints at that size, and the
        // bounds check below is about that layout.
        view.resize(familySize(family));
        const QPixmap pixmap = view.grab();
        QVERIFY(pixmap.save(screenshotPath(name)));
        m_links = view.linkAreas();
        QRectF content = view.contentRect();
        // For the Large family the bottom edge is pulled up by 10, so its rows must also end at
        // least that far above the content area's bottom.
        if (family == WidgetFamily::Large)
            content.adjust(0, 0, 0, -10);
        // Allows half a pixel on each side for fractional geometry. Every placed rect must lie
        // inside that, and the message names the render and both rectangles.
        for (const QRectF &placed : view.placed())
            QVERIFY2(content.adjusted(-0.5, -0.5, 0.5, 0.5).contains(placed),
                     qPrintable(QStringLiteral("%1: (%2, %3, %4×%5) outside (%6, %7, %8×%9)")
                                    .arg(name).arg(placed.x()).arg(placed.y()).arg(placed.width()).arg(placed.height())
                                    .arg(content.x()).arg(content.y()).arg(content.width()).arg(content.height())));
    }

private Q_SLOTS:
    void initTestCase()
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        // As the program does, before its first view.
        setUpSymbolIcons();
    }

    void medium_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        // Each name also becomes the PNG's file name.
        QTest::addColumn<QString>("name");
        QTest::newRow("seven rows") << tasks(7, 0, "t") << "medium-seven-rows";
        QTest::newRow("five rows, Tomorrow and one row") << tasks(5, 0, "t") + tasks(1, 1, "n") << "medium-tomorrow";
        QTest::newRow("nothing today, four rows tomorrow") << tasks(6, 1, "n") << "medium-nothing-today";
        QTest::newRow("three classes and a task") << classes(3, 0, "c") + tasks(1, 0, "t") << "medium-classes";
        QTest::newRow("one item: ownLine") << classes(1, 0, "c") << "medium-own-line";
    }

    void medium()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QString, name);
        // Renders the Medium family at 10:30, before the 11:00 classes from `classes`.
        render(WidgetFamily::Medium, events, "10:30", name);
    }

    void large_data()
    {
        QTest::addColumn<QList<CalendarEvent>>("events");
        QTest::addColumn<QString>("name");
        QTest::newRow("18 rows on one day and +N more") << tasks(24, 0, "t") << "large-one-day";
        QList<CalendarEvent> week;
        // One class on each of five days from the fixture day on; an all-day task is then added on
        // the last of them (day 4).
        for (int day = 0; day < 5; ++day)
            week += classes(day == 0 ? 1 : 1, day, QStringLiteral("d%1-").arg(day));
        week += tasks(1, 4, "x");
        QTest::newRow("five days filled to 20 lines") << week << "large-five-days";
    }

    void large()
    {
        QFETCH(QList<CalendarEvent>, events);
        QFETCH(QString, name);
        // Renders the Large family at 09:30.
        render(WidgetFamily::Large, events, "09:30", name);
    }

    void small_data()
    {
        QTest::addColumn<QString>("date");
        // Two times before the sample class, which runs 11:00–13:50, and one during it.
        const QStringList dates{"08:30", "10:00", "12:30"};
        for (const QString &date : dates)
            QTest::newRow(qPrintable(date)) << date;
    }

    void small()
    {
        QFETCH(QString, date);
        const QList<CalendarEvent> samples{allDay("1", "MUSC-424 Reading: Ch. 1"),
                                           timed("2", "Ethnomusicology (MUSC-424)", "11:00", "13:50"),
                                           timed("3", "Student Jazz Jam", "15:00", "16:30")};
        // The colon is removed from the file name, so "10:00" gives small-1000.
        render(WidgetFamily::Small, samples, date, QStringLiteral("small-%1").arg(date).remove(QLatin1Char(':')));
    }

    // A class with its countdown under the date leaves room for both local
    // lines at this size in the usual font, and for the first alone in a
    // larger one.
    void smallLocalLines_data()
    {
        QTest::addColumn<double>("fontScale");
        QTest::addColumn<int>("lines");
        QTest::newRow("usual font: both") << 1.0 << 2;
        QTest::newRow("larger font: the first alone") << 1.25 << 1;
    }

    void smallLocalLines()
    {
        QFETCH(double, fontScale);
        QFETCH(int, lines);
        // Scales the application font for this row only. The scope guard restores it even when a
        // QCOMPARE returns early, so later slots render in the usual font.
        const QFont usual = QApplication::font();
        QFont larger = usual;
        larger.setPointSizeF(usual.pointSizeF() * fontScale);
        QApplication::setFont(larger);
        const auto restore = qScopeGuard([&usual] { QApplication::setFont(usual); });
        const QList<CalendarEvent> events{local("l1", "Choir rehearsal", "13:00", "14:00"),
                                          timed("g", "Ethnomusicology (MUSC-424)", "14:00", "15:00"),
                                          local("l2", "Band practice", "16:00", "17:00")};
        render(WidgetFamily::Small, events, "12:30", QStringLiteral("small-local-lines-%1").arg(lines));
        QStringList links;
        for (const LinkArea &link : std::as_const(m_links))
            links << link.url;
        // There is one link besides the local lines. l1 must always be among the links, and l2
        // only when both local lines fit.
        QCOMPARE(links.size(), 1 + lines);
        QVERIFY(links.contains(vandrel::eventDeepLink(QStringLiteral("l1"))));
        QCOMPARE(links.contains(vandrel::eventDeepLink(QStringLiteral("l2"))), lines == 2);
    }

    void wrappedLines_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("width");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<bool>("ellipsis");
        const QString long_ = QStringLiteral("Class 00 with a fairly long descriptive title");
        // Columns are text, width, maxLines, the expected number of lines and whether the last
        // line ends in an ellipsis. For example, at width 90 the long title needs more than two
        // lines, so with maxLines 2 it is cut to two lines and the second one ends in "…".
        QTest::newRow("fits one line") << "Lab" << 150.0 << 2 << 1 << false;
        QTest::newRow("two lines, no more") << long_ << 180.0 << 2 << 2 << false;
        QTest::newRow("too long for two") << long_ << 90.0 << 2 << 2 << true;
        QTest::newRow("too long for one") << long_ << 90.0 << 1 << 1 << true;
        // A single word wider than the width must still be broken across both lines and end in an
        // ellipsis.
        QTest::newRow("one word wider than the width") << "Ethnomusicologically" << 40.0 << 2 << 2 << true;
    }

    void wrappedLines()
    {
        QFETCH(QString, text);
        QFETCH(double, width);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(bool, ellipsis);
        // The same Caption demi-bold font is used both for wrapping and for measuring the lines
        // below.
        const QFont font = styleFont(Style::Caption, QFont::DemiBold);
        const QStringList wrapped = vandrel::wrappedLines(text, font, width, maxLines);
        QCOMPARE(wrapped.size(), lines);
        for (const QString &line : wrapped)
            QVERIFY2(QFontMetricsF(font).horizontalAdvance(line) <= width + 0.01, qPrintable(line));
        QCOMPARE(wrapped.last().endsWith(QChar(0x2026)), ellipsis);
        // Only the last line is cut; what is shown is the text's beginning.
        QString shown = wrapped.join(QString()).remove(QChar(0x2026)).remove(QLatin1Char(' '));
        // Spaces are stripped on both sides, so where the breaks fall does not matter; what
        // remains of the lines must be a prefix of the text.
        QVERIFY2(QString(text).remove(QLatin1Char(' ')).startsWith(shown), qPrintable(wrapped.join(QLatin1Char('|'))));
    }

    // A title too long for its two lines ends with "…" on the second; the
    // title's lines and the big countdown lie inside the row (or the card),
    // whole, also when the countdown is taller than the rest of the row.
    void titlesAndCountdownsFit_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("place");
        QTest::addColumn<QString>("colour");
        QTest::addColumn<int>("lines");
        QTest::addColumn<QString>("name");
        const QString long_ = QStringLiteral("Class 00 with a fairly long descriptive title for the whole term, "
                                             "taught in two rooms");
        QTest::newRow("small card") << WidgetFamily::Small << long_ << true << "" << 2 << "small-long-title";
        QTest::newRow("medium single item") << WidgetFamily::Medium << long_ << true << "" << 2 << "medium-long-title";
        QTest::newRow("medium single item on a fill") << WidgetFamily::Medium << long_ << true << "#039be5" << 2
                                                      << "medium-long-title-fill";
        QTest::newRow("a short row on a fill") << WidgetFamily::Medium << "Lab" << false << "#039be5" << 1
                                               << "medium-short-row-fill";
    }

    void titlesAndCountdownsFit()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(QString, title);
        QFETCH(bool, place);
        QFETCH(QString, colour);
        QFETCH(int, lines);
        QFETCH(QString, name);
        // Starts 30 minutes after the 10:30 render time; that interval is what the countdown text
        // below shows.
        CalendarEvent item = timed("c", title, "11:00", "11:50");
        if (place)
            item.location = QStringLiteral("Harrow Hall 11-452");
        if (!colour.isEmpty())
            item.eventColour = colour;
        render(family, {item}, "10:30", name);
        // With a single item, the first link area is its row, or the card in Small. On a fill the
        // area is inset by 6 horizontally and 2 vertically, so the texts must also stay inside the
        // fill's padding.
        QRectF inside = m_links.first().rect;
        if (!colour.isEmpty())
            inside.adjust(6, 2, -6, -2);
        QStringList titleLines;
        bool countdown = false;
        for (const PlacedText &text : m_view->placedTexts()) {
            QVERIFY2(inside.adjusted(-0.5, -0.5, 0.5, 0.5).contains(text.rect),
                     qPrintable(QStringLiteral("\"%1\" at y %2–%3 outside %4–%5")
                                    .arg(text.text).arg(text.rect.top()).arg(text.rect.bottom())
                                    .arg(inside.top()).arg(inside.bottom())));
            // The Medium row's countdown is made of the two texts "Starts in" and "0:30:00" (10:30
            // to 11:00); every other placed text counts as a title line.
            if (text.text == QLatin1String("Starts in") || text.text == QLatin1String("0:30:00"))
                countdown = true;
            else
                titleLines << text.text;
        }
        // Only the Medium family places the countdown texts here; the Small card must not.
        QCOMPARE(countdown, family == WidgetFamily::Medium);
        QCOMPARE(titleLines.size(), lines);
        // The first line is the beginning of the title. Two lines mean it was cut, so the second
        // ends in "…", while a one-line title such as "Lab" has none.
        QVERIFY(title.startsWith(titleLines[0]));
        QCOMPARE(titleLines.last().endsWith(QChar(0x2026)), lines == 2);
    }

    void rowGallery_data()
    {
        QTest::addColumn<RenderingMode>("mode");
        QTest::newRow("full colour") << RenderingMode::FullColour;
        QTest::newRow("accented") << RenderingMode::Accented;
    }

    void rowGallery()
    {
        QFETCH(RenderingMode, mode);
        CalendarEvent coloured = timed("c", "MUSC-424 Lecture", "10:00", "11:00");
        coloured.eventColour = QStringLiteral("#f6bf26");
        coloured.location = QStringLiteral("Room 4");
        CalendarEvent done = timed("d", "Completed lab", "09:00", "09:50");
        done.completed = true;
        done.eventColour = QStringLiteral("#d50000");
        const QList<CalendarEvent> items{allDay("a", "MUSC-424 Reading: Ch. 1"), done, coloured,
                                         timedTask("q", "MUSC-424 Quiz: Unit 1", "10:00"),
                                         local("l", "Choir rehearsal", "12:00", "13:00")};
        // A fixed 380×330 image that holds three blocks of rows; the check after the loop fails if
        // they run past its bottom.
        QImage image(380, 330, QImage::Format_ARGB32_Premultiplied);
        const QPalette palette = QApplication::palette();
        image.fill(WidgetColours::from(palette).background);
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        const CalendarEntry e = entry(at("09:30"), items);
        const PaintContext context{WidgetColours::from(palette), mode, at("09:30"), berlin};
        double y = 8;
        // Inline and DetailLine draw all five items, and OwnLine draws only the coloured lecture.
        // Each row's height comes from rowHeight for a 364-wide rect (380 minus 8 on each side),
        // with 4 between rows and 8 after each block.
        for (const RowLayout layout : {RowLayout::Inline, RowLayout::DetailLine, RowLayout::OwnLine}) {
            for (const CalendarEvent &item : layout == RowLayout::OwnLine ? QList{coloured} : items) {
                const RowModel row = itemRowModel(item, layout, e, mode);
                const QRectF rect(8, y, 364, rowHeight(row, 364));
                paintRow(painter, rect, row, item, e, context);
                y += rect.height() + 4;
            }
            y += 8;
        }
        painter.end();
        // `y` is where the next row would start, so staying under 330 means every painted row fits
        // in the image.
        QVERIFY(y < image.height());
        QVERIFY(image.save(screenshotPath(mode == RenderingMode::FullColour ? "rows-full-colour" : "rows-accented")));
    }

    void signedOutPromptAndRefreshButton_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<bool>("button");
        QTest::newRow("small") << WidgetFamily::Small << false;
        QTest::newRow("medium") << WidgetFamily::Medium << true;
        QTest::newRow("large") << WidgetFamily::Large << true;
    }

    void signedOutPromptAndRefreshButton()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(bool, button);
        FamilyView view(family);
        // Small has no refresh button; Medium and Large have one, with this tooltip.
        QCOMPARE(view.refreshButton() != nullptr, button);
        if (button)
            QCOMPARE(view.refreshButton()->toolTip(), QStringLiteral("Refresh Calendar"));
        // An empty entry with signedIn false renders the signed-out state, and render's bounds
        // check applies to it as well.
        render(family, {}, "10:00", QStringLiteral("signed-out-") + familyName(family), RenderingMode::FullColour, false);
    }

    // A render shows the window's symbols: the theme's icons for the refresh
    // button and the sign-in prompt, not stand-in glyphs.
    void theRenderMatchesTheWindow_data()
    {
        QTest::addColumn<WidgetFamily>("family");
        QTest::addColumn<bool>("signedIn");
        QTest::newRow("medium") << WidgetFamily::Medium << true;
        QTest::newRow("large-signed-out") << WidgetFamily::Large << false;
        QTest::newRow("small-signed-out") << WidgetFamily::Small << false;
    }

    void theRenderMatchesTheWindow()
    {
        QFETCH(WidgetFamily, family);
        QFETCH(bool, signedIn);
        const QDateTime now = at("10:30");
        CalendarEntry e = entry(now, {timed("c", "Lecture", "11:00", "11:50")});
        e.signedIn = signedIn;
        WidgetWindow window(family);
        window.view()->setClock([now] { return now; });
        window.view()->setEntry(e);
        window.show();
        // Waits until the window is exposed, so the grab is taken from a shown window.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage shown = window.grab().toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage rendered = renderFamily(family, e, RenderingMode::FullColour, now).toImage()
                                    .convertToFormat(QImage::Format_ARGB32);
        QVERIFY(rendered.save(screenshotPath(QStringLiteral("render-") + QTest::currentDataTag())));
        QVERIFY(shown.save(screenshotPath(QStringLiteral("window-") + QTest::currentDataTag())));
        QCOMPARE(rendered.size(), shown.size());
        // The offscreen renderFamily output must equal the shown window pixel for pixel, which
        // relies on both using the same `now`.
        QVERIFY(rendered == shown);
        // Checked only where the family has a refresh button: it must carry an icon and no text.
        if (QToolButton *refresh = window.view()->refreshButton()) {
            QVERIFY(!refresh->icon().isNull());
            QVERIFY(refresh->text().isEmpty());
        }
        // The sign-in prompt's symbol must give a non-null pixmap at 20 px.
        QVERIFY(!symbolPixmap(QStringLiteral("person.crop.circle.badge.plus"), 20, Qt::black).isNull());
    }

    void aClickOpensTheItemsLink()
    {
        FamilyView view(WidgetFamily::Medium);
        const QDateTime now = at("08:30");
        view.setClock([now] { return now; });
        view.setEntry(entry(now, {allDay("1", "MUSC-424 Reading: Ch. 1"),
                                  timed("2", "Ethnomusicology (MUSC-424)", "11:00", "13:50")}));
        view.resize(familySize(WidgetFamily::Medium));
        // Lays out and paints the view at its size before the link areas are read, as render does.
        view.grab();
        QStringList opened;
        connect(&view, &FamilyView::linkActivated, &view, [&opened](const QString &url) { opened << url; });
        // Index 1 is the second item, the timed class with id 2. Clicking its centre must emit
        // linkActivated exactly once, with that item's link.
        const LinkArea second = view.linkAreas().at(1);
        QTest::mouseClick(&view, Qt::LeftButton, {}, second.rect.center().toPoint());
        QCOMPARE(opened, QStringList{QStringLiteral("quorlet://event?id=2")});
    }
};

// QTEST_MAIN calls initMain before it creates the application, so the zone and locale are set
// before any widget exists.
QTEST_MAIN(TestWidgetBudget)
#include "test_widget_budget.moc"
