#!/bin/bash
# The programs' answers to --help and to a start with no display or one that
# cannot be reached: what they print, their status, and never Qt's abort.
set -u
VANDREL=$1
TESSALY=$2
WORK=$(mktemp -d)
trap 'rm -rf "$WORK"' EXIT
fail() { echo "FAIL: $*"; exit 1; }
mkdir -p "$WORK/run" && chmod 700 "$WORK/run"
export HOME="$WORK" XDG_RUNTIME_DIR="$WORK/run" XDG_CONFIG_HOME="$WORK/config" XDG_DATA_HOME="$WORK/data"
ulimit -c 0

# Runs a program with no display (and no platform chosen) for at most 10 s;
# sets status, out and err.
headless() {
  timeout 10 env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM "$@" >"$WORK/out" 2>"$WORK/err"
  status=$?
  out=$(cat "$WORK/out"); err=$(cat "$WORK/err")
}

# A line per case: the program, its arguments, the status, the lines it prints on stderr.
while IFS='|' read -r program arguments want_status want_lines; do
  # shellcheck disable=SC2086
  headless "$program" $arguments
  [ "$status" -eq "$want_status" ] || fail "$program $arguments: status $status, want $want_status: $err"
  lines=$(printf '%s' "$err" | grep -c '')
  [ "$lines" -eq "$want_lines" ] || fail "$program $arguments: $lines lines on stderr, want $want_lines: $err"
done <<CASES
$VANDREL||1|1
$VANDREL|--background|1|1
$VANDREL|quorlet://event?id=e1|1|1
$VANDREL|--bogus|2|4
$VANDREL|-x quorlet://event?id=e1|2|4
$TESSALY|--bogus|2|5
$TESSALY|--help|0|0
$TESSALY||1|1
$TESSALY|--family small|1|1
$TESSALY|--list|0|0
$TESSALY|--print-timeline small|0|0
$TESSALY|--render small $WORK/small.png|0|0
CASES

headless "$VANDREL"
case "$err" in "vandrel: "*graphical\ session*) ;; *) fail "vandrel without a display said: $err" ;; esac
headless "$TESSALY"
case "$err" in "tessaly: "*graphical\ session*) ;; *) fail "tessaly without a display said: $err" ;; esac
[ -s "$WORK/small.png" ] || fail "--render wrote no image without a display"

# A display named but not there (a closed X server, a stale Wayland socket
# name): the same one line, saying which, and never Qt's abort.
for program in "$VANDREL" "$TESSALY"; do
  for display in "DISPLAY=:987" "WAYLAND_DISPLAY=no-such-wayland-0" "DISPLAY=:987 WAYLAND_DISPLAY=no-such-wayland-0"; do
    # shellcheck disable=SC2086
    headless env $display "$program"
    [ "$status" -eq 1 ] || fail "$program with $display: status $status: $err"
    [ "$(printf '%s' "$err" | grep -c '')" -eq 1 ] || fail "$program with $display printed: $err"
    case "$err" in *"${display##* }"*"cannot be reached"*) ;; *) fail "$program with $display said: $err" ;; esac
  done
done

# A platform named in QT_QPA_PLATFORM whose display is not there: the same
# one line, naming the platform, never Qt's abort.
for program in "$VANDREL" "$TESSALY"; do
  for display in "QT_QPA_PLATFORM=xcb" "QT_QPA_PLATFORM=xcb DISPLAY=:987" "QT_QPA_PLATFORM=wayland WAYLAND_DISPLAY=no-such-wayland-0"; do
    # shellcheck disable=SC2086
    headless env $display "$program"
    [ "$status" -eq 1 ] || fail "$program with $display: status $status: $err"
    [ "$(printf '%s' "$err" | grep -c '')" -eq 1 ] || fail "$program with $display printed: $err"
    case "$err" in *"${display%% *}: "*) ;; *) fail "$program with $display said: $err" ;; esac
  done
done

# An unknown option is one line, then the usage, never a window.
headless "$VANDREL" --bogus
[ "$(printf '%s' "$err" | head -1)" = "vandrel: unknown option --bogus" ] || fail "vandrel --bogus said: $err"
case "$err" in *"Usage: vandrel"*) ;; *) fail "vandrel --bogus gave no usage: $err" ;; esac
QT_QPA_PLATFORM=offscreen timeout 10 "$VANDREL" --bogus >/dev/null 2>&1
status=$?; [ $status -eq 2 ] || fail "vandrel --bogus with a display: status $status"

# --help and -h print what the program takes and end, with or without a display.
for flag in --help -h; do
  headless "$TESSALY" "$flag"
  [ "$status" -eq 0 ] || fail "tessaly $flag: status $status: $err"
  [ -z "$err" ] || fail "tessaly $flag wrote to stderr: $err"
  case "$out" in *"--print-timeline"*) ;; *) fail "tessaly $flag does not give the usage: $out" ;; esac
  headless "$VANDREL" "$flag"
  [ "$status" -eq 0 ] || fail "vandrel $flag: status $status: $err"
  [ -z "$err" ] || fail "vandrel $flag wrote to stderr: $err"
  for word in --background quorlet: intent ask; do
    case "$out" in *"$word"*) ;; *) fail "vandrel $flag does not mention $word: $out" ;; esac
  done
  QT_QPA_PLATFORM=offscreen timeout 10 "$VANDREL" "$flag" >/dev/null 2>&1 || fail "vandrel $flag with a display"
done
echo PASS
