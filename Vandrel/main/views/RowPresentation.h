#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/main/views/ViewStyles.h"

#include <QColor>
#include <QList>
#include <QLocale>
#include <QString>

#include <optional>

namespace vandrel::views {

// The time column's text: none for an all-day item; the start alone for a
// task-like item; otherwise start " – " end, with one day-period marker when
// both lie in the same half of the day and two when they do not.
std::optional<QString> rowTimeText(const CalendarEvent &event);

// The locale's short time without its day-period marker ("9:00").
QString shortTimeWithoutMarker(const QDateTime &instant);

// One task shown inside a class's row.
struct TopicLine {
    QString taskID;
    QString label;
    QColor labelColour;
    QString text;
    QColor textColour;
    bool notesIcon = false;
};

// How a row looks at one moment, everything drawn decided here.
struct RowPresentation {
    enum class Mark { None, Dot, Hidden }; // Hidden: the space of a dot, drawn nothing

    bool coloured = false; // a filled card in the item's own colour
    bool past = false;
    double opacity = 1.0;  // of the row's fills and marks; its text colours are dimmed already

    // Behind the content: the card, or a plain row's hover and selection fill.
    std::optional<QColor> background;
    // Over the content.
    std::optional<QColor> hoverOverlay;  // coloured rows
    std::optional<QColor> selectedBorder; // coloured rows, 2 wide
    std::optional<QColor> leadingBar;     // local-calendar items without a colour

    Mark mark = Mark::None;
    QColor markColour;

    QString kindLabel; // empty for an item that is not task-like
    QColor kindLabelColour;
    QString title;
    QColor titleColour;
    bool strikeThrough = false; // title and time text

    bool notesIcon = false;
    QColor notesIconColour;

    QList<TopicLine> topicLines;

    QString location; // empty: no location line
    QColor locationColour;

    std::optional<QString> timeText; // absent: no time column
    QColor timeColour;
    QString countdownText; // empty: no countdown line
    QColor countdownColour;
    bool liveCountdown = false;
};

// What decides a row's height; cheaper to find than the whole presentation.
struct RowShape {
    bool coloured = false;
    bool timeColumn = false;
    bool countdown = false;
    int topicLines = 0;
    bool location = false;
    friend bool operator==(const RowShape &, const RowShape &) = default;
};

RowShape rowShape(const CalendarEvent &event, int topicTaskCount, const QDateTime &now);
RowShape shapeOf(const RowPresentation &row);

// The next moment after `now` at which the row's look may change: the
// countdown's next change, or the moment the row becomes past.
QDateTime rowNextChange(const CalendarEvent &event, const QDateTime &now);

struct RowState {
    bool selected = false;
    double hover = 0; // 0 not hovered, 1 hovered; between while it animates
};

RowPresentation rowPresentation(const CalendarEvent &event, const QList<CalendarEvent> &topicTasks,
                                const QDateTime &now, RowState state, const ViewColours &colours);

} // namespace vandrel::views
