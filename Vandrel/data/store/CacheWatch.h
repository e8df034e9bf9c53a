#pragma once

#include <QObject>
#include <QTimer>

#include <memory>

namespace platform {
class FileWatch;
}

namespace vandrel::EventStore {

// Tells when the cache file was replaced, or the record of which fetch it
// holds, by this process or another program (the answers, the widget,
// another window's refresh, the tray).
class CacheWatch : public QObject
{
    Q_OBJECT
public:
    explicit CacheWatch(QObject *parent = nullptr);
    ~CacheWatch() override;

Q_SIGNALS:
    // The cache or its record is another version than when last told; a
    // save, which writes both, is told once.
    void changed();

private:
    std::shared_ptr<platform::FileWatch> m_cache;
    std::shared_ptr<platform::FileWatch> m_order;
    QTimer m_settle;
};

} // namespace vandrel::EventStore
