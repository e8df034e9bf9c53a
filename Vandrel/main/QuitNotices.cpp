/*
 * Words and builds what a quit tells the student. One part is a dialog with a busy bar that lists
 * the changes still being saved. The other is a warning box that names the changes an earlier run
 * could not finish. Both lists go through linePerTitle, which puts each title on its own line in
 * curly quotes.
 */
#include "Vandrel/main/QuitNotices.h"

#include "Vandrel/data/display/TextStyles.h"
#include "Vandrel/data/google/HttpExchange.h"
#include "Vandrel/main/MainStyles.h"

#include <QLabel>
#include <QMessageBox>
#include <QProgressBar>
#include <QVBoxLayout>
#include <QWidget>

namespace vandrel::quitting {

namespace {

QString quoted(const QString &title)
{
    return QStringLiteral("\u201C") + title + QStringLiteral("\u201D");
}

QString linePerTitle(const QStringList &titles, const QString &pattern)
{
    // Lines are joined by newlines with none at the end, so an empty list gives an empty string.
    QStringList lines;
    for (const QString &title : titles)
        lines.append(pattern.arg(quoted(title)));
    return lines.join(QLatin1Char('\n'));
}

} // namespace

QString savingText(const QStringList &titles)
{
    // With no titles, one generic line replaces the list. Either way the time-out line follows,
    // counted in whole seconds.
    const QString saving = titles.isEmpty() ? QStringLiteral("Finishing your changes with Google\u2026")
                                            : linePerTitle(titles, QStringLiteral("Saving %1 to Google\u2026"));
    return saving
        + QStringLiteral("\nVandrel quits when Google has answered, in at most %1 seconds.")
              .arg(std::chrono::seconds(requestTimeout).count());
}

QString unfinishedText(const QStringList &titles)
{
    return linePerTitle(titles, QStringLiteral("%1 may not have been saved."));
}

QWidget *createSavingNotice(const QStringList &titles)
{
    // A null parent with Qt::Dialog makes a top-level window; the caller owns it and must delete
    // it.
    auto *notice = new QWidget(nullptr, Qt::Dialog);
    notice->setObjectName(QStringLiteral("quitNotice"));
    notice->setWindowTitle(mainstyle::appDisplayName());
    auto *column = new QVBoxLayout(notice);
    column->setContentsMargins(20, 20, 20, 20);
    column->setSpacing(12);
    auto *text = new QLabel(savingText(titles), notice);
    text->setObjectName(QStringLiteral("quitNoticeText"));
    // Plain text, so a title containing markup characters is shown exactly as typed.
    text->setTextFormat(Qt::PlainText);
    text->setWordWrap(true);
    text->setFont(textStyleFont(TextStyle::Body));
    column->addWidget(text);
    auto *busy = new QProgressBar(notice);
    // A range of 0 to 0 turns the bar into a busy indicator with no fraction.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    column->addWidget(busy);
    notice->setMinimumWidth(360);
    return notice;
}

void showUnfinishedChanges(const QStringList &titles)
{
    if (titles.isEmpty())
        return;
    auto *box = new QMessageBox(QMessageBox::Warning, mainstyle::appDisplayName(), unfinishedText(titles),
                                QMessageBox::Ok);
    box->setObjectName(QStringLiteral("unfinishedChanges"));
    box->setTextFormat(Qt::PlainText);
    box->setInformativeText(
        QStringLiteral("Vandrel ended before Google answered. Check in Google Calendar or Google Tasks."));
    // It is deleted on close and shown without exec, so this returns at once.
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->show();
}

} // namespace vandrel::quitting
