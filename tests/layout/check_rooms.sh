#!/bin/sh
# Fails when a room includes or links one it must not build on, links one its
# code never uses, when a data room other than display links QtGui, or when
# the `vandrel` program needs the GUI libraries to answer.
# Usage: check_rooms.sh SOURCE_DIR PROGRAM [SCRATCH]
# SCRATCH is a file of CMake lines read as one more CMakeLists.txt of the
# tree's top folder: the check's own test adds a link there.
source_dir=$1
program=$2
scratch=$3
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

# Every add_library(), add_executable(), target_sources() and
# target_link_libraries() of the tree's CMakeLists.txt files (and SCRATCH),
# one to a line: the command, the folder of its file below SOURCE_DIR ("."
# for the top), then its words without comments and keywords.
calls_table=$(
    { find "$source_dir" -name CMakeLists.txt -not -path '*/build*' -not -path "$source_dir/tests/*" | sort
      [ -n "$scratch" ] && echo "$scratch"; } |
        while read -r file; do
            case $file in
            "$source_dir"/*/CMakeLists.txt) folder=${file#"$source_dir"/}; folder=${folder%/CMakeLists.txt} ;;
            *) folder=. ;;
            esac
            awk -v folder="$folder" '
                /^[ \t]*(add_library|add_executable|target_sources|target_link_libraries)[ \t]*\(/ { call = ""; inside = 1 }
                inside { line = $0; sub(/#.*/, "", line); call = call " " line }
                inside && line ~ /\)/ {
                    inside = 0
                    command = call; sub(/^[ \t]*/, "", command); sub(/[ \t]*\(.*$/, "", command)
                    sub(/^[^(]*\(/, "", call); sub(/\).*$/, "", call)
                    n = split(call, words, /[ \t]+/)
                    out = command " " folder
                    for (i = 1; i <= n; i++)
                        if (words[i] !~ /^(PUBLIC|PRIVATE|INTERFACE|STATIC|SHARED|MODULE|OBJECT)$/ && words[i] != "")
                            out = out " " words[i]
                    print out
                }' "$file"
        done
)
calls() {
    printf '%s\n' "$calls_table" | awk -v command="$1" '$1 == command'
}

# The libraries TARGET links, one to a line.
links() {
    calls target_link_libraries | awk -v target="$1" '$3 == target { for (i = 4; i <= NF; i++) print $i }'
}

# forbid_links TARGETS PATTERN WHY: no target of TARGETS may link a library matching PATTERN.
forbid_links() {
    targets_checked=$1 pattern=$2 why=$3
    for target in $targets_checked; do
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

# Of the data rooms only display uses QtGui, directly or through what it
# links; and every link between our targets is used: the linking target's
# own files include a header of the linked one. A header belongs to the
# target that compiles the source of the same name beside it, else to the
# first target with a source in its folder.
verdicts=$(printf '%s\n' "$calls_table" | awk -v root="$source_dir" -v data_rooms="$data_rooms" '
    function exists(path,   line, found) {
        if (!(path in known)) {
            found = (getline line < (root "/" path)) >= 0
            close(root "/" path)
            known[path] = found
        }
        return known[path]
    }
    function folder_of(path,   folder) { folder = path; sub(/\/[^\/]*$/, "", folder); return folder }
    function owner(header,   source) {
        source = header; sub(/\.h$/, ".cpp", source)
        if (source in compiled_by) return compiled_by[source]
        return first_in[folder_of(header)]
    }
    function uses_gui(target, via,   i, n, linked) {
        if (target in visited) return
        visited[target] = 1
        n = split(linked_by[target], linked, " ")
        for (i = 1; i <= n; i++) {
            if (linked[i] == "Qt6::Gui" || linked[i] == "Qt6::Widgets") gui = gui " " target " links " linked[i] ";"
            else if (linked[i] in is_target) uses_gui(linked[i])
        }
    }
    $1 == "add_library" || $1 == "add_executable" { is_target[$3] = 1; order[++targets] = $3 }
    $1 == "target_link_libraries" { for (i = 4; i <= NF; i++) linked_by[$3] = linked_by[$3] " " $i }
    $1 != "target_link_libraries" {
        for (i = 4; i <= NF; i++) {
            if ($i !~ /\.(cpp|h)$/) continue
            file = ($2 == "." ? "" : $2 "/") $i
            files[$3] = files[$3] " " file
            if (!(folder_of(file) in first_in)) first_in[folder_of(file)] = $3
            if (file ~ /\.cpp$/ && !(file in compiled_by)) compiled_by[file] = $3
        }
    }
    END {
        n = split(data_rooms, rooms, " ")
        for (r = 1; r <= n; r++) {
            if (rooms[r] == "vandrel_display") continue
            delete visited; gui = ""
            uses_gui(rooms[r])
            if (gui != "") print "FAIL: a data room other than display uses QtGui\n" rooms[r] ":" gui
        }
        for (t = 1; t <= targets; t++) {
            target = order[t]
            delete used
            m = split(files[target], own, " ")
            for (f = 1; f <= m; f++) {
                read[1] = own[f]; reads = 1
                header = own[f]; sub(/\.cpp$/, ".h", header)
                if (header != own[f] && exists(header)) read[++reads] = header
                for (k = 1; k <= reads; k++) {
                    while ((getline line < (root "/" read[k])) > 0) {
                        if (line !~ /^#include "/) continue
                        included = line; sub(/^#include "/, "", included); sub(/".*$/, "", included)
                        if (exists(included)) used[owner(included)] = 1
                    }
                    close(root "/" read[k])
                }
            }
            l = split(linked_by[target], linked, " ")
            for (i = 1; i <= l; i++)
                if ((linked[i] in is_target) && !(linked[i] in used))
                    print "FAIL: a link no code uses\n" target " links " linked[i] ", whose headers none of its files include"
        }
    }')
if [ -n "$verdicts" ]; then
    printf '%s\n' "$verdicts"
    failed=1
fi

gui=$(ldd "$program" | grep -E 'libQt6(Gui|Widgets)')
if [ -n "$gui" ]; then
    printf 'FAIL: %s needs the GUI libraries to answer:\n%s\n' "$program" "$gui"
    failed=1
fi

[ $failed -eq 0 ] && echo 'PASS: every room includes and links only what it builds on, and uses what it links'
exit $failed
