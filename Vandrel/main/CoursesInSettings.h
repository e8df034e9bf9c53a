#pragma once

namespace vandrel {

// Makes each Settings window hold the course list, and keeps it open while a
// course sheet is up. Call once, at start.
void hostCoursesInSettings();

} // namespace vandrel
