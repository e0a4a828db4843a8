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
app_pid=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=lib/xsession.sh
source scripts/lib/xsession.sh
xsession_start --size 1024x768
xsession_start_wm || echo "openbox did not start; going on without a window manager."

"$program" >"$work/launcher.log" 2>&1 &
app_pid=$!

launcher_window() { xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | head -n1; }
# Drawn once its first showing (and the search of the drive) is over: more than one colour.
drawn() {
  local id
  id=$(launcher_window)
  [ -n "$id" ] && [ "$(import -window "$id" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null)" -gt 1 ] 2>/dev/null
}
if ! xsession_wait 60 drawn; then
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
