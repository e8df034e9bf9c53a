#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QDateEdit>
#include <QPalette>
#include <QTimeEdit>

// The editor's own small controls.
namespace vandrel {

// The colour of captions and unticked toggles.
QColor secondaryColour(const QPalette &palette);

// A round weekday toggle: accent-filled with white text while ticked.
class WeekdayButton : public QAbstractButton
{
public:
    WeekdayButton(const QString &symbol, const QString &name, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A time of day in hours and minutes, as the locale writes them. Typed over
// its whole text, it starts a new time at the hour, as other time fields do
// (a plain QTimeEdit would try the keys against the whole text and drop them).
class TimeField : public QTimeEdit
{
public:
    explicit TimeField(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
};

// A day in the locale's short date format, typed as other date fields are:
// over its whole text it starts a new date at its first part, and a
// separator right after a part that filled itself is not taken twice.
// `dayChosen` tells a day picked with the arrows or the pop-up at once, and
// a typed one when it is finished (Return, or the focus leaving), never the
// dates on the way, which may be briefly out of range. A range narrower
// than the calendar's would refuse such parts as they are typed, so limits
// are the owner's to apply to the chosen day.
class DateField : public QDateEdit
{
    Q_OBJECT
public:
    explicit DateField(QWidget *parent = nullptr);

Q_SIGNALS:
    void dayChosen(QDate day);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void choose(QDate day);

    QDate m_chosen;
    bool m_typing = false;
    bool m_partFilled = false;
};

} // namespace vandrel
