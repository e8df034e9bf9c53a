/*
 * Closes a window when the focus moves from it and its transient windows to another window or to
 * none of this application's. AutoDismiss remembers the last focus window and, on each focus
 * change, passes old and new focus to shouldAutoDismiss, which holds back while a family dialog is
 * open or a prompt flag is set.
 */
#include "Vandrel/menubar/settings/AutoDismiss.h"

#include "Vandrel/menubar/settings/SettingsFlags.h"

#include <QGuiApplication>
#include <QWindow>

#include <algorithm>

namespace vandrel::settings {

bool isInFamily(const QWindow *window, const QWindow *root)
{
    // Climbs transient parents; a null window or root gives false.
    for (const QWindow *w = window; w && root; w = w->transientParent()) {
        if (w == root)
            return true;
    }
    return false;
}

bool hasOpenFamilyWindow(const QWindow *root)
{
    const QWindowList windows = QGuiApplication::topLevelWindows();
    return std::any_of(windows.begin(), windows.end(), [root](const QWindow *w) {
        // The root itself is left out, so only dialogs or sheets on it count.
        return w != root && w->isVisible() && isInFamily(w, root);
    });
}

bool shouldAutoDismiss(const QWindow *previousFocus, const QWindow *newFocus, const QWindow *root,
                       bool dialogOpen, bool flagSet)
{
    return root && isInFamily(previousFocus, root) && !isInFamily(newFocus, root) && !dialogOpen && !flagSet;
}

AutoDismiss::AutoDismiss(QWidget *window)
    : QObject(window), m_window(window), m_lastFocus(QGuiApplication::focusWindow())
{
    connect(qApp, &QGuiApplication::focusWindowChanged, this, &AutoDismiss::focusChanged);
}

void AutoDismiss::focusChanged(QWindow *focus)
{
    // Updated before the early return, so the next change compares with the right window; a
    // destroyed previous reads null and never closes anything.
    const QPointer<QWindow> previous = m_lastFocus;
    m_lastFocus = focus;
    if (!m_window)
        return;
    const QWindow *root = m_window->windowHandle();
    const bool flagSet = accessPromptShowing() || courseSheetShowing();
    if (shouldAutoDismiss(previous, focus, root, hasOpenFamilyWindow(root), flagSet))
        m_window->close();
}

} // namespace vandrel::settings
