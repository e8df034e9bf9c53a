#pragma once

namespace platform {

// Whether an X11 system tray (the XEmbed protocol) runs on the program's
// screen now. False on any other windowing system. It asks the X server
// directly: Qt's own question also settles, once for the whole process,
// whether its tray icons go over D-Bus, and so must wait until a tray is there.
bool hasXEmbedTray();

} // namespace platform
