/*
 * A sheet that walks through phases: loading until loadChanges ends, ready with a checkable list
 * of the course's coming events, applying while the rename runs, and done or failed. The
 * constructor only builds the widgets; its owner has to call loadChanges to leave loading. Every
 * phase change goes through setPhase, which calls refresh to pick the page, message and button
 * states. m_selected holds the ids of the ticked changes, and each list row keeps its change's id
 * in Qt::UserRole. The rename runs as a static coroutine that reaches the sheet only through a
 * QPointer, so it can finish after the sheet is gone.
 */
#include "CourseRenameDialog.h"

#include "CourseRenameTexts.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "platform/PlainText.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/messages/NotificationHub.h"
#include "Vandrel/data/messages/UserMessage.h"
#include "Vandrel/editing/ui/SheetKeys.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QStackedWidget>
#include <QStandardItemModel>
#include <QTimer>
#include <QVBoxLayout>

namespace vandrel {

namespace {

// A word-wrapped plain-text label in one of the text styles, with an optional weight.
QLabel *label(const QString &text, TextStyle style, QWidget *parent, std::optional<QFont::Weight> weight = {})
{
    QLabel *result = platform::plain::label(text, parent);
    result->setFont(textStyleFont(style, weight));
    result->setWordWrap(true);
    return result;
}

// Dims a label to the palette's placeholder colour.
void setSecondary(QLabel *label)
{
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, label->palette().color(QPalette::PlaceholderText));
    label->setPalette(palette);
}

QWidget *progressRow(const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *bar = new QProgressBar(row);
    // A range of 0 to 0 makes the bar a busy indicator with no fixed end.
    bar->setRange(0, 0);
    bar->setTextVisible(false);
    bar->setMaximumWidth(120);
    layout->addWidget(bar);
    layout->addWidget(new QLabel(text, row));
    layout->addStretch();
    return row;
}

} // namespace

CourseRenameDialog::CourseRenameDialog(Course old, Course updated, QWidget *parent)
    : QDialog(parent), m_old(std::move(old)), m_updated(std::move(updated)), m_body(new QStackedWidget(this)),
      m_loadingPage(new QWidget(m_body)), m_listPage(new QWidget(m_body)), m_message(new QLabel(m_body)),
      m_model(new QStandardItemModel(this)), m_list(new QListView(m_listPage)),
      m_dontRename(new QPushButton(QStringLiteral("Don't Rename"), this)), m_primary(new QPushButton(this))
{
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setWindowTitle(QStringLiteral("Rename Future Events?"));
    // Fixed at a size fitted to the screen; the list page scrolls inside it.
    setFixedSize(fittedWindowSize(QSize(480, 440), screen()));

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    column->addWidget(label(QStringLiteral("Rename Future Events?"), TextStyle::Headline, this));
    column->addWidget(label(courserename::heading(m_old, m_updated), TextStyle::Callout, this, QFont::DemiBold));

    auto *loading = new QVBoxLayout(m_loadingPage);
    loading->addStretch();
    auto *looking = progressRow(QStringLiteral("Looking for this course's future events…"), m_loadingPage);
    loading->addWidget(looking, 0, Qt::AlignCenter);
    loading->addStretch();

    auto *listColumn = new QVBoxLayout(m_listPage);
    listColumn->setContentsMargins(0, 0, 0, 0);
    auto *hint = label(QStringLiteral("Untick anything that isn't really this course, such as a concert that "
                                      "mentions it. Past events keep their titles."),
                       TextStyle::Caption, m_listPage);
    setSecondary(hint);
    listColumn->addWidget(hint);
    m_list->setModel(m_model);
    m_list->setFont(textStyleFont(TextStyle::Callout));
    m_list->setSpacing(2);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listColumn->addWidget(m_list);
    m_applyingRow = progressRow(QStringLiteral("Renaming…"), m_listPage);
    listColumn->addWidget(m_applyingRow);

    m_message->setWordWrap(true);
    m_message->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_message->setFont(textStyleFont(TextStyle::Callout));
    m_body->addWidget(m_loadingPage);
    m_body->addWidget(m_listPage);
    m_body->addWidget(m_message);
    column->addWidget(m_body, 1);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_dontRename);
    buttons->addWidget(m_primary);
    m_primary->setDefault(true);
    column->addLayout(buttons);

    connect(m_dontRename, &QPushButton::clicked, this, &QDialog::reject);
    // Renames only in ready with changes found; in applying refresh has disabled it. In every
    // other phase it reads Done and closes the sheet, including while loading.
    connect(m_primary, &QPushButton::clicked, this, [this] {
        if (m_phase == Phase::ready && !m_changes.isEmpty())
            renameSelected();
        else
            accept();
    });
    connect(m_model, &QStandardItemModel::itemChanged, this, &CourseRenameDialog::itemChanged);
    pressFocusedButtonOnReturn(this);
    refresh();
}

// The courses are copied before the await because the sheet may be deleted while the search runs;
// self is checked again after each resume.
QCoro::Task<> CourseRenameDialog::loadChanges()
{
    QPointer<CourseRenameDialog> self(this);
    const Course old = m_old;
    const Course updated = m_updated;
    try {
        QList<CourseRenamer::Change> found = co_await CourseRenamer::findChanges(old, updated);
        if (!self)
            co_return;
        self->m_changes = std::move(found);
        // Every change found starts out ticked.
        self->m_selected.clear();
        for (const auto &change : self->m_changes)
            self->m_selected.insert(change.id);
        // The rows are filled before setPhase, so its refresh counts the ticks.
        self->fillList();
        self->setPhase(Phase::ready);
    } catch (const std::exception &error) {
        if (!self)
            co_return;
        // A thrown error becomes the failed page's text, and no list is shown.
        self->m_failure = courserename::failedText(userMessage(error));
        self->setPhase(Phase::failed);
    }
}

void CourseRenameDialog::renameSelected()
{
    if (m_phase != Phase::ready)
        return;
    // The chosen changes keep the order of m_changes.
    QList<CourseRenamer::Change> chosen;
    for (const auto &change : m_changes) {
        if (m_selected.contains(change.id))
            chosen.append(change);
    }
    setPhase(Phase::applying);
    // The task is started here and never awaited; the button goes inactive through setPhase first,
    // so a second press can't start another.
    [[maybe_unused]] QCoro::Task<> running = rename(this, chosen, m_changes, m_old, m_updated);
}

// The dialog pointer is the only link to the sheet, and everything else is passed by value, so the
// rename can run on after the sheet has closed.
QCoro::Task<> CourseRenameDialog::rename(QPointer<CourseRenameDialog> dialog, QList<CourseRenamer::Change> chosen,
                                         QList<CourseRenamer::Change> all, Course old, Course updated)
{
    // Gets the ticked changes and, separately, every change found.
    const CourseRenamer::Report report = co_await CourseRenamer::apply(chosen, all, old, updated);
    if (dialog) {
        if (report.succeeded()) {
            dialog->setPhase(Phase::done);
        } else {
            dialog->m_failure = courserename::failedText(report);
            dialog->setPhase(Phase::failed);
        }
    }
    // Sent even when the sheet has gone or the rename failed, since some events may have changed.
    Q_EMIT NotificationHub::instance().eventsChanged();
}

// Every row with this id is set, and an unknown id changes nothing. setCheckState makes the model
// emit itemChanged, and that updates m_selected and the buttons.
void CourseRenameDialog::setTicked(const QString &id, bool ticked)
{
    for (int row = 0; row < m_model->rowCount(); ++row) {
        QStandardItem *item = m_model->item(row);
        if (item->data(Qt::UserRole).toString() == id)
            item->setCheckState(ticked ? Qt::Checked : Qt::Unchecked);
    }
}

void CourseRenameDialog::fillList()
{
    m_model->clear();
    for (const auto &change : m_changes) {
        // Each row shows the new title on its first line and the change's detail on its second.
        auto *item = new QStandardItem(change.newTitle + QLatin1Char('\n') + courserename::rowDetail(change));
        item->setData(change.id, Qt::UserRole);
        item->setCheckable(true);
        item->setCheckState(m_selected.contains(change.id) ? Qt::Checked : Qt::Unchecked);
        item->setEditable(false);
        // Each item is fully set up before it joins the model, so filling emits no itemChanged.
        m_model->appendRow(item);
    }
}

void CourseRenameDialog::itemChanged()
{
    // The whole selection is rebuilt from every row, not just the changed one, so it always
    // matches the ticks shown.
    for (int row = 0; row < m_model->rowCount(); ++row) {
        const QStandardItem *item = m_model->item(row);
        const QString id = item->data(Qt::UserRole).toString();
        if (item->checkState() == Qt::Checked)
            m_selected.insert(id);
        else
            m_selected.remove(id);
    }
    refresh();
}

// Covers Escape and Don't Rename alike.
void CourseRenameDialog::reject()
{
    // Nothing may close the sheet while a rename is under way.
    if (m_phase == Phase::applying)
        return;
    QDialog::reject();
}

// QDialog's own close handling goes through reject, which refuses while a rename runs.
void CourseRenameDialog::closeEvent(QCloseEvent *event)
{
    // The application quitting closes every window, and its close is no
    // student's: the sheet goes, the rename runs on, and the quit waits for it.
    if (m_phase == Phase::applying && m_quitting) {
        // done closes the sheet without going through reject's refusal.
        done(QDialog::Rejected);
        event->accept();
        return;
    }
    QDialog::closeEvent(event);
}

bool CourseRenameDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The windows are closed while the application handles its Quit; should
    // one refuse, the quit is given up and so is this.
    if (watched == QCoreApplication::instance() && event->type() == QEvent::Quit) {
        // The flag holds only while this Quit is handled: the zero-delay timer clears it on the
        // event loop's next turn, so a later close by the student is refused again.
        m_quitting = true;
        QTimer::singleShot(0, this, [this] { m_quitting = false; });
    }
    return QDialog::eventFilter(watched, event);
}

// The filter is added on entering applying and removed on leaving it, so it is on for exactly as
// long as a rename runs.
void CourseRenameDialog::setPhase(Phase phase)
{
    // Only a rename under way needs to know that the application quits.
    if (phase == Phase::applying)
        QCoreApplication::instance()->installEventFilter(this);
    else if (m_phase == Phase::applying)
        QCoreApplication::instance()->removeEventFilter(this);
    m_phase = phase;
    refresh();
    // The outcome is heard with the button that closes the sheet: the
    // keyboard is put on it (the list it was in has gone), or its new
    // description is told where it has the keyboard already.
    if (m_phase == Phase::done || m_phase == Phase::failed) {
        // Gives the button the done or failed text as its description.
        m_primary->setAccessibleDescription(bodyText());
        m_primary->setFocus(Qt::OtherFocusReason);
    }
}

QString CourseRenameDialog::bodyText() const
{
    switch (m_phase) {
    case Phase::loading:
        return QString();
    case Phase::ready:
    case Phase::applying:
        // With nothing found, ready shows the nothing-found text instead of the list.
        return m_changes.isEmpty() ? courserename::nothingFoundText(m_old.code) : QString();
    case Phase::done:
        // The list is disabled while applying, so the count here is the ticks at the moment Rename
        // was pressed; three ticked of five reports three.
        return courserename::doneText(int(m_selected.size()));
    case Phase::failed:
        return m_failure;
    }
    // Reached only for a value outside the enum.
    return QString();
}

void CourseRenameDialog::refresh()
{
    // Listing needs at least one change; ready with none shows the message page.
    const bool listing = (m_phase == Phase::ready || m_phase == Phase::applying) && !m_changes.isEmpty();
    const bool applying = m_phase == Phase::applying;
    m_body->setCurrentWidget(m_phase == Phase::loading ? m_loadingPage : listing ? m_listPage : m_message);
    m_list->setEnabled(!applying);
    m_applyingRow->setVisible(applying);

    platform::plain::setText(m_message, bodyText());
    // Failed text is red, done text keeps the normal colour, and every other phase is dimmed.
    QPalette palette = this->palette();
    if (m_phase == Phase::failed)
        palette.setColor(QPalette::WindowText, redAccent().resolved(palette));
    else if (m_phase != Phase::done)
        palette.setColor(QPalette::WindowText, palette.color(QPalette::PlaceholderText));
    m_message->setPalette(palette);
    // A failure's text can be selected with the mouse, so it can be copied.
    m_message->setTextInteractionFlags(m_phase == Phase::failed ? Qt::TextSelectableByMouse : Qt::NoTextInteraction);

    // Don't Rename is shown only while loading or listing, and it is disabled while applying.
    m_dontRename->setVisible(m_phase == Phase::loading || listing);
    m_dontRename->setEnabled(!applying);
    if (listing) {
        m_primary->setText(courserename::renameButtonText(int(m_selected.size())));
        // With nothing ticked the button turns off; unticking all three of three changes leaves
        // nothing to rename.
        m_primary->setEnabled(!applying && !m_selected.isEmpty());
    } else {
        m_primary->setText(QStringLiteral("Done"));
        m_primary->setEnabled(true);
    }
}

} // namespace vandrel
