#!/usr/bin/env bash
# Shows Vandrel working without a Google account: installs what is missing,
# builds, starts the loopback Google stand-in with a demo term and starts
# vandrel against it, with data folders of its own under build/demo. Press
# "Sign in with Google": the stand-in's consent page answers at once.
# The desktop widget, tessaly (medium), runs beside it on the same folders.
# Everything it started ends when vandrel ends. Arguments go to vandrel.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ]; then
  echo "run.sh: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)." >&2
  echo "Run it in a desktop session, or under a virtual one: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

scripts/install-deps.sh

# A display that is named but cannot be reached ends the run here, before
# anything is built or started: an X server that does not answer, a Wayland
# socket that is not there.
display_answers() {
  local wayland=${WAYLAND_DISPLAY:-}
  if [ -n "$wayland" ]; then
    [ "${wayland#/}" != "$wayland" ] || wayland=${XDG_RUNTIME_DIR:-/nonexistent}/$wayland
    [ -S "$wayland" ] && return 0
  fi
  [ -n "${DISPLAY:-}" ] && timeout 10 xdpyinfo >/dev/null 2>&1
}
if ! display_answers; then
  names=()
  [ -z "${DISPLAY:-}" ] || names+=("DISPLAY=$DISPLAY")
  [ -z "${WAYLAND_DISPLAY:-}" ] || names+=("WAYLAND_DISPLAY=$WAYLAND_DISPLAY")
  echo "run.sh: the display cannot be reached (${names[*]})." >&2
  echo "Run it in a desktop session, or under a virtual one: xvfb-run -a scripts/run.sh" >&2
  exit 1
fi

# The demo may run with a runtime folder of its own (below): a Wayland
# display named relative to the session's runtime folder is named by its
# full path, so the programs still find it.
if [ -n "${WAYLAND_DISPLAY:-}" ] && [ "${WAYLAND_DISPLAY#/}" = "$WAYLAND_DISPLAY" ] && [ -n "${XDG_RUNTIME_DIR:-}" ]; then
  export WAYLAND_DISPLAY=$XDG_RUNTIME_DIR/$WAYLAND_DISPLAY
fi

# A new build folder is made for Ninja, whose builds start sooner and
# check what is up to date in a moment; an existing one keeps its own.
export CMAKE_GENERATOR=${CMAKE_GENERATOR:-Ninja}
# Where ccache is installed, let clones in other folders share its results.
export CCACHE_BASEDIR=${CCACHE_BASEDIR:-$root}
echo "Configuring…"
if ! configured=$(cmake -S . -B build -DCMAKE_BUILD_TYPE=Release 2>&1); then
  printf '%s\n' "$configured" >&2
  exit 1
fi
echo "Building vandrel, tessaly and the stand-in…"
cmake --build build -j"$(nproc)" --target demo

# A fresh demo at every run: its own settings, cache and instance socket.
demo=$root/build/demo
rm -rf "$demo"
mkdir -p "$demo/data" "$demo/config" "$demo/cache"
chmod 700 "$demo"
demo_env=(XDG_DATA_HOME="$demo/data" XDG_CONFIG_HOME="$demo/config" XDG_CACHE_HOME="$demo/cache")

# The stand-in reads its standard input: it ends when this script does.
coproc FAKE { exec "$root/build/bin/fakegoogle" --scenario "$root/tests/fakegoogle/scenarios/demo.json"; }
read -r -t 10 first_line <&"${FAKE[0]}" || { echo "run.sh: the Google stand-in did not start" >&2; exit 1; }
base=${first_line#listening }
echo "Google stand-in: $base (demo term of $(date +%F))"

# Without a browser (a bare X server), a small stand-in follows the consent
# page the way a browser would.
if ! command -v xdg-open >/dev/null 2>&1; then
  export DEFAULT_BROWSER=$root/scripts/demo-browser.sh
  echo "No web browser found: the sign-in page will be answered by curl."
fi

# Whether this session's Secret Service can keep the demo's sign-in: a bus
# of the session's own (never one autolaunched for the X display) and a
# keyring that stores and reads back without asking anything.
secrets_answer() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || [ -S "${XDG_RUNTIME_DIR:-/nonexistent}/bus" ] || return 1
  local probe=(service app.vandrel.Vandrel.test account run-sh-probe)
  printf probe | timeout 5 secret-tool store --label="Vandrel demo probe" "${probe[@]}" 2>/dev/null || return 1
  local read
  read=$(timeout 5 secret-tool lookup "${probe[@]}" 2>/dev/null) || return 1
  timeout 5 secret-tool clear "${probe[@]}" 2>/dev/null || true
  [ "$read" = probe ]
}

# vandrel, with the widget beside it for as long as it runs.
vandrel=(sh -c '"$0" --family medium & widget=$!; "$@"; status=$?; kill "$widget" 2>/dev/null; exit "$status"'
  "$root/build/bin/tessaly" "$root/build/bin/vandrel" "$@")
# The command that asks the demo from another terminal: the session's
# variables given ($1…), the demo's folders and stand-in, and a question.
ask_line() {
  local a line=""
  for a in "$@" "${demo_env[@]}" VANDREL_GOOGLE_BASE="$base"; do line+="${a%%=*}=$(printf '%q' "${a#*=}") "; done
  printf '%s%q ask "What'\''s next in Vandrel"' "$line" "$root/build/bin/vandrel"
}
ask_title="To ask the demo, run in another terminal:"
status=0
if secrets_answer; then
  printf '%s\n  %s\n' "$ask_title" "$(ask_line)"
  env "${demo_env[@]}" VANDREL_GOOGLE_BASE="$base" "${vandrel[@]}" || status=$?
else
  # No Secret Service here: a session bus and an unlocked GNOME Keyring of
  # the demo's own, ended with it. The sign-in is never kept in plain text.
  echo "No Secret Service answers: starting a keyring for the demo."
  mkdir -p "$demo/run" && chmod 700 "$demo/run"
  # The demo's bus is known once it runs: the line gets its address there.
  say_ask=(sh -c 'printf "%s\n  DBUS_SESSION_BUS_ADDRESS=%s %s\n" "$0" "$DBUS_SESSION_BUS_ADDRESS" "$1"; shift; exec "$@"'
    "$ask_title" "$(ask_line XDG_RUNTIME_DIR="$demo/run")")
  # dbus-daemon started by root says when it cannot raise its file limit; a
  # bus of one session does without.
  env "${demo_env[@]}" XDG_RUNTIME_DIR="$demo/run" VANDREL_GOOGLE_BASE="$base" \
    dbus-run-session -- "${say_ask[@]}" "$root/scripts/with-own-keyring.sh" "$demo/keyring" "${vandrel[@]}" \
    2> >(grep --line-buffered -v -E '^dbus-daemon\[[0-9]+\]: \[session uid=0 pid=[0-9]+\] org\.freedesktop\.DBus\.Error\.AccessDenied: Failed to set fd limit to 65536: ' >&2) \
    || status=$?
fi
exit "$status"
