/*
 * Builds and runs the sheet for adding or editing a calendar item over an EditorState it owns.
 * Each control writes the student's input to the state through a user-only signal. Every change
 * signal from the state calls sync, which pushes the state back into the controls under signal
 * blockers so nothing echoes, shows the rows visibleRows picks, refreshes the out-of-range notes
 * and refits the height. Saving runs as a coroutine, and done and saveEnded work together so that
 * a sheet closed during a save is deleted only after the save ends.
 */
#include "Vandrel/editing/ui/EventEditorDialog.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "platform/PlainText.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/display/WindowFit.h"
#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/ui/ColourSwatches.h"
#include "Vandrel/editing/ui/EditorFields.h"
#include "Vandrel/editing/ui/SheetKeys.h"
#include "Vandrel/editing/ui/SheetScroll.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVariantAnimation>
#include <QVBoxLayout>

namespace vandrel {

namespace {

constexpr int sheetWidth = 500;
// Delay before an animated scroll starts; when it fires, the scroll only happens if the field
// still has the focus.
constexpr int scrollPauseMs = 350;

QLineEdit *textField(const QString &name, QWidget *parent)
{
    auto *field = new QLineEdit(parent);
    field->setPlaceholderText(name);
    field->setAccessibleName(name);
    field->setClearButtonEnabled(false);
    return field;
}

// setText puts the cursor at the end, so it is skipped when sync hands back the text the student
// just typed; that keeps the cursor where they are typing. setText does not emit textEdited, so
// this never writes back to the state.
void setTextKeepingCursor(QLineEdit *field, const QString &text)
{
    if (field->text() != text)
        field->setText(text);
}

} // namespace

EventEditorDialog::EventEditorDialog(std::unique_ptr<EditorState> state, OnSaved onSaved, QWidget *parent)
    : QDialog(parent), m_state(std::move(state)), m_onSaved(std::move(onSaved))
{
    // The controls must exist before the state's signals can reach sync, and the final sync fills
    // them with the state's opening values.
    build();
    connect(m_state.get(), &EditorState::changed, this, &EventEditorDialog::sync);
    connect(m_state.get(), &EditorState::scrollRequested, this, &EventEditorDialog::scrollTo);
    // The dismiss request is honoured only while the sheet is shown.
    connect(m_state.get(), &EditorState::dismissRequested, this, [this] {
        if (isVisible())
            accept();
    });
    connect(&CourseStore::shared(), &CourseStore::coursesChanged, this, &EventEditorDialog::syncCourses);
    sync();
    // What the student types first is the item's name.
    fieldWidget(m_state->isEditing() ? EditorState::Field::title : EditorState::Field::detail)->setFocus();
}

EventEditorDialog::~EventEditorDialog()
{
    // Hidden while the state is there: a field finishing its typing as the
    // focus leaves it writes to the state.
    hide();
}

// The whole row widget is registered under `row`, so hiding it hides the label together with its
// control. The label's buddy and the fallback accessible name both tie the label text to the
// control.
QWidget *EventEditorDialog::labelledRow(EditorRow row, const QString &label, QWidget *control)
{
    auto *widget = new QWidget;
    auto *layout = new QHBoxLayout(widget);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *text = new QLabel(label, widget);
    text->setBuddy(control);
    layout->addWidget(text);
    layout->addStretch(1);
    layout->addWidget(control);
    if (control->accessibleName().isEmpty())
        control->setAccessibleName(label);
    m_rows.insert(row, widget);
    return widget;
}

// Plain text keeps a note's dates from being read as markup. Notes are not registered in m_rows,
// so syncNotes decides their visibility.
QLabel *EventEditorDialog::noteLabel()
{
    auto *note = new QLabel;
    note->setWordWrap(true);
    note->setFont(textStyleFont(TextStyle::Caption));
    note->setTextFormat(Qt::PlainText);
    return note;
}

void EventEditorDialog::setShownDays(const ShownDays &days)
{
    m_shownDays = days;
    syncNotes();
}

// Only the fitted height is applied; the width stays fixed at sheetWidth.
void EventEditorDialog::fitHeight()
{
    // Taller than the screen's free area, the form scrolls above the bar,
    // so Save and Cancel stay in sight.
    setFixedHeight(fittedWindowSize(QSize(sheetWidth, sheetHeight(*m_state)), screen()).height());
}

void EventEditorDialog::build()
{
    setWindowTitle(m_state->windowTitle());
    setFixedWidth(sheetWidth);

    auto *form = new QWidget;
    auto *column = new QVBoxLayout(form);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(10);
    // Rows made by labelledRow register themselves, so they are added to the column directly
    // rather than through this.
    auto add = [&](EditorRow row, QWidget *widget) {
        m_rows.insert(row, widget);
        column->addWidget(widget);
    };

    // Section 1: the item.
    m_heading = platform::plain::label(QString());
    m_heading->setFont(textStyleFont(TextStyle::Title3, QFont::DemiBold));
    m_heading->setWordWrap(true);
    // Caps the heading at two lines of its font.
    m_heading->setMaximumHeight(2 * QFontMetrics(m_heading->font()).lineSpacing());
    add(EditorRow::heading, m_heading);

    auto *type = new QWidget;
    auto *typeLayout = new QHBoxLayout(type);
    typeLayout->setContentsMargins(0, 0, 0, 0);
    typeLayout->setSpacing(0);
    typeLayout->addWidget(new QLabel(QStringLiteral("Type")));
    typeLayout->addStretch(1);
    auto *group = new QButtonGroup(type);
    // The group is exclusive, so ticking one button unticks the other. Both then emit toggled, and
    // only the one that came on writes to the state.
    for (const auto &[name, coursework] : {std::pair{QStringLiteral("Event"), false},
                                           std::pair{QStringLiteral("Coursework"), true}}) {
        auto *button = new QPushButton(name, type);
        button->setCheckable(true);
        group->addButton(button);
        typeLayout->addWidget(button);
        // Toggled, not clicked: assistive technology's Toggle checks the button without a click.
        connect(button, &QPushButton::toggled, this, [this, coursework](bool on) {
            if (on)
                m_state->setIsCoursework(coursework);
        });
        (coursework ? m_courseworkType : m_eventType) = button;
    }
    add(EditorRow::type, type);

    m_caption = new QLabel;
    m_caption->setWordWrap(true);
    m_caption->setFont(textStyleFont(TextStyle::Caption));
    add(EditorRow::caption, m_caption);

    m_title = textField(QStringLiteral("Title"), this);
    // textEdited fires only for the student's own edits. The field holds the title when editing
    // and the detail when creating, matching what sync puts in it.
    connect(m_title, &QLineEdit::textEdited, this, [this](const QString &text) {
        if (m_state->isEditing())
            m_state->setTitle(text);
        else
            m_state->setDetail(text);
    });
    add(EditorRow::title, m_title);

    m_course = new QComboBox;
    // activated is user-only. Item data is the course code, and the leading "None" entry carries
    // an empty string.
    connect(m_course, &QComboBox::activated, this,
            [this](int index) { m_state->setCourse(m_course->itemData(index).toString()); });
    column->addWidget(labelledRow(EditorRow::course, QStringLiteral("Course"), m_course));

    m_kind = new QComboBox;
    for (CourseworkKind kind : allCourseworkKinds)
        m_kind->addItem(label(kind), int(kind));
    connect(m_kind, &QComboBox::activated, this,
            [this](int index) { m_state->setKind(CourseworkKind(m_kind->itemData(index).toInt())); });
    column->addWidget(labelledRow(EditorRow::kind, QStringLiteral("Kind"), m_kind));

    m_details = textField(QStringLiteral("Details"), this);
    connect(m_details, &QLineEdit::textEdited, this, [this](const QString &text) { m_state->setDetail(text); });
    add(EditorRow::details, m_details);

    // Section 2: time and details.
    m_date = new DateField;
    // The state takes a day only once it is finished; typing only refreshes the out-of-range note.
    connect(m_date, &DateField::dayChosen, this, [this](QDate day) { m_state->setDay(day); });
    connect(m_date, &DateField::typing, this, &EventEditorDialog::syncNotes);
    column->addWidget(labelledRow(EditorRow::date, QStringLiteral("Date"), m_date));
    m_dateNote = noteLabel();
    column->addWidget(m_dateNote);

    m_allDay = new QCheckBox;
    connect(m_allDay, &QCheckBox::toggled, this, [this](bool on) { m_state->setAllDay(on); });
    column->addWidget(labelledRow(EditorRow::allDay, QStringLiteral("All day"), m_allDay));

    m_starts = new TimeField;
    connect(m_starts, &TimeField::timeChosen, this,
            [this](QTime time) { m_state->setStartTime(m_state->timeOnDay(time.hour(), time.minute())); });
    column->addWidget(labelledRow(EditorRow::starts, QStringLiteral("Starts"), m_starts));

    m_ends = new TimeField;
    connect(m_ends, &TimeField::timeChosen, this,
            [this](QTime time) { m_state->setEndTime(m_state->timeOnDay(time.hour(), time.minute())); });
    column->addWidget(labelledRow(EditorRow::ends, QStringLiteral("Ends"), m_ends));

    m_repeat = new QComboBox;
    for (RepeatRule rule : allRepeatRules)
        m_repeat->addItem(label(rule), int(rule));
    connect(m_repeat, &QComboBox::activated, this,
            [this](int index) { m_state->setRepeatRule(RepeatRule(m_repeat->itemData(index).toInt())); });
    column->addWidget(labelledRow(EditorRow::repeat, QStringLiteral("Repeat"), m_repeat));

    auto *weekdays = new QWidget;
    auto *weekdayLayout = new QHBoxLayout(weekdays);
    weekdayLayout->setContentsMargins(0, 0, 0, 0);
    // 6 between the circles: each button has room for its ring around them.
    weekdayLayout->setSpacing(6 - 2 * weekdayRingRoom);
    const QLocale locale;
    for (int weekday : weekdayOrder(locale)) {
        auto *button = new WeekdayButton(narrowWeekdayName(locale, weekday), fullWeekdayName(locale, weekday), weekdays);
        // sync reads this property back to tick the button from the state's set of days.
        button->setProperty("weekday", weekday);
        connect(button, &QAbstractButton::toggled, this, [this, weekday](bool on) {
            // The set is rebuilt from the state on each toggle, so sync's blocked setChecked calls
            // never write to it.
            QSet<int> days = m_state->repeatDays();
            if (on)
                days.insert(weekday);
            else
                days.remove(weekday);
            m_state->setRepeatDays(days);
        });
        weekdayLayout->addWidget(button, 0, Qt::AlignVCenter);
        m_weekdays.append(button);
    }
    weekdayLayout->addStretch(1);
    add(EditorRow::weekdays, weekdays);

    m_until = new DateField;
    connect(m_until, &DateField::dayChosen, this, [this](QDate day) {
        // No last day before the first: such a day becomes the first.
        m_state->setRepeatUntil(std::max(day, m_state->day()));
        const QSignalBlocker blocker(m_until);
        m_until->setDate(m_state->repeatUntil());
    });
    connect(m_until, &DateField::typing, this, &EventEditorDialog::syncNotes);
    column->addWidget(labelledRow(EditorRow::until, QStringLiteral("Until"), m_until));
    m_untilNote = noteLabel();
    column->addWidget(m_untilNote);

    m_location = textField(QStringLiteral("Location"), this);
    connect(m_location, &QLineEdit::textEdited, this, [this](const QString &text) { m_state->setLocation(text); });
    add(EditorRow::location, m_location);

    m_notes = new QPlainTextEdit;
    m_notes->setPlaceholderText(QStringLiteral("Notes"));
    m_notes->setAccessibleName(QStringLiteral("Notes"));
    m_notes->setTabChangesFocus(true);
    m_notes->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // textChanged also fires on setPlainText, which is why sync blocks it while writing notes in.
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] { m_state->setNotes(m_notes->toPlainText()); });
    add(EditorRow::notes, m_notes);

    m_swatches = new ColourSwatches;
    connect(m_swatches, &ColourSwatches::picked, this,
            [this](const std::optional<QString> &pick) { m_state->setColourChoice(ColourChoice(pick)); });
    add(EditorRow::colours, m_swatches);

    // Section 3: the sentence of a failed save.
    m_error = new QLabel;
    m_error->setTextFormat(Qt::PlainText);
    m_error->setWordWrap(true);
    m_error->setFont(textStyleFont(TextStyle::Callout));
    QPalette errorPalette = m_error->palette();
    // A fixed colour that followPalette leaves unchanged.
    errorPalette.setColor(QPalette::WindowText, QColor(0xff, 0x3b, 0x30));
    m_error->setPalette(errorPalette);
    add(EditorRow::error, m_error);
    column->addStretch(1);

    // These four fields report focus changes to eventFilter, which tells the state which field is
    // focused.
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_details),
                           static_cast<QWidget *>(m_location), static_cast<QWidget *>(m_notes)})
        field->installEventFilter(this);

    // m_scroll holds the form, and scrollTo moves its vertical bar.
    m_scroll = scrollingBody(form);

    auto *divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Sunken);

    // In the sheet from the start, so that Save is the sheet's own default
    // button rather than the first button the focus chain meets.
    auto *bar = new QWidget(this);
    auto *barLayout = new QHBoxLayout(bar);
    barLayout->setContentsMargins(20, 12, 20, 12);
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), bar);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    barLayout->addWidget(cancel);
    barLayout->addStretch(1);
    m_save = new QPushButton(QStringLiteral("Save"), bar);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &EventEditorDialog::save);
    barLayout->addWidget(m_save);
    m_busy = new QProgressBar(bar);
    // A 0 to 0 range makes the bar an indeterminate busy indicator.
    m_busy->setRange(0, 0);
    m_busy->setTextVisible(false);
    m_busy->setFixedSize(60, 10);
    m_busy->setAccessibleName(QStringLiteral("Saving"));
    barLayout->addWidget(m_busy);

    auto *body = new QVBoxLayout(this);
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    body->addWidget(m_scroll, 1);
    body->addWidget(divider);
    body->addWidget(bar);

    // Applied once here, and again by changeEvent on every palette change.
    followPalette();
    pressFocusedButtonOnReturn(this);

    m_scrollAnimation = new QVariantAnimation(this);
    m_scrollAnimation->setDuration(250);
    m_scrollAnimation->setEasingCurve(QEasingCurve::InOutQuad);
    connect(m_scrollAnimation, &QVariantAnimation::valueChanged, this,
            [this](const QVariant &value) { m_scroll->verticalScrollBar()->setValue(value.toInt()); });
}

void EventEditorDialog::followPalette()
{
    const QPalette sheet = palette();
    const QColor onWindow = readableSecondary(sheet);
    // The caption and the two date notes take a secondary colour worked out from the sheet's
    // palette.
    for (QLabel *label : {m_caption, m_dateNote, m_untilNote}) {
        QPalette p = label->palette();
        p.setColor(QPalette::WindowText, onWindow);
        label->setPalette(p);
    }
    // The fields' names are their placeholders, drawn on the field.
    const QColor onField = readableSecondary(sheet, QPalette::Base, QPalette::Text);
    for (QWidget *field : {static_cast<QWidget *>(m_title), static_cast<QWidget *>(m_details),
                           static_cast<QWidget *>(m_location), static_cast<QWidget *>(m_notes)}) {
        QPalette p = field->palette();
        p.setColor(QPalette::PlaceholderText, onField);
        field->setPalette(p);
    }
}

void EventEditorDialog::changeEvent(QEvent *event)
{
    QDialog::changeEvent(event);
    // Runs after the base class has handled the change, so palette() already holds the new
    // colours.
    if (event->type() == QEvent::PaletteChange)
        followPalette();
}

QList<EditorRow> EventEditorDialog::shownRows() const
{
    QList<EditorRow> rows;
    // isHidden reflects each widget's own hidden flag, so this works before the sheet is shown.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        if (!it.value()->isHidden())
            rows.append(it.key());
    // Sorting by the enum gives the form's top-to-bottom order.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Rebuilt on every sync and whenever the shared course store changes. "None" is always first, and
// a current course missing from the list falls back to it at index 0.
void EventEditorDialog::syncCourses()
{
    const QList<CourseOption> options = courseOptions(CourseStore::shared().courses(), m_state->events());
    const QSignalBlocker blocker(m_course);
    m_course->clear();
    m_course->addItem(QStringLiteral("None"), QString());
    for (const CourseOption &option : options)
        m_course->addItem(option.label(), option.code);
    const int index = m_course->findData(m_state->course());
    m_course->setCurrentIndex(index < 0 ? 0 : index);
}

void EventEditorDialog::sync()
{
    const EditorState &s = *m_state;
    setWindowTitle(s.windowTitle());
    platform::plain::setText(m_heading, s.windowTitle());
    {
        // Both buttons are blocked so that setChecked does not call setIsCoursework back into the
        // state.
        const QSignalBlocker blockEvent(m_eventType), blockCoursework(m_courseworkType);
        m_eventType->setChecked(!s.isCoursework());
        m_courseworkType->setChecked(s.isCoursework());
    }
    m_caption->setText(typeCaption(s.isCoursework()));
    setTextKeepingCursor(m_title, s.isEditing() ? s.title() : s.detail());
    syncCourses();
    {
        const QSignalBlocker blocker(m_kind);
        m_kind->setCurrentIndex(m_kind->findData(int(s.kind())));
    }
    m_details->setPlaceholderText(detailPrompt(s.kind()));
    setTextKeepingCursor(m_details, s.detail());
    {
        const QSignalBlocker blockDate(m_date), blockAllDay(m_allDay), blockStarts(m_starts), blockEnds(m_ends);
        m_date->setDate(s.day());
        m_allDay->setChecked(s.allDay());
        // Start and end are shown in the state's zone, so only the clock time there reaches the
        // field.
        m_starts->setTime(s.startTime().toTimeZone(s.zone()).time());
        m_ends->setTime(s.endTime().toTimeZone(s.zone()).time());
    }
    {
        const QSignalBlocker blockRepeat(m_repeat), blockUntil(m_until);
        m_repeat->setCurrentIndex(m_repeat->findData(int(s.repeatRule())));
        m_until->setDate(s.repeatUntil());
    }
    const QSet<int> days = s.repeatDays();
    for (QAbstractButton *button : std::as_const(m_weekdays)) {
        const QSignalBlocker blocker(button);
        button->setChecked(days.contains(button->property("weekday").toInt()));
        // Forces a repaint, since the signal blocker does not affect drawing.
        button->update();
    }
    setTextKeepingCursor(m_location, s.location());
    if (m_notes->toPlainText() != s.notes()) {
        const QSignalBlocker blocker(m_notes);
        m_notes->setPlainText(s.notes());
    }
    // Three to eight lines, growing with the text.
    const int lines = std::clamp(int(m_notes->document()->lineCount()), 3, 8);
    m_notes->setFixedHeight(lines * m_notes->fontMetrics().lineSpacing() + 2 * int(m_notes->document()->documentMargin()) +
                            2 * m_notes->frameWidth());
    m_swatches->setSelection(s.effectiveColour());
    m_error->setText(s.error().value_or(QString()));

    const QList<EditorRow> visible = visibleRows(s);
    // Every registered row is shown or hidden from visibleRows.
    for (auto it = m_rows.cbegin(); it != m_rows.cend(); ++it)
        it.value()->setVisible(visible.contains(it.key()));
    // Runs after the rows' visibility is set, because each note reads whether its row is hidden.
    syncNotes();

    // While a save runs, the busy bar takes the Save button's place.
    m_save->setVisible(!s.saving());
    m_save->setEnabled(s.canSave());
    m_busy->setVisible(s.saving());
    fitHeight();
}

void EventEditorDialog::syncNotes()
{
    // The day as the field shows it, typed or chosen: the note is there
    // before a Return straight from the field saves.
    for (auto [note, field, row] : {std::tuple{m_dateNote, m_date, EditorRow::date},
                                    std::tuple{m_untilNote, m_until, EditorRow::until}}) {
        const QString text = outsideShownDaysNote(field->typedDay(), m_shownDays);
        note->setText(text);
        // A note shows only when its row is shown and it has text; its text also serves as the
        // field's accessible description.
        note->setVisible(!m_rows.value(row)->isHidden() && !text.isEmpty());
        field->setAccessibleDescription(text);
    }
}

// Detail maps to the Title field, except while creating coursework, where it has its own Details
// field.
QWidget *EventEditorDialog::fieldWidget(EditorState::Field field) const
{
    switch (field) {
    case EditorState::Field::title:
        return m_title;
    case EditorState::Field::detail:
        return m_state->isEditing() || !m_state->isCoursework() ? static_cast<QWidget *>(m_title) : m_details;
    case EditorState::Field::location:
        return m_location;
    case EditorState::Field::notes:
        return m_notes;
    }
    return nullptr;
}

bool EventEditorDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn) {
        // Like textEdited, the Title field counts as the title when editing and as the detail when
        // creating.
        if (watched == m_title)
            m_state->setFocused(m_state->isEditing() ? EditorState::Field::title : EditorState::Field::detail);
        else if (watched == m_details)
            m_state->setFocused(EditorState::Field::detail);
        else if (watched == m_location)
            m_state->setFocused(EditorState::Field::location);
        else if (watched == m_notes)
            m_state->setFocused(EditorState::Field::notes);
    } else if (event->type() == QEvent::FocusOut) {
        // When focus moves between two watched fields, this FocusOut comes before the next
        // FocusIn, so the state ends on the new field.
        m_state->setFocused(std::nullopt);
    }
    // The event is not consumed; the field still handles it.
    return QDialog::eventFilter(watched, event);
}

void EventEditorDialog::scrollTo(EditorState::Field field, bool animated)
{
    QWidget *target = fieldWidget(field);
    if (!target)
        return;
    // Gives the scroll value that puts the field's vertical middle at the viewport's middle. For a
    // middle at y 600 in a 400-pixel viewport that is 400, clamped to the bar's range.
    auto centre = [this, target] {
        const QPoint inForm = target->mapTo(m_scroll->widget(), QPoint(0, target->height() / 2));
        QScrollBar *bar = m_scroll->verticalScrollBar();
        return std::clamp(inForm.y() - m_scroll->viewport()->height() / 2, bar->minimum(), bar->maximum());
    };
    if (!animated) {
        m_scrollAnimation->stop();
        m_scroll->verticalScrollBar()->setValue(centre());
        return;
    }
    // The timer fires later, so it skips a field that has been destroyed or that has lost the
    // focus to another field.
    QPointer<QWidget> guard(target);
    QTimer::singleShot(scrollPauseMs, this, [this, guard, centre, field] {
        if (!guard || m_state->focused() != field)
            return;
        // Any scroll still animating is stopped, so the new one starts from the bar's current
        // value.
        m_scrollAnimation->stop();
        m_scrollAnimation->setStartValue(m_scroll->verticalScrollBar()->value());
        m_scrollAnimation->setEndValue(centre());
        m_scrollAnimation->start();
    });
}

void EventEditorDialog::save()
{
    // Ignores a save the state refuses, and any save while one is already running.
    if (!m_state->canSave() || m_state->saving() || m_saveRunning)
        return;
    m_saveRunning = true;
    // runSave gets guarded pointers and its own copy of the callback, so it can go on if the sheet
    // is destroyed.
    QCoro::Task<> run = runSave(QPointer<EventEditorDialog>(this), QPointer<EditorState>(m_state.get()), m_onSaved);
}

QCoro::Task<> EventEditorDialog::runSave(QPointer<EventEditorDialog> dialog, QPointer<EditorState> state,
                                         OnSaved onSaved)
{
    co_await saveEditor(state, std::move(onSaved));
    // A destroyed sheet is skipped; otherwise saveEnded clears the running flag.
    if (dialog)
        dialog->saveEnded();
}

void EventEditorDialog::saveEnded()
{
    m_saveRunning = false;
    // A sheet closed during the save is deleted only now, through the event loop.
    if (m_deleteWhenSaved)
        deleteLater();
}

void EventEditorDialog::done(int result)
{
    // A save that is running keeps the sheet (and its state) until it ends.
    if (m_saveRunning && testAttribute(Qt::WA_DeleteOnClose)) {
        // Clearing the attribute stops QDialog::done from deleting the sheet while the save still
        // uses its state; saveEnded deletes it later.
        setAttribute(Qt::WA_DeleteOnClose, false);
        m_deleteWhenSaved = true;
    }
    QDialog::done(result);
}

// Opens the state at the current UTC time in the system zone. The sheet deletes itself on close,
// blocks its parent window while it is shown, and is returned unshown to the caller.
EventEditorDialog *createEventEditor(QWidget *parent, const EditorMode &mode, OnSaved onSaved)
{
    auto *dialog = new EventEditorDialog(EditorState::open(mode, QDateTime::currentDateTimeUtc(), systemZone()),
                                         std::move(onSaved), parent);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->setWindowModality(Qt::WindowModal);
    return dialog;
}

} // namespace vandrel
