#pragma once

#include <QFileSystemWatcher>
#include <QObject>

namespace vandrel {

// The "showMenuBar" switch of the shared settings (absent reads as true),
// followed as Settings or another process change it.
class ShowMenuBarSetting : public QObject
{
    Q_OBJECT
public:
    explicit ShowMenuBarSetting(QObject *parent = nullptr);

    bool value() const { return m_value; }
    void setValue(bool shown);

    // Reads the stored value again; emits changed() when it differs.
    void reread();

Q_SIGNALS:
    void changed(bool shown);

private:
    static bool stored();
    void watch();

    bool m_value = true;
    QFileSystemWatcher m_watcher;
};

} // namespace vandrel
