#!/usr/bin/env bash
# The Linux program on a desktop of two monitors (RandR monitors on a private Xvfb, the primary
# on the right and lower), and its message boxes driven by the keyboard: real windows, real key
# presses through xdotool, first without and then with a window manager.
#   run-screens-keys.sh DUARELLE SOURCE-DIR
set -uo pipefail

duarelle=$1
source_dir=$2
demo=$source_dir/scripts/demo.sh

for tool in Xvfb openbox xdotool xwininfo xprop xrandr; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing tool: $tool (scripts/install-deps.sh test installs it)" >&2
    exit 1
  fi
done

work=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-screens.XXXXXX")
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
wait_until() {  # wait_until SECONDS COMMAND...
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    [ $SECONDS -ge $deadline ] && return 1
    sleep 0.05
  done
}

server_up() { kill -0 "$xvfb_pid" 2>/dev/null && xwininfo -root >/dev/null 2>&1; }
start_xvfb() {
  local number
  for _ in $(seq 1 20); do
    number=$((RANDOM % 900 + 100))
    [ -e "/tmp/.X$number-lock" ] && continue
    Xvfb ":$number" -noreset -screen 0 1280x1024x24 -nolisten tcp 2>"$work/xvfb.log" &
    xvfb_pid=$!
    export DISPLAY=:$number
    wait_until 10 server_up && return 0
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
  XDG_CONFIG_HOME=$work/config openbox >"$work/openbox.log" 2>&1 &
  wm_pid=$!
  wait_until 20 wm_ready || { echo "openbox did not start:" >&2; cat "$work/openbox.log" >&2; exit 1; }
}

start_launcher() {  # start_launcher ROOT
  DUARELLE_ROOT=$1 "$duarelle" >"$1/out.log" 2>&1 &
  app_pid=$!
}
launcher_exit() {  # the launcher's exit code; 124 when it did not end in time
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
# Starts the launcher on ROOT and waits until FINDER finds its window; false (and reported as
# the failure WHAT) when it does not come up.
launch_until() {  # launch_until ROOT FINDER WHAT
  start_launcher "$1"
  wait_until 10 "$2" >/dev/null && return 0
  fail "$3"
  cat "$1/out.log"
  launcher_exit
  return 1
}
new_root() {  # new_root NAME [--empty-drive]: a data folder laid out by the demo script
  local root=$work/$1
  mkdir -p "$root"
  bash "$demo" ${2:-} --prepare-only "$root" >/dev/null
  echo "$root"
}

ours() { xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null; }
window_named() {
  local id
  for id in $(ours); do
    [ "$(xdotool getwindowname "$id" 2>/dev/null)" = "$1" ] && echo "$id" && return 0
  done
  return 1
}
size() { xwininfo -id "$1" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}'; }
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
is_origin() { [ "$(origin "$1")" = "$2 $3" ]; }
is_gone() { ! xwininfo -id "$1" 2>/dev/null | grep -q IsViewable; }
click_at() {  # click_at WINDOW X Y
  local x y
  read -r x y < <(origin "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.05 click 1
}
launcher() {
  local id
  for id in $(ours); do [ "$(size "$id")" = "435 299" ] && echo "$id" && return 0; done
  return 1
}
# The message box: the window of ours that is not the launcher.
message_box() {
  local id
  for id in $(ours); do [ "$(size "$id")" != "435 299" ] && echo "$id" && return 0; done
  return 1
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }

# Monitor B, the primary: 480 x 600 at 800,200; monitor A: 800 x 1024 at 0,0.
primary_left=800 primary_top=200 primary_width=480 primary_height=600
set_monitors() {
  xrandr --setmonitor A 800/211x1024/271+0+0 screen >/dev/null &&
    xrandr --setmonitor '*B' 480/127x600/159+800+200 none >/dev/null
}
acerca_x=395 acerca_y=255 salir_x=299 salir_y=270 about_salir_x=357 about_salir_y=226

screens() {  # screens MODE
  local mode=$1 root id about
  root=$(new_root "screens-$mode")
  launch_until "$root" launcher "$mode: the launcher appears" || return
  id=$(launcher)
  check "$mode: the launcher is centred on the primary monitor, right of and below the origin" \
    wait_until 5 is_origin "$id" $((primary_left + (primary_width - 435) / 2)) \
    $((primary_top + (primary_height - 299) / 2))
  click_at "$id" $acerca_x $acerca_y
  if wait_until 10 window_named About >/dev/null; then
    about=$(window_named About)
    check "$mode: About comes up centred on the launcher's monitor" \
      is_origin "$about" $((primary_left + (primary_width - 434) / 2)) \
      $((primary_top + (primary_height - 299) / 2))
    click_at "$about" $about_salir_x $about_salir_y
    wait_until 10 is_gone "$about"
  else
    fail "$mode: \"Acerca de...\" opens About"
  fi
  click_at "$id" $salir_x $salir_y
  launcher_exit

  # The launcher moved to the other monitor before About's first showing: About follows it.
  root=$(new_root "moved-$mode")
  if launch_until "$root" launcher "$mode: the launcher appears for the move"; then
    id=$(launcher)
    xdotool windowmove "$id" 150 300
    wait_until 5 is_origin "$id" 150 300
    click_at "$id" $acerca_x $acerca_y
    if wait_until 10 window_named About >/dev/null; then
      about=$(window_named About)
      check "$mode: with the launcher on the other monitor, About is centred there" \
        is_origin "$about" $(((800 - 434) / 2)) $(((1024 - 299) / 2))
      click_at "$about" $about_salir_x $about_salir_y
      wait_until 10 is_gone "$about"
    else
      fail "$mode: \"Acerca de...\" opens About on the other monitor"
    fi
    click_at "$id" $salir_x $salir_y
    launcher_exit
  fi
}

# A data folder whose client key holds a text where a number belongs: the first activation's
# version synchronisation fails and shows the standard error box.
failing_root() {
  local root
  root=$(new_root "$1")
  sed -i 's/"Version"=dword:000001b0/"Version"="x"/' "$root/registry.reg"
  echo "$root"
}

box_keys() {  # box_keys MODE BOX KEY CLOSES
  local mode=$1 kind=$2 key=$3 closes=$4 root box id bw bh bx by
  if [ "$kind" = "no version" ]; then
    root=$(new_root "$mode-$kind-$key" --empty-drive)
  else
    root=$(failing_root "$mode-$kind-$key")
  fi
  launch_until "$root" message_box "$mode: the $kind box comes up" || return
  box=$(message_box)
  if [ "$key" = Return ]; then
    # Checked once per box: where it comes up, and that it has the keyboard.
    read -r bw bh < <(size "$box")
    read -r bx by < <(origin "$box")
    check "$mode: the $kind box is centred on the launcher's monitor" \
      test $((bx + bw / 2)),$((by + bh / 2)) = \
      $((primary_left + (primary_width - bw) / 2 + bw / 2)),$((primary_top + (primary_height - bh) / 2 + bh / 2))
    check "$mode: the $kind box has the keyboard focus" wait_until 5 has_focus "$box"
  fi
  wait_until 5 has_focus "$box"
  xdotool key "$key"
  if [ "$closes" = yes ]; then
    check "$mode: $key closes the $kind box" wait_until 10 is_gone "$box"
  else
    sleep 0.5
    check "$mode: $key leaves the $kind box up" bash -c "xwininfo -id $box | grep -q IsViewable"
    xdotool key Escape
    wait_until 10 is_gone "$box"
  fi
  if wait_until 10 launcher >/dev/null; then
    id=$(launcher)
    click_at "$id" $salir_x $salir_y
  fi
  launcher_exit
  check "$mode: after the $kind box the program runs on and ends with 0" test $? = 0
}

keys() {  # keys MODE
  local kind key
  for kind in "no version" "error"; do
    for key in Return KP_Enter space Escape; do
      box_keys "$1" "$kind" $key yes
    done
  done
  box_keys "$1" "error" Tab no
  box_keys "$1" "no version" a no
}

start_xvfb
set_monitors || { echo "xrandr could not set the monitors" >&2; exit 1; }
echo "# display $DISPLAY: $(xrandr --listmonitors | tr '\n' ' ')"
screens "no window manager"
keys "no window manager"
start_wm
screens openbox
keys openbox

[ $failures = 0 ]
