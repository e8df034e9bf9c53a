/*
 * Prints the shared settings store. Each key in SharedKey::all comes first, in that fixed order,
 * then every remaining stored key in the object's own key order. Each line gives the key, its JSON
 * type and its compact JSON value, or "absent" when the key has no value. The command exits with
 * Failed when the store cannot be opened.
 */
#include "Command.h"

#include "Vandrel/data/store/SharedDefaults.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cstdio>

namespace {

// Undefined, the value QJsonObject::value gives for a missing key, falls through to "absent".
// printEntry handles that case before ever calling here.
QString typeName(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::Bool:
        return QStringLiteral("Bool");
    case QJsonValue::String:
        return QStringLiteral("String");
    case QJsonValue::Double:
        return QStringLiteral("Number");
    case QJsonValue::Array:
        return QStringLiteral("List");
    case QJsonValue::Object:
        return QStringLiteral("Object");
    case QJsonValue::Null:
        return QStringLiteral("Null");
    case QJsonValue::Undefined:
        break;
    }
    return QStringLiteral("absent");
}

// The value as compact JSON (a one-element array, cut down to its element).
QString jsonText(const QJsonValue &value)
{
    // Wrapping the value in an array lets a lone scalar be serialised, since a QJsonDocument holds
    // only an array or an object. mid then drops the bracket at each end, e.g. "[true]" becomes
    // "true".
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return QString::fromUtf8(array.mid(1, array.size() - 2));
}

void printEntry(const QString &key, const QJsonValue &value)
{
    if (value.isUndefined())
        vdata::printLine(key + QStringLiteral("\tabsent"));
    else
        vdata::printLine(key + QLatin1Char('\t') + typeName(value) + QLatin1Char('\t') + jsonText(value));
}

// One line per shared key, "KEY<tab>TYPE<tab>JSON" or "KEY<tab>absent": the
// known keys first, in their fixed order, then any other stored key.
int defaults(const QStringList &args)
{
    if (!args.isEmpty())
        return vdata::badInput(QStringLiteral("defaults takes no arguments"));
    const auto store = vandrel::sharedDefaults();
    if (!store) {
        std::fputs("vdata: the shared settings cannot be opened\n", stderr);
        return vdata::Failed;
    }
    QJsonObject values = store->values();
    for (const QLatin1String key : vandrel::SharedKey::all) {
        printEntry(key, values.value(key));
        // Removing each known key leaves only the unknown ones for the second loop, so no key is
        // printed twice.
        values.remove(key);
    }
    for (auto it = values.constBegin(); it != values.constEnd(); ++it)
        printEntry(it.key(), it.value());
    return vdata::Ok;
}

const vdata::Registration registration({"defaults", "", defaults});

} // namespace
