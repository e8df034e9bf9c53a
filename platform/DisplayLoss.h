#pragma once

#include <QString>

#include <functional>

namespace platform {

// Qt's X11 platform ends the process (exit(1)) when the connection to the X
// server breaks, from inside the dispatch of the display's event source and
// right after one warning that says so; that warning is the last moment the
// program has. From then on `onLoss` runs once, on the main thread, before
// the process ends, and may run the event loop: the display's source, whose
// next dispatch would end the process at once, is removed first. This needs
// the GLib event loop that Qt uses on Linux; under another one nothing runs
// and the process ends as before. A later call replaces `onLoss`; an empty
// one ends the watch. Every message still goes to the handler that was in
// place before.
void setDisplayLossAction(std::function<void()> onLoss);

// Whether `message` is the X11 platform's word, from its event source, that
// the display connection broke.
bool saysDisplayLost(const QString &message);

} // namespace platform
