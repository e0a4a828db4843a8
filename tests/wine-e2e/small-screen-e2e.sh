#!/usr/bin/env bash
# The Windows program under Wine on a screen smaller than its window (320 x 240): the launcher's
# top-left is the screen's, so its title is within reach.
#   small-screen-e2e.sh DUARELLE_EXE [WINE]
# Runs on a private X display of that size without a window manager (openbox would move the
# window onto the screen by itself; without one, where it comes up is the program's own choice),
# in a fresh Wine prefix; both are removed at the end.
set -euo pipefail

duarelle=$(realpath "$1")
wine=${2:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

for tool in Xvfb xdotool xwininfo wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "small-screen-e2e needs $tool" >&2; exit 1; }
done

# shellcheck source=../../scripts/lib/wineprefix.sh
source "$(dirname "$0")/../../scripts/lib/wineprefix.sh"
scratch=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-small.XXXXXX")
cleanup() {
  wineprefix_stop
  rm -rf "$scratch"
}
trap cleanup EXIT
wait_for() { xsession_wait "$@"; }

# shellcheck source=../../scripts/lib/xsession.sh
source "$(dirname "$0")/../../scripts/lib/xsession.sh"
xsession_start --size 320x240 || exit 1

wineprefix_use "$scratch"
wineprefix_boot
# One installation, so that the launcher offers it and shows no message box over itself.
install="$WINEPREFIX/drive_c/Juegos/Latino"
mkdir -p "$install"
printf '[KelLauncher]\r\nIp=broker.latino.skarrow.invalid\r\n' >"$install/KelLauncher.INI"

(cd "$WINEPREFIX/drive_c" && exec "$wine" "$duarelle") >"$scratch/run.log" 2>&1 &

# The launcher's window (435x299), not the application's hidden one.
launcher=
find_launcher() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Duarelle$' 2>/dev/null); do
    if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 435x299'; then
      launcher=$id
      return 0
    fi
  done
  return 1
}
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
at_screen_origin() { [ "$(origin "$launcher")" = "0 0" ]; }

status=0
if ! wait_for 60 find_launcher; then
  echo "FAIL: no 435x299 window named Duarelle" >&2
  status=1
elif ! wait_for 10 at_screen_origin; then
  echo "FAIL: on a 320x240 screen the launcher is at $(origin "$launcher"), not at 0 0" >&2
  status=1
else
  echo "On a 320x240 screen the launcher's top-left is the screen's."
fi
exit $status
