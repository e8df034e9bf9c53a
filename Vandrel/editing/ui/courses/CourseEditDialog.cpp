/*
 * A small sheet for a course's code and name, checked against the courses the store already lists.
 * Every keystroke in either field runs refresh, which sets the message and Save from isDuplicate,
 * willOfferRename and canSave. Saving emits the course through saved and closes the sheet. The
 * sheet only reads the store, and what is done with the saved course is up to the receiver.
 */
#include "CourseEditDialog.h"

#include "Vandrel/data/display/DisplayColours.h"
#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/model/TitleParsing.h"
#include "Vandrel/editing/CourseStore.h"
#include "Vandrel/editing/ui/SheetKeys.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace vandrel {

// The store is held by reference, so it must outlive the sheet.
CourseEditDialog::CourseEditDialog(const CourseStore &store, std::optional<Course> original, QWidget *parent)
    : QDialog(parent), m_store(store), m_original(std::move(original)), m_code(new QLineEdit(this)),
      m_name(new QLineEdit(this)), m_message(new QLabel(this)), m_save(new QPushButton(QStringLiteral("Save"), this))
{
    // The sheet deletes itself once closed, so no pointer to it may be kept past that.
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowModality(Qt::WindowModal);
    setFixedWidth(380);

    auto *column = new QVBoxLayout(this);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);

    auto *title = new QLabel(m_original ? QStringLiteral("Edit Course") : QStringLiteral("Add Course"), this);
    title->setFont(textStyleFont(TextStyle::Headline));
    setWindowTitle(title->text());
    column->addWidget(title);

    auto *form = new QFormLayout;
    m_code->setPlaceholderText(QStringLiteral("MUSC141"));
    m_name->setPlaceholderText(QStringLiteral("Optional"));
    m_code->setText(m_original ? m_original->code : QString());
    m_name->setText(m_original ? m_original->name : QString());
    form->addRow(QStringLiteral("Code"), m_code);
    form->addRow(QStringLiteral("Name"), m_name);
    column->addLayout(form);

    m_message->setFont(textStyleFont(TextStyle::Caption));
    m_message->setTextFormat(Qt::PlainText);
    m_message->setWordWrap(true);
    column->addWidget(m_message);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *cancel = new QPushButton(QStringLiteral("Cancel"), this);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &CourseEditDialog::saveCourse);
    buttons->addWidget(cancel);
    buttons->addWidget(m_save);
    column->addLayout(buttons);
    pressFocusedButtonOnReturn(this);

    connect(m_code, &QLineEdit::textChanged, this, &CourseEditDialog::refresh);
    connect(m_name, &QLineEdit::textChanged, this, &CourseEditDialog::refresh);
    // Run once by hand so that an empty Add sheet starts with Save disabled.
    refresh();
}

QString CourseEditDialog::typedCode() const
{
    return normalizeCourseCode(m_code->text());
}

QString CourseEditDialog::typedName() const
{
    return m_name->text().trimmed();
}

bool CourseEditDialog::isDuplicate() const
{
    const QString code = typedCode();
    for (const Course &course : m_store.courses()) {
        // A course counts against the typed code only if it is a different course. When editing,
        // the course's own entry is skipped, so keeping its code is allowed; when adding, any
        // match counts.
        if (course.code == code && (!m_original || course.id != m_original->id))
            return true;
    }
    return false;
}

bool CourseEditDialog::canSave() const
{
    // Emptiness is tested on the normalised code, so text that normalises to nothing can't be
    // saved.
    return !typedCode().isEmpty() && !isDuplicate();
}

bool CourseEditDialog::willOfferRename() const
{
    // Both sides are compared after the code is normalised and the name trimmed, so trailing
    // spaces typed in the name alone offer no rename.
    return m_original && (typedCode() != m_original->code || typedName() != m_original->name);
}

void CourseEditDialog::saveCourse()
{
    if (!canSave())
        return;
    // A new course gets a fresh id; an edited one keeps its id, so the receiver can tell which
    // entry it replaces.
    Course course = m_original.value_or(Course{QUuid::createUuid(), QString(), QString()});
    course.code = typedCode();
    course.name = typedName();
    // The signal is emitted before accept, so directly connected receivers run while the sheet is
    // still open.
    Q_EMIT saved(course);
    accept();
}

void CourseEditDialog::refresh()
{
    // Taken from the label itself, so the else branch leaves its last colour in place; the text is
    // then empty, so the label is hidden anyway.
    QPalette palette = m_message->palette();
    // A duplicate takes priority over the rename note, and only the duplicate case turns Save off.
    if (isDuplicate()) {
        m_message->setText(typedCode() + QStringLiteral(" is already in the list."));
        palette.setColor(QPalette::WindowText, redAccent().resolved(this->palette()));
    } else if (willOfferRename()) {
        m_message->setText(QStringLiteral("After saving, you'll see the future events that use this course and "
                                          "choose which to rename."));
        palette.setColor(QPalette::WindowText, this->palette().color(QPalette::PlaceholderText));
    } else {
        m_message->clear();
    }
    m_message->setPalette(palette);
    // Hidden when empty, so no blank line is left under the form.
    m_message->setVisible(!m_message->text().isEmpty());
    m_save->setEnabled(canSave());
}

} // namespace vandrel
