#include "Vandrel/editing/ui/DeleteConfirmation.h"

#include "Vandrel/data/texts/ItemTexts.h"
#include "Vandrel/editing/ui/SheetKeys.h"

#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QTextBoundaryFinder>

namespace vandrel {

namespace {

// Longer runs of letters than this may break anywhere.
constexpr qsizetype longestUnbrokenWord = 24;
constexpr QChar zeroWidthSpace(0x200B);

QString breakableBetweenGraphemes(const QString &word)
{
    QString broken;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, word);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        if (start > 0)
            broken += zeroWidthSpace;
        broken += QStringView(word).mid(start, end - start);
        start = end;
    }
    return broken;
}

// A label wraps only at word boundaries, so a title with no place to break
// would run past the box's edge: its long words may break anywhere.
QString breakableAnywhere(const QString &text)
{
    static const QRegularExpression word(QStringLiteral("\\S+"));
    QString broken;
    qsizetype done = 0;
    for (auto it = word.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch match = it.next();
        broken += QStringView(text).mid(done, match.capturedStart() - done);
        const QString found = match.captured();
        broken += found.size() > longestUnbrokenWord ? breakableBetweenGraphemes(found) : found;
        done = match.capturedEnd();
    }
    broken += QStringView(text).mid(done);
    return broken;
}

} // namespace

QString deleteTitle(const std::optional<CalendarEvent> &item)
{
    if (!item)
        return QStringLiteral("Delete?");
    // Cut as every view cuts it: the box lays its title out whole.
    return QStringLiteral("Delete “") + eventTitleText(*item).title + QStringLiteral("”?");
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
    box->setText(breakableAnywhere(title));
    box->setInformativeText(deleteMessage());
    // The breaks are for the eye: assistive technology reads the title as written.
    box->setAccessibleName(title);
    if (auto *question = box->findChild<QLabel *>(QStringLiteral("qt_msgbox_label")))
        question->setAccessibleName(title);
    QPushButton *remove = box->addButton(QStringLiteral("&Delete"), QMessageBox::DestructiveRole);
    QPushButton *cancel = box->addButton(QMessageBox::Cancel);
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    QObject::connect(remove, &QPushButton::clicked, box, std::move(confirmed));
    pressFocusedButtonOnReturn(box);
    return box;
}

} // namespace vandrel
