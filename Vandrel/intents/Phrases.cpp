/*
 * Builds the five shortcuts by expanding phrase templates with the application name and, for the
 * day shortcut, with each day's display name. It matches spoken text by comparing normalised forms
 * against every expanded phrase in order.
 */
#include "Vandrel/intents/Phrases.h"

namespace vandrel::intents {

QString applicationName()
{
    return QStringLiteral("Vandrel");
}

namespace {

Invocation daySchedule(DayChoice day)
{
    return {IntentKind::DaySchedule, day};
}

// "%1" stands for the application name.
QList<Phrase> expand(const QList<const char *> &templates, const QString &appName, Invocation invocation)
{
    QList<Phrase> phrases;
    for (const char *text : templates)
        phrases.append({QString::fromUtf8(text).replace(QLatin1String("%1"), appName), invocation});
    return phrases;
}

// "%2" stands for the day's display name.
QList<Phrase> expandDays(const QList<const char *> &templates, const QString &appName)
{
    QList<Phrase> phrases;
    for (const char *text : templates) {
        // Loops by template first, then by day, over all nine choices including Today and
        // Tomorrow, so three templates give 27 phrases.
        for (const DayChoiceInfo &info : dayChoices()) {
            QString phrase = QString::fromUtf8(text);
            // Days are substituted before the application name, so a "%2" inside the name is left
            // as it is.
            phrase.replace(QLatin1String("%2"), QLatin1String(info.displayName));
            phrase.replace(QLatin1String("%1"), appName);
            phrases.append({phrase, daySchedule(info.choice)});
        }
    }
    return phrases;
}

} // namespace

QList<Shortcut> shortcuts(const QString &appName)
{
    return {
        {QStringLiteral("Next Class"),
         expand({"What's my next class in %1", "Next class in %1", "What's next in %1", "%1 next class"}, appName,
                {IntentKind::NextClass, DayChoice::Today})},
        {QStringLiteral("Tasks Today"),
         expand({"What are my tasks in %1", "What tasks do I have in %1", "What's due today in %1", "%1 tasks"}, appName,
                {IntentKind::TasksToday, DayChoice::Today})},
        {QStringLiteral("Tomorrow"),
         expand({"What classes do I have tomorrow in %1", "What do I have tomorrow in %1", "What's on tomorrow in %1",
                 "%1 tomorrow"},
                appName, daySchedule(DayChoice::Tomorrow))},
        {QStringLiteral("Schedule for a Day"),
         expandDays({"What classes do I have on %2 in %1", "What do I have on %2 in %1", "What's on %2 in %1"}, appName)},
        {QStringLiteral("Today"),
         expand({"What classes do I have today in %1", "What do I have today in %1", "What's on today in %1",
                 "%1 today"},
                appName, daySchedule(DayChoice::Today))},
    };
}

namespace {

QString normalised(const QString &text)
{
    QString result = text.simplified();
    if (result.endsWith(QLatin1Char('?')) || result.endsWith(QLatin1Char('.')) || result.endsWith(QLatin1Char('!')))
        result.chop(1);
    // Trimming again removes a space left in front of the chopped mark, as in "next class ?".
    result = result.trimmed();
    // U+2019 becomes an ASCII apostrophe, so "What’s" matches "What's".
    result.replace(QChar(0x2019), QLatin1Char('\''));
    return result.toCaseFolded();
}

} // namespace

std::optional<Invocation> matchPhrase(const QString &text, const QString &appName)
{
    const QString said = normalised(text);
    // The shortcuts are rebuilt and normalised on every call. Case folding makes some phrases
    // equal: "What's on tomorrow in Vandrel" appears both in the Tomorrow shortcut and as the day
    // shortcut's Tomorrow phrase, and the Tomorrow shortcut matches first because it comes
    // earlier.
    for (const Shortcut &shortcut : shortcuts(appName)) {
        for (const Phrase &phrase : shortcut.phrases) {
            if (normalised(phrase.text) == said)
                return phrase.invocation;
        }
    }
    return std::nullopt;
}

} // namespace vandrel::intents
