#pragma once

#include "fakegoogle/FakeGoogle.h"

#include <QJsonObject>
#include <QString>
#include <QtGlobal>

#include <memory>

namespace standin {

// The loopback Google stand-in, started with `scenario`, with this process's
// Google requests sent to it; absent, with the reason in `error`, when it
// could not start or refused the scenario.
inline std::unique_ptr<fakegoogle::FakeGoogle> start(const QJsonObject &scenario, QString *error)
{
    auto fake = std::make_unique<fakegoogle::FakeGoogle>();
    if (!fake->start()) {
        *error = QStringLiteral("the stand-in did not start");
        return nullptr;
    }
    if (!fake->loadScenario(scenario, error))
        return nullptr;
    qputenv("VANDREL_GOOGLE_BASE", fake->baseUrl().toString().toUtf8());
    return fake;
}

} // namespace standin
