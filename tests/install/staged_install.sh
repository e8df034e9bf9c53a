#!/bin/bash
# Installs the build into a staging folder (DESTDIR) as a packager would and
# runs every program from there, with a home of its own: nothing installed
# may need the build tree. With "odd-folder", the installed tree is then
# moved under a folder whose name is not UTF-8 and run from there.
set -u
BUILD=$1
SOURCE=$2
MODE=${3:-staged}
WORK=$(mktemp -d)
widget=""
cleanup() {
  [ -n "$widget" ] && kill "$widget" 2>/dev/null
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

PREFIX=/opt/vandrel-staged
DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 \
  || fail "cmake --install: $(cat "$WORK/install.log")"
ROOT="$WORK/stage$PREFIX"
if [ "$MODE" = odd-folder ]; then
  odd="$WORK/$(printf 'caf\351 \377')"
  mkdir -p "$odd" && mv "$WORK/stage" "$odd/" || fail "cannot make a folder named with invalid UTF-8"
  ROOT="$odd/stage$PREFIX"
fi
BIN="$ROOT/bin"

for program in vandrel tessaly; do
  [ -x "$BIN/$program" ] || fail "$program is not installed under bin"
done
module=$(find "$ROOT" -name vandrel-app.so)
[ -n "$module" ] || fail "the window module is not installed"

# No installed file may look into the build or the source tree for libraries.
for file in "$BIN/vandrel" "$BIN/tessaly" "$module"; do
  readelf -d "$file" >"$WORK/dynamic" || fail "readelf $file"
  paths=$(grep -E "RPATH|RUNPATH" "$WORK/dynamic")
  case "$paths" in
    *"$BUILD"*|*"$SOURCE"*) fail "$(basename "$file") searches the build tree: $paths" ;;
  esac
done

# A home of its own, as a fresh user has.
mkdir -p "$WORK/home" "$WORK/run" && chmod 700 "$WORK/run"
run() {
  env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run" \
    XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share" "$@"
}

out=$(run "$BIN/tessaly" --list 2>&1) || fail "tessaly --list: $out"
[ "$(echo "$out" | head -1)" = CalendarWidget ] || fail "tessaly --list printed: $out"
out=$(run "$BIN/vandrel" intent next-class 2>&1) || fail "vandrel intent next-class: $out"
out=$(run "$BIN/vandrel" --help 2>&1) || fail "vandrel --help: $out"

# The window application loads its module from beside the program: a link
# that is too long is refused there, with status 2 (1 when it cannot load).
printf -v padding '%5000s' ''
long="quorlet://event?id=${padding// /a}"
out=$(run "$BIN/vandrel" "$long" 2>&1); status=$?
[ $status -eq 2 ] || fail "the window module did not load (status $status): $out"
case "$out" in *"too long"*) ;; *) fail "the window module said: $out" ;; esac

# The widget writes its login entry naming the installed program, or, when
# that path cannot be written into an entry, none and one line saying so.
entry="$WORK/home/.config/autostart/app.vandrel.Tessaly.desktop"
run QT_QPA_PLATFORM=offscreen "$BIN/tessaly" >"$WORK/widget.out" 2>&1 &
widget=$!
for _ in $(seq 100); do
  { [ -e "$entry" ] || grep -q 'login entry' "$WORK/widget.out"; } && break
  kill -0 "$widget" 2>/dev/null || fail "the widget ended: $(cat "$WORK/widget.out")"
  sleep 0.1
done
sleep 0.5
kill -0 "$widget" 2>/dev/null || fail "the widget ended: $(cat "$WORK/widget.out")"
kill "$widget"; wait "$widget" 2>/dev/null; widget=""
if [ "$MODE" = odd-folder ]; then
  [ -e "$entry" ] && fail "an entry was written for a path that is not text: $(cat "$entry")"
  [ "$(grep -c 'login entry' "$WORK/widget.out")" -eq 1 ] || fail "no one line on the entry: $(cat "$WORK/widget.out")"
else
  [ -e "$entry" ] || fail "no login entry: $(cat "$WORK/widget.out")"
  grep -qx "Exec=$BIN/tessaly" "$entry" || fail "the login entry does not start the installed widget: $(cat "$entry")"
fi
echo PASS
