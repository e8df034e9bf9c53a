// Titles, places and names come from anyone: an invitation, a calendar file.
// Every view shows them as typed, never reads them as rich text, and lays out
// only a bounded start of a long one.
#include "Tessaly/core/FamilyModels.h"
#include "Tessaly/core/RowModel.h"
#include "Tessaly/views/FamilyView.h"
#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/courses/CourseRenameDialog.h"
#include "Vandrel/editing/ui/courses/CourseSheets.h"
#include "Vandrel/editing/ui/courses/CoursesSection.h"
#include "Vandrel/main/CalendarChip.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/data/texts/TerminalText.h"
#include "Vandrel/main/views/DayList.h"
#include "Vandrel/main/views/EventListModel.h"
#include "Vandrel/main/views/EventListView.h"
#include "Vandrel/main/views/RowPresentation.h"
#include "Vandrel/main/views/WeekLayout.h"
#include "Vandrel/menubar/MenuBarModel.h"
#include "Vandrel/menubar/MenuBarTexts.h"
#include "Vandrel/menubar/tray/TrayMenuWindow.h"
#include "common/FifoUnblocker.h"
#include "common/TestEnvironment.h"
#include "editing/MemoryKeyValueStore.h"

#include <QApplication>
#include <QHelpEvent>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocument>
#include <QToolTip>

#include <sys/stat.h>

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

// What a person reads in a label: its text, or what it makes of it as HTML.
QString readText(const QLabel &label)
{
    const bool rich = label.textFormat() == Qt::RichText
        || (label.textFormat() == Qt::AutoText && Qt::mightBeRichText(label.text()));
    if (!rich)
        return label.text();
    QTextDocument document;
    document.setHtml(label.text());
    return document.toPlainText();
}

// The tooltip shown when the pointer rests at `pos` on `widget`, as read.
QString hoveredToolTip(QWidget *widget, const QPoint &pos)
{
    QHelpEvent event(QEvent::ToolTip, pos, widget->mapToGlobal(pos));
    QApplication::sendEvent(widget, &event);
    for (QWidget *shown : QApplication::topLevelWidgets()) {
        if (shown->objectName() == QLatin1String("qtooltip_label") && shown->isVisible())
            return readText(*static_cast<QLabel *>(shown));
    }
    return QString();
}

// The first label below `parent` whose text holds `part`.
QLabel *labelHolding(const QWidget &parent, const QString &part)
{
    for (QLabel *label : parent.findChildren<QLabel *>()) {
        if (label->text().contains(part))
            return label;
    }
    return nullptr;
}

enum class Shown { ListToolTip, ChipToolTip, CourseRow, CourseRowToolTip, RenameHeading, EditorHeading, WidgetRow, TrayRow };

QCoro::Task<CalendarSync::Outcome> noSync()
{
    co_return CalendarSync::Outcome::Saved;
}

} // namespace

Q_DECLARE_METATYPE(Site)
Q_DECLARE_METATYPE(Shown)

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

    // A title, a calendar's name and a course's name that look like HTML,
    // with a picture at a FIFO: every place that shows them shows the text
    // as typed, and the FIFO is never opened (reading it would hang).
    void namesAreShownAsTyped_data()
    {
        QTest::addColumn<Shown>("display");
        QTest::newRow("list tooltip") << Shown::ListToolTip;
        QTest::newRow("chip tooltip") << Shown::ChipToolTip;
        QTest::newRow("course row") << Shown::CourseRow;
        QTest::newRow("course row tooltip") << Shown::CourseRowToolTip;
        QTest::newRow("rename heading") << Shown::RenameHeading;
        QTest::newRow("editor heading") << Shown::EditorHeading;
        QTest::newRow("widget row") << Shown::WidgetRow;
        QTest::newRow("tray row") << Shown::TrayRow;
    }

    void namesAreShownAsTyped()
    {
        QFETCH(Shown, display);
        QTemporaryDir folder;
        const QString fifo = folder.filePath(QStringLiteral("picture"));
        QVERIFY(::mkfifo(QFile::encodeName(fifo).constData(), 0600) == 0);
        const QString name = QStringLiteral("<img src=\"%1\"> CHEM101 Tutorial").arg(fifo);
        const teststand::FifoUnblocker unblocker(fifo);

        QString shown;
        QString expected = name;
        CalendarEvent item(QStringLiteral("cls"), name, std::nullopt, now.addSecs(1800), now.addSecs(5400), false);
        item.calendarName = QStringLiteral("Classes");
        switch (display) {
        case Shown::ListToolTip: {
            views::EventListView view;
            view.setClock([] { return now; });
            view.resize(480, 400);
            view.setDayList(views::buildDayList({item}, now));
            view.show();
            QVERIFY(QTest::qWaitForWindowExposed(&view));
            const QRect row = view.visualRect(view.listModel().index(view.listModel().list().rowOf(item.id)));
            shown = hoveredToolTip(view.viewport(), row.center());
            expected = name + QStringLiteral(", ") + views::rowTimeText(item).value_or(QString());
            break;
        }
        case Shown::ChipToolTip: {
            CalendarChip chip(Chip{QStringLiteral("google:x"), name, std::nullopt}, true);
            chip.show();
            QVERIFY(QTest::qWaitForWindowExposed(&chip));
            shown = hoveredToolTip(&chip, chip.rect().center());
            expected = QStringLiteral("Hide %1 in this window").arg(name);
            break;
        }
        case Shown::CourseRow:
        case Shown::CourseRowToolTip: {
            editingtest::MemoryKeyValueStore cloud;
            editingtest::MemoryKeyValueStore local;
            CourseStore store(cloud, local, [] { return QList<CalendarEvent>(); });
            store.upsert(Course{QUuid::createUuid(), QStringLiteral("CHEM101"), name});
            CourseSheets sheets(store);
            CoursesSection section(sheets, store, QString());
            section.show();
            QVERIFY(QTest::qWaitForWindowExposed(&section));
            QLabel *label = labelHolding(section, QStringLiteral("CHEM101 Tutorial"));
            QVERIFY(label);
            shown = display == Shown::CourseRow ? readText(*label) : hoveredToolTip(label, label->rect().center());
            break;
        }
        case Shown::RenameHeading: {
            const Course old{QUuid::createUuid(), QStringLiteral("CHEM101"), name};
            CourseRenameDialog dialog(old, Course{old.id, QStringLiteral("CHEM102"), name});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QLabel *label = labelHolding(dialog, QStringLiteral("CHEM102"));
            QVERIFY(label);
            shown = readText(*label);
            expected = old.label() + QStringLiteral(" → CHEM102 (") + name + u')';
            break;
        }
        case Shown::EditorHeading: {
            EventEditorDialog dialog(EditorState::forEdit(item, QTimeZone("Europe/Berlin"), {}), {});
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QLabel *label = labelHolding(dialog, QStringLiteral("CHEM101 Tutorial"));
            QVERIFY(label);
            shown = readText(*label);
            break;
        }
        case Shown::WidgetRow: {
            const tessaly::CalendarEntry entry(now, {item}, true);
            const QPixmap picture = tessaly::renderFamily(tessaly::WidgetFamily::Medium, entry,
                                                          tessaly::RenderingMode::FullColour, now);
            QVERIFY(picture.save(QStringLiteral(SCREENSHOT_DIR "/outside-text-widget.png")));
            shown = tessaly::itemRowModel(item, tessaly::RowLayout::DetailLine, entry,
                                          tessaly::RenderingMode::FullColour)
                        .title;
            break;
        }
        case Shown::TrayRow: {
            menubar::MenuBarModel::Seams seams;
            seams.now = [] { return now; };
            seams.prepareRead = [item]() -> menubar::MenuBarModel::Reader {
                return [item] { return menubar::MenuBarModel::Read{{item}, {}}; };
            };
            seams.merge = [](const menubar::MenuBarModel::Read &read) { return read.cached; };
            seams.modificationDate = [] { return std::optional<QDateTime>(now); };
            seams.sync = noSync;
            seams.ticker = false;
            seams.followChanges = false;
            menubar::MenuBarModel model(std::move(seams));
            QTRY_VERIFY_WITH_TIMEOUT(!model.reading(), 10000);
            menubar::TrayMenuWindow window(model, menubar::TrayMenuWindow::Seams{[] { return now; }, [] { return true; }});
            window.rebuild();
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            QVERIFY(window.grab().save(QStringLiteral(SCREENSHOT_DIR "/outside-text-tray.png")));
            QLabel *label = labelHolding(window, QStringLiteral("CHEM101 Tutorial"));
            QVERIFY(label);
            shown = readText(*label);
            break;
        }
        }
        QToolTip::hideText();
        QCOMPARE(shown, expected);
        QVERIFY(!unblocker.readerWasStuck());
    }
};

QTEST_MAIN(TestOutsideTexts)
#include "test_outside_texts.moc"
