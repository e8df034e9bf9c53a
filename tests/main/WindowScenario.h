#pragma once

#include "common/LoggedMessages.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/model/EventModel.h"
#include "fakegoogle/FakeGoogle.h"

#include <QCoroTask>
#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>

// What the window tests share: a stand-in scenario for one signed-in student
// and a reader of local calendars that finds none.
namespace windowtest {

// A one-hour event `days` from today at `time` ("HH:mm").
inline QJsonObject event(const char *id, const char *title, int days, const char *time)
{
    return QJsonObject{{"id", id},
                       {"summary", title},
                       {"start", QJsonObject{{"daysFromToday", days}, {"time", time}}},
                       {"durationMinutes", 60}};
}

// alex@example.edu, signed in with `token` for every scope, with `calendars`
// and no task lists.
inline QJsonObject signedInScenario(const char *token, const QJsonArray &calendars)
{
    return QJsonObject{
        {"account", "alex@example.edu"},
        {"clientId", QString::fromLatin1(vandrel::build::googleClientId)},
        {"refreshTokens", QJsonArray{QJsonObject{{"token", token},
                                                 {"scopes", QJsonArray::fromStringList(fakegoogle::allScopes())}}}},
        {"calendars", calendars},
        {"taskLists", QJsonArray{}},
    };
}

inline QCoro::Task<QList<vandrel::CalendarEvent>> noLocalItems()
{
    co_return QList<vandrel::CalendarEvent>{};
}

// Every message logged while the test runs, for `qInstallMessageHandler`.
using testlog::messages;
constexpr auto rememberMessage = testlog::remember;

} // namespace windowtest
