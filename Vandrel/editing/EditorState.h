#pragma once

#include "Vandrel/data/model/EventModel.h"
#include "Vandrel/editing/CourseworkKind.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <deque>
#include <functional>
#include <memory>
#include <optional>

namespace vandrel {

// How the editor is opened: to create an item on a day, or to change one.
class EditorMode
{
public:
    static EditorMode create(QDate day) { return EditorMode(day, std::nullopt); }
    static EditorMode edit(CalendarEvent item) { return EditorMode({}, std::move(item)); }

    bool isEdit() const { return m_item.has_value(); }
    QDate day() const { return m_day; }
    const std::optional<CalendarEvent> &item() const { return m_item; }

private:
    EditorMode(QDate day, std::optional<CalendarEvent> item) : m_day(day), m_item(std::move(item)) {}
    QDate m_day;
    std::optional<CalendarEvent> m_item;
};

// A colour picked in the editor: absent while no choice was made; an absent
// inner value when the calendar's own colour was picked.
using ColourChoice = std::optional<std::optional<QString>>;

// The state of one editor sheet and the rules that keep its fields sensible.
// Setters signal only a real change; the reaction a change causes runs after
// the reaction in progress, first in first out, and never while the state is
// being built.
class EditorState : public QObject
{
    Q_OBJECT

public:
    // The text fields that can hold keyboard focus.
    enum class Field { title, detail, location, notes };
    Q_ENUM(Field)

    // What changed, for views that redraw one part.
    enum class Property {
        isCoursework, course, kind, detail, title, allDay, day, startTime, endTime, movingBoth,
        location, notes, colourChoice, saving, error, repeatRule, repeatDays, repeatUntil, focused,
    };
    Q_ENUM(Property)

    // `now` and `zone` are the clock and the calendar every day and time
    // computation uses; `events` the cache as read once at opening.
    static std::unique_ptr<EditorState> forCreate(QDate day, const QDateTime &now, const QTimeZone &zone,
                                                  QList<CalendarEvent> events);
    static std::unique_ptr<EditorState> forEdit(const CalendarEvent &item, const QTimeZone &zone,
                                                QList<CalendarEvent> events);
    // Either of the above, reading the cache file (unreadable: no items).
    static std::unique_ptr<EditorState> open(const EditorMode &mode, const QDateTime &now, const QTimeZone &zone);

    // Fixed at opening.
    const std::optional<CalendarEvent> &original() const { return m_original; }
    QString originalNotes() const { return m_originalNotes; }
    std::optional<QString> originalColour() const { return m_originalColour; }
    int allDaySpan() const { return m_allDaySpan; }
    const QList<CalendarEvent> &events() const { return m_events; }
    QTimeZone zone() const { return m_zone; }

    // The form's fields.
    bool isCoursework() const { return m_isCoursework; }
    QString course() const { return m_course; }
    CourseworkKind kind() const { return m_kind; }
    QString detail() const { return m_detail; }
    QString title() const { return m_title; }
    bool allDay() const { return m_allDay; }
    QDate day() const { return m_day; }
    QDateTime startTime() const { return m_startTime; }
    QDateTime endTime() const { return m_endTime; }
    bool movingBoth() const { return m_movingBoth; }
    QString location() const { return m_location; }
    QString notes() const { return m_notes; }
    ColourChoice colourChoice() const { return m_colourChoice; }
    bool saving() const { return m_saving; }
    std::optional<QString> error() const { return m_error; }
    RepeatRule repeatRule() const { return m_repeatRule; }
    QSet<int> repeatDays() const { return m_repeatDays; } // 1 Sunday … 7 Saturday
    QDate repeatUntil() const { return m_repeatUntil; }
    std::optional<Field> focused() const { return m_focused; }
    // Whether the student set this field since the editor opened (a value a
    // reaction derived from another field does not count), whatever its value now.
    bool edited(Property property) const { return m_edited.contains(property); }

    void setIsCoursework(bool value);
    void setCourse(const QString &value);
    void setKind(CourseworkKind value);
    void setDetail(const QString &value);
    void setTitle(const QString &value);
    void setAllDay(bool value);
    void setDay(QDate value);
    void setStartTime(const QDateTime &value);
    void setEndTime(const QDateTime &value);
    void setLocation(const QString &value);
    void setNotes(const QString &value);
    void setColourChoice(const ColourChoice &value);
    void setSaving(bool value);
    void setError(const std::optional<QString> &value);
    void setRepeatRule(RepeatRule value);
    void setRepeatDays(const QSet<int> &value);
    void setRepeatUntil(QDate value);
    void setFocused(std::optional<Field> value);

    // Derived values.
    bool isEditing() const { return m_original.has_value(); }
    QString effectiveTitle() const;
    QString windowTitle() const;
    QString courseworkTitle() const;
    std::optional<QString> effectiveColour() const;
    bool isRepeating() const;
    QDate firstOccurrenceDay() const;
    // Empty unless the item repeats.
    QString recurrenceRule() const;
    bool canSave() const;

    // `day` at the hour and minute of `time` in the editor's zone, searched forward.
    QDateTime combine(QDate day, const QDateTime &time) const;
    // The instants a timed save sends: the start and end times on the first
    // occurrence's day, the end as many days later as the edited item ended.
    QDateTime timedStart() const;
    QDateTime timedEnd() const;
    // The first cached class of the chosen course on the chosen day.
    std::optional<CalendarEvent> classOnDay() const;
    // The chosen day at that wall-clock time, searched forward.
    QDateTime timeOnDay(int hour, int minute) const;
    // Sets both times; the end is not moved again by the start's reaction.
    void setTimes(const QDateTime &start, const QDateTime &end);

Q_SIGNALS:
    void changed(vandrel::EditorState::Property property);
    // The sheet scrolls `field` into its middle: after a short pause when it
    // has just gained focus (`animated`), at once while the notes grow.
    void scrollRequested(vandrel::EditorState::Field field, bool animated);
    // A save has finished; the sheet closes.
    void dismissRequested();

private:
    explicit EditorState(const QTimeZone &zone, QList<CalendarEvent> events);

    int minuteOfDay(const QDateTime &time) const;

    // Records a change: signals it and queues its reaction.
    void changedWith(Property property, std::function<void()> reaction = {});
    void runReactions();

    void applyCourseworkDefaults();
    void kindChanged();
    void startTimeChanged(const QDateTime &from, const QDateTime &to);
    void dayChanged(QDate from, QDate to);
    void focusChanged();
    void notesChanged();

    std::optional<CalendarEvent> m_original;
    QString m_originalNotes;
    std::optional<QString> m_originalColour;
    int m_allDaySpan = 1;
    int m_endDayOffset = 0;
    QList<CalendarEvent> m_events;
    QTimeZone m_zone;

    bool m_isCoursework = false;
    QString m_course;
    CourseworkKind m_kind = CourseworkKind::other;
    QString m_detail;
    QString m_title;
    bool m_allDay = false;
    QDate m_day;
    QDateTime m_startTime;
    QDateTime m_endTime;
    bool m_movingBoth = false;
    QString m_location;
    QString m_notes;
    ColourChoice m_colourChoice;
    bool m_saving = false;
    std::optional<QString> m_error;
    RepeatRule m_repeatRule = RepeatRule::never;
    QSet<int> m_repeatDays;
    QDate m_repeatUntil;
    std::optional<Field> m_focused;

    QSet<Property> m_edited;
    std::deque<std::function<void()>> m_reactions;
    bool m_reacting = false;
};

} // namespace vandrel
