#pragma once

#include "Vandrel/data/model/EventModel.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace vandrel {

// An item's title as the views show it: a task-like item's kind label
// ("EXAM:"), drawn in the task colour, before its display title; any other
// item's title exactly as stored, with no label.
struct TitleText {
    QString kindLabel; // empty when the item is not task-like
    QString title;

    bool hasKindLabel() const { return !kindLabel.isEmpty(); }
    // The label, one space and the title; the title alone without a label.
    QString plain() const;
    friend bool operator==(const TitleText &, const TitleText &) = default;
};

// Cut, when longer, to the texts the views show (see shownText).
TitleText eventTitleText(const CalendarEvent &event);

// The longest title or location shown by the window, the widget, the tray
// and the answers: a title may be megabytes long, and laying it out on every
// repaint would keep a program busy.
inline constexpr qsizetype maxShownTextLength = 200;
// An item's title, location or topic line as it is shown: cut to
// maxShownTextLength between two user-perceived characters, with "…".
QString shownText(const QString &text);
// The item's location as it is shown; none when it has none or it is empty.
std::optional<QString> shownLocation(const CalendarEvent &event);

// Whether notes hold anything once, in HTML notes, tags and "&nbsp;" count as
// spaces: the rows' notes icon and the detail sheet's "No notes" both follow it.
bool hasNotes(const std::optional<QString> &notes);

// The countdown of an item as the list rows, the tray and the widget show it.
// It is decided on a schedule of start + 60·k seconds (for every integer k):
// the decision made at the last such moment holds until the next one. A live
// timer keeps counting each second in between; a duration text does not.
struct Countdown {
    QString label;   // "starts in", "due in", "ends in"; empty: no countdown
    QDateTime target; // the start or the end counted down to
    QString timeText; // "1h 5m" (more than 3600 s left) or the live timer "0:42:10"
    bool live = false; // timeText is the live timer
    // The next moment of the schedule, when the countdown must be decided again.
    QDateTime nextEvaluation;
    // When the shown text next changes: the next evaluation, or sooner, the
    // live timer's next second.
    QDateTime nextChange;

    bool isShown() const { return !label.isEmpty(); }
    QString text() const; // label, one space, timeText; empty when not shown
};

Countdown countdown(const CalendarEvent &event, const QDateTime &now);

// A live timer counting down: hours always shown ("1:00:00", "0:05:09"),
// never below "0:00:00". Parts of a second count as a whole second.
QString liveTimerText(qint64 milliseconds);

} // namespace vandrel
