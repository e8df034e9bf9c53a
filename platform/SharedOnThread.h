#pragma once

#include <QHash>
#include <QString>

#include <memory>

namespace platform {

// The one T made from `key` on this thread, made at the first ask and kept
// while anyone holds it: a QObject answers on the thread it lives on. It is
// let go later, as its last holder may be reacting to its signal.
template<typename T>
std::shared_ptr<T> sharedOnThread(const QString &key)
{
    thread_local QHash<QString, std::weak_ptr<T>> made;
    if (std::shared_ptr<T> held = made.value(key).lock())
        return held;
    std::shared_ptr<T> fresh(new T(key), [](T *object) { object->deleteLater(); });
    made.insert(key, fresh);
    return fresh;
}

} // namespace platform
