#pragma once

#include <QSettings>
#include <QString>
#include <QVariant>

#include <memory>

namespace tessaly {

// The widget's own settings (the families shown, the windows' places) in
// `$XDG_CONFIG_HOME/Vandrel/tessaly.conf`, the owner's alone: the folder 0700,
// the file 0600. A file there that is not a regular file or holds more than
// maxFileBytes is left as it is and not used: nothing is remembered this run.
class WidgetSettings
{
public:
    static constexpr qint64 maxFileBytes = 1024 * 1024;

    WidgetSettings();
    ~WidgetSettings();

    // The file's path, its folder made private first; empty when there is no
    // configuration folder or it cannot be made private.
    static QString filePath();
    bool isUsable() const { return m_settings != nullptr; }

    QVariant value(const QString &key, const QVariant &fallback = {}) const;
    bool contains(const QString &key) const;
    void setValue(const QString &key, const QVariant &value);

private:
    std::unique_ptr<QSettings> m_settings;
};

} // namespace tessaly
