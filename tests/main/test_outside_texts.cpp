// Titles, places and names come from anyone: an invitation, a calendar file.
// Every view shows them as typed, never reads them as rich text, and lays out
// only a bounded start of a long one.
#include "Tessaly/core/FamilyModels.h"
#include "Tessaly/core/RowModel.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/data/texts/TerminalText.h"
#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/EventListModel.h"
#include "Vandrel/main/views/RowPresentation.h"
#include "Vandrel/main/views/WeekLayout.h"
#include "Vandrel/menubar/MenuBarTexts.h"
#include "common/TestEnvironment.h"

#include <QApplication>
#include <QTest>

using namespace vandrel;

namespace {

const QDateTime now(QDate(2026, 3, 10), QTime(8, 0), Qt::UTC);

enum class Site { WindowRow, ListToolTip, WeekLabel, WidgetRow, WidgetLine, WidgetCard, TrayRow };

// A class with `text` in its title and place, and a quiz of its course.
QList<CalendarEvent> classAndQuiz(const QString &text)
{
    CalendarEvent cls(QStringLiteral("cls"), QStringLiteral("CHEM101 Tutorial ") + text, std::nullopt,
                      now.addSecs(1800), now.addSecs(5400), false);
    cls.calendarName = QStringLiteral("Classes");
    cls.location = QStringLiteral("Room ") + text;
    CalendarEvent quiz(QStringLiteral("quiz"), QStringLiteral("CHEM101 Quiz: ") + text, std::nullopt, cls.start,
                       cls.start.addSecs(3600), false);
    quiz.isFree = true;
    return {cls, quiz};
}

// The texts a site lays out for the class and its quiz.
QStringList shownTexts(Site site, const QList<CalendarEvent> &items)
{
    const CalendarEvent &cls = items[0];
    const CalendarEvent &quiz = items[1];
    const tessaly::CalendarEntry entry(now, items, true);
    QStringList texts;
    switch (site) {
    case Site::WindowRow: {
        const views::RowPresentation row = views::rowPresentation(cls, {quiz}, now, {}, views::ViewColours::from(QPalette()));
        texts << row.title << row.location;
        for (const views::TopicLine &line : row.topicLines)
            texts << line.text;
        break;
    }
    case Site::ListToolTip: {
        views::EventListModel model;
        model.setClock([] { return now; });
        model.setList(views::buildDayList(upcomingEvents(items, now), now));
        texts << model.data(model.index(model.list().rowOf(cls.id)), Qt::ToolTipRole).toString();
        break;
    }
    case Site::WeekLabel:
        texts << views::weekItemLabel(cls) << views::weekItemLabel(quiz);
        break;
    case Site::WidgetRow:
        for (const tessaly::RowLayout layout : {tessaly::RowLayout::DetailLine, tessaly::RowLayout::OwnLine}) {
            const tessaly::RowModel row = tessaly::itemRowModel(cls, layout, entry, tessaly::RenderingMode::FullColour);
            texts << row.title << row.timeLine.value_or(QString()) << row.featuredDetails;
            for (const tessaly::TopicLine &line : row.topics)
                texts << line.title;
        }
        break;
    case Site::WidgetLine:
        texts << tessaly::compactLine(cls, now);
        break;
    case Site::WidgetCard:
        texts << tessaly::smallModel(entry, QTimeZone::systemTimeZone()).card.value_or(tessaly::SmallCard()).title;
        break;
    case Site::TrayRow:
        texts << eventTitleText(cls).plain() << menubar::menuRowTimeText(cls) << menubar::labelTitle(cls);
        break;
    }
    texts.removeAll(QString());
    return texts;
}

qsizetype longestRun(const QString &text, QChar c)
{
    qsizetype longest = 0;
    qsizetype run = 0;
    for (const QChar d : text) {
        run = d == c ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

} // namespace

Q_DECLARE_METATYPE(Site)

class TestOutsideTexts : public QObject
{
    Q_OBJECT

public:
    static void initMain() { testenv::useZoneAndLocale("Europe/Berlin", "en_US.UTF-8"); }

private Q_SLOTS:
    // A title and a place of a million characters, or of one letter under
    // 60,000 combining marks: each text a view lays out is a bounded start.
    void longTextsAreCutBeforeTheyAreLaidOut_data()
    {
        QTest::addColumn<Site>("site");
        QTest::addColumn<QString>("text");
        const QString million(1'000'000, u'x');
        const QString marks = u'e' + QString(60'000, QChar(0x0301));
        const std::pair<const char *, Site> sites[] = {
            {"window row", Site::WindowRow},   {"list tooltip", Site::ListToolTip}, {"week label", Site::WeekLabel},
            {"widget row", Site::WidgetRow},   {"widget line", Site::WidgetLine},   {"widget card", Site::WidgetCard},
            {"tray row", Site::TrayRow}};
        for (const auto &[name, site] : sites) {
            QTest::addRow("%s, 1 M characters", name) << site << million;
            QTest::addRow("%s, 60,000 marks", name) << site << marks;
        }
    }

    void longTextsAreCutBeforeTheyAreLaidOut()
    {
        QFETCH(Site, site);
        QFETCH(QString, text);
        const QStringList texts = shownTexts(site, classAndQuiz(text));
        QVERIFY(!texts.isEmpty());
        for (const QString &shown : texts) {
            // A tooltip joins the title, the time and the place.
            QVERIFY2(shown.size() <= 2 * maxShownTextLength + 40, qPrintable(QString::number(shown.size())));
            QVERIFY(longestRun(shown, QChar(0x0301)) < maxClusterLength);
        }
    }
};

QTEST_MAIN(TestOutsideTexts)
#include "test_outside_texts.moc"
