#pragma once

#include <QList>
#include <QSet>
#include <QString>

#include <optional>

namespace vandrel {

// What the focus step knows of one window of the application.
struct WindowTraits {
    bool isPanel = false;
    bool titled = true;
    bool canBecomeMain = true;
    QString title;
    bool minimized = false;
};

// Titles of the windows that are never taken for a main window.
const QSet<QString> &ignoredWindowTitles();

bool isMainWindowCandidate(const WindowTraits &window);

// The index of the window to bring forward: the first minimised candidate,
// else the first candidate; none without a candidate.
std::optional<qsizetype> chooseFocusTarget(const QList<WindowTraits> &windows);

} // namespace vandrel
