#pragma once

#include "Vandrel/data/model/EventModel.h"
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

// The answer to `invocation`, with every item's title and location cut as
// the views cut them (shownText).
AnswerText answerText(const QList<CalendarEvent> &items, const QDateTime &now, const Invocation &invocation,
                      bool includeTasks);

} // namespace vandrel::intents
