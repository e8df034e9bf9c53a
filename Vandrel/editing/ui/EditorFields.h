#pragma once

#include <QAbstractButton>
#include <QColor>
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

} // namespace vandrel
