#!/bin/sh
# Two real starts of vandrel: the second hands its link (or a start at
# login) over and ends within 2 s while the first runs on; after a kill -9
# of the first, a new start takes over its left-behind socket and answers
# later starts itself.
set -eu
vandrel=$1
home=$(mktemp -d)
first=""; third=""
cleanup() {
  for pid in $first $third; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$home"
}
trap cleanup EXIT
mkdir -p "$home/run" && chmod 700 "$home/run"
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
export VANDREL_GOOGLE_BASE=http://127.0.0.1:9

wait_for_socket() {
  i=0
  until ls "$XDG_RUNTIME_DIR"/*.instance >/dev/null 2>&1; do
    i=$((i + 1)); [ "$i" -le 100 ] || { echo "no instance socket" >&2; exit 1; }
    sleep 0.1
  done
}

# Ends within 2 s with status 0.
hand_over() {
  timeout 2 "$vandrel" "$@" || { echo "a later start did not hand over: $*" >&2; exit 1; }
}

"$vandrel" & first=$!
wait_for_socket
hand_over 'quorlet://event?id=abc'
hand_over
hand_over --background
kill -0 "$first" || { echo "the first start ended" >&2; exit 1; }

kill -9 "$first"; wait "$first" 2>/dev/null || true; first=""
ls "$XDG_RUNTIME_DIR"/*.instance >/dev/null   # the crashed copy's socket is still there
"$vandrel" & third=$!
sleep 1
kill -0 "$third" || { echo "a start after a crash did not stay up" >&2; exit 1; }
hand_over 'quorlet://event?id=abc'
echo "two starts: ok"
