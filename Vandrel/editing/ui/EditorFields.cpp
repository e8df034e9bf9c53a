/*
 * Input widgets for the event editor: weekday toggle circles, a time field and a date field.
 * TimeField is a spin box whose text is read by readTypedTime. m_time holds the last chosen time,
 * and the hour, minute and half spans are found afresh in the text each time they are needed. Only
 * choose emits timeChosen, and only when the time changes. DateField extends QDateEdit: keys typed
 * over a selection are recorded and read with typedDate on Return or on losing focus, so a date
 * typed whole lands in its parts, and dayChosen fires only when the day differs from the last one
 * chosen.
 */
#include "Vandrel/editing/ui/EditorFields.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/DisplayHelpers.h"
#include "Vandrel/editing/TypedInput.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>
#include <QStyle>
#include <QStyleOptionSpinBox>

#include <algorithm>
#include <utility>

namespace vandrel {

namespace {

bool isTyping(const QKeyEvent *event)
{
    // Printable keys only: arrows give no text and Backspace a control character, so neither
    // counts as typing.
    return !event->text().isEmpty() && event->text().front().isPrint();
}

// Typing over the whole text starts at `part`: the field would otherwise try
// the keys against the whole text and drop them.
void startTypingAt(QDateTimeEdit::Section part, QDateTimeEdit *field, const QKeyEvent *event)
{
    const QLineEdit *edit = field->findChild<QLineEdit *>();
    if (isTyping(event) && edit && edit->hasSelectedText() && edit->selectedText() == edit->text())
        field->setSelectedSection(part);
}

// As a click in the field's text ends, the part clicked is selected, so the
// digits typed next replace it rather than being refused beside its old
// ones. A drag keeps what it selected. True when it selected a part.
bool selectClickedPart(QDateTimeEdit *field, QObject *watched, QEvent *event)
{
    auto *edit = qobject_cast<QLineEdit *>(watched);
    if (!edit || edit->parent() != field || event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent *>(event)->button() != Qt::LeftButton || edit->hasSelectedText())
        return false;
    // The press has already placed the cursor, so the current section is the one clicked.
    field->setSelectedSection(field->currentSection());
    return true;
}

} // namespace

QColor secondaryColour(const QPalette &palette)
{
    return readableSecondary(palette);
}

WeekdayButton::WeekdayButton(const QString &symbol, const QString &name, QWidget *parent) : QAbstractButton(parent)
{
    setText(symbol);
    setAccessibleName(name);
    setToolTip(name);
    setCheckable(true);
    // The circle, with room around it for the keyboard's ring.
    setFixedSize(weekdayCircle + 2 * weekdayRingRoom, weekdayCircle + 2 * weekdayRingRoom);
    setFont(textStyleFont(TextStyle::Callout, QFont::DemiBold));
    setCursor(Qt::PointingHandCursor);
}

void WeekdayButton::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = isChecked() ? palette().color(QPalette::Highlight) : secondaryColour(palette());
    // Unticked days are a faint 15% tint of the secondary colour; ticked ones take the full
    // highlight.
    if (!isChecked())
        fill.setAlphaF(0.15);
    const QRectF circle = QRectF(rect()).adjusted(weekdayRingRoom, weekdayRingRoom, -weekdayRingRoom, -weekdayRingRoom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    // The fill as it looks over the window, so the letter is chosen for contrast with what is
    // actually seen.
    const QColor shown = seenOver(fill, palette().color(QPalette::Window));
    p.setPen(isChecked() ? textColourOn(shown) : readableOn(palette().color(QPalette::WindowText), shown));
    p.drawText(circle, Qt::AlignCenter, text());
    if (hasFocus())
        drawFocusRing(p, QRectF(rect()), width() / 2.0, palette());
}

TimeField::TimeField(QWidget *parent)
    : QAbstractSpinBox(parent), m_format(shortTimeFormat(QLocale())), m_time(0, 0)
{
    lineEdit()->setText(textOf(m_time));
    // Lets eventFilter select the part a click lands in.
    lineEdit()->installEventFilter(this);
}

QString TimeField::textOf(QTime time) const
{
    return locale().toString(time, m_format);
}

bool TimeField::twelveHour() const
{
    return m_format.contains(u'a', Qt::CaseInsensitive);
}

void TimeField::setTime(QTime time)
{
    // Silent: unlike choose, it never emits timeChosen, and it ignores invalid times.
    if (!time.isValid() || time == m_time)
        return;
    m_time = time;
    lineEdit()->setText(textOf(m_time));
}

void TimeField::choose(QTime time)
{
    const bool changed = time != m_time;
    m_time = time;
    // Rewritten only when different, so a selection in matching text survives.
    if (lineEdit()->text() != textOf(time))
        lineEdit()->setText(textOf(time));
    if (changed)
        Q_EMIT timeChosen(time);
}

QList<TimeField::Span> TimeField::spans(const QString &text) const
{
    // The hour is the first number, the minutes the second; the half of the
    // day is the locale's word for it, wherever the locale puts it.
    QList<Span> found;
    static const QRegularExpression number(QStringLiteral("\\d+"));
    auto it = number.globalMatch(text);
    // The first number is the hour and the second the minutes; any further ones are ignored.
    for (Part part : {Part::hour, Part::minute}) {
        if (!it.hasNext())
            break;
        const QRegularExpressionMatch match = it.next();
        found.append({part, int(match.capturedStart()), int(match.capturedLength())});
    }
    if (twelveHour()) {
        // Only the first of the two words found becomes the half span: "9:15 PM" gives the hour at
        // 0, the minutes at 2 and the half at 5.
        for (const QString &word : {locale().amText(), locale().pmText()}) {
            const qsizetype at = word.isEmpty() ? -1 : text.indexOf(word, 0, Qt::CaseInsensitive);
            if (at >= 0) {
                found.append({Part::half, int(at), int(word.size())});
                break;
            }
        }
    }
    // Sorted by position, since a locale may put the half word before the hour.
    std::sort(found.begin(), found.end(), [](const Span &a, const Span &b) { return a.start < b.start; });
    return found;
}

TimeField::Part TimeField::partAtCursor() const
{
    const QLineEdit *edit = lineEdit();
    const int at = edit->hasSelectedText() ? edit->selectionStart() : edit->cursorPosition();
    Part part = Part::hour;
    for (const Span &span : spans(edit->text())) {
        // The last span starting at or before the cursor wins: in "9:15 PM", position 3 is the
        // minute; before any span it is the hour.
        if (span.start <= at)
            part = span.part;
    }
    return part;
}

std::optional<TimeField::Span> TimeField::selectedSpan() const
{
    const QLineEdit *edit = lineEdit();
    if (!edit->hasSelectedText())
        return std::nullopt;
    for (const Span &span : spans(edit->text())) {
        // Only a selection covering exactly one span counts.
        if (span.start == edit->selectionStart() && span.length == edit->selectedText().size())
            return span;
    }
    return std::nullopt;
}

void TimeField::selectPart(Part part)
{
    for (const Span &span : spans(lineEdit()->text())) {
        if (span.part == part)
            lineEdit()->setSelection(span.start, span.length);
    }
}

bool TimeField::finishTyping()
{
    // Unreadable text keeps m_time and puts its text back.
    const std::optional<QTime> typed = readTypedTime(lineEdit()->text(), m_time, twelveHour(), locale());
    choose(typed.value_or(m_time));
    return typed.has_value();
}

QValidator::State TimeField::validate(QString &input, int &) const
{
    if (readTypedTime(input, m_time, twelveHour(), locale()))
        return QValidator::Acceptable;
    // Digits, separators and the letters of am and pm may be on their way to a time.
    const QString words = (QStringLiteral("apm") + locale().amText() + locale().pmText()).toLower();
    // "9:1" is Intermediate; a letter outside am, pm and the locale's words makes the text
    // Invalid.
    for (const QChar c : input) {
        if (!c.isDigit() && !c.isSpace() && c != u':' && c != u'.' && !words.contains(c.toLower()))
            return QValidator::Invalid;
    }
    return QValidator::Intermediate;
}

void TimeField::fixup(QString &input) const
{
    // Text left unfinished returns to the last chosen time.
    input = textOf(m_time);
}

void TimeField::stepBy(int steps)
{
    const Part part = partAtCursor();
    // Steps from the text as typed, if it reads as a time, so an unfinished entry is not lost.
    const QTime from = readTypedTime(lineEdit()->text(), m_time, twelveHour(), locale()).value_or(m_time);
    QTime to = from;
    if (part == Part::hour)
        to = QTime(std::clamp(from.hour() + steps, 0, 23), from.minute());
    else if (part == Part::minute)
        to = QTime(from.hour(), std::clamp(from.minute() + steps, 0, 59));
    else if (steps % 2)
        to = QTime((from.hour() + 12) % 24, from.minute());
    choose(to);
    // The stepped part stays selected so the next arrow steps it again.
    selectPart(part);
}

QAbstractSpinBox::StepEnabled TimeField::stepEnabled() const
{
    // Limits come from m_time, not from the text being typed.
    switch (partAtCursor()) {
    case Part::hour:
        return StepEnabled((m_time.hour() < 23 ? StepUpEnabled : StepNone) |
                           (m_time.hour() > 0 ? StepDownEnabled : StepNone));
    case Part::minute:
        return StepEnabled((m_time.minute() < 59 ? StepUpEnabled : StepNone) |
                           (m_time.minute() > 0 ? StepDownEnabled : StepNone));
    case Part::half:
        return StepUpEnabled | StepDownEnabled;
    }
    return StepNone;
}

void TimeField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // Return commits a time only when the text reads as one.
        if (!finishTyping()) {
            // Stays, with the time it keeps in view, for the student to type again.
            lineEdit()->selectAll();
            event->accept();
            return;
        }
        QAbstractSpinBox::keyPressEvent(event);
        return;
    }
    if (isTyping(event)) {
        const std::optional<Span> selected = selectedSpan();
        if (selected && selected->part == Part::half) {
            // a or p (or the first letter of the locale's words) on the AM/PM part sets it.
            if (const std::optional<bool> pm = readTypedHalf(event->text(), locale()))
                choose(QTime(m_time.hour() % 12 + (*pm ? 12 : 0), m_time.minute()));
            selectPart(Part::half);
            event->accept();
            return;
        }
        // Typed over the hour, the keys start a new time.
        if (selected && selected->part == Part::hour)
            lineEdit()->selectAll();
    }
    QAbstractSpinBox::keyPressEvent(event);
}

void TimeField::focusOutEvent(QFocusEvent *event)
{
    // Leaving the field commits a readable time, or restores the last chosen one.
    finishTyping();
    QAbstractSpinBox::focusOutEvent(event);
}

bool TimeField::eventFilter(QObject *watched, QEvent *event)
{
    // As a click ends, the part clicked is selected; a drag keeps what it selected.
    if (watched == lineEdit() && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton && !lineEdit()->hasSelectedText())
        selectPart(partAtCursor());
    return QAbstractSpinBox::eventFilter(watched, event);
}

QSize TimeField::sizeHint() const
{
    ensurePolished();
    const QFontMetrics metrics(font());
    int width = 0;
    // Sized for the widest of three sample times, each with a space, covering both half words and
    // two-digit hours.
    for (QTime time : {QTime(0, 0), QTime(11, 58), QTime(23, 58)})
        width = std::max(width, metrics.horizontalAdvance(textOf(time) + u' '));
    QStyleOptionSpinBox option;
    initStyleOption(&option);
    const QSize content(width + 2, lineEdit()->sizeHint().height());
    return style()->sizeFromContents(QStyle::CT_SpinBox, &option, content, this);
}

QSize TimeField::minimumSizeHint() const
{
    // Never squeezed below the width of its widest time.
    return sizeHint();
}

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setKeyboardTracking(false);
    lineEdit()->installEventFilter(this);
    // Changes made while a typing key is handled are left to editingFinished and applyTypedDate;
    // arrows and the calendar popup choose at once.
    connect(this, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (!m_typing)
            choose(day);
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { choose(date()); });
}

void DateField::choose(QDate day)
{
    // A day reported by both dateChanged and editingFinished is emitted once.
    if (day == m_chosen)
        return;
    m_chosen = day;
    Q_EMIT dayChosen(day);
}

void DateField::recordTyping(const QKeyEvent *event)
{
    // A key that isn't typing, such as an arrow or Backspace, ends the record.
    if (!isTyping(event)) {
        m_typed.clear();
        return;
    }
    // A record starts only with typing over a selection. It notes the date before typing and the
    // selected part as typedDate's firstPart; when there is no current part, the first one counts.
    if (m_typed.isEmpty() && lineEdit()->hasSelectedText()) {
        m_beforeTyping = date();
        m_typedFrom = std::max(0, currentSectionIndex());
    }
    // After that, each typed key is appended, so "12.3.25" typed over the day becomes one record.
    if (!m_typed.isEmpty() || lineEdit()->hasSelectedText())
        m_typed += event->text();
}

QDate DateField::readTyped() const
{
    if (m_typed.isEmpty())
        return {};
    return typedDate(m_typed, displayFormat(), m_beforeTyping, m_typedFrom);
}

QDate DateField::typedDay() const
{
    const QDate typed = readTyped();
    // With nothing readable typed, this is the date the parts show.
    return typed.isValid() ? typed : date();
}

void DateField::applyTypedDate()
{
    const QDate typed = readTyped();
    m_typed.clear();
    // Unreadable or out-of-range typing changes nothing, yet the record is cleared.
    if (!typed.isValid() || typed < minimumDate() || typed > maximumDate())
        return;
    if (typed != date())
        setDate(typed);
    else if (dateTimeFromText(text()).date() != typed)
        // The parts may show less than was typed (two digits of a four-digit
        // year) while the date is already right; what they show is read last.
        lineEdit()->setText(textFromDateTime(typed.startOfDay()));
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        applyTypedDate();
    // Typing over the whole text begins at the first part.
    startTypingAt(sectionAt(0), this, event);
    recordTyping(event);
    const bool separator = isTyping(event) && !event->text().front().isLetterOrNumber();
    // A separator typed right after a key moved the field to the next part is swallowed, so "12."
    // leaves the month selected rather than moving on again.
    if (separator && m_partFilled) {
        m_partFilled = false;
        event->accept();
        Q_EMIT typing();
        return;
    }
    const Section before = currentSection();
    const QString textBefore = text();
    // Marks the key's own date changes for the dateChanged handler, which leaves them unchosen.
    m_typing = isTyping(event);
    QDateEdit::keyPressEvent(event);
    m_typing = false;
    // Set when a typing key moved the field to another part, as filling a part does.
    m_partFilled = isTyping(event) && !separator && currentSection() != before;
    // Backspace changes the text without typing, so text changes also count.
    if (isTyping(event) || text() != textBefore)
        Q_EMIT typing();
}

void DateField::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    // Each visit starts a fresh record.
    m_typed.clear();
    m_partFilled = false;
    // Coming back with Shift+Tab starts at the first part, as Tab does, so a
    // date typed whole lands in its parts.
    if (event->reason() == Qt::BacktabFocusReason)
        setSelectedSection(sectionAt(0));
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    // Applied before the base handler, whose editingFinished then chooses the applied date.
    applyTypedDate();
    QDateEdit::focusOutEvent(event);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (selectClickedPart(this, watched, event)) {
        // A clicked part starts typing afresh.
        m_typed.clear();
        m_partFilled = false;
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace vandrel
