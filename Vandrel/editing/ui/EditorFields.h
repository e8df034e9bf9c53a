#pragma once

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QColor>
#include <QDateEdit>
#include <QList>
#include <QPalette>
#include <QTime>

#include <optional>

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

// A time of day in hours and minutes, as the locale writes them, typed as
// people write times: "9:15 AM", "915a", "4:30 pm", "16:30" (see
// readTypedTime). Typing over the whole text, or after a click on the hour,
// starts a new time; a click on another part selects it, so what is typed
// next replaces it; a or p typed on the AM/PM part sets it at once. The
// arrows step the part under the cursor. A typed time counts once it is
// finished (Return, or the focus leaving); one that cannot be read is not
// taken: the field shows its last time again, and a Return stays in the
// field with that time selected.
class TimeField : public QAbstractSpinBox
{
    Q_OBJECT
public:
    explicit TimeField(QWidget *parent = nullptr);

    QTime time() const { return m_time; }
    // Shows `time` without telling; text being typed stays while it is unchanged.
    void setTime(QTime time);
    QString displayFormat() const { return m_format; }

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

Q_SIGNALS:
    // A time the student chose: stepped to or set on the AM/PM part at once,
    // typed when it is finished; never a time on the way.
    void timeChosen(QTime time);

protected:
    QValidator::State validate(QString &input, int &pos) const override;
    void fixup(QString &input) const override;
    void stepBy(int steps) override;
    StepEnabled stepEnabled() const override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Part { hour, minute, half };
    struct Span {
        Part part;
        int start;
        int length;
    };
    // The parts of `text` as the field shows it, in their order.
    QList<Span> spans(const QString &text) const;
    Part partAtCursor() const;
    std::optional<Span> selectedSpan() const;
    void selectPart(Part part);
    bool twelveHour() const;
    QString textOf(QTime time) const;
    // Takes the text as typed; false, with the last time shown again, when it names none.
    bool finishTyping();
    void choose(QTime time);

    QString m_format;
    QTime m_time;
};

// A day in the locale's short date format, typed as other date fields are.
// A click on a part selects it, so digits typed next replace that part, as
// they do in a part reached by Tab or Shift+Tab. Typed over its whole text
// or from its first part, it starts a new date at the first part, a
// separator right after a part that filled itself is not taken twice, and
// the parts so typed are read whole when they are finished (typedDate), so
// a day that exists in the typed year only (2/29/28 over 2027) is kept as
// typed and a four-digit year is that year, whatever the field shows.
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

    // The day the text names as typed so far: the typed parts read as
    // typedDate reads them, else the field's date.
    QDate typedDay() const;

Q_SIGNALS:
    void dayChosen(QDate day);
    // A key changed the text; `typedDay` tells the day it names now.
    void typing();

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void choose(QDate day);
    // Follows the keys typed since typing began on a part.
    void recordTyping(const QKeyEvent *event);
    // The date the keys typed since then name, when they name one.
    QDate readTyped() const;
    void applyTypedDate();

    QDate m_chosen;
    bool m_typing = false;
    bool m_partFilled = false;
    QString m_typed; // empty: not typing over a part
    int m_typedFrom = 0; // the part the typing began on
    QDate m_beforeTyping;
};

} // namespace vandrel
