#!/usr/bin/env bash
# Measures the real editor in a real window: starts a virtual display of its
# own with the openbox window manager, and runs bench/window_bench.py in it,
# which drives the editor with keys and prints its CPU time and memory beside
# sed, ripgrep and Vim doing the same work.
#
#   bash bench/window_bench.sh [--quick] [--repeat N] [--only PATTERN] [--cap SECONDS]
#
# Settings, runtime and state folders are private to the run (the editor is
# started with --new-instance), so it never joins an editor already running
# and never touches your settings. Everything it makes goes at the end.
set -euo pipefail
here="$(cd "$(dirname "$0")/.." && pwd)"
program="$here/${QUILLET_BUILD_DIR:-build}/quillet32"

for tool in Xvfb openbox xdotool xprop import vim rg sed script python3; do
    command -v "$tool" >/dev/null || { echo "window_bench.sh: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done
[ -x "$program" ] || { echo "window_bench.sh: no program at $program (build it first)" >&2; exit 1; }

# A free display number.
display=120
while [ -e "/tmp/.X$display-lock" ] || [ -e "/tmp/.X11-unix/X$display" ]; do
    display=$((display + 1))
done

work="$(mktemp -d "${TMPDIR:-/tmp}/window-bench.XXXXXX")"
chmod 700 "$work"
mkdir -p "$work/home" "$work/config" "$work/state" "$work/cache" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"

xvfb_pid=""
wm_pid=""
cleanup() {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && wait "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb_pid=$!

unset QT_QPA_PLATFORM WAYLAND_DISPLAY RIPGREP_CONFIG_PATH SESSION_MANAGER
export DISPLAY=":$display"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_STATE_HOME="$work/state"
export XDG_CACHE_HOME="$work/cache" XDG_DATA_HOME="$work/data" XDG_RUNTIME_DIR="$work/runtime"

ready=""
for _ in $(seq 100); do
    if xdotool getmouselocation >/dev/null 2>&1; then ready=1; break; fi
    kill -0 "$xvfb_pid" 2>/dev/null || break
    sleep 0.1
done
[ -n "$ready" ] || { echo "window_bench.sh: the virtual display :$display did not start" >&2; cat "$work/xvfb.log" >&2; exit 1; }

openbox --sm-disable >"$work/openbox.log" 2>&1 &
wm_pid=$!
# The window manager is up once it has claimed the screen.
for _ in $(seq 100); do
    xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id' && break
    kill -0 "$wm_pid" 2>/dev/null || { echo "window_bench.sh: openbox did not start" >&2; cat "$work/openbox.log" >&2; exit 1; }
    sleep 0.1
done

python3 "$here/bench/window_bench.py" --program "$program" --work "$work" "$@"
