#pragma once

#include <QString>
#include <QUrl>

// A loopback stand-in for Google, named by VANDREL_GOOGLE_BASE. While one is
// in force, the stores take other names, so that a demo or a test never
// touches a real sign-in or a real cache.
namespace vandrel::StandIn {

// The environment variable that names the stand-in's base URL.
inline constexpr char baseVariable[] = "VANDREL_GOOGLE_BASE";

// Whether `base` is an http(s) URL whose host is 127.0.0.0/8, ::1 or localhost.
bool isLoopbackBase(const QUrl &base);

// Whether the environment points Google at a loopback stand-in now.
bool inForce();

// What the keychain service and the shared folder's name end with while a
// stand-in is in force: ".test", else nothing.
QString identitySuffix();

} // namespace vandrel::StandIn
