#pragma once

#include <QString>

namespace tessaly {

// The widget's login entry, `$XDG_CONFIG_HOME/autostart/app.vandrel.Tessaly.desktop`,
// kept while any widget is shown so that the widget returns at login.
QString widgetAutostartPath();
// The entry's text, starting `program` with no arguments.
QString widgetAutostartText(const QString &program);

} // namespace tessaly
