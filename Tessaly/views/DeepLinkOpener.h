#pragma once

#include <QString>

namespace tessaly {

// Opens an item's link: in the `vandrel` program beside this one, started
// detached with the link as its only argument, so that a demo widget talks to
// the demo application; else through the desktop's handler of the scheme.
void openDeepLink(const QString &link);

// The program beside `programDir` that links open in; empty when there is none.
QString applicationBeside(const QString &programDir);

} // namespace tessaly
