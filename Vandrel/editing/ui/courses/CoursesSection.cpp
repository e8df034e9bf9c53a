/*
 * Builds the course list block of the Settings window and keeps it in step with a CourseStore. The
 * constructor lays out a title, three state labels, a layout for rows, the add button and an
 * optional footnote, then connects store signals to rebuildRows and showState. Each rebuild
 * deletes every row and makes one per stored course, with its code, its name, an unsaved marker
 * when needed, and edit and remove buttons. It then rethreads the tab order. Additions and edits
 * go to CourseSheets, and removals go straight to the store.
 */
#include "CoursesSection.h"

#include "CourseSheets.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "platform/PlainText.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/ui/SheetIcons.h"

#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// Returns a copy of the widget's palette whose text colour is the placeholder colour, used for
// dimmed labels.
QPalette secondary(const QWidget *widget)
{
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    return palette;
}

// A row's button: its tooltip says what it does, its accessible name also
// which course it does it to, as each row has one alike.
QToolButton *iconButton(const QString &icon, const QString &fallback, const QString &help, const QString &name,
                        QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(sheetIcon(icon));
    // When the named icon can't be had, the button shows the given glyph instead, so it is never
    // blank.
    if (button->icon().isNull())
        button->setText(fallback);
    button->setToolTip(help);
    button->setAccessibleName(name);
    button->setAutoRaise(true);
    return button;
}

} // namespace

CoursesSection::CoursesSection(CourseSheets &sheets, CourseStore &store, const QString &footnote, QWidget *parent)
    : QWidget(parent), m_sheets(sheets), m_store(store), m_empty(new QLabel(QStringLiteral("No courses yet."), this)),
      m_unreadable(new QLabel(QStringLiteral("The saved course list could not be read."), this)),
      m_saveFailed(new QLabel(QStringLiteral("The course list could not be saved."), this)),
      m_rows(new QVBoxLayout),
      m_add(new QPushButton(sheetIcon(QStringLiteral("plus")), QStringLiteral("Add Course…"), this))
{
    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    auto *title = new QLabel(QStringLiteral("Courses"), this);
    title->setFont(textStyleFont(TextStyle::Headline));
    column->addWidget(title);
    m_empty->setFont(textStyleFont(TextStyle::Callout));
    m_empty->setPalette(secondary(m_empty));
    column->addWidget(m_empty);
    m_unreadable->setFont(textStyleFont(TextStyle::Callout));
    column->addWidget(m_unreadable);
    m_saveFailed->setObjectName(QStringLiteral("saveFailed"));
    m_saveFailed->setFont(textStyleFont(TextStyle::Callout));
    m_saveFailed->setWordWrap(true);
    column->addWidget(m_saveFailed);
    m_rows->setSpacing(8);
    column->addLayout(m_rows);
    column->addWidget(m_add, 0, Qt::AlignLeft);
    // An empty footnote adds no label at all.
    if (!footnote.isEmpty()) {
        auto *note = new QLabel(footnote, this);
        note->setFont(textStyleFont(TextStyle::Caption));
        note->setWordWrap(true);
        note->setPalette(secondary(note));
        column->addWidget(note);
    }

    connect(m_add, &QPushButton::clicked, &m_sheets, &CourseSheets::addCourse);
    connect(&m_store, &CourseStore::coursesChanged, this, &CoursesSection::rebuildRows);
    connect(&m_store, &CourseStore::unreadableChanged, this, &CoursesSection::showState);
    // Which rows are marked as not saved follows the save's outcome.
    connect(&m_store, &CourseStore::saveFailedChanged, this, &CoursesSection::rebuildRows);
    // The first build runs here, so the section shows the store's courses and state before any
    // signal arrives.
    rebuildRows();
}

QList<QWidget *> CoursesSection::rows() const
{
    QList<QWidget *> result;
    // Each item in m_rows is a row widget added by rebuildRows.
    for (int i = 0; i < m_rows->count(); ++i)
        result.append(m_rows->itemAt(i)->widget());
    return result;
}

void CoursesSection::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each time the section is shown, the store is asked to seed from its cache. If that changes
    // the courses, the coursesChanged connection rebuilds the rows.
    m_store.seedFromCache();
}

void CoursesSection::rebuildRows()
{
    // takeAt(0) returns null once the layout is empty, which ends the loop. Each row widget and
    // its layout item are deleted.
    while (QLayoutItem *item = m_rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // Rows made after "Add Course…" still come before it, as they are shown.
    QWidget *previous = m_add->previousInFocusChain();
    for (int i = 0; i < m_store.courses().size(); ++i) {
        QWidget *added = row(i);
        m_rows->addWidget(added);
        for (QToolButton *button : added->findChildren<QToolButton *>()) {
            QWidget::setTabOrder(previous, button);
            previous = button;
        }
    }
    QWidget::setTabOrder(previous, m_add);
    showState();
}

void CoursesSection::showState()
{
    m_unreadable->setVisible(m_store.unreadable());
    m_saveFailed->setVisible(m_store.saveFailed());
    // The empty note is hidden when the list couldn't be read, so an unreadable list shows only
    // its own line and not "No courses yet.".
    m_empty->setVisible(m_store.courses().isEmpty() && !m_store.unreadable());
}

QWidget *CoursesSection::row(int index)
{
    // A copy, because the button lambdas below keep the course after the store's list changes.
    const Course course = m_store.courses().at(index);
    auto *row = new QWidget(this);
    // The row's object name is the course id without braces, so a row can be found by its course.
    row->setObjectName(course.id.toString(QUuid::WithoutBraces));
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    QLabel *code = platform::plain::label(course.code, row);
    code->setFont(textStyleFont(TextStyle::Callout, QFont::DemiBold));
    layout->addWidget(code);

    QLabel *name = platform::plain::label(course.name, row);
    name->setFont(textStyleFont(TextStyle::Callout));
    name->setPalette(secondary(name));
    // One line: a long name is cut at the buttons, and whole in its tooltip.
    platform::plain::setToolTip(name, course.name);
    // An Ignored horizontal policy lets the name shrink below its text width instead of pushing
    // the buttons out.
    name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    layout->addWidget(name, 1);

    // Shown in this run only: the next start will not have it.
    if (!m_store.isSaved(course)) {
        auto *unsaved = new QLabel(QStringLiteral("Not saved"), row);
        unsaved->setObjectName(QStringLiteral("notSaved"));
        unsaved->setFont(textStyleFont(TextStyle::Caption));
        QPalette palette = unsaved->palette();
        // The red accent is resolved against this label's own palette.
        palette.setColor(QPalette::WindowText, redAccent().resolved(palette));
        unsaved->setPalette(palette);
        layout->addWidget(unsaved);
    }

    auto *edit = iconButton(QStringLiteral("pencil"), QStringLiteral("✎"), QStringLiteral("Edit"),
                            QStringLiteral("Edit %1").arg(course.code), row);
    edit->setObjectName(QStringLiteral("edit"));
    // The click edits the course as it was when this row was built.
    connect(edit, &QToolButton::clicked, this, [this, course] { m_sheets.editCourse(course); });
    layout->addWidget(edit);

    auto *remove = iconButton(QStringLiteral("minus"), QStringLiteral("−"),
                              QStringLiteral("Remove from the list (its events aren't changed)"),
                              QStringLiteral("Remove %1 from the list (its events aren't changed)").arg(course.code),
                              row);
    remove->setObjectName(QStringLiteral("remove"));
    // Queued: the removal rebuilds the rows, this button among them.
    connect(remove, &QToolButton::clicked, this, [this, course] { m_store.remove(course); }, Qt::QueuedConnection);
    layout->addWidget(remove);
    return row;
}

QWidget *createCoursesSection(QWidget *parent)
{
    auto *section = new QWidget(parent);
    // The sheets and the presenter are both parented to the returned widget, so they live and die
    // with it. The presenter also uses it as the host for its dialogs.
    auto *sheets = new CourseSheets(CourseStore::shared(), section);
    auto *layout = new QVBoxLayout(section);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new CoursesSection(*sheets, CourseStore::shared(), QString(), section));
    new CourseSheetsPresenter(*sheets, section);
    return section;
}

} // namespace vandrel
