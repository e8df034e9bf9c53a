#pragma once

namespace platform {

// Makes theme icons findable where the platform names no icon folders (the
// offscreen platform, a bare X server): adds the system's icon folders and,
// without a desktop theme, uses Adwaita. Idempotent; call before asking for
// a theme icon.
void useInstalledIconThemes();

} // namespace platform

class QIcon;
class QString;

namespace platform {

// The theme's one-colour ("-symbolic") icon `name`, drawn in the text colour
// of the application's palette when it is drawn (the theme draws it dark,
// which does not show on a dark palette): disabled text while disabled,
// highlighted text while selected.
QIcon symbolicIcon(const QString &name);

} // namespace platform
