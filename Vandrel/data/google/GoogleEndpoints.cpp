#include "Vandrel/data/google/GoogleEndpoints.h"

#include "Vandrel/data/model/BuildConfig.h"

#include <QHostAddress>
#include <QMutex>
#include <QtGlobal>

namespace vandrel {

namespace {

constexpr char overrideVariable[] = "VANDREL_GOOGLE_BASE";

// The environment is read at every use; a refused value is reported once.
void warnOnce(const QString &base)
{
    static QMutex mutex;
    static QString lastWarned;
    QMutexLocker lock(&mutex);
    if (base == lastWarned)
        return;
    lastWarned = base;
    qWarning("%s ignored: only loopback hosts (127.0.0.0/8, ::1, localhost) may stand in for Google; "
             "using the built-in endpoints",
             overrideVariable);
}

} // namespace

bool GoogleEndpoints::isLoopbackBase(const QUrl &base)
{
    if (!base.isValid() || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https")))
        return false;
    const QString host = base.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool GoogleEndpoints::standInInForce()
{
    const QString base = qEnvironmentVariable(overrideVariable);
    return !base.isEmpty() && isLoopbackBase(QUrl(base, QUrl::StrictMode));
}

QString GoogleEndpoints::identitySuffix()
{
    return standInInForce() ? QStringLiteral(".test") : QString();
}

GoogleEndpoints GoogleEndpoints::current()
{
    return withOverride(qEnvironmentVariable(overrideVariable));
}

GoogleEndpoints GoogleEndpoints::withOverride(const QString &base)
{
    GoogleEndpoints endpoints;
    if (base.isEmpty())
        return endpoints;
    const QUrl url(base, QUrl::StrictMode);
    if (isLoopbackBase(url))
        endpoints.m_override = url;
    else
        warnOnce(base);
    return endpoints;
}

QUrl GoogleEndpoints::rebased(const char *buildBase, const QString &path) const
{
    QUrl url(QString::fromUtf8(buildBase));
    url.setPath(path, QUrl::TolerantMode);
    if (m_override.isValid()) {
        url.setScheme(m_override.scheme());
        url.setHost(m_override.host());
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
