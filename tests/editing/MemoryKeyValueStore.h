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
        return readable && values.contains(key) ? std::optional(values.value(key)) : std::nullopt;
    }
    bool setData(const QString &key, const QByteArray &data) override
    {
        if (!readable || !canWrite)
            return false;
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
    bool isReadable() const override { return readable; }
    // The values go aside whole under the name "whole".
    std::optional<QString> setAside() override
    {
        if (readable || !canKeepAside)
            return std::nullopt;
        readable = true;
        keptWhole = values;
        values.clear();
        return QStringLiteral("whole");
    }

    QHash<QString, QByteArray> values;
    QHash<QString, QByteArray> aside;
    // What the store held when it was set aside while it could not be read.
    std::optional<QHash<QString, QByteArray>> keptWhole;
    int writes = 0;
    bool canKeepAside = true;
    bool canWrite = true;
    bool readable = true;
};

} // namespace editingtest
