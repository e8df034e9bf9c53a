#pragma once

#include "Vandrel/intents/DayChoice.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The ready-made questions: five shortcuts, each running one answer, with
// the phrases that ask for it.
namespace vandrel::intents {

enum class IntentKind { NextClass, TasksToday, DaySchedule };

// What a question runs. Next Class always includes tasks.
struct Invocation {
    IntentKind kind = IntentKind::NextClass;
    DayChoice day = DayChoice::Today; // for DaySchedule

    friend bool operator==(const Invocation &, const Invocation &) = default;
};

struct Phrase {
    QString text;
    Invocation invocation;
};

struct Shortcut {
    QString shortTitle;
    QList<Phrase> phrases; // expanded with the application name (and, for the day shortcut, each day)
};

// The name the phrases are spoken with.
QString applicationName();

// The five shortcuts in order, their phrases expanded with `appName`.
QList<Shortcut> shortcuts(const QString &appName);

// The first phrase in table order that the text says, with white space,
// one closing "?", "." or "!", letter case and curly apostrophes ignored.
std::optional<Invocation> matchPhrase(const QString &text, const QString &appName);

} // namespace vandrel::intents
