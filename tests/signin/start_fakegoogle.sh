# Sourced by the sign-in scripts: starts the stand-in program $fakegoogle in
# a fresh work folder and points the probe at it. Sets work, fake_pid, base
# and VANDREL_GOOGLE_BASE, and the functions fail and log; the caller's EXIT
# trap runs stop_fakegoogle.
work=$(mktemp -d)
fake_pid=
stop_fakegoogle() {
  [ -n "$fake_pid" ] && kill "$fake_pid" 2>/dev/null || true
  rm -rf "$work"
}
export XDG_DATA_HOME="$work/share" XDG_CONFIG_HOME="$work/config"
fail() { echo "$*" >&2; exit 1; }

"$fakegoogle" --client-id vandrel-desktop.apps.googleusercontent.com --ignore-stdin > "$work/fake.out" &
fake_pid=$!
for _ in $(seq 50); do grep -q '^listening ' "$work/fake.out" && break; sleep 0.1; done
base=$(sed -n 's/^listening //p' "$work/fake.out")
[ -n "$base" ] || fail "the stand-in did not start"
export VANDREL_GOOGLE_BASE="$base"
log() { curl -s "$base/_fake/log"; }
