#pragma once

#include "Vandrel/editing/EditorSave.h"
#include "Vandrel/editing/EditorState.h"
#include "Vandrel/editing/ui/EditorRows.h"

#include <QDialog>
#include <QHash>
#include <QPointer>

#include <memory>

class QAbstractButton;
class QComboBox;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QScrollArea;
class QVariantAnimation;

namespace vandrel {

class ColourSwatches;
class DateField;
class TimeField;

// The sheet in which the student adds an event or coursework to their
// primary calendar, or changes one of its items. Every control is bound to
// the editor's state; the dialog holds none of its own.
class EventEditorDialog : public QDialog
{
    Q_OBJECT

public:
    EventEditorDialog(std::unique_ptr<EditorState> state, OnSaved onSaved, QWidget *parent = nullptr);
    ~EventEditorDialog() override;

    EditorState &state() { return *m_state; }
    // The row's widget, present whether shown or not.
    QWidget *row(EditorRow row) const { return m_rows.value(row); }
    QList<EditorRow> shownRows() const;
    QComboBox *courseBox() const { return m_course; }
    QLineEdit *detailsField() const { return m_details; }
    QList<QAbstractButton *> weekdayButtons() const { return m_weekdays; }
    ColourSwatches *swatches() const { return m_swatches; }
    QPushButton *saveButton() const { return m_save; }
    QProgressBar *busyIndicator() const { return m_busy; }
    QLabel *errorLabel() const { return m_error; }
    QLabel *captionLabel() const { return m_caption; }
    // The notes under Date and Until, shown while the day typed or chosen
    // in them lies outside the days the view that will show the item can
    // show; each is its field's accessible description.
    QLabel *dateNote() const { return m_dateNote; }
    QLabel *untilNote() const { return m_untilNote; }
    // Those days; the list's from the clock's today unless set.
    void setShownDays(const ShownDays &days);

    // Starts the save when Save is enabled; Cancel does not stop it.
    void save();
    void done(int result) override;

private:
    void build();
    QWidget *labelledRow(EditorRow row, const QString &label, QWidget *control);
    QLabel *noteLabel();
    void sync();
    void syncNotes();
    void fitHeight();
    void syncCourses();
    void scrollTo(EditorState::Field field, bool animated);
    QWidget *fieldWidget(EditorState::Field field) const;
    void saveEnded();
    // Captions and field names in a colour that can be read on this palette.
    void followPalette();
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;
    static QCoro::Task<> runSave(QPointer<EventEditorDialog> dialog, QPointer<EditorState> state, OnSaved onSaved);

    std::unique_ptr<EditorState> m_state;
    OnSaved m_onSaved;
    bool m_saveRunning = false;
    bool m_deleteWhenSaved = false;

    QHash<EditorRow, QWidget *> m_rows;
    QScrollArea *m_scroll = nullptr;
    QLabel *m_heading = nullptr;
    QAbstractButton *m_eventType = nullptr;
    QAbstractButton *m_courseworkType = nullptr;
    QLabel *m_caption = nullptr;
    QLineEdit *m_title = nullptr;
    QComboBox *m_course = nullptr;
    QComboBox *m_kind = nullptr;
    QLineEdit *m_details = nullptr;
    DateField *m_date = nullptr;
    QCheckBox *m_allDay = nullptr;
    TimeField *m_starts = nullptr;
    TimeField *m_ends = nullptr;
    QComboBox *m_repeat = nullptr;
    QList<QAbstractButton *> m_weekdays;
    DateField *m_until = nullptr;
    QLabel *m_dateNote = nullptr;
    QLabel *m_untilNote = nullptr;
    ShownDays m_shownDays = ShownDays::list(QDate::currentDate());
    QLineEdit *m_location = nullptr;
    QPlainTextEdit *m_notes = nullptr;
    ColourSwatches *m_swatches = nullptr;
    QLabel *m_error = nullptr;
    QPushButton *m_save = nullptr;
    QProgressBar *m_busy = nullptr;
    QVariantAnimation *m_scrollAnimation = nullptr;
};

// The editor for a new item or an existing one over `parent`, window-modal
// and deleted when closed; `onSaved` is awaited with the saved item's
// identifier before it closes.
EventEditorDialog *createEventEditor(QWidget *parent, const EditorMode &mode, OnSaved onSaved);

} // namespace vandrel
