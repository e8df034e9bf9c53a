#pragma once

#include <functional>

// Process-wide flags that keep the Settings window open while it loses the
// focus on purpose. Main thread only.
namespace vandrel::settings {

// True while our calendar-access prompt is up.
bool accessPromptShowing();
void setAccessPromptShowing(bool showing);

// True while a course sheet is up. The course list installs its reader;
// without one it is false.
bool courseSheetShowing();
void setCourseSheetShowingReader(std::function<bool()> reader);

} // namespace vandrel::settings
