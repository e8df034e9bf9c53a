#pragma once

// Internal to the local calendars: the one rule for what lies inside a
// calendar root, shared by the reader and the watcher.

#include <QFileInfo>
#include <QString>

namespace platform {

// A canonical folder and the test that keeps every read inside it.
class RootConfinement
{
public:
    explicit RootConfinement(const QString &root) : m_root(QFileInfo(root).canonicalFilePath()) {}

    // False when the root does not exist.
    bool isValid() const { return !m_root.isEmpty(); }

    // Entries that are not links stay where their folder is; a link counts
    // only when it resolves to a place inside the root.
    bool admits(const QFileInfo &entry) const
    {
        if (!entry.isSymLink())
            return true;
        return contains(entry.canonicalFilePath());
    }

    bool contains(const QString &canonical) const
    {
        if (canonical.isEmpty())
            return false;
        if (m_root == QLatin1String("/"))
            return true;
        return canonical == m_root || canonical.startsWith(m_root + QLatin1Char('/'));
    }

private:
    QString m_root;
};

} // namespace platform
