#!/usr/bin/env bash
# The Windows program under Wine as a screen reader sees it, through Active Accessibility, with a
# client program of our own (e2e_access_probe).
#   access-e2e.sh DUARELLE_EXE ACCESS_PROBE_EXE KELLAUNCHER_STAND_IN_EXE [WINE]
# Run 1, at 96 dpi, on a slow drive with one installation: while the drive is searched the banner
# is read and every control is unavailable, and a default action is refused; then the choice is
# there, Tab moves the focus from it to "Salir" and "Acerca de..." as the focus events tell, the
# default actions open and close About, and the choice's starts its client.
# Run 2, at 144 dpi: the objects' boxes have the layout's sizes at that density.
# Wine 8's 64-bit IAccessible stub garbles the first two arguments after the object between
# processes (accLocation's left and top; accHitTest's x and y), while sizes arrive intact: the
# boxes' sizes are compared here, and whole boxes and hit tests by the Windows suite's
# in-process test.
# Runs on a private X display with a window manager and in a fresh Wine prefix, both removed.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -euo pipefail

duarelle=$(realpath "$1")
probe=$(realpath "$2")
stand_in=$(realpath "$3")
wine=${4:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

# shellcheck source=lib/session.sh
source "$(dirname "$0")/lib/session.sh"
e2e_needs access-e2e Xvfb openbox xdotool xwininfo wineboot wineserver
e2e_session access --wm
wineserver -p

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
# probe TITLE WIDTH HEIGHT ARGS...: the probe's answer, without Wine's line ends; a box is
# given as its size, WIDTHxHEIGHT.
probe() {
  "$wine" "$probe" "$@" 2>>"$scratch/probe.log" | tr -d '\r' |
    sed -E 's/\|-?[0-9]+,-?[0-9]+,([0-9]+),([0-9]+)\|/|\1x\2|/'
}
launcher_says() { probe Duarelle "$width" "$height" "$@"; }
# has_line TEXT LINE: whether the text holds that whole line.
has_line() { grep -qxF -- "$2" <<<"$1"; }
expect_line() {
  has_line "$1" "$2" || fail "$3: no line '$2' in:"$'\n'"$1"
}

# A slow drive: 48,000 empty folders, and the Latino installation last in the search order.
slow="$WINEPREFIX/drive_c/slow"
for top in {0..39}; do mkdir -p "$slow/$top"/{0..39}/{0..29}; done
printf '[KelLauncher]\r\nIp=broker.latino.skarrow.invalid\r\n' >"$slow/KelLauncher.INI"
cp "$stand_in" "$slow/KelLauncher.exe"
latino_key='HKLM\Software\Kelvora\SkarWC\Latino'
key_exists() { "$wine" reg query "$latino_key" /reg:32 >/dev/null 2>&1; }
# The client's own key, in the view a 32-bit client reads.
"$wine" reg add 'HKLM\Software\Kelvora\SkarrowWC' /v Version /t REG_DWORD /d 430 /reg:32 /f \
  >/dev/null 2>&1

# --- run 1: 96 dpi ---
width=435
height=299
(cd "$WINEPREFIX/drive_c" && exec "$wine" "$duarelle") >"$scratch/run1.log" 2>&1 &
app_pid=$!
banner_up() {
  tree=$(launcher_says tree) && grep -q '^text|Buscando Versiones|unavailable|' <<<"$tree"
}
wait_until 60 banner_up || fail "run 1: the banner was never read:"$'\n'"$tree"
if key_exists; then
  fail "run 1: the search had ended before the tree was read; the drive is too fast to tell"
fi
expect_line "$tree" "window|Launcher|focusable focused unavailable|435x299|" "run 1 searching"
expect_line "$tree" "text|Buscando Versiones|unavailable|252x62|" "run 1 searching"
expect_line "$tree" "button|Salir|focusable unavailable|65x15|Presionar" "run 1 searching"
expect_line "$tree" "button|Skarrow WC Latino|focusable invisible unavailable|$(
  grep -F '|Skarrow WC Latino|' <<<"$tree" | cut -d'|' -f4)|Presionar" "run 1 searching"
answer=$(launcher_says do Salir) || true
[ "${answer%% *}" = refused ] || fail "run 1: Salir's action while searching: '$answer'"

# Detection has ended: the choice is there, and "Salir" (read after it) takes input again. The
# probe reads the objects one call at a time, so a tree read while detection ends can hold lines
# of both moments: it is read again until no object is unavailable any more.
choice_ready() {
  tree=$(launcher_says tree) &&
    grep -q '^button|Skarrow WC Latino|focusable|' <<<"$tree" &&
    grep -q '^button|Salir|focusable|' <<<"$tree" &&
    ! grep -q '|[a-z ]*unavailable[a-z ]*|' <<<"$tree"
}
if ! wait_until 120 choice_ready; then
  fail "run 1: the Latino choice never became available:"$'\n'"$tree"
else
  expect_line "$tree" "text|Buscando Versiones|invisible|252x62|" "run 1 found"
  expect_line "$tree" "button|Salir|focusable|65x15|Presionar" "run 1 found"
  expect_line "$tree" "text|Skarrow WC Launcher||$(
    grep -F '|Skarrow WC Launcher|' <<<"$tree" | cut -d'|' -f4)|" "run 1 found"
  # The hidden Internacional choice is passed over.
  focus=$(launcher_says tabs 3) || fail "run 1: not every Tab was announced"
  [ "$focus" = $'Skarrow WC Latino\nSalir\nAcerca de...' ] ||
    fail "run 1: the focus went: $(tr '\n' ',' <<<"$focus")"

  answer=$(launcher_says do 'Acerca de...') || true
  [ "$answer" = done ] || fail "run 1: Acerca de...'s action: '$answer'"
  about=$(probe About 434 299 tree) || true
  expect_line "$about" "window|About|focusable|434x299|" "run 1 About"
  expect_line "$about" "text|Diseñado y Creado por:||257x17|" "run 1 About"
  expect_line "$about" "button|Salir|focusable focused|$(
    grep -F '|Salir|' <<<"$about" | cut -d'|' -f4)|Presionar" "run 1 About"
  tree=$(launcher_says tree) || true
  expect_line "$tree" "button|Salir|focusable unavailable|65x15|Presionar" "behind About"
  answer=$(probe About 434 299 do Salir) || true
  [ "$answer" = done ] || fail "run 1: About's Salir action: '$answer'"
  salir_ready() {
    tree=$(launcher_says tree) && has_line "$tree" "button|Salir|focusable|65x15|Presionar"
  }
  wait_until 30 salir_ready || fail "run 1: the launcher did not come back after About"

  answer=$(launcher_says do 'Skarrow WC Latino') || true
  [ "$answer" = done ] || fail "run 1: the choice's action: '$answer'"
  started() { [ -f "$slow/KelLauncher.started" ]; }
  if ! wait_until 30 started; then
    fail "run 1: the choice's action started no client"
    for id in $(xdotool search --onlyvisible --name . 2>/dev/null); do
      echo "window $(xdotool getwindowname "$id")" >&2
    done
    cat "$scratch/run1.log" >&2
  fi
fi
ended() { ! kill -0 "$app_pid" 2>/dev/null; }
wait_until 30 ended || fail "run 1: the program did not end after the choice"
app_pid=

# --- run 2: 144 dpi, found at once ---
rm -rf "${slow:?}"/[0-9]*
wineserver -k || true
wineserver -w
"$wine" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
"$wine" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' \
  /v LogPixels /t REG_DWORD /d 144 /f >/dev/null 2>&1
wineserver -k || true
wineserver -w
wineserver -p
width=653
height=449
(cd "$WINEPREFIX/drive_c" && exec "$wine" "$duarelle") >"$scratch/run2.log" 2>&1 &
app_pid=$!
if ! wait_until 120 choice_ready; then
  fail "run 2: no launcher at 144 dpi with its choice:"$'\n'"$tree"
else
  # 267,263 65x15 and 93,107 252x62 at 144 dpi, every edge rounded on its own: 401,395 97x22
  # and 140,161 378x93; the title follows its text.
  expect_line "$tree" "window|Launcher|focusable focused|653x449|" "run 2"
  expect_line "$tree" "button|Salir|focusable|97x22|Presionar" "run 2"
  expect_line "$tree" "text|Buscando Versiones|invisible|378x93|" "run 2"
fi

if [ $status -eq 0 ]; then
  echo "A screen reader's client reads, follows and drives the windows at 96 and 144 dpi."
else
  cat "$scratch/probe.log" >&2 || true
fi
exit $status
