/*
 * Keeps one process-wide flag in a file-local variable, set and read through two functions.
 */
#include "Vandrel/editing/CourseSheetFlag.h"

namespace vandrel {

namespace {
bool showingFlag = false;
}

bool courseSheetShowing()
{
    return showingFlag;
}

void setCourseSheetShowing(bool showing)
{
    showingFlag = showing;
}

} // namespace vandrel
