#pragma once

#include <QObject>

#include <memory>

namespace platform {
class FileWatch;
}

namespace vandrel {

// The "showMenuBar" switch of the shared settings (absent reads as true),
// followed as Settings or another process change it.
class ShowMenuBarSetting : public QObject
{
    Q_OBJECT
public:
    explicit ShowMenuBarSetting(QObject *parent = nullptr);
    ~ShowMenuBarSetting() override;

    bool value() const { return m_value; }
    void setValue(bool shown);

    // Reads the stored value again; emits changed() when it differs.
    void reread();

Q_SIGNALS:
    void changed(bool shown);

private:
    static bool stored();

    bool m_value = true;
    std::shared_ptr<platform::FileWatch> m_file;
};

} // namespace vandrel
