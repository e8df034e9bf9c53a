/*
 * Rejects empty, "." and ".." identifiers, then percent-encodes any other as one path segment.
 */
#include "Vandrel/data/google/PathSegment.h"

#include <QUrl>

namespace vandrel {

QString pathSegment(const QString &id)
{
    if (id.isEmpty() || id == u"." || id == u"..")
        throw IdentifierError(id);
    return QString::fromLatin1(QUrl::toPercentEncoding(id));
}

} // namespace vandrel
