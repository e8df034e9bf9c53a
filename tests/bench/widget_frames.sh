# Sourced by the widget's Xvfb benchmarks: runs the three families under a
# virtual X server, signed in through a keyring of their own, and watches
# their windows.
#
#   watch_widget_windows BUILD OUT SECONDS HOME TOKEN BASE
#
# HOME holds the XDG folders the scripts filled (data, config, run); BASE is
# the Google stand-in's address. Writes OUT/changes (each window's changes,
# the first being the empty screen), OUT/log (the timelines), OUT/peak (the
# peak memory) and OUT/frames (a picture per change).
watch_widget_windows() {
  local build=$1 out=$2 seconds=$3 home=$4 token=$5 base=$6
  local root
  root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
  mkdir -p "$out/frames"
  cc -O2 -o "$home/region_watch" "$root/tests/bench/region_watch.c" -lX11
  Xvfb -displayfd 3 -screen 0 1280x1024x24 -br -nolisten tcp 3>"$home/display" >/dev/null 2>&1 &
  local xvfb=$!
  for _ in $(seq 100); do [ -s "$home/display" ] && break; sleep 0.05; done

  # The windows' first places on a 1280-pixel-wide screen: a column at the top right.
  cat >"$home/inside.sh" <<INSIDE
#!/usr/bin/env bash
printf '%s' '$token' | secret-tool store --label=bench service app.vandrel.Vandrel.test account refresh_token
start=\${EPOCHREALTIME/./}
QT_LOGGING_RULES=tessaly.timeline.debug=true QT_MESSAGE_PATTERN='%{time hh:mm:ss.zzz} %{message}' \
  "$build/bin/tessaly" --family small --family medium --family large 2>"$out/log" &
pid=\$!
"$home/region_watch" "\$start" $seconds "$out/frames" small:1085,24,170,170 medium:891,210,364,170 \
  large:891,396,364,382 >"$out/changes"
grep VmHWM /proc/\$pid/status >"$out/peak"
kill "\$pid"; wait "\$pid" 2>/dev/null || true
INSIDE
  chmod +x "$home/inside.sh"
  env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run" \
    DISPLAY=":$(cat "$home/display")" VANDREL_GOOGLE_BASE="$base" \
    dbus-run-session -- "$root/scripts/with-own-keyring.sh" "$home/keyring" "$home/inside.sh" 2>/dev/null
  kill "$xvfb" 2>/dev/null || true

  for f in "$out"/frames/*.ppm; do convert "$f" "${f%.ppm}.png" && rm "$f"; done
}
