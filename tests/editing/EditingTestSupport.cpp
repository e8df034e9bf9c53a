/*
 * Helps editing tests build times and items in a given zone and run StandIn, a fake Google server
 * set up for one test. The constructor points the home directory at a temporary folder, points
 * VANDREL_GOOGLE_BASE at the fake server, and installs its own secret store in GoogleToken. load
 * then feeds a scenario and stores a refresh token. The destructor detaches the store and clears
 * the variable.
 */
#include "EditingTestSupport.h"

#include "Vandrel/data/model/LocalTime.h"
#include "common/Keychain.h"
#include "common/TestEnvironment.h"

namespace editingtest {

// Seconds are always zero.
QDateTime at(const QTimeZone &zone, int y, int mo, int d, int h, int mi)
{
    return vandrel::atLocalTime(QDate(y, mo, d), h, mi, 0, zone);
}

// Shows instant as hours and minutes in zone, for example "09:30".
QString clock(const QDateTime &instant, const QTimeZone &zone)
{
    return instant.toTimeZone(zone).toString(QStringLiteral("HH:mm"));
}

// The start is converted to UTC first, so the end is the same instant plus minutes times 60
// seconds.
vandrel::CalendarEvent timedClass(const QString &id, const QString &title, const QDateTime &start, int minutes)
{
    vandrel::CalendarEvent item(id, title, std::nullopt, start.toUTC(), start.toUTC().addSecs(minutes * 60), false);
    item.calendarName = QStringLiteral("Classes");
    return item;
}

// Both bounds are local midnights in zone, converted to UTC.
vandrel::CalendarEvent allDayItem(const QString &id, const QString &title, const QTimeZone &zone, QDate first,
                                  int days)
{
    return vandrel::CalendarEvent(id, title, std::nullopt, vandrel::atLocalTime(first, 0, 0, 0, zone).toUTC(),
                                  vandrel::atLocalTime(first.addDays(days), 0, 0, 0, zone).toUTC(), true);
}

} // namespace editingtest

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/TokenStore.h"

namespace editingtest {

StandIn::StandIn() : m_fake(std::make_unique<fakegoogle::FakeGoogle>())
{
    testenv::useHome(m_home.path());
    m_fake->start();
    qputenv("VANDREL_GOOGLE_BASE", m_fake->baseUrl().toString().toUtf8());
    vandrel::GoogleToken::setSecretStore(&m_store);
}

StandIn::~StandIn()
{
    vandrel::GoogleToken::setSecretStore(nullptr);
    qunsetenv("VANDREL_GOOGLE_BASE");
}

bool StandIn::load(const QJsonArray &events, const QJsonArray &taskLists)
{
    const QJsonObject scenario{
        {QStringLiteral("clientId"), QString::fromUtf8(vandrel::build::googleClientId)},
        {QStringLiteral("timeZone"), QStringLiteral("Europe/Berlin")},
        {QStringLiteral("calendars"),
         QJsonArray{QJsonObject{{QStringLiteral("primary"), true}, {QStringLiteral("events"), events}}}},
        {QStringLiteral("taskLists"), taskLists},
    };
    QString error;
    // On a rejected scenario, load warns and returns false before any refresh token is stored.
    if (!m_fake->loadScenario(scenario, &error)) {
        qWarning("scenario: %s", qPrintable(error));
        return false;
    }
    keychaintest::storeRefreshToken(m_store, m_fake->mintRefreshToken());
    return true;
}

void StandIn::signOut()
{
    // Removing the refresh token from the store leaves the fake server and its scenario in place.
    m_store.remove(vandrel::GoogleToken::keychainService(), QString::fromLatin1(vandrel::GoogleToken::refreshTokenAccount));
}

QList<fakegoogle::LoggedRequest> StandIn::requests(const QByteArray &method) const
{
    QList<fakegoogle::LoggedRequest> found;
    for (const auto &request : m_fake->requests()) {
        // Token requests are left out, so the result lists only calls made with the given HTTP
        // method to the fake API.
        if (request.method == method && request.rawPath != "/token")
            found.append(request);
    }
    return found;
}

} // namespace editingtest
