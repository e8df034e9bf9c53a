#pragma once

#include "Vandrel/data/model/Error.h"

#include <QString>

namespace vandrel {

// An identifier that cannot name one resource of a request path.
class IdentifierError : public Error
{
public:
    explicit IdentifierError(QString id) : m_id(std::move(id)) {}
    QString describe() const override { return QStringLiteral("invalidIdentifier(\"%1\")").arg(m_id.left(80)); }

private:
    QString m_id;
};

// `id` as exactly one percent-encoded path segment: everything outside RFC
// 3986's unreserved characters is escaped, "/", "?", "#" and "%" included, so
// an identifier from a response or the cache cannot reach another resource.
// Throws IdentifierError for "", "." and "..", before anything is sent.
QString pathSegment(const QString &id);

} // namespace vandrel
