/*
 * Shows one calendar item in a fixed-size modal sheet. It has a title and a Done button, a
 * scrolling body with time, place, calendar, completion, topic tasks and notes, and an action row
 * below. The action row is rebuilt from detailActions whenever the DetailActionRunner's state
 * changes, and the runner's close request accepts the dialog. Editing goes through an
 * EventEditorDialog, whose completion refreshes the window and then closes this sheet. Delete,
 * convert and toggle go through the runner.
 */
#include "Vandrel/editing/ui/detail/EventDetailDialog.h"

#include "platform/PlainText.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/google/GoogleToken.h"
#include "Vandrel/data/model/NotesMarkup.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/data/store/TokenStore.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/editing/ui/DeleteConfirmation.h"
#include "Vandrel/editing/ui/EventEditorDialog.h"
#include "Vandrel/editing/ui/SheetIcons.h"
#include "Vandrel/editing/ui/SheetKeys.h"
#include "Vandrel/editing/ui/SheetScroll.h"
#include "Vandrel/editing/ui/detail/DetailSheetLogic.h"

#include <QDesktopServices>
#include <QFrame>
#include <QHBoxLayout>
#include <QImage>
#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QTextBrowser>

namespace vandrel::detail {

namespace {

// Shows notes without reading anything they name: no images, no styles.
// Every resource is one blank pixel. Given nothing, or an empty image, Qt
// opens the file or the address itself, and a picture of "/dev/zero" or a
// FIFO would never end.
class NotesView : public QTextBrowser
{
public:
    using QTextBrowser::QTextBrowser;
    // Both arguments are ignored, so the same cached pixel answers every resource request.
    QVariant loadResource(int, const QUrl &) override
    {
        static const QImage blank = [] {
            QImage pixel(1, 1, QImage::Format_ARGB32_Premultiplied);
            pixel.fill(Qt::transparent);
            return pixel;
        }();
        return blank;
    }
};

bool linkMayOpen(const QUrl &url)
{
    const QString scheme = url.scheme().toLower();
    // Only web and mail links leave the sheet; a click on any other scheme in the notes does
    // nothing.
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") || scheme == QLatin1String("mailto");
}

QFrame *divider(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

QWidget *infoRow(const QString &symbol, const QString &text, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    auto *icon = new QLabel(row);
    icon->setFixedWidth(16);
    // The 16-pixel column is wider than the 14-pixel icon, so the text lines up across rows.
    icon->setPixmap(sheetIcon(symbol).pixmap(14, 14));
    QLabel *label = platform::plain::label(text, row);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(icon);
    layout->addWidget(label, 1);
    return row;
}

QPushButton *actionButton(const DetailButton &action, QWidget *parent)
{
    auto *button = new QPushButton(sheetIcon(action.symbol), action.label, parent);
    button->setEnabled(action.enabled);
    return button;
}

QLabel *caption(const QString &text, QWidget *parent, const QString &colour = {})
{
    QLabel *label = platform::plain::label(text, parent);
    label->setWordWrap(true);
    QFont font = label->font();
    // Captions are 85% of the label's font size. With a colour they take it from a style sheet;
    // otherwise they use the placeholder text role.
    font.setPointSizeF(font.pointSizeF() * 0.85);
    label->setFont(font);
    if (!colour.isEmpty())
        label->setStyleSheet(QStringLiteral("color: ") + colour);
    else
        label->setForegroundRole(QPalette::PlaceholderText);
    return label;
}

// The editor's completion: the window's own first (a refresh), then the
// sheet closes.
QCoro::Task<> refreshThenClose(QPointer<QDialog> sheet, std::function<QCoro::Task<>()> windowsPart)
{
    // An empty function skips the refresh. The sheet is accepted only if it still exists
    // afterwards.
    if (windowsPart)
        co_await windowsPart();
    if (sheet)
        sheet->accept();
}

} // namespace

EventDetailDialog::EventDetailDialog(CalendarEvent item, QList<CalendarEvent> topicTasks,
                                     DetailActionRunner::ChangeCallback onChange, QWidget *parent)
    : QDialog(parent), m_item(std::move(item)), m_topicTasks(std::move(topicTasks)),
      m_onChange(std::move(onChange)), m_runner(new DetailActionRunner(m_item, m_onChange, this))
{
    setWindowTitle(eventTitleText(m_item).plain());
    // 520 by 420, fitted to the screen the dialog is on.
    setFixedSize(fittedWindowSize(QSize(520, 420), screen()));
    // Every runner state change redraws the action row, so the working state and any error show at
    // once.
    connect(m_runner, &DetailActionRunner::stateChanged, this, &EventDetailDialog::rebuildActions);
    connect(m_runner, &DetailActionRunner::closeRequested, this, &QDialog::accept);
    build();
}

void EventDetailDialog::openEditor()
{
    // Only one editor at a time: a click while one still exists does nothing.
    if (m_editor)
        return;
    QPointer<QDialog> sheet(this);
    EventEditorDialog *editor =
        createEventEditor(this, EditorMode::edit(m_item), [sheet, onChange = m_onChange, onSaved = m_onSaved](QString id) {
            // With onSaved set, it receives the saved id; otherwise the change callback refreshes
            // the window.
            if (onSaved)
                return refreshThenClose(sheet, [onSaved, id] { return onSaved(id); });
            return refreshThenClose(sheet, onChange);
        });
    editor->setShownDays(m_shownDays);
    editor->open();
    m_editor = editor;
}

void EventDetailDialog::done(int result)
{
    // An editor cancelled while saving deletes itself when its save ends;
    // this sheet's deletion must not cut that save short. (A shown editor is
    // the one whose save closes this sheet; it goes with the sheet.)
    if (m_editor && !m_editor->isVisible())
        m_editor->setParent(nullptr);
    QDialog::done(result);
}

void EventDetailDialog::build()
{
    m_layout = new QVBoxLayout(this);
    m_layout->setContentsMargins(20, 20, 20, 20);
    m_layout->setSpacing(0);

    auto *header = new QHBoxLayout;
    QLabel *title = platform::plain::label(eventTitleText(m_item).plain(), this);
    title->setWordWrap(true);
    title->setTextInteractionFlags(Qt::TextSelectableByMouse);
    QFont titleFont = title->font();
    titleFont.setPointSizeF(titleFont.pointSizeF() * 1.4);
    titleFont.setWeight(QFont::DemiBold);
    title->setFont(titleFont);
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setDefault(true);
    connect(done, &QPushButton::clicked, this, &QDialog::accept);
    pressFocusedButtonOnReturn(this);
    header->addWidget(title, 1);
    header->addSpacing(12);
    header->addWidget(done, 0, Qt::AlignTop);
    m_layout->addLayout(header);
    m_layout->addSpacing(10);

    // Below the title, what the sheet shows scrolls on a short screen; Done
    // and the actions stay in sight.
    auto *body = new QWidget;
    auto *column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    auto *rows = new QVBoxLayout;
    rows->setSpacing(4);
    rows->addWidget(infoRow(QStringLiteral("calendar"), whenText(m_item), body));
    // Rows appear only for what the item has: a shown location, a non-empty calendar name, or
    // completion.
    if (const std::optional<QString> place = shownLocation(m_item))
        rows->addWidget(infoRow(QStringLiteral("mappin.and.ellipse"), *place, body));
    if (m_item.calendarName && !m_item.calendarName->isEmpty())
        rows->addWidget(infoRow(QStringLiteral("calendar.badge.clock"), *m_item.calendarName, body));
    if (m_item.isCompleted())
        rows->addWidget(infoRow(QStringLiteral("checkmark.circle"), QStringLiteral("Completed"), body));
    column->addLayout(rows);

    if (!m_topicTasks.isEmpty()) {
        column->addSpacing(12);
        column->addWidget(divider(body));
        column->addSpacing(12);
        // One topic is headed "Topic" and more than one "Topics".
        auto *heading = caption(m_topicTasks.size() == 1 ? QStringLiteral("Topic") : QStringLiteral("Topics"), body);
        QFont bold = heading->font();
        bold.setWeight(QFont::DemiBold);
        heading->setFont(bold);
        column->addWidget(heading);
        for (const CalendarEvent &task : m_topicTasks) {
            const QString text = task.titleInClass(m_item);
            // A topic with a usable link becomes a flat button that opens it; one without a link
            // is a plain row.
            if (const auto link = googleLink(task, GoogleToken::accountEmail())) {
                auto *button = new QPushButton(sheetIcon(QStringLiteral("arrow.up.forward.app")), QString(), body);
                platform::plain::setText(button, text);
                button->setFlat(true);
                connect(button, &QPushButton::clicked, this, [url = *link] { QDesktopServices::openUrl(url); });
                column->addWidget(button, 0, Qt::AlignLeft);
            } else {
                column->addWidget(infoRow(QStringLiteral("circle"), text, body));
            }
        }
    }

    column->addSpacing(12);
    column->addWidget(divider(body));
    column->addSpacing(12);
    if (hasNotes(m_item.notes)) {
        auto *notes = new NotesView(body);
        // The browser doesn't follow links itself. Clicks arrive at anchorClicked and are filtered
        // by linkMayOpen.
        notes->setOpenLinks(false);
        notes->setFrameShape(QFrame::NoFrame);
        const QString text = m_item.notes.value_or(QString());
        // HTML notes are rendered; anything else is shown as plain text.
        if (notesAreHtml(text))
            notes->setHtml(text);
        else
            notes->setPlainText(text);
        connect(notes, &QTextBrowser::anchorClicked, this, [](const QUrl &url) {
            if (linkMayOpen(url))
                QDesktopServices::openUrl(url);
        });
        column->addWidget(notes, 1);
    } else {
        auto *none = new QLabel(QStringLiteral("No notes"), body);
        none->setForegroundRole(QPalette::PlaceholderText);
        column->addWidget(none);
        // Without notes, a stretch takes the spare height so the rows stay at the top.
        column->addStretch(1);
    }
    m_layout->addWidget(scrollingBody(body), 1);
    rebuildActions();
}

void EventDetailDialog::rebuildActions()
{
    // Does nothing until build has created the layout.
    if (!m_layout)
        return;
    if (m_actions) {
        // A button of the old row may be the one whose click got us here.
        m_actions->hide();
        m_actions->deleteLater();
        m_actions = nullptr;
    }
    // The link and scopes are read afresh on each rebuild, so a change in the account or grants
    // shows at the next state change.
    const std::optional<QUrl> link = googleLink(m_item, GoogleToken::accountEmail());
    const DetailScopes scopes{GoogleToken::hasGrantedScope(GoogleToken::calendarEventsScope()),
                              GoogleToken::hasGrantedScope(GoogleToken::tasksScope())};
    DetailActions actions = detailActions(m_item, link, scopes, m_runner->working());
    // With nothing to offer, no row is added and m_actions stays null.
    if (!actions.present)
        return;
    m_actions = new QWidget(this);
    auto *column = new QVBoxLayout(m_actions);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addSpacing(12);
    column->addWidget(divider(m_actions));
    column->addSpacing(12);
    if (!actions.convertHint.isEmpty()) {
        column->addWidget(caption(actions.convertHint, m_actions));
        column->addSpacing(8);
    }
    auto *row = new QHBoxLayout;
    if (actions.open.shown) {
        QPushButton *open = actionButton(actions.open, m_actions);
        // open.shown implies that link has a value, and the lambda keeps a copy of the URL.
        connect(open, &QPushButton::clicked, this, [url = *link] { QDesktopServices::openUrl(url); });
        row->addWidget(open);
    }
    row->addStretch(1);
    if (actions.edit.shown) {
        QPushButton *edit = actionButton(actions.edit, m_actions);
        connect(edit, &QPushButton::clicked, this, &EventDetailDialog::openEditor);
        row->addWidget(edit);
    }
    if (actions.remove.shown) {
        QPushButton *remove = actionButton(actions.remove, m_actions);
        connect(remove, &QPushButton::clicked, this, &EventDetailDialog::confirmDelete);
        row->addWidget(remove);
    }
    if (actions.convert.shown) {
        QPushButton *convert = actionButton(actions.convert, m_actions);
        connect(convert, &QPushButton::clicked, this, [this] { QCoro::Task<> run = m_runner->convertTask(); });
        row->addWidget(convert);
    }
    // While working, the toggle button is replaced by a bar whose 0 to 0 range makes it an
    // indeterminate busy indicator.
    if (actions.toggleShowsProgress) {
        auto *busy = new QProgressBar(m_actions);
        busy->setRange(0, 0);
        busy->setMaximumWidth(60);
        row->addWidget(busy);
    } else if (actions.toggleDone.shown) {
        QPushButton *toggle = actionButton(actions.toggleDone, m_actions);
        connect(toggle, &QPushButton::clicked, this, [this] { QCoro::Task<> run = m_runner->toggleDone(); });
        row->addWidget(toggle);
    }
    column->addLayout(row);
    // Hints follow the buttons in this order, and empty ones are skipped.
    for (const QString &hint : {actions.changeHint, actions.toggleHint}) {
        if (hint.isEmpty())
            continue;
        column->addSpacing(6);
        column->addWidget(caption(hint, m_actions));
    }
    if (const auto error = m_runner->actionError()) {
        column->addSpacing(6);
        // The runner's error comes last, in a fixed colour.
        column->addWidget(caption(*error, m_actions, QStringLiteral("#d32f2f")));
    }
    // Added after the scrolling body, so the actions stay below it and outside the scroll area.
    m_layout->addWidget(m_actions);
}

void EventDetailDialog::confirmDelete()
{
    QMessageBox *box = makeDeleteConfirmation(
        m_item, [this] { QCoro::Task<> run = m_runner->deleteItem(); }, this);
    // The box deletes itself when closed. The delete itself starts only from the callback handed
    // to the box.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->open();
}

} // namespace vandrel::detail
