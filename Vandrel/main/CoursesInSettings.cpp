/*
 * Hands the settings module a factory for the courses section and a reader that tells whether a
 * course sheet is showing.
 */
#include "Vandrel/main/CoursesInSettings.h"

#include "Vandrel/editing/CourseSheetFlag.h"
#include "Vandrel/editing/ui/courses/CoursesSection.h"
#include "Vandrel/menubar/settings/SettingsFlags.h"
#include "Vandrel/menubar/settings/SettingsWindow.h"

namespace vandrel {

void hostCoursesInSettings()
{
    settings::setCoursesSectionFactory(createCoursesSection);
    settings::setCourseSheetShowingReader(courseSheetShowing);
}

} // namespace vandrel
