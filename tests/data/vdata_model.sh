#!/bin/sh
# vdata titles and order as a person uses them, bad input included.
set -eu
vdata=$1
fail() { echo "$1" >&2; exit 1; }

[ "$("$vdata" titles 'CS101:Quiz: Unit 3')" = 'clean=CS101:Quiz: Unit 3 kind=QUIZ title=CS101: Unit 3 label=QUIZ:' ] \
  || fail "titles of a quiz"
case "$("$vdata" titles 'Taskforce meeting')" in
  'clean=Taskforce meeting '*) ;;
  *) fail "titles of a taskforce" ;;
esac

dir=$(mktemp -d)
trap 'rm -rf "$dir"' EXIT
cat > "$dir/items.json" <<'JSON'
[{"id":"late","title":"Lab","start":"2026-01-02T09:00:00Z","end":"2026-01-02T10:00:00Z","isAllDay":false},
 {"id":"early","title":"Lecture","start":"2026-01-01T09:00:00Z","end":"2026-01-01T10:00:00Z","isAllDay":false}]
JSON
[ "$("$vdata" order "$dir/items.json")" = "$(printf 'early\nlate')" ] || fail "order"

# Bad input: one line on stderr, status 2.
printf '[{"id":"x"}]' > "$dir/bad.json"
for args in "order $dir/bad.json" "order $dir/missing.json" "titles" "order"; do
  status=0
  # shellcheck disable=SC2086
  "$vdata" $args 2> "$dir/err" > /dev/null || status=$?
  [ "$status" = 2 ] || fail "vdata $args exited $status"
  [ "$(wc -l < "$dir/err")" = 1 ] || fail "vdata $args did not print one error line"
done
