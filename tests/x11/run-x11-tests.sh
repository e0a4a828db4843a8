#!/usr/bin/env bash
# The Linux program in real windows: a private Xvfb (first without, then with a window manager),
# real pointer input through xdotool, and a temporary data folder per run of the launcher.
#   run-x11-tests.sh DUARELLE CLOSE-HELPER HOST-TESTS SOURCE-DIR BUILD-DIR
set -uo pipefail

duarelle=$1
close_window=$2
host_tests=$3
source_dir=$4
build_dir=$5
demo=$source_dir/scripts/demo.sh

for tool in Xvfb openbox xdotool xwininfo xprop import compare desktop-file-validate; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing tool: $tool (scripts/install-deps.sh test installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-x11.XXXXXX")
xvfb_pid=
wm_pid=
app_pid=
failures=0

cleanup() {
  for pid in $app_pid $wm_pid $xvfb_pid; do
    kill "$pid" 2>/dev/null && wait "$pid" 2>/dev/null
  done
  rm -rf "$work"
}
trap cleanup EXIT

pass() { echo "ok - $*"; }
fail() {
  echo "not ok - $*"
  failures=$((failures + 1))
}
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then pass "$what"; else fail "$what"; fi
}

# Polls a command until it succeeds; false after the timeout (seconds).
wait_until() {
  local timeout=$1
  shift
  local deadline=$((SECONDS + timeout))
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

# --- the display ---
server_up() { kill -0 "$xvfb_pid" 2>/dev/null && xwininfo -root >/dev/null 2>&1; }
# A display number of its own, far from the low numbers other X servers on the machine take.
start_xvfb() {  # start_xvfb [DEPTH]
  local number
  for _ in $(seq 1 20); do
    number=$((RANDOM % 900 + 100))
    [ -e "/tmp/.X$number-lock" ] && continue
    # No reset when the last client leaves: a reset refuses the next connections for a while.
    Xvfb ":$number" -noreset -screen 0 "1280x1024x${1:-24}" -nolisten tcp 2>"$work/xvfb.log" &
    xvfb_pid=$!
    export DISPLAY=:$number
    if wait_until 10 server_up; then
      return 0
    fi
    kill "$xvfb_pid" 2>/dev/null
    wait "$xvfb_pid" 2>/dev/null
    xvfb_pid=
  done
  echo "Xvfb did not start:" >&2
  cat "$work/xvfb.log" >&2
  exit 1
}

wm_ready() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }
start_wm() {
  # The system's default configuration, not the user's.
  XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_until 20 wm_ready || { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
}

# --- the launcher ---
start_launcher() {  # start_launcher ROOT [VAR=VALUE...]
  local root=$1
  shift
  env DUARELLE_ROOT="$root" "$@" "$duarelle" >"$root/out.log" 2>&1 &
  app_pid=$!
}
# Waits for the launcher to end and gives its exit code (124 when it did not end in time).
launcher_exit() {
  if wait_until 10 bash -c "! kill -0 $app_pid 2>/dev/null"; then
    wait "$app_pid"
    local code=$?
    app_pid=
    return $code
  fi
  kill "$app_pid" 2>/dev/null
  wait "$app_pid" 2>/dev/null
  app_pid=
  return 124
}

# The id of the program's window titled NAME that is on screen.
window_named() {
  local id
  for id in $(xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null); do
    if [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ]; then
      echo "$id"
      return 0
    fi
  done
  return 1
}
windows_named_count() {
  local id count=0
  for id in $(xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && count=$((count + 1))
  done
  echo $count
}
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
size() { xwininfo -id "$1" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}'; }
map_state() { xwininfo -id "$1" | awk '/Map State/ {print $3}'; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ {print $3}'; }
is_wm_state() { [ "$(wm_state "$1")" = "$2" ]; }
is_unmapped() { [ "$(map_state "$1")" != IsViewable ]; }
is_origin() { [ "$(origin "$1")" = "$2 $3" ]; }

# A click at window coordinates (the pointer moves there first, as a user's would).
click_at() {  # click_at WINDOW X Y [BUTTON]
  local x y
  read -r x y < <(origin "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.05 click "${4:-1}"
}

# Drags from a window point by DX,DY with the left button and checks where the window ends up.
# The pointer wiggles at the start until the move has begun (the move begins when the program
# has taken the press), then goes to the target.
drag_moves() {  # drag_moves WINDOW X Y DX DY
  local id=$1 x0 y0 sx sy
  read -r x0 y0 < <(origin "$id")
  sx=$((x0 + $2))
  sy=$((y0 + $3))
  xdotool mousemove $sx $sy sleep 0.05 mousedown 1
  local deadline=$((SECONDS + 10)) step=0
  while [ "$(origin "$id")" = "$x0 $y0" ] && [ $SECONDS -lt $deadline ]; do
    step=$(((step + 1) % 4))
    xdotool mousemove $((sx + step)) $((sy + step))
    sleep 0.05
  done
  xdotool mousemove $((sx + $4)) $((sy + $5))
  local want_x=$((x0 + $4)) want_y=$((y0 + $5)) ok=1
  wait_until 10 is_origin "$id" $want_x $want_y || ok=0
  xdotool mouseup 1
  [ $ok = 1 ]
}

registry_has() { tr -d '\r' <"$1/registry.reg" | grep -qF -- "$2"; }
started_count() { [ -f "$1/started.log" ] && wc -l <"$1/started.log" || echo 0; }

new_root() {  # new_root NAME [--empty-drive]
  local root=$work/$1
  mkdir -p "$root"
  if [ "${2:-}" = --empty-drive ]; then
    bash "$demo" --prepare-only --empty-drive "$root"
  else
    bash "$demo" --prepare-only "$root"
  fi
  echo "$root"
}

# Launcher layout (window coordinates).
title_x=100 title_y=25       # "Skarrow WC Launcher"
min_x=389 min_y=18           # BtMin
latino_x=200 latino_y=90     # "Skarrow WC Latino"
acerca_x=395 acerca_y=255    # "Acerca de..."
salir_x=299 salir_y=270      # "Salir"
about_salir_x=357 about_salir_y=226

# ---------------------------------------------------------------------------------------------
echo "# without a display"
out=$(env -u DISPLAY DUARELLE_ROOT="$work/nodisplay" "$duarelle" 2>&1)
code=$?
check "without a display it says so and exits 1" \
  test $code = 1 -a -n "$(grep -i 'display' <<<"$out")"

stop_xvfb() {
  kill "$xvfb_pid" 2>/dev/null
  wait "$xvfb_pid" 2>/dev/null
  xvfb_pid=
}

# The host's own contract, on servers of two colour depths.
for depth in 16 24; do
  start_xvfb $depth
  check "the host's tests pass at depth $depth" "$host_tests" --gtest_brief=1
  stop_xvfb
done

start_xvfb
echo "# display $DISPLAY, no window manager"
root=$(new_root bare)
start_launcher "$root"
if wait_until 10 window_named Duarelle >/dev/null; then
  id=$(window_named Duarelle)
  check "without a window manager the window is placed centred" is_origin "$id" 422 362
  check "without a window manager a title drag moves the window (own move loop)" \
    drag_moves "$id" $title_x $title_y 70 -40
  click_at "$id" $salir_x $salir_y
  launcher_exit
  check "\"Salir\" ends the program with 0" test $? = 0
else
  fail "the launcher window appears without a window manager"
  cat "$root/out.log"
  xwininfo -root -tree | grep -i duarelle
  launcher_exit
fi

start_wm
echo "# with openbox"
root=$(new_root main)
start_launcher "$root"
if ! wait_until 10 window_named Duarelle >/dev/null; then
  fail "the launcher window appears"
  cat "$root/out.log"
  exit 1
fi
id=$(window_named Duarelle)
# Detection has written the edition keys by the time the choices can be clicked.
wait_until 10 registry_has "$root" 'SkarWC\Internacional]'

check "the window is borderless (Motif decorations 0)" \
  bash -c "xprop -id $id _MOTIF_WM_HINTS | grep -q '= 0x2, 0x0, 0x0'"
check "the window manager puts no frame around it" \
  bash -c "[ \"\$(xwininfo -id $id -frame | awk '/Absolute upper-left X/ {print \$4}')\" = \"\$(xwininfo -id $id | awk '/Absolute upper-left X/ {print \$4}')\" ]"
check "the window is 435x299 and centred on the screen" \
  test "$(size "$id") / $(origin "$id")" = "435 299 / 422 362"
check "the taskbar label is Duarelle" \
  bash -c "xprop -id $id _NET_WM_NAME | grep -qF '\"Duarelle\"'"
check "the window class matches the desktop entry" \
  bash -c "xprop -id $id WM_CLASS | grep -qF '\"duarelle\", \"Duarelle\"' && grep -qx 'StartupWMClass=Duarelle' '$source_dir/packaging/duarelle.desktop'"
check "the window carries the icon in both sizes" \
  bash -c "xprop -id $id _NET_WM_ICON | grep -q 'Icon (32 x 32)' && xprop -id $id _NET_WM_ICON | grep -q 'Icon (16 x 16)'"

check "a drag from \"Skarrow WC Launcher\" moves the window" \
  drag_moves "$id" $title_x $title_y -150 -100
read -r moved_x moved_y < <(origin "$id")

# Minimize and restore: same place, same pixels.
read -r x y < <(origin "$id")
xdotool mousemove $((x + min_x)) $((y + min_y))
import -window "$id" "$work/before.png"
xdotool click 1
check "the minimize button iconifies the window" wait_until 10 is_wm_state "$id" Iconic
check "the window manager hides it" \
  bash -c "xprop -id $id _NET_WM_STATE | grep -q _NET_WM_STATE_HIDDEN"
xdotool windowactivate "$id" 2>/dev/null
check "restored from the taskbar it is shown again" wait_until 10 is_wm_state "$id" Normal
wait_until 10 bash -c "[ \"\$(xwininfo -id $id | awk '/Map State/ {print \$3}')\" = IsViewable ]"
check "restored at the place it was left" is_origin "$id" "$moved_x" "$moved_y"
wait_until 5 bash -c "import -window $id '$work/after.png' && compare -metric AE '$work/before.png' '$work/after.png' null: 2>/dev/null"
check "restored with the same face (choices, no banner)" \
  bash -c "compare -metric AE '$work/before.png' '$work/after.png' null: 2>/dev/null"

# X grabs the pointer for every press; the program's own model decides where the release goes.
crop() { import -window "$id" -crop "$2" +repage "$1" 2>/dev/null; }
differs() { ! compare -metric AE "$1" "$2" null: 2>/dev/null; }
crop_differs() { crop "$work/now.png" "$2" && differs "$1" "$work/now.png"; }
btmin_box=18x18+380+9
salir_box=65x15+267+263
read -r x y < <(origin "$id")
xdotool mousemove $((x + 30)) $((y + 200))
crop "$work/btmin-rest.png" $btmin_box
crop "$work/salir-rest.png" $salir_box
xdotool mousemove $((x + min_x)) $((y + min_y)) sleep 0.05 mousedown 3
check "a right press on the minimize button shows its pressed glyph" \
  wait_until 10 crop_differs "$work/btmin-rest.png" $btmin_box
xdotool mousemove $((x - 40)) $((y - 40)) sleep 0.05 mouseup 3
# Moving over "Salir" grows it: once that shows, the release before it has been handled.
xdotool mousemove $((x + salir_x)) $((y + salir_y))
wait_until 10 crop_differs "$work/salir-rest.png" $salir_box
xdotool mousemove $((x + 30)) $((y + 200))
check "its release outside the window does not minimize" is_wm_state "$id" Normal
check "and leaves the pressed glyph shown" crop_differs "$work/btmin-rest.png" $btmin_box
xdotool mousemove $((x + min_x)) $((y + min_y)) sleep 0.05 mousedown 1 sleep 0.05 \
  mousemove $((x - 40)) $((y + 100)) sleep 0.05 mouseup 1
check "a left press on the minimize button released outside the window still minimizes" \
  wait_until 10 is_wm_state "$id" Iconic
xdotool windowactivate "$id" 2>/dev/null
wait_until 10 is_wm_state "$id" Normal
wait_until 10 bash -c "[ \"\$(xwininfo -id $id | awk '/Map State/ {print \$3}')\" = IsViewable ]"
xdotool mousemove $((x + 30)) $((y + 200))

# About, modal.
click_at "$id" $acerca_x $acerca_y
if wait_until 10 window_named About >/dev/null; then
  about=$(window_named About)
  check "\"Acerca de...\" opens About as a modal dialog of the launcher" \
    bash -c "xprop -id $about _NET_WM_STATE | grep -q _NET_WM_STATE_MODAL && xprop -id $about WM_TRANSIENT_FOR | grep -qi \"$(printf '0x%x' "$id")\""
  check "About's title drags it" drag_moves "$about" 100 25 30 20
  read -r dragged_x dragged_y < <(origin "$about")
  # While About is up the launcher takes no clicks: this one starts nothing.
  read -r ax ay < <(origin "$about")
  read -r lx ly < <(origin "$id")
  if [ $((lx + latino_x)) -lt "$ax" ] || [ $((ly + latino_y)) -lt "$ay" ]; then
    click_at "$id" $latino_x $latino_y
  else
    fail "test layout: the choice should be outside About"
  fi
  click_at "$about" $about_salir_x $about_salir_y
  check "About's \"Salir\" closes it" wait_until 10 is_unmapped "$about"
  check "the launcher took no click while About was up" test "$(started_count "$root")" = 0
  check "the launcher stays open after About closes" \
    test "$(map_state "$id")" = IsViewable
  click_at "$id" $acerca_x $acerca_y
  if wait_until 10 window_named About >/dev/null; then
    check "shown again, About is where it was left" is_origin "$about" "$dragged_x" "$dragged_y"
    # Soon after the first: a press on a window shown anew is no double-click with the last one.
    click_at "$about" $about_salir_x $about_salir_y
    check "shown again, its \"Salir\" closes it again" wait_until 10 is_unmapped "$about"
  else
    fail "\"Acerca de...\" opens About a second time"
  fi
else
  fail "\"Acerca de...\" opens About"
fi

# A choice: the client's key gets the edition, its launcher starts, the program ends with 0.
click_at "$id" $latino_x $latino_y
launcher_exit
check "a click on \"Skarrow WC Latino\" ends the program with 0" test $? = 0
active_value() {  # active_value ROOT NAME: the value line in the client's key
  tr -d '\r' <"$1/registry.reg" |
    awk -v name="\"$2\"=" 'index($0, "[") == 1 {in_key = ($0 == "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]")}
      in_key && index($0, name) == 1 {print substr($0, length(name) + 1)}'
}
check "the client's key names the Latino folder and broker" \
  test "$(active_value "$root" Location) $(active_value "$root" IP)" = \
  '"C:\\Juegos\\Skarrow WC Latino\\" "broker.latino.skarrow.invalid"'
check "the Latino stand-in launcher was started once" \
  bash -c "[ \$(wc -l <'$root/started.log') = 1 ] && grep -q 'latino' '$root/started.log'"

# The taskbar's close command ends the program.
root=$(new_root close)
start_launcher "$root"
if wait_until 10 window_named Duarelle >/dev/null; then
  "$close_window" "$(window_named Duarelle)"
  launcher_exit
  check "the window manager's close request ends the program with 0" test $? = 0
  check "closing started nothing" test "$(started_count "$root")" = 0
else
  fail "the launcher window appears for the close request"
fi

# A minimized start: nothing is shown and nothing is detected until the user restores it.
root=$(new_root minimized)
start_launcher "$root" DUARELLE_START_MINIMIZED=1
iconic_window() {
  local w
  for w in $(xdotool search --classname '^duarelle$' 2>/dev/null); do
    [ "$(wm_state "$w")" = Iconic ] && echo "$w" && return 0
  done
  return 1
}
if wait_until 10 iconic_window >/dev/null; then
  id=$(iconic_window)
  check "a minimized start detects nothing before the restore" \
    bash -c "! tr -d '\r' <'$root/registry.reg' | grep -qF 'SkarWC'"
  xdotool windowactivate "$id" 2>/dev/null
  check "restored, the window is shown" wait_until 10 is_wm_state "$id" Normal
  check "restored, the first showing detects the editions" \
    wait_until 10 registry_has "$root" 'SkarWC\Latino]'
  check "restored, the window is centred" is_origin "$id" 422 362
  click_at "$id" $salir_x $salir_y
  launcher_exit
  check "\"Salir\" after a minimized start ends with 0" test $? = 0
else
  fail "a minimized start shows the window iconic"
  launcher_exit
fi

# An empty drive: the message that no version was found.
root=$(new_root empty --empty-drive)
start_launcher "$root"
if wait_until 10 bash -c "[ \$(xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | wc -l) -ge 2 ]"; then
  check "on an empty drive a message window titled Duarelle comes up beside the launcher" \
    test "$(windows_named_count Duarelle)" = 2
  launcher_id=
  box=
  for w in $(xdotool search --onlyvisible --classname '^duarelle$'); do
    if [ "$(size "$w")" = "435 299" ]; then launcher_id=$w; else box=$w; fi
  done
  read -r bw bh < <(size "$box")
  click_at "$box" $((bw / 2)) $((bh - 23))
  check "its OK button closes the message" wait_until 10 is_unmapped "$box"
  click_at "$launcher_id" $salir_x $salir_y
  launcher_exit
  check "after the message the program runs on and ends with 0 by \"Salir\"" test $? = 0
else
  fail "on an empty drive a message window comes up"
  launcher_exit
fi

# ---------------------------------------------------------------------------------------------
echo "# installation"
check "the desktop entry is valid" desktop-file-validate "$source_dir/packaging/duarelle.desktop"
prefix=$work/prefix
if cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1; then
  for file in bin/duarelle share/applications/duarelle.desktop \
    share/icons/hicolor/48x48/apps/duarelle.png share/icons/hicolor/256x256/apps/duarelle.png \
    share/icons/hicolor/scalable/apps/duarelle.svg; do
    check "installed: $file" test -s "$prefix/$file"
  done
  check "installed program is executable" test -x "$prefix/bin/duarelle"
  check "installed 48x48 icon is 48x48" \
    bash -c "identify -format '%wx%h' '$prefix/share/icons/hicolor/48x48/apps/duarelle.png' | grep -qx 48x48"
else
  cat "$work/install.log"
  fail "cmake --install into a temporary prefix"
fi

[ $failures = 0 ]
