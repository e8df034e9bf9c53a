#pragma once

#include "Vandrel/editing/Course.h"

#include <QDialog>

#include <optional>

class QLabel;
class QLineEdit;
class QPushButton;

namespace vandrel {

class CourseStore;

// The small sheet in which a course is added (no original) or edited.
class CourseEditDialog : public QDialog
{
    Q_OBJECT

public:
    CourseEditDialog(const CourseStore &store, std::optional<Course> original, QWidget *parent = nullptr);

    QLineEdit *codeField() const { return m_code; }
    QLineEdit *nameField() const { return m_name; }
    QLabel *messageLabel() const { return m_message; }
    QPushButton *saveButton() const { return m_save; }

    // Another course of the list has the typed code, once normalised.
    bool isDuplicate() const;
    bool canSave() const;
    // An existing course whose code or name the typing changes.
    bool willOfferRename() const;
    // Emits the course to keep, then closes.
    void saveCourse();

Q_SIGNALS:
    void saved(const Course &course);

private:
    QString typedCode() const;
    QString typedName() const;
    void refresh();

    const CourseStore &m_store;
    std::optional<Course> m_original;
    QLineEdit *m_code;
    QLineEdit *m_name;
    QLabel *m_message;
    QPushButton *m_save;
};

} // namespace vandrel
