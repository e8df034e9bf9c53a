/*
 * Wraps Qt's text setters so that outside text is shown literally: labels are set to plain format,
 * button and action texts get each '&' doubled, and tooltips Qt would read as rich text are
 * HTML-escaped inside a pre-wrap paragraph.
 */
#include "platform/PlainText.h"

#include <QAbstractButton>
#include <QAction>
#include <QLabel>
#include <QTextDocument>

namespace platform::plain {

QString toolTip(const QString &text)
{
    // Text Qt would show as plain passes unchanged; otherwise escaping makes the markup visible
    // and pre-wrap keeps its spaces and line breaks, so "<b>x</b>" shows as typed.
    if (!Qt::mightBeRichText(text))
        return text;
    return QStringLiteral("<p style='white-space:pre-wrap'>%1</p>").arg(text.toHtmlEscaped());
}

QString actionText(const QString &text)
{
    // Works on a copy because replace changes the string in place: "A&B" becomes "A&&B", which
    // shows as "A&B".
    QString doubled = text;
    return doubled.replace(QLatin1Char('&'), QLatin1String("&&"));
}

QLabel *label(const QString &text, QWidget *parent)
{
    auto *shown = new QLabel(parent);
    setText(shown, text);
    return shown;
}

void setText(QLabel *label, const QString &text)
{
    // The format is set before the text, so the text is never taken as rich text.
    label->setTextFormat(Qt::PlainText);
    label->setText(text);
}

void setText(QAbstractButton *button, const QString &text)
{
    button->setText(actionText(text));
}

void setText(QAction *action, const QString &text)
{
    action->setText(actionText(text));
}

void setToolTip(QWidget *widget, const QString &text)
{
    const QString tip = toolTip(text);
    widget->setToolTip(tip);
    // Assistive technology reads a tooltip as the description, markup and all.
    if (tip != text)
        widget->setAccessibleDescription(text);
}

void setToolTip(QAction *action, const QString &text)
{
    action->setToolTip(toolTip(text));
}

} // namespace platform::plain
