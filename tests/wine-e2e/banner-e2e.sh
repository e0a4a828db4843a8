#!/usr/bin/env bash
# The Windows program under Wine shows its searching banner on the screen while it searches a
# slow drive, although it handles no messages then.
#   banner-e2e.sh DUARELLE_EXE BANNER_PICTURE [WINE]
# The drive holds tens of thousands of folders and one installation, so the search takes seconds.
# Screenshots of the launcher are taken until its banner area shows the banner picture; the
# edition key, which the detection writes only after the search, must still be missing then.
# Runs on a private X display with a window manager and in a fresh Wine prefix, both removed.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -euo pipefail

duarelle=$(realpath "$1")
banner=$(realpath "$2")
wine=${3:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

# shellcheck source=lib/session.sh
source "$(dirname "$0")/lib/session.sh"
e2e_needs banner-e2e Xvfb openbox xdotool xprop xwininfo import compare wineboot wineserver
e2e_session banner --wm
wineserver -p
# A slow drive: 48,000 empty folders, and the one installation last in the search order.
slow="$WINEPREFIX/drive_c/slow"
for top in {0..39}; do mkdir -p "$slow/$top"/{0..39}/{0..29}; done
printf '[KelLauncher]\r\nIp=broker.latino.skarrow.invalid\r\n' >"$slow/KelLauncher.INI"
latino_key='HKLM\Software\Kelvora\SkarWC\Latino'
key_exists() { "$wine" reg query "$latino_key" /reg:32 >/dev/null 2>&1; }

(cd "$WINEPREFIX/drive_c" && exec "$wine" "$duarelle") >"$scratch/run.log" 2>&1 &

# The banner area (93,107 252x62 in the window) against the banner picture.
banner_shown() {
  import -window "$launcher" "$scratch/shot.png" 2>/dev/null || return 1
  convert "$scratch/shot.png" -crop 252x62+93+107 +repage "$scratch/area.png" || return 1
  local error
  error=$(compare -metric RMSE "$scratch/area.png" "$banner" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  awk -v e="${error:-1}" 'BEGIN { exit !(e < 0.08) }'
}

status=0
if ! wait_until 60 find_launcher; then
  echo "FAIL: no 435x299 window named Duarelle" >&2
  status=1
elif ! wait_until 60 banner_shown; then
  echo "FAIL: the banner never reached the screen during the search" >&2
  cp "$scratch/shot.png" "${TMPDIR:-/tmp}/duarelle-banner-failed.png" 2>/dev/null || true
  status=1
elif key_exists; then
  echo "FAIL: the search had ended before the banner was seen; the drive is too fast to tell" >&2
  status=1
else
  echo "The banner is on the screen while the drive is searched."
fi
# The search then ends with the installation imported.
if [ $status -eq 0 ] && ! wait_until 120 key_exists; then
  echo "FAIL: the installation was not imported after the search" >&2
  status=1
fi
exit $status
