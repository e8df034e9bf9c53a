/*
 * Holds two main-thread flags for the Settings window. One is a plain bool set directly; the other
 * is answered by an installed reader and is false until a reader is set.
 */
#include "Vandrel/menubar/settings/SettingsFlags.h"

namespace vandrel::settings {

namespace {
bool promptShowing = false;

std::function<bool()> &courseSheetReader()
{
    static std::function<bool()> reader;
    return reader;
}
} // namespace

bool accessPromptShowing()
{
    return promptShowing;
}

void setAccessPromptShowing(bool showing)
{
    promptShowing = showing;
}

bool courseSheetShowing()
{
    const std::function<bool()> &reader = courseSheetReader();
    // An empty reader counts as no sheet showing.
    return reader && reader();
}

void setCourseSheetShowingReader(std::function<bool()> reader)
{
    courseSheetReader() = std::move(reader);
}

} // namespace vandrel::settings
