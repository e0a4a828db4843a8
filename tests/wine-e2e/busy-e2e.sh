#!/usr/bin/env bash
# The Windows program under Wine keeps answering while it searches a slow drive: WM_NULL probes
# (as Windows sends before it calls a window "Not Responding") are answered, a drag moves the
# window, the banner comes back after the window was covered, and a close ends the program with
# no edition key written.
#   busy-e2e.sh DUARELLE_EXE NULL_PROBE_EXE BANNER_PICTURE [WINE]
# With BUSY_E2E_FIGURES=1 it also prints the figures the README quotes (probe answers, how long
# the program took to go after the close). Every check is answered-or-not with generous
# deadlines; no time is judged.
# Runs on a private X display with a window manager and in a fresh Wine prefix, both removed.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -euo pipefail

duarelle=$(realpath "$1")
probe=$(realpath "$2")
banner=$(realpath "$3")
wine=${4:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

# shellcheck source=lib/session.sh
source "$(dirname "$0")/lib/session.sh"
e2e_needs busy-e2e Xvfb openbox xdotool xwininfo xmessage import compare wineboot wineserver
e2e_session busy --wm
wineserver -p
# A slow drive: 96,000 empty folders, and the one installation last in the search order.
slow="$WINEPREFIX/drive_c/slow"
for top in {0..79}; do mkdir -p "$slow/$top"/{0..39}/{0..29}; done
printf '[KelLauncher]\r\nIp=broker.latino.skarrow.invalid\r\n' >"$slow/KelLauncher.INI"
latino_key='HKLM\Software\Kelvora\SkarWC\Latino'
key_exists() { "$wine" reg query "$latino_key" /reg:32 >/dev/null 2>&1; }

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
figure() { if [ "${BUSY_E2E_FIGURES:-0}" = 1 ]; then echo "figure: $*"; fi; }

near() {  # near WINDOW X Y: within 3 pixels of that place
  local x y
  read -r x y < <(origin "$1")
  [ $((x > $2 ? x - $2 : $2 - x)) -le 3 ] && [ $((y > $3 ? y - $3 : $3 - y)) -le 3 ]
}
# The words of the banner (its upper part: after a second the count of folders goes below them)
# against the same part of the banner picture.
convert "$banner" -crop 232x28+10+3 +repage "$scratch/words.png"
banner_shown() {
  import -window "$launcher" "$scratch/shot.png" 2>/dev/null || return 1
  convert "$scratch/shot.png" -crop 232x28+103+110 +repage "$scratch/area.png" || return 1
  local error
  error=$(compare -metric RMSE "$scratch/area.png" "$scratch/words.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  awk -v e="${error:-1}" 'BEGIN { exit !(e < 0.08) }'
}
searching() { ! key_exists && kill -0 "$app_pid" 2>/dev/null; }
gone() { ! kill -0 "$app_pid" 2>/dev/null; }

(cd "$WINEPREFIX/drive_c" && exec "$wine" "$duarelle") >"$scratch/run.log" 2>&1 &
app_pid=$!
wait_until 60 find_launcher || { fail "no 435x299 window named Duarelle"; exit 1; }
wait_until 60 banner_shown || fail "the banner is not on the screen"

# 1. Probes every 100 ms for 3 s, each allowed 1 s: all answered while the drive is searched.
probe_line=$("$wine" "$probe" Duarelle 435 299 3 100 1000 | tr -d '\r') || fail "probes went unanswered: $probe_line"
echo "WM_NULL during the search: $probe_line"
figure "wm_null $probe_line"
searching || fail "the search ended before the probes did; the drive is too fast to tell"

# 2. A drag by the title moves the window while the drive is searched.
read -r x0 y0 < <(origin "$launcher")
xdotool mousemove $((x0 + 100)) $((y0 + 25)) sleep 0.1 mousedown 1
for step in 1 2 3 4 5 6 7 8 9 10; do
  xdotool mousemove $((x0 + 100 - step * 8)) $((y0 + 25 - step * 5))
  sleep 0.05
done
wait_until 10 near "$launcher" $((x0 - 80)) $((y0 - 50)) || fail "a drag during the search did not move the window (at $(origin "$launcher"), wanted $((x0 - 80)) $((y0 - 50)))"
xdotool mouseup 1
searching || fail "the search ended before the drag was done; the drive is too fast to tell"

# 3. Covered by another window and uncovered: the banner is back.
read -r x1 y1 < <(origin "$launcher")
xmessage -geometry 435x299+"$x1"+"$y1" -timeout 2 'covering the launcher' &
cover=$!
sleep 1
wait "$cover" 2>/dev/null || true
wait_until 10 banner_shown || fail "the banner is not back after the window was covered"
searching || fail "the search ended before the window was uncovered; the drive is too fast to tell"

# 4. The window manager's close (Alt+F4) ends the program at once, with no edition key written.
xdotool windowactivate --sync "$launcher" 2>/dev/null || true
closed_at=$(date +%s%N)
xdotool key --clearmodifiers alt+F4
wait_until 30 gone || fail "the program did not end after the close"
went_at=$(date +%s%N)
figure "close_to_exit_ms $(((went_at - closed_at) / 1000000))"
wait "$app_pid" 2>/dev/null && code=0 || code=$?
app_pid=
[ "$code" = 0 ] || fail "the program ended with $code after the close, not 0"
if key_exists; then fail "an edition key was written although the search was closed"; fi

[ $status = 0 ] && echo "The window answered, moved, repainted and closed during the search."
exit $status
