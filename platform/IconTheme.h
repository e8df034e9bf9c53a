#pragma once

namespace platform {

// Makes theme icons findable where the platform names no icon folders (the
// offscreen platform, a bare X server): adds the system's icon folders and,
// without a desktop theme, uses Adwaita. Idempotent; call before asking for
// a theme icon.
void useInstalledIconThemes();

} // namespace platform
