#pragma once

#include "Vandrel/editing/CourseStore.h"

#include <QHash>

namespace editingtest {

// A key-value store in memory that counts its writes; what is kept aside
// is kept by name.
class MemoryKeyValueStore : public vandrel::KeyValueStore
{
public:
    std::optional<QByteArray> data(const QString &key) const override
    {
        return values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    bool setData(const QString &key, const QByteArray &data) override
    {
        values.insert(key, data);
        ++writes;
        return true;
    }
    std::optional<QString> keepAside(const QString &name, const QByteArray &data) override
    {
        if (!canKeepAside || aside.contains(name))
            return std::nullopt;
        aside.insert(name, data);
        return name;
    }

    QHash<QString, QByteArray> values;
    QHash<QString, QByteArray> aside;
    int writes = 0;
    bool canKeepAside = true;
};

} // namespace editingtest
