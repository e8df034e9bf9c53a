#pragma once

#include <QString>
#include <QUrl>
#include <QUrlQuery>

namespace vandrel {

// Where the Google requests go: the build's hosts, or a loopback stand-in
// named by VANDREL_GOOGLE_BASE. Only the scheme, host and port are replaced;
// the paths stay Google's.
class GoogleEndpoints
{
public:
    // The build's endpoints with the environment's override applied.
    static GoogleEndpoints current();
    // The build's endpoints with `base` applied when it names a loopback host;
    // otherwise the build's endpoints, and a warning. An empty base is no override.
    static GoogleEndpoints withOverride(const QString &base);

    QUrl authorization() const;
    QUrl token() const;
    QUrl revocation() const;
    // A Calendar or Tasks API URL. `encodedPath` is taken as written, so
    // identifiers encoded as path segments keep their escapes.
    QUrl api(const QString &encodedPath, const QUrlQuery &query = {}) const;

    bool isOverridden() const { return m_override.isValid(); }

private:
    QUrl rebased(const char *buildBase, const QString &path) const;

    QUrl m_override;
};

} // namespace vandrel
