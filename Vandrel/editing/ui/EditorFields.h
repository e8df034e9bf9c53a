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

// A round weekday toggle: accent-filled while ticked, its letter in the text
// colour for its fill, ringed while it has the keyboard.
inline constexpr int weekdayCircle = 30;
inline constexpr int weekdayRingRoom = 3; // between the circle and the widget's edge
class WeekdayButton : public QAbstractButton
{
public:
    WeekdayButton(const QString &symbol, const QString &name, QWidget *parent);

protected:
    void paintEvent(QPaintEvent *) override;
};

// A time of day in hours and minutes, as the locale writes them. Typed over
// its whole text, it starts a new time at the hour, as other time fields do
// (a plain QTimeEdit would try the keys against the whole text and drop them);
// a click on a part selects it, so digits typed next replace it.
class TimeField : public QTimeEdit
{
public:
    explicit TimeField(QWidget *parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
};

// A day in the locale's short date format, typed as other date fields are.
// A click on a part selects it, so digits typed next replace that part, as
// they do in a part reached by Tab or Shift+Tab. Typed over its whole text
// or from its first part, it starts a new date at the first part, a
// separator right after a part that filled itself is not taken twice, and
// a whole date so typed is read whole when it is finished, so a day that
// exists in the typed year only (2/29/28 over 2027) is kept as typed.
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
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(QDate day);
    // Follows the keys typed since typing began at the first part.
    void recordTyping(const QKeyEvent *event);
    // The date typed whole, when the keys since the first part name one.
    void applyWholeDate();

    QDate m_chosen;
    bool m_typing = false;
    bool m_partFilled = false;
    QString m_typed; // empty: not typing from the first part
    QDate m_beforeTyping;
};

// The date `typed` as the parts of `format` (day, month, year in numbers,
// any other characters between them), a two-digit year in the century of
// `reference`. Invalid when the parts do not name a day that exists.
QDate wholeTypedDate(const QString &typed, const QString &format, QDate reference);

} // namespace vandrel
