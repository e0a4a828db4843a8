#!/usr/bin/env bash
# Builds the Linux program (installing what is missing) and starts it on this desktop.
# Without a usable X display it runs the launcher on a private Xvfb instead, saves a screenshot
# of it as a PNG, prints where, and ends both.
# The data folder is $DUARELLE_ROOT, else $XDG_DATA_HOME/duarelle (~/.local/share/duarelle).
# DUARELLE_BUILD_DIR builds elsewhere than build/linux; DUARELLE_SCREENSHOT names the PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

display_usable() {
  [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1
}

scripts/install-deps.sh build
if ! display_usable; then
  # Xvfb, openbox, xdotool, xdpyinfo and ImageMagick for the private display.
  scripts/install-deps.sh test
fi

build=${DUARELLE_BUILD_DIR:-build/linux}
cmake --preset linux -B "$build" >/dev/null
cmake --build "$build" --target duarelle
program=$build/duarelle

if display_usable; then
  exec "$program"
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display: DISPLAY is not set."
else
  echo "No usable X display: $DISPLAY cannot be opened."
fi
echo "Starting the launcher on a private Xvfb instead, to take a screenshot."

work=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-run.XXXXXX")
xvfb_pid=
wm_pid=
app_pid=
cleanup() {
  for pid in $app_pid $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null || true
  done
  rm -rf "$work"
}
trap cleanup EXIT

wait_until() {  # wait_until SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.1
  done
}

# No reset when the last client leaves: a reset refuses the next connections for a while.
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
if ! wait_until 10 test -s "$work/display"; then
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
fi
DISPLAY=:$(head -n1 "$work/display")
export DISPLAY
wait_until 10 xdpyinfo >/dev/null 2>&1
XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
wm_pid=$!
# A window mapped while the window manager is still starting may be lost by it.
wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
wait_until 10 wm_ready || echo "openbox did not start; going on without a window manager."

"$program" >"$work/launcher.log" 2>&1 &
app_pid=$!

launcher_window() { xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | head -n1; }
# Drawn once its first showing (and the search of the drive) is over: more than one colour.
drawn() {
  local id
  id=$(launcher_window)
  [ -n "$id" ] && [ "$(import -window "$id" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null)" -gt 1 ] 2>/dev/null
}
if ! wait_until 60 drawn; then
  if ! kill -0 "$app_pid" 2>/dev/null; then
    wait "$app_pid" || true
    app_pid=
    echo "The launcher ended before its window was drawn:" >&2
    cat "$work/launcher.log" >&2
  else
    echo "The launcher's window did not appear within a minute." >&2
  fi
  exit 1
fi

shot=${DUARELLE_SCREENSHOT:-${TMPDIR:-/tmp}/duarelle-$(date +%Y%m%d-%H%M%S).png}
import -window root "$shot"
echo "Screenshot of the launcher: $shot"
