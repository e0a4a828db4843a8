#!/usr/bin/env bash
# The Windows program under Wine on a screen smaller than its window (320 x 240): the launcher's
# top-left is the screen's, so its title is within reach.
#   small-screen-e2e.sh DUARELLE_EXE [WINE]
# Runs on a private X display of that size without a window manager (openbox would move the
# window onto the screen by itself; without one, where it comes up is the program's own choice),
# in a fresh Wine prefix; both are removed at the end.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -euo pipefail

duarelle=$(realpath "$1")
wine=${2:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

# shellcheck source=lib/session.sh
source "$(dirname "$0")/lib/session.sh"
e2e_needs small-screen-e2e Xvfb xdotool xwininfo wineboot wineserver
e2e_session small --size 320x240
# One installation, so that the launcher offers it and shows no message box over itself.
install="$WINEPREFIX/drive_c/Juegos/Latino"
mkdir -p "$install"
printf '[KelLauncher]\r\nIp=broker.latino.skarrow.invalid\r\n' >"$install/KelLauncher.INI"

(cd "$WINEPREFIX/drive_c" && exec "$wine" "$duarelle") >"$scratch/run.log" 2>&1 &

at_screen_origin() { [ "$(origin "$launcher")" = "0 0" ]; }

status=0
if ! wait_until 60 find_launcher; then
  echo "FAIL: no 435x299 window named Duarelle" >&2
  status=1
elif ! wait_until 10 at_screen_origin; then
  echo "FAIL: on a 320x240 screen the launcher is at $(origin "$launcher"), not at 0 0" >&2
  status=1
else
  echo "On a 320x240 screen the launcher's top-left is the screen's."
fi
exit $status
