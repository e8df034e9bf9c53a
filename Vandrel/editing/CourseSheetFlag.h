#pragma once

// True from the moment a course edit sheet is requested until the last sheet
// of its chain (edit, then perhaps rename) has closed, so that the Settings
// window does not close itself under the sheets. Main thread only.
namespace vandrel {

bool courseSheetShowing();
void setCourseSheetShowing(bool showing);

} // namespace vandrel
