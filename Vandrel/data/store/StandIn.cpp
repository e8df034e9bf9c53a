#include "Vandrel/data/store/StandIn.h"

#include <QHostAddress>

namespace vandrel::StandIn {

bool isLoopbackBase(const QUrl &base)
{
    if (!base.isValid() || (base.scheme() != QLatin1String("http") && base.scheme() != QLatin1String("https")))
        return false;
    const QString host = base.host();
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

bool inForce()
{
    const QString base = qEnvironmentVariable(baseVariable);
    return !base.isEmpty() && isLoopbackBase(QUrl(base, QUrl::StrictMode));
}

QString identitySuffix()
{
    return inForce() ? QStringLiteral(".test") : QString();
}

} // namespace vandrel::StandIn
