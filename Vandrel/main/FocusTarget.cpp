/*
 * Picks the application window to bring forward by filtering the windows through
 * isMainWindowCandidate and the ignored titles.
 */
#include "Vandrel/main/FocusTarget.h"

namespace vandrel {

const QSet<QString> &ignoredWindowTitles()
{
    static const QSet<QString> titles{QStringLiteral("Settings"), QStringLiteral("About")};
    return titles;
}

bool isMainWindowCandidate(const WindowTraits &window)
{
    return !window.isPanel && window.titled && window.canBecomeMain && !ignoredWindowTitles().contains(window.title);
}

std::optional<qsizetype> chooseFocusTarget(const QList<WindowTraits> &windows)
{
    std::optional<qsizetype> first;
    for (qsizetype i = 0; i < windows.size(); ++i) {
        if (!isMainWindowCandidate(windows.at(i)))
            continue;
        // A minimised candidate wins at once, even over an earlier candidate that is not
        // minimised.
        if (windows.at(i).minimized)
            return i;
        if (!first)
            first = i;
    }
    return first;
}

} // namespace vandrel
