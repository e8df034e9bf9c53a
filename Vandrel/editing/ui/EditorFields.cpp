#include "Vandrel/editing/ui/EditorFields.h"

#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/texts/DisplayHelpers.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>

namespace vandrel {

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
    const QLineEdit *edit = lineEdit();
    const bool typing = !event->text().isEmpty() && event->text().front().isPrint();
    if (typing && edit->hasSelectedText() && edit->selectedText() == edit->text())
        setSelectedSection(QDateTimeEdit::HourSection);
    QTimeEdit::keyPressEvent(event);
}

} // namespace vandrel
