#include "Vandrel/editing/ui/EditorFields.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/FocusRing.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QRegularExpression>

#include <utility>

namespace vandrel {

namespace {

bool isTyping(const QKeyEvent *event)
{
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
    if (!isChecked())
        fill.setAlphaF(0.15);
    const QRectF circle = QRectF(rect()).adjusted(weekdayRingRoom, weekdayRingRoom, -weekdayRingRoom, -weekdayRingRoom);
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(circle);
    const QColor shown = seenOver(fill, palette().color(QPalette::Window));
    p.setPen(isChecked() ? textColourOn(shown) : readableOn(palette().color(QPalette::WindowText), shown));
    p.drawText(circle, Qt::AlignCenter, text());
    if (hasFocus())
        drawFocusRing(p, QRectF(rect()), width() / 2.0, palette());
}

TimeField::TimeField(QWidget *parent) : QTimeEdit(parent)
{
    setDisplayFormat(shortTimeFormat(QLocale()));
    lineEdit()->installEventFilter(this);
}

bool TimeField::eventFilter(QObject *watched, QEvent *event)
{
    selectClickedPart(this, watched, event);
    return QTimeEdit::eventFilter(watched, event);
}

void TimeField::keyPressEvent(QKeyEvent *event)
{
    startTypingAt(QDateTimeEdit::HourSection, this, event);
    QTimeEdit::keyPressEvent(event);
}

QDate wholeTypedDate(const QString &typed, const QString &format, QDate reference)
{
    static const QRegularExpression part(QStringLiteral("d+|M+|y+"));
    static const QRegularExpression number(QStringLiteral("\\d+"));
    QStringList parts;
    for (auto it = part.globalMatch(format); it.hasNext();)
        parts.append(it.next().captured());
    QStringList numbers;
    for (auto it = number.globalMatch(typed); it.hasNext();)
        numbers.append(it.next().captured());
    if (parts.isEmpty() || numbers.size() != parts.size())
        return {};
    int year = 0, month = 0, day = 0;
    for (qsizetype i = 0; i < parts.size(); ++i) {
        const QString &kind = parts[i];
        const int value = numbers[i].toInt();
        if (kind.size() > 2 && !kind.startsWith(u'y'))
            return {}; // a weekday's or month's name
        if (kind.startsWith(u'd'))
            day = value;
        else if (kind.startsWith(u'M'))
            month = value;
        else if (kind.size() == 2 || numbers[i].size() <= 2)
            year = reference.year() - reference.year() % 100 + value;
        else
            year = value;
    }
    return QDate(year, month, day);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setKeyboardTracking(false);
    lineEdit()->installEventFilter(this);
    connect(this, &QDateEdit::dateChanged, this, [this](QDate day) {
        if (!m_typing)
            choose(day);
    });
    connect(this, &QAbstractSpinBox::editingFinished, this, [this] { choose(date()); });
}

void DateField::choose(QDate day)
{
    if (day == m_chosen)
        return;
    m_chosen = day;
    Q_EMIT dayChosen(day);
}

void DateField::recordTyping(const QKeyEvent *event)
{
    if (!isTyping(event)) {
        m_typed.clear();
        return;
    }
    const QLineEdit *edit = lineEdit();
    if (m_typed.isEmpty() && edit->hasSelectedText() && edit->selectionStart() == 0)
        m_beforeTyping = date();
    if (!m_typed.isEmpty() || (edit->hasSelectedText() && edit->selectionStart() == 0))
        m_typed += event->text();
}

void DateField::applyWholeDate()
{
    const QString typed = std::exchange(m_typed, QString());
    if (typed.isEmpty())
        return;
    const QDate whole = wholeTypedDate(typed, displayFormat(), m_beforeTyping);
    if (whole.isValid() && whole >= minimumDate() && whole <= maximumDate() && whole != date())
        setDate(whole);
}

void DateField::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        applyWholeDate();
    startTypingAt(sectionAt(0), this, event);
    recordTyping(event);
    const bool separator = isTyping(event) && !event->text().front().isLetterOrNumber();
    if (separator && m_partFilled) {
        m_partFilled = false;
        event->accept();
        return;
    }
    const Section before = currentSection();
    m_typing = isTyping(event);
    QDateEdit::keyPressEvent(event);
    m_typing = false;
    m_partFilled = isTyping(event) && !separator && currentSection() != before;
}

void DateField::focusInEvent(QFocusEvent *event)
{
    QDateEdit::focusInEvent(event);
    m_typed.clear();
    m_partFilled = false;
    // Coming back with Shift+Tab starts at the first part, as Tab does, so a
    // date typed whole lands in its parts.
    if (event->reason() == Qt::BacktabFocusReason)
        setSelectedSection(sectionAt(0));
}

void DateField::focusOutEvent(QFocusEvent *event)
{
    applyWholeDate();
    QDateEdit::focusOutEvent(event);
}

bool DateField::eventFilter(QObject *watched, QEvent *event)
{
    if (selectClickedPart(this, watched, event)) {
        m_typed.clear();
        m_partFilled = false;
    }
    return QDateEdit::eventFilter(watched, event);
}

} // namespace vandrel
