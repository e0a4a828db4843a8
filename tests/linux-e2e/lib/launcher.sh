# shellcheck shell=bash
# Helpers for checks of the Linux program in real windows: a private display (xsession.sh), the
# launcher started on a temporary data folder, its windows found and driven with xdotool.
# Source it after setting: duarelle (the program), source_dir (the source tree).
#
# A check calls `session [--wm]`, then `launch NAME` (or start_launcher), then `expect`s.

# shellcheck source=../../../scripts/lib/scratch.sh
source "$source_dir/scripts/lib/scratch.sh"
# shellcheck source=../../../scripts/lib/xsession.sh
source "$source_dir/scripts/lib/xsession.sh"

for tool in Xvfb openbox xdotool xwininfo xprop xmessage import compare; do
  if ! command -v "$tool" >/dev/null; then
    echo "missing tool: $tool (scripts/install-deps.sh test installs it)" >&2
    exit 1
  fi
done

scratch_make x11
work=$scratch
app_pid=
failures=0

x11_end_launcher() {
  if [ -n "$app_pid" ]; then { kill "$app_pid" && wait "$app_pid"; } 2>/dev/null; fi
}
scratch_at_exit x11_end_launcher

# expect DESCRIPTION COMMAND...: one checked statement; its line tells what failed.
expect() {
  local what=$1
  shift
  if "$@"; then
    echo "ok - $what"
  else
    echo "not ok - $what"
    failures=$((failures + 1))
  fi
}
# Ends the check at once: what follows needs what failed.
give_up() {
  echo "not ok - $*"
  [ -n "$root" ] && [ -s "$root/out.log" ] && { echo "--- launcher output:"; cat "$root/out.log"; }
  exit 1
}

# run_check NAME: runs the script's check_NAME; true when every expectation held.
run_check() {
  if ! declare -F "check_$1" >/dev/null; then
    echo "no such check: $1" >&2
    exit 2
  fi
  "check_$1"
  if [ $failures != 0 ] && [ -n "$root" ] && [ -s "$root/out.log" ]; then
    echo "--- launcher output:"
    cat "$root/out.log"
  fi
  [ $failures = 0 ]
}

# session [--wm]: a private display 1280x1024, with openbox when asked.
session() {
  xsession_start --size 1280x1024 || exit 1
  if [ "${1:-}" = --wm ]; then xsession_start_wm || exit 1; fi
  echo "# display $DISPLAY${1:+ with openbox}"
}

# --- the launcher ---
root=
id=
new_root() {  # new_root NAME [--empty-drive]: a data folder laid out by the demo script
  local folder=$work/$1
  mkdir -p "$folder"
  if [ "${2:-}" = --empty-drive ]; then
    bash "$source_dir/scripts/demo.sh" --prepare-only --empty-drive "$folder" >/dev/null
  else
    bash "$source_dir/scripts/demo.sh" --prepare-only "$folder" >/dev/null
  fi
  echo "$folder"
}
start_launcher() {  # start_launcher ROOT [VAR=VALUE...]
  local folder=$1
  shift
  env DUARELLE_ROOT="$folder" "$@" "$duarelle" >"$folder/out.log" 2>&1 &
  app_pid=$!
}
# launch NAME: a data folder with both editions, the launcher on it, and its window (id) once
# the detection has written the edition keys (the choices can be clicked then).
launch() {
  root=$(new_root "$1")
  start_launcher "$root"
  wait_until 10 window_named Duarelle >/dev/null || give_up "the launcher window appears"
  id=$(window_named Duarelle)
  wait_until 10 registry_has "$root" 'SkarWC\Internacional]' || give_up "the editions are detected"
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
ends_with() {  # ends_with CODE: the launcher ends with that exit code
  launcher_exit
  local code=$?
  [ $code = "$1" ] || { echo "  exit code $code, expected $1"; return 1; }
}

# --- its windows ---
program_windows() { xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null; }
# The id of the program's window titled NAME that is on screen.
window_named() {
  local w
  for w in $(program_windows); do
    if [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ]; then
      echo "$w"
      return 0
    fi
  done
  return 1
}
# The program's window on screen that is the launcher (of the launcher's size), and one that is
# not (a message box).
launcher_window() {
  local w
  for w in $(program_windows); do [ "$(size "$w")" = "435 299" ] && echo "$w" && return 0; done
  return 1
}
message_box() {
  local w
  for w in $(program_windows); do [ "$(size "$w")" != "435 299" ] && echo "$w" && return 0; done
  return 1
}
windows_named_count() {
  local w count=0
  for w in $(program_windows); do
    [ "$(xdotool getwindowname "$w" 2>/dev/null)" = "$1" ] && count=$((count + 1))
  done
  echo $count
}
origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
size() { xwininfo -id "$1" | awk '/^  Width/ {w=$2} /^  Height/ {h=$2} END {print w, h}'; }
map_state() { xwininfo -id "$1" | awk '/Map State/ {print $3}'; }
wm_state() { xprop -id "$1" WM_STATE 2>/dev/null | awk '/window state/ {print $3}'; }
is_wm_state() { [ "$(wm_state "$1")" = "$2" ]; }
is_viewable() { [ "$(map_state "$1")" = IsViewable ]; }
is_unmapped() { ! is_viewable "$1"; }
is_origin() { [ "$(origin "$1")" = "$2 $3" ]; }
is_near_origin() {  # is_near_origin WINDOW X Y TOLERANCE
  local x y
  read -r x y < <(origin "$1")
  [ $((x > $2 ? x - $2 : $2 - x)) -le "$4" ] && [ $((y > $3 ? y - $3 : $3 - y)) -le "$4" ]
}
has_property() {  # has_property WINDOW PROPERTY FIXED-TEXT
  # Read whole before matching: grep -q would end the pipe early and xprop die of SIGPIPE.
  local text
  text=$(xprop -id "$1" "$2" 2>/dev/null) || return 1
  grep -qF -- "$3" <<<"$text"
}
# A window of the program's that the window manager shows iconic.
iconic_window() {
  local w
  for w in $(xdotool search --classname '^duarelle$' 2>/dev/null); do
    [ "$(wm_state "$w")" = Iconic ] && echo "$w" && return 0
  done
  return 1
}

# --- input ---
# A click at window coordinates (the pointer moves there first, as a user's would).
click_at() {  # click_at WINDOW X Y [BUTTON]
  local x y
  read -r x y < <(origin "$1")
  xdotool mousemove $((x + $2)) $((y + $3)) sleep 0.05 click "${4:-1}"
}
# Drags from a window point by DX,DY with the left button; true when the window ends up there.
# The pointer wiggles at the start until the move has begun (it begins when the program has
# taken the press), then goes to the target.
drag_moves() {  # drag_moves WINDOW X Y DX DY
  local w=$1 x0 y0 sx sy
  read -r x0 y0 < <(origin "$w")
  sx=$((x0 + $2))
  sy=$((y0 + $3))
  xdotool mousemove $sx $sy sleep 0.05 mousedown 1
  local deadline=$((SECONDS + 10)) step=0
  while [ "$(origin "$w")" = "$x0 $y0" ] && [ $SECONDS -lt $deadline ]; do
    step=$(((step + 1) % 4))
    xdotool mousemove $((sx + step)) $((sy + step))
    sleep 0.05
  done
  xdotool mousemove $((sx + $4)) $((sy + $5))
  # The move takes the pointer as it was when the move began, which on a busy machine may be
  # a step of the nudging above away from the press.
  local ok=1
  wait_until 10 is_near_origin "$w" $((x0 + $4)) $((y0 + $5)) 3 || ok=0
  xdotool mouseup 1
  [ $ok = 1 ]
}
# Restores an iconic window as a taskbar does, and waits until it is on screen again.
restore_from_taskbar() {
  xdotool windowactivate "$1" 2>/dev/null
  wait_until 10 is_wm_state "$1" Normal && wait_until 10 is_viewable "$1"
}

# --- screenshots ---
crop() { import -window "$id" -crop "$2" +repage "$1" 2>/dev/null; }
differs() { ! compare -metric AE "$1" "$2" null: 2>/dev/null; }
crop_differs() { crop "$work/now.png" "$2" && differs "$1" "$work/now.png"; }

# --- the data folder ---
registry_has() { tr -d '\r' <"$1/registry.reg" | grep -qF -- "$2"; }
started_count() { [ -f "$1/started.log" ] && wc -l <"$1/started.log" || echo 0; }
active_value() {  # active_value ROOT NAME: the value line in the client's key
  tr -d '\r' <"$1/registry.reg" |
    awk -v name="\"$2\"=" 'index($0, "[") == 1 {in_key = ($0 == "[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]")}
      in_key && index($0, name) == 1 {print substr($0, length(name) + 1)}'
}

# Launcher layout (window coordinates).
title_x=100 title_y=25       # "Skarrow WC Launcher"
min_x=389 min_y=18           # BtMin
latino_x=200 latino_y=90     # "Skarrow WC Latino"
acerca_x=395 acerca_y=255    # "Acerca de..."
salir_x=299 salir_y=270      # "Salir"
about_salir_x=357 about_salir_y=226
btmin_box=18x18+380+9
salir_box=65x15+267+263
# Where a 435x299 window is centred on the 1280x1024 screen.
centre_x=422 centre_y=362
