#pragma once

#include "Vandrel/data/EventModel.h"
#include "Vandrel/intents/Phrases.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

namespace vandrel::intents {

// An answer as printed: the dialog, then the snippet's lines.
struct AnswerText {
    QString dialog;
    QStringList snippet;
};

AnswerText answerText(const QList<CalendarEvent> &items, const QDateTime &now, const Invocation &invocation,
                      bool includeTasks);

// Control characters (C0, DEL, C1) as spaces, so that an item's text cannot
// drive the terminal it is printed on.
QString printable(QString text);

} // namespace vandrel::intents
