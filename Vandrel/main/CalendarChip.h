#pragma once

#include "Vandrel/main/GoogleCalendars.h"

#include <QAbstractButton>

namespace vandrel {

// One chip of the chip bar: a capsule with the calendar's colour bar and
// name; dimmed (and unchecked) while the calendar is hidden in the window. A
// click asks to hide or show it.
class CalendarChip : public QAbstractButton
{
    Q_OBJECT
public:
    // Opacity of the whole chip, and of its capsule's fill, by state.
    static constexpr double shownOpacity = 1.0;
    static constexpr double hiddenOpacity = 0.45;
    static constexpr double shownFill = 0.08;
    static constexpr double hiddenFill = 0.03;

    CalendarChip(Chip chip, bool shown, QWidget *parent = nullptr);

    const Chip &chip() const { return m_chip; }
    bool isShown() const { return m_shown; }
    // The chip's calendar and state, drawn anew.
    void setChip(Chip chip, bool shown);
    // The colour of the bar: the chip's own, else the accent colour.
    QColor barColour() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

Q_SIGNALS:
    // `wasShown`: the state the chip was drawn in when clicked.
    void toggleRequested(const vandrel::Chip &chip, bool wasShown);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    Chip m_chip;
    bool m_shown = true;
};

} // namespace vandrel
