#!/bin/bash
# Installs the build into a staging folder (DESTDIR) as a packager would and
# runs every program from there, with a home of its own: nothing installed
# may need the build tree. With "odd-folder", the installed tree is then
# moved under a folder whose name is not UTF-8 and run from there. With
# "prefix", it is installed straight into a folder off PATH whose name needs
# quoting in a desktop entry, and the entry's Exec, read as a desktop reads
# it, starts the installed program. With "refused", prefixes no desktop
# entry can name (a "%", bytes that are not UTF-8) stop the install with a
# sentence before anything is copied.
set -u
BUILD=$1
SOURCE=$2
MODE=${3:-staged}
WORK=$(mktemp -d)
widget=""
cleanup() {
  if [ -n "$widget" ]; then
    kill "$widget" 2>/dev/null
    wait "$widget" 2>/dev/null
  fi
  rm -rf "$WORK"
}
trap cleanup EXIT
fail() { echo "FAIL: $*"; exit 1; }

if [ "$MODE" = refused ]; then
  for prefix in "$WORK/apps 100%" "$WORK/$(printf 'caf\351')"; do
    cmake --install "$BUILD" --prefix "$prefix" >"$WORK/install.log" 2>&1 && fail "installed into $prefix"
    grep -q "Vandrel is not installed: its desktop entry must name" "$WORK/install.log" \
      || fail "no sentence for $prefix: $(cat "$WORK/install.log")"
    [ -z "$(find "$prefix" -type f 2>/dev/null)" ] || fail "files were copied into $prefix: $(find "$prefix" -type f)"
  done
  echo PASS
  exit 0
fi
if [ "$MODE" = prefix ]; then
  PREFIX="$WORK/my \$apps & co's \"new\" (test)"
  cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 || fail "cmake --install: $(cat "$WORK/install.log")"
  ROOT=$PREFIX
else
  PREFIX=/opt/vandrel-staged
  DESTDIR="$WORK/stage" cmake --install "$BUILD" --prefix "$PREFIX" >"$WORK/install.log" 2>&1 \
    || fail "cmake --install: $(cat "$WORK/install.log")"
  ROOT="$WORK/stage$PREFIX"
fi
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
fresh_user=(env -i PATH=/usr/bin:/bin LANG=C.UTF-8 HOME="$WORK/home" XDG_RUNTIME_DIR="$WORK/run"
  XDG_CONFIG_HOME="$WORK/home/.config" XDG_DATA_HOME="$WORK/home/.local/share")
run() { "${fresh_user[@]}" "$@"; }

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

# The desktop entry names the program where the prefix puts it (not the
# staging folder), quoted so that a desktop reads it back whole.
desktop_entry=$(find "$ROOT/share/applications" -name '*.desktop')
[ -n "$desktop_entry" ] || fail "no desktop entry installed"
desktop-file-validate "$desktop_entry" >"$WORK/validate" 2>&1 \
  || fail "desktop-file-validate: $(cat "$WORK/validate")"
# The Exec value's arguments as the Desktop Entry rules read them: string
# escapes first, then quoting, then "%%" for "%" (a field code such as %u
# stays as it is).
exec_arguments() {
  local value=$1 unescaped="" argument="" quoted=0 started=0 percents='%%' c i
  for ((i = 0; i < ${#value}; i++)); do
    c=${value:i:1}
    if [ "$c" = '\' ]; then
      i=$((i + 1)); c=${value:i:1}
      case "$c" in s) c=' ' ;; n) c=$'\n' ;; t) c=$'\t' ;; r) c=$'\r' ;; esac
    fi
    unescaped+=$c
  done
  for ((i = 0; i < ${#unescaped}; i++)); do
    c=${unescaped:i:1}
    if [ $quoted -eq 1 ]; then
      if [ "$c" = '\' ]; then i=$((i + 1)); argument+=${unescaped:i:1}
      elif [ "$c" = '"' ]; then quoted=0
      else argument+=$c; fi
    elif [ "$c" = '"' ]; then quoted=1; started=1
    elif [ "$c" = ' ' ]; then
      [ $started -eq 1 ] && printf '%s\0' "${argument//"$percents"/%}"
      argument=""; started=0
    else argument+=$c; started=1; fi
  done
  [ $started -eq 1 ] && printf '%s\0' "${argument//"$percents"/%}"
  [ $quoted -eq 0 ] || fail "an Exec quote is not closed: $value"
}
exec_value=$(sed -n 's/^Exec=//p' "$desktop_entry")
mapfile -d '' exec_line < <(exec_arguments "$exec_value")
[ "${exec_line[0]}" = "$PREFIX/bin/vandrel" ] || fail "the entry starts ${exec_line[0]}, not $PREFIX/bin/vandrel"
[ "${#exec_line[@]}" -eq 2 ] && [ "${exec_line[1]}" = %u ] || fail "the entry's Exec: $exec_value"
if [ "$MODE" = prefix ]; then
  # As a desktop opens a link: the program from the entry, off PATH.
  out=$(run "${exec_line[0]}" "$long" 2>&1); status=$?
  [ $status -eq 2 ] || fail "the entry's program with a link (status $status): $out"
  out=$(run "${exec_line[0]}" --help 2>&1) || fail "the entry's program: $out"
  # GLib (GNOME's desktop) reads the entry and starts its program.
  if command -v gio >/dev/null 2>&1; then
    out=$(run gio launch "$desktop_entry" "$long" 2>&1) || fail "gio cannot launch the entry: $out"
  fi
fi

# The widget writes its login entry naming the installed program, or, when
# that path cannot be written into an entry, none and one line saying so.
entry="$WORK/home/.config/autostart/app.vandrel.Tessaly.desktop"
# Not through run: a function put in the background is a shell of its own,
# and ending that shell would leave the widget running.
"${fresh_user[@]}" QT_QPA_PLATFORM=offscreen "$BIN/tessaly" >"$WORK/widget.out" 2>&1 &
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
  mapfile -d '' login < <(exec_arguments "$(sed -n 's/^Exec=//p' "$entry")")
  [ "${#login[@]}" -eq 1 ] && [ "${login[0]}" = "$BIN/tessaly" ] \
    || fail "the login entry does not start the installed widget: $(cat "$entry")"
fi

# Nothing started from the installed tree outlives its check.
left=""
for exe in /proc/[0-9]*/exe; do
  for program in "$BIN/tessaly" "$BIN/vandrel"; do
    [ "$exe" -ef "$program" ] && left+=" ${exe//[!0-9]/}"
  done
done
[ -z "$left" ] || fail "still running from the installed tree, process$left"
echo PASS
