#!/bin/sh
# The rooms check itself: each scratch link line, read as one more line of the
# tree's CMake files, must fail the check with its sentence.
# Usage: check_rooms_catches.sh SOURCE_DIR PROGRAM
source_dir=$1
program=$2
check=$(dirname "$0")/check_rooms.sh
scratch=$(mktemp)
trap 'rm -f "$scratch"' EXIT
failed=0

# catches LINE SENTENCE: the check fails with LINE added, saying SENTENCE.
catches() {
    echo "$1" > "$scratch"
    said=$(sh "$check" "$source_dir" "$program" "$scratch")
    status=$?
    if [ $status -eq 0 ] || ! printf '%s\n' "$said" | grep -qF "$2"; then
        printf 'MISSED: %s\nexpected: %s\nsaid (exit %s):\n%s\n' "$1" "$2" "$status" "$said"
        failed=1
    fi
}

catches 'target_link_libraries(vandrel_store PUBLIC Qt6::Gui)' \
    'vandrel_store: vandrel_store links Qt6::Gui;'
catches 'target_link_libraries(vandrel_texts PUBLIC vandrel_display)' \
    'vandrel_texts: vandrel_display links Qt6::Gui;'
catches 'target_link_libraries(vandrel_signin PUBLIC vandrel_messages)' \
    'vandrel_signin links vandrel_messages, whose headers none of its files include'

[ $failed -eq 0 ] && echo 'PASS: the rooms check catches a data room linking QtGui and a link no code uses'
exit $failed
