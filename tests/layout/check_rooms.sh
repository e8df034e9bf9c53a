#!/bin/sh
# Fails when a room includes or links one it must not build on, or when the `vandrel`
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

# The libraries TARGET links, from every target_link_libraries() of the
# tree's CMakeLists.txt files, one to a line.
links() {
    find "$source_dir" -name CMakeLists.txt -not -path '*/build*' -not -path "$source_dir/tests/*" -print0 |
        xargs -0 cat |
        awk -v target="$1" '
            /^[ \t]*target_link_libraries[ \t]*\(/ { call = ""; inside = 1 }
            inside { line = $0; sub(/#.*/, "", line); call = call " " line }
            inside && line ~ /\)/ {
                inside = 0
                sub(/^[^(]*\(/, "", call); sub(/\).*$/, "", call)
                n = split(call, words, /[ \t]+/)
                named = ""
                for (i = 1; i <= n; i++) if (words[i] != "") { named = words[i]; break }
                if (named != target) next
                for (j = i + 1; j <= n; j++)
                    if (words[j] !~ /^(PUBLIC|PRIVATE|INTERFACE)$/ && words[j] != "") print words[j]
            }'
}

# forbid_links TARGETS PATTERN WHY: no target of TARGETS may link a library matching PATTERN.
forbid_links() {
    targets=$1 pattern=$2 why=$3
    for target in $targets; do
        found=$(links "$target" | grep -E "^($pattern)\$")
        if [ -n "$found" ]; then
            printf 'FAIL: %s\n%s links %s\n' "$why" "$target" "$(echo $found)"
            failed=1
        fi
    done
}

data_rooms='vandrel_model vandrel_store vandrel_google vandrel_local vandrel_texts vandrel_display vandrel_signin vandrel_changes vandrel_messages'
window_rooms='vandrel_editing vandrel_editing_ui vandrel_detail_ui vandrel_courses_ui vandrel_menubar vandrel_tray vandrel_settings vandrel_launch vandrel_views vandrel_main vandrel_app'
forbid_links "$data_rooms" 'vandrel_(editing.*|detail_ui|courses_ui|menubar|tray|settings|intents|launch|views|main|app)|vandrel|tessaly.*' \
    'the data layer links a view, the widget or the program'
forbid_links platform 'vandrel.*|tessaly.*' 'the platform layer links Vandrel'
forbid_links vandrel_model 'vandrel_.*|platform.*' 'the item model links another room'
forbid_links 'vandrel_store vandrel_texts vandrel_display' 'vandrel_(google|local|signin|changes|messages)' \
    'a room every reader needs links the Google client or the calendars'
forbid_links 'vandrel_google vandrel_local' 'vandrel_(signin|changes|messages)' \
    'a room every reader needs links one only the application needs'
forbid_links vandrel_local 'vandrel_display|Qt6::Gui|Qt6::Widgets' 'the calendars on this computer link the display colours'
forbid_links 'vandrel_editing vandrel_editing_ui vandrel_detail_ui vandrel_courses_ui' 'vandrel_(menubar|tray|settings)' \
    'editing links the menu bar'
forbid_links 'vandrel_menubar vandrel_tray vandrel_settings' 'vandrel_(editing|editing_ui|detail_ui|courses_ui)' \
    'the menu bar links editing'
forbid_links "$window_rooms" 'tessaly.*' 'a room of the window links the widget'
forbid_links vandrel_intents 'vandrel_(main|editing.*|detail_ui|courses_ui|menubar|tray|settings|views|display|local|signin|changes|messages)|tessaly.*|Qt6::Gui|Qt6::Widgets' \
    'the answers link a room with windows or one only the application needs'

gui=$(ldd "$program" | grep -E 'libQt6(Gui|Widgets)')
if [ -n "$gui" ]; then
    printf 'FAIL: %s needs the GUI libraries to answer:\n%s\n' "$program" "$gui"
    failed=1
fi

[ $failed -eq 0 ] && echo 'PASS: every room includes and links only what it builds on'
exit $failed
