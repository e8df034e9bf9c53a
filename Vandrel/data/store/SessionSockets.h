#pragma once

#include <QString>

#include <optional>

namespace vandrel {

// The local sockets of this user's session, in a folder private to the user
// and named after the shared folder, so that a demo and a real start never
// meet. Absent when no private folder can hold them.

// Where a later start of the application finds the running one.
std::optional<QString> instanceSocketPath();

// The reload channel of the widget that shares this shared folder.
std::optional<QString> timelineChannelPath();

} // namespace vandrel
