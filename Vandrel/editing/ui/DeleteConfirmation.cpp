#include "Vandrel/editing/ui/DeleteConfirmation.h"

#include "Vandrel/data/model/TitleParsing.h"

#include <QMessageBox>
#include <QPushButton>

namespace vandrel {

QString deleteTitle(const std::optional<CalendarEvent> &item)
{
    if (!item)
        return QStringLiteral("Delete?");
    const QString name = item->isTask() ? taskText(*item) : item->title;
    return QStringLiteral("Delete “") + name + QStringLiteral("”?");
}

QString deleteMessage()
{
    return QStringLiteral("This removes it from your Google Calendar. For a repeating class, only this one "
                          "occurrence is deleted.");
}

QMessageBox *makeDeleteConfirmation(const CalendarEvent &item, std::function<void()> confirmed, QWidget *parent)
{
    const QString title = deleteTitle(item);
    auto *box = new QMessageBox(QMessageBox::Warning, title, QString(), QMessageBox::NoButton, parent);
    // A title is the student's text, never markup to render.
    box->setTextFormat(Qt::PlainText);
    box->setText(title);
    box->setInformativeText(deleteMessage());
    QPushButton *remove = box->addButton(QStringLiteral("&Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(remove, &QPushButton::clicked, box, std::move(confirmed));
    return box;
}

} // namespace vandrel
