/*
 * Parses JSON written with single quotes into an object, and ends the test run with qFatal when it
 * does not parse.
 */
#pragma once

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QtGlobal>

namespace testjson {

// JSON written with single quotes, for readability.
inline QJsonObject object(const char *text)
{
    // Every single quote is swapped, apostrophes inside values included.
    const QByteArray json = QByteArray(text).replace('\'', '"');
    QJsonParseError error;
    const QJsonObject parsed = QJsonDocument::fromJson(json, &error).object();
    if (error.error != QJsonParseError::NoError)
        qFatal("bad test JSON: %s", text);
    return parsed;
}

} // namespace testjson
