#!/bin/sh
# Fails when a room includes one it must not build on, or when the `vandrel`
# program needs the GUI libraries to answer. Usage: check_rooms.sh SOURCE_DIR PROGRAM
source_dir=$1
program=$2
failed=0

# forbid FOLDERS PATTERN WHY: no file below FOLDERS may include PATTERN.
forbid() {
    folders=$1 pattern=$2 why=$3
    found=$(cd "$source_dir" && grep -rnE "^#include \"($pattern)" $folders)
    if [ -n "$found" ]; then
        printf 'FAIL: %s\n%s\n' "$why" "$found"
        failed=1
    fi
}

forbid Vandrel/editing 'Vandrel/menubar' 'editing includes the menu bar'
forbid Vandrel/menubar 'Vandrel/editing' 'the menu bar includes editing'
forbid Vandrel/data 'Vandrel/(main|editing|menubar|intents)|Tessaly' 'the data layer includes a view, the widget or the program'
forbid platform 'Vandrel|Tessaly' 'the platform layer includes Vandrel'
forbid Vandrel/data/model 'Vandrel/data/(store|google|local|texts|display|signin|changes|messages)' 'the item model includes another data room'
forbid 'Vandrel/data/store Vandrel/data/texts Vandrel/data/display' \
    'Vandrel/data/(google|local|signin|changes|messages)' 'a room every reader needs includes the Google client or the calendars'
forbid 'Vandrel/data/google Vandrel/data/local' 'Vandrel/data/(signin|changes|messages)' \
    'a room every reader needs includes one only the application needs'
forbid 'Vandrel/main Vandrel/editing Vandrel/menubar' 'Tessaly' 'a room of the window includes the widget'
forbid Vandrel/data/local 'Vandrel/data/display' 'the calendars on this computer include the display colours'
forbid Vandrel/intents 'Vandrel/(main|editing|menubar)|Tessaly|Vandrel/data/(display|local|signin|changes|messages)' \
    'the answers include a room with windows or one only the application needs'

gui=$(ldd "$program" | grep -E 'libQt6(Gui|Widgets)')
if [ -n "$gui" ]; then
    printf 'FAIL: %s needs the GUI libraries to answer:\n%s\n' "$program" "$gui"
    failed=1
fi

[ $failed -eq 0 ] && echo 'PASS: every room includes only what it builds on'
exit $failed
