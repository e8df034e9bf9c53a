/*
 * Builds the Google OAuth and API URLs from the build's base addresses, optionally moving their
 * scheme, host and port onto a loopback URL taken from the environment. current re-reads the
 * variable on each call, withOverride checks it, and every endpoint goes through rebased.
 */
#include "Vandrel/data/google/GoogleEndpoints.h"

#include "Vandrel/data/model/BuildConfig.h"
#include "Vandrel/data/store/StandIn.h"

#include <QMutex>
#include <QtGlobal>

namespace vandrel {

namespace {

// The environment is read at every use; a refused value is reported once.
void warnOnce(const QString &base)
{
    // Static and guarded by the mutex, so a repeated refused value warns once across threads. Only
    // the last value is remembered, so alternating values warn at each change.
    static QMutex mutex;
    static QString lastWarned;
    QMutexLocker lock(&mutex);
    if (base == lastWarned)
        return;
    lastWarned = base;
    qWarning("%s ignored: only loopback hosts (127.0.0.0/8, ::1, localhost) may stand in for Google; "
             "using the built-in endpoints",
             StandIn::baseVariable);
}

} // namespace

GoogleEndpoints GoogleEndpoints::current()
{
    return withOverride(qEnvironmentVariable(StandIn::baseVariable));
}

GoogleEndpoints GoogleEndpoints::withOverride(const QString &base)
{
    GoogleEndpoints endpoints;
    if (base.isEmpty())
        return endpoints;
    // Parsed in StrictMode. A base that is not a loopback URL leaves m_override invalid, so no
    // endpoint is rebased.
    const QUrl url(base, QUrl::StrictMode);
    if (StandIn::isLoopbackBase(url))
        endpoints.m_override = url;
    else
        warnOnce(base);
    return endpoints;
}

QUrl GoogleEndpoints::rebased(const char *buildBase, const QString &path) const
{
    QUrl url(QString::fromUtf8(buildBase));
    // setPath replaces any path of the build base. TolerantMode keeps the escapes already in
    // `path`.
    url.setPath(path, QUrl::TolerantMode);
    if (m_override.isValid()) {
        url.setScheme(m_override.scheme());
        url.setHost(m_override.host());
        // An override without a port gives port -1, which clears the build base's port as well.
        url.setPort(m_override.port());
    }
    return url;
}

QUrl GoogleEndpoints::authorization() const
{
    return rebased(build::googleAccountsBase, QStringLiteral("/o/oauth2/v2/auth"));
}

QUrl GoogleEndpoints::token() const
{
    return rebased(build::googleOAuthBase, QStringLiteral("/token"));
}

QUrl GoogleEndpoints::revocation() const
{
    return rebased(build::googleOAuthBase, QStringLiteral("/revoke"));
}

QUrl GoogleEndpoints::api(const QString &encodedPath, const QUrlQuery &query) const
{
    QUrl url = rebased(build::googleApiBase, encodedPath);
    if (!query.isEmpty())
        url.setQuery(query);
    return url;
}

} // namespace vandrel
