#!/usr/bin/env bash
# The Windows program end to end under Wine, driven as a person would drive it.
#   run-e2e.sh DUARELLE_EXE KELLAUNCHER_STAND_IN_EXE [WINE]
# Run 1: two installations in folders with blanks and an active key in the 32-bit view; the
# launcher finds both, a real click on the Latino choice activates it and starts its client.
# Run 2: no installation left; the launcher says so in its message box and creates no key; its
# window is dragged, minimized and restored, then left by "Salir".
# Run 3: started minimized; nothing shows and nothing is detected until the restore.
# Run 4 (between 1 and 2, on the keys run 1 left): the keyboard alone opens and closes About
# (Escape, Alt+F4) and starts the Internacional client.
# Everything runs on a private X display with a window manager and in a fresh Wine prefix, both
# removed at the end (lib/session.sh). A failure names its step and shows the runs' output.
set -euo pipefail
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"

duarelle=$(realpath "$1")
stand_in=$(realpath "$2")
wine=${3:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

# shellcheck source=lib/session.sh
source "$(dirname "$0")/lib/session.sh"
e2e_needs wine-e2e Xvfb openbox xdotool xprop xwininfo import compare wineboot wineserver
e2e_session e2e --size 1024x768 --wm
drive_c="$WINEPREFIX/drive_c"
scratch_step "laying the machine out: the installations and the client's key"

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

reg() { "$wine" reg "$@" 2>/dev/null | tr -d '\r'; }
active_key='HKLM\Software\Kelvora\SkarrowWC'
editions_key='HKLM\Software\Kelvora\SkarWC'
key_exists() { "$wine" reg query "$1" /reg:32 >/dev/null 2>&1; }
# value KEY NAME: "TYPE DATA" of one value, as the registry tool shows it.
value() { reg query "$1" /reg:32 | awk -F '    ' -v name="$2" '$2 == name { print $3 " " $4 }'; }
expect_value() {
  local got
  got=$(value "$1" "$2")
  [ "$got" = "$3" ] || fail "$1 $2: expected '$3', got '$got'"
}

# An installation: the client's INI file (CRLF) and the stand-in as its launcher.
install_edition() {
  local folder="$drive_c/$1"
  mkdir -p "$folder"
  printf '%s\r\n' "${@:2}" >"$folder/KelLauncher.INI"
  cp "$stand_in" "$folder/KelLauncher.exe"
}
latino_dir='Juegos/Skarrow WC Latino'
inter_dir='Program Files/Skarrow WC Internacional'
install_edition "$latino_dir" '[KelLauncher]' 'Ip=broker.latino.skarrow.invalid' \
  'Url_Fetch=http://fetch.latino.skarrow.invalid/e2e/fetch.dll' '' '[Skarrow]' \
  'Url_Notice=http://www.latino.skarrow.invalid/e2e/note.htm'
install_edition "$inter_dir" '[KelLauncher]' 'Ip = broker.intl.skarrow.invalid' \
  'Url_ForgotPwd=http://member.intl.skarrow.invalid/e2e/pwd.asp'

# The client's own key, in the view a 32-bit client reads; it names the Latino buddy host.
reg add "$active_key" /v BuddyIP /t REG_SZ /d buddy.latino.skarrow.invalid /reg:32 /f >/dev/null
reg add "$active_key" /v Version /t REG_DWORD /d 430 /reg:32 /f >/dev/null
reg add "$active_key" /v Url_Signup /t REG_SZ /d untouched /reg:32 /f >/dev/null
key_exists "$active_key" || { echo "the active key could not be made" >&2; exit 1; }

# find_window SIZE: a visible window named Duarelle of that size ("435x299"), or with "box" one
# of any other size that is not the application's hidden zero-size window.
find_window() {
  local id geometry
  for id in $(xdotool search --onlyvisible --name '^Duarelle$' 2>/dev/null); do
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | sed -n 's/^ *Geometry: //p')
    case "$1:$geometry" in
      box:435x299 | box:1x1 | box:0x0 | box:) ;;
      box:*) echo "$id"; return 0 ;;
      "$1:$1") echo "$id"; return 0 ;;
    esac
  done
  return 1
}
running() { kill -0 "$1" 2>/dev/null; }
not_running() { ! kill -0 "$1" 2>/dev/null; }

# ends_with_code PID CODE WHAT: waits for the program to end and checks its exit code.
ends_with_code() {
  local code=0
  if ! wait_until 30 not_running "$1"; then
    fail "$3: the program did not end"
    return
  fi
  wait "$1" || code=$?
  [ "$code" -eq "$2" ] || fail "$3: exit code $code, expected $2"
}

# --- run 1: choose Latino ---
scratch_step "run 1: both editions found, the Latino choice clicked"
(cd "$drive_c" && exec "$wine" "$duarelle") >"$scratch/run1.log" 2>&1 &
pid=$!
# The detection ends with the second import; the choices are shown right after it.
both_imported() { key_exists "$editions_key\\Latino" && key_exists "$editions_key\\Internacional"; }
wait_until 120 both_imported || fail "run 1: the editions were not detected"
launcher=
find_launcher() { launcher=$(find_window 435x299); }
wait_until 60 find_launcher || fail "run 1: no 435x299 window named Duarelle"
if [ -n "$launcher" ] && running "$pid"; then
  # The middle of the Latino choice bar (23,49 390x76 in the window).
  xdotool mousemove --window "$launcher" 218 87 click 1
fi
ends_with_code "$pid" 0 "run 1"

latino='C:\Juegos\Skarrow WC Latino\'
expect_value "$active_key" Location "REG_SZ $latino"
expect_value "$active_key" BuddyIP "REG_SZ buddy.latino.skarrow.invalid"
expect_value "$active_key" IP "REG_SZ broker.latino.skarrow.invalid"
expect_value "$active_key" Url_Fetch "REG_SZ http://fetch.latino.skarrow.invalid/e2e/fetch.dll"
expect_value "$active_key" Url_ForgotPwd \
  "REG_SZ http://member.latino.skarrow.invalid/member/find_password.asp"
expect_value "$active_key" Url_Notice "REG_SZ http://www.latino.skarrow.invalid/e2e/note.htm"
# 427 from the Latino profile, raised to the active key's 430 when it was imported.
expect_value "$active_key" Version "REG_DWORD 0x1ae"
expect_value "$active_key" Url_Signup "REG_SZ untouched"
expect_value "$editions_key\\Internacional" Location 'REG_SZ C:\Program Files\Skarrow WC Internacional\'
expect_value "$editions_key\\Internacional" Version "REG_DWORD 0x190"

report="$drive_c/$latino_dir/KelLauncher.started"
if wait_until 30 test -e "$report"; then
  grep -qxF "commandLine=\"${latino}KelLauncher.exe\"" <(tr -d '\r' <"$report") ||
    fail "the Latino client was not started by its quoted path: $(cat "$report")"
  # The launcher runs in C:\, the client in its own folder, as its shortcut would start it.
  grep -qxF 'directory=C:\Juegos\Skarrow WC Latino' <(tr -d '\r' <"$report") ||
    fail "the client was not started in its own folder: $(cat "$report")"
else
  fail "the Latino client was not started"
fi
[ ! -e "$drive_c/$inter_dir/KelLauncher.started" ] || fail "the Internacional client was started"

position() { xdotool getwindowgeometry "$1" | sed -n 's/^ *Position: \([0-9]*,[0-9]*\).*/\1/p'; }
mapped() { xwininfo -id "$1" | grep -q 'Map State: IsViewable'; }
unmapped() { xwininfo -id "$1" | grep -q 'Map State: IsUnMapped'; }
at() { [ "$(position "$1")" = "$2" ]; }
# Within TOLERANCE pixels of X,Y: a move takes the pointer as it was when the move began, which on
# a busy machine may be a step of the nudging that starts it away from the press.
near() {  # near WINDOW X,Y TOLERANCE
  local now x y
  now=$(position "$1")
  x=$((${now%,*} - ${2%,*}))
  y=$((${now#*,} - ${2#*,}))
  [ $((x < 0 ? -x : x)) -le "$3" ] && [ $((y < 0 ? -y : y)) -le "$3" ]
}

# click_until X Y CHECK...: clicks the launcher at X,Y until CHECK holds, at most three times.
# Wine's move loop goes on watching the pointer for a moment after the drag's release, and a
# click that comes inside that moment is taken by it, as a person's too quick click would be.
click_until() {
  local x=$1 y=$2 tries
  shift 2
  for tries in 1 2 3; do
    xdotool mousemove --window "$launcher" "$x" "$y" click 1
    wait_until 5 "$@" && return 0
  done
  return 1
}

# Drags the launcher by its title, minimizes it with its own button and restores it from the
# application's (taskbar) window: it comes back where it was dragged to.
move_minimize_restore() {
  local start x y moved application
  xprop -id "$launcher" _NET_WM_STATE | grep -q SKIP_TASKBAR ||
    fail "the launcher window has a taskbar button of its own"
  start=$(position "$launcher")
  x=${start%,*} y=${start#*,}
  moved="$((x + 100)),$((y + 50))"
  # "Skarrow WC Launcher" at 18,14 in the window starts the system's move. The pointer wiggles
  # until the move has begun (a busy machine takes a while to hand the press to the window
  # manager), then goes to the target, and the button comes up once the window is there.
  local sx sy step=0 deadline=$((SECONDS + 10))
  xdotool mousemove --window "$launcher" 60 22
  eval "$(xdotool getmouselocation --shell)"
  sx=$X sy=$Y
  xdotool sleep 0.05 mousedown 1
  while at "$launcher" "$start" && [ $SECONDS -lt $deadline ]; do
    step=$(((step + 1) % 4))
    xdotool mousemove $((sx + step)) $((sy + step))
    sleep 0.05
  done
  xdotool mousemove $((sx + 100)) $((sy + 50))
  local dragged=0
  wait_until 10 near "$launcher" "$moved" 3 && dragged=1
  xdotool mouseup 1
  [ $dragged = 1 ] ||
    fail "dragging the title moved the window to $(position "$launcher"), not $moved"
  moved=$(position "$launcher")
  # The minimize button at 380,9 18x18.
  click_until 389 18 unmapped "$launcher" || fail "the minimize button left the window on screen"
  application=$(xdotool search --name '^Duarelle$' 2>/dev/null | while read -r id; do
    [ "$id" != "$launcher" ] && [ "$id" != "$box" ] && echo "$id"; done | head -n1)
  if [ -n "$application" ]; then
    # It alone stands on the taskbar, with the program's icon.
    # Read whole first: grep -q ending the pipe early would kill xprop with SIGPIPE.
    icons=$(xprop -id "$application" _NET_WM_ICON)
    grep -q 'Icon (32 x 32)' <<<"$icons" ||
      fail "the application window carries no 32x32 icon"
    ! xprop -id "$application" _NET_WM_STATE | grep -q SKIP_TASKBAR ||
      fail "the application window is kept off the taskbar"
    xdotool windowactivate "$application"
    wait_until 10 mapped "$launcher" ||
      fail "restoring the application did not bring the window back"
  else
    fail "no application window carries the title Duarelle"
  fi
  at "$launcher" "$moved" || fail "restored at $(position "$launcher"), not where it was dragged to"
}

# --- run 4: the keyboard alone, on the edition keys run 1 left ---
scratch_step "run 4: the keyboard alone"
rm -f "$drive_c/$latino_dir/KelLauncher.started"
(cd "$drive_c" && exec "$wine" "$duarelle") >"$scratch/run4.log" 2>&1 &
pid=$!
about=
find_about() { about=$(xdotool search --onlyvisible --name '^About$' 2>/dev/null | head -n1); }
# Keys that come before Wine has given the new window the focus are lost: Tab is sent until the
# first choice shows that it has the focus (its label grows and gets the dotted rectangle).
latino_label() { import -window "$launcher" -crop 257x29+88+76 +repage "$1" 2>/dev/null; }
latino_changed() {
  latino_label "$scratch/latino-now.png" &&
    ! compare -metric AE "$scratch/latino-rest.png" "$scratch/latino-now.png" null: 2>/dev/null
}
x_focus_on_launcher() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$launcher" ]; }
focus_first_choice() {
  local tries
  # Wine takes the X focus itself once the window manager offers it.
  xdotool windowactivate --sync "$launcher"
  wait_until 10 x_focus_on_launcher || echo "run 4: the X focus is not on the launcher's window" >&2
  latino_label "$scratch/latino-rest.png" || return 1
  for tries in 1 2 3 4 5; do
    xdotool windowactivate --sync "$launcher" key Tab
    wait_until 5 latino_changed && return 0
  done
  return 1
}
if wait_until 60 find_launcher && focus_first_choice; then
  # From the first choice Shift+Tab goes round to "Acerca de...", and Return opens About; Escape
  # closes it, and Return opens it again from the focus left there; Alt+F4 closes it as its
  # close does.
  opening="shift+Tab Return"
  for key in Escape alt+F4; do
    # shellcheck disable=SC2086  # the keys are words
    xdotool windowactivate --sync "$launcher" key --delay 50 $opening
    opening=Return
    if wait_until 30 find_about; then
      xdotool windowactivate --sync "$about" key "$key"
      wait_until 10 unmapped "$about" || fail "run 4: $key left About on screen"
    else
      fail "run 4: the keys opened no About window"
    fi
  done
  running "$pid" || fail "run 4: closing About ended the program"
  # From "Acerca de..." Tab goes round to Latino, then Internacional; space starts it.
  xdotool windowactivate --sync "$launcher" key --delay 50 Tab Tab space
else
  fail "run 4: no launcher window, or Tab never showed the focus on the first choice"
fi
ends_with_code "$pid" 0 "run 4"
wait_until 30 test -e "$drive_c/$inter_dir/KelLauncher.started" ||
  fail "run 4: the keys did not start the Internacional client"
[ ! -e "$drive_c/$latino_dir/KelLauncher.started" ] || fail "run 4: the Latino client was started"
expect_value "$active_key" IP "REG_SZ broker.intl.skarrow.invalid"

# --- run 2: nothing installed ---
scratch_step "run 2: nothing installed"
rm -rf "$drive_c/$latino_dir" "$drive_c/$inter_dir"
reg delete "$editions_key" /reg:32 /f >/dev/null
(cd "$drive_c" && exec "$wine" "$duarelle") >"$scratch/run2.log" 2>&1 &
pid=$!
box=
find_box() { box=$(find_window box); }
if wait_until 120 find_box; then
  ! key_exists "$editions_key" || fail "run 2: an edition key was created"
  xdotool windowactivate --sync "$box" key Return
  if wait_until 30 find_launcher; then
    move_minimize_restore
    # Then leave by the "Salir" label (267,263 65x15 in the window).
    click_until 299 270 not_running "$pid" || true
  else
    fail "run 2: no launcher window after the message"
  fi
else
  fail "run 2: no message box captioned Duarelle"
fi
ends_with_code "$pid" 0 "run 2"
! key_exists "$editions_key" || fail "run 2: an edition key was created"
expect_value "$active_key" Location 'REG_SZ C:\Program Files\Skarrow WC Internacional\'

# --- run 3: started minimized, as a shortcut set to run minimized starts it ---
scratch_step "run 3: started minimized"
start_minimized=$(dirname "$stand_in")/e2e_start_minimized.exe
(cd "$drive_c" && exec "$wine" "$start_minimized" "Z:${duarelle//\//\\}") >"$scratch/run3.log" 2>&1 &
pid=$!
application=
iconic_application() {
  local id
  for id in $(xdotool search --name '^Duarelle$' 2>/dev/null); do
    if xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Iconic'; then
      application=$id
      return 0
    fi
  done
  return 1
}
if wait_until 60 iconic_application; then
  ! find_window 435x299 >/dev/null || fail "run 3: the launcher window is shown although minimized"
  ! find_window box >/dev/null || fail "run 3: the detection ran before the restore"
  xdotool windowactivate "$application"
  # The first activation comes with the restore: the detection runs now and finds nothing.
  if wait_until 60 find_box; then
    xdotool windowactivate --sync "$box" key Return
    if wait_until 30 find_launcher; then
      click_until 299 270 not_running "$pid" || true
    else
      fail "run 3: no launcher window after the message"
    fi
  else
    fail "run 3: restoring did not run the detection"
  fi
else
  fail "run 3: no minimized application window"
fi
ends_with_code "$pid" 0 "run 3"

if [ $status -ne 0 ]; then
  # The runs' output (run1.log ...) follows, from the exit of the session.
  scratch_step "the checks after the four runs (each failure is named above)"
  echo "wine-e2e: failed" >&2
else
  echo "wine-e2e: every run behaved"
fi
exit $status
