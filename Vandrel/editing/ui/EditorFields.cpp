#include "Vandrel/editing/ui/EditorFields.h"

#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>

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

} // namespace

QColor secondaryColour(const QPalette &palette)
{
    return palette.color(QPalette::PlaceholderText);
}

WeekdayButton::WeekdayButton(const QString &symbol, const QString &name, QWidget *parent) : QAbstractButton(parent)
{
    setText(symbol);
    setAccessibleName(name);
    setToolTip(name);
    setCheckable(true);
    setFixedSize(30, 30);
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
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawEllipse(QRectF(rect()));
    p.setPen(isChecked() ? QColor(Qt::white) : palette().color(QPalette::WindowText));
    p.drawText(rect(), Qt::AlignCenter, text());
}

TimeField::TimeField(QWidget *parent) : QTimeEdit(parent)
{
    setDisplayFormat(shortTimeFormat(QLocale()));
}

void TimeField::keyPressEvent(QKeyEvent *event)
{
    startTypingAt(QDateTimeEdit::HourSection, this, event);
    QTimeEdit::keyPressEvent(event);
}

DateField::DateField(QWidget *parent) : QDateEdit(parent)
{
    setCalendarPopup(true);
    setKeyboardTracking(false);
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

void DateField::keyPressEvent(QKeyEvent *event)
{
    startTypingAt(sectionAt(0), this, event);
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

} // namespace vandrel
