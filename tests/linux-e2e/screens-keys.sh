#!/usr/bin/env bash
# The Linux program on a desktop of two monitors (RandR monitors on a private Xvfb: the primary
# on the right and lower), its message boxes driven by the keyboard, and both windows driven by
# the keyboard alone (real key events), one check per run: each
# check_NAME below is the ctest test x11_NAME.
#   screens-keys.sh CHECK DUARELLE CLOSE-HELPER SOURCE-DIR BUILD-DIR (as real-windows.sh; the
#   helper and the build folder are not needed here)
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -uo pipefail

check=$1
duarelle=$2
source_dir=$4
# shellcheck source=lib/launcher.sh
source "$(dirname "$0")/lib/launcher.sh"

command -v xrandr >/dev/null ||
  { echo "missing tool: xrandr (scripts/install-deps.sh test installs it)" >&2; exit 1; }

# Monitor B, the primary: 480 x 600 at 800,200; monitor A: 800 x 1024 at 0,0.
primary_left=800 primary_top=200 primary_width=480 primary_height=600

# two_monitors [--wm]: a private display split into the two monitors.
two_monitors() {
  session "$@"
  xrandr --setmonitor A 800/211x1024/271+0+0 screen >/dev/null &&
    xrandr --setmonitor '*B' 480/127x600/159+800+200 none >/dev/null ||
    give_up "xrandr sets the monitors"
}
# is_centred_on_primary WINDOW: the window's centre is the primary monitor's (to the pixel a
# centring by halves gives).
is_centred_on_primary() {
  local w h
  read -r w h < <(size "$1")
  is_origin "$1" $((primary_left + (primary_width - w) / 2)) \
    $((primary_top + (primary_height - h) / 2))
}
open_about() {  # the About window's id, once "Acerca de..." has opened it
  click_at "$id" $acerca_x $acerca_y
  wait_until 10 window_named About >/dev/null || give_up "\"Acerca de...\" opens About"
  window_named About
}

launcher_and_about_on_monitors() {  # launcher_and_about_on_monitors [--wm]
  two_monitors "$@"
  launch screens
  expect "the launcher is centred on the primary monitor, right of and below the origin" \
    wait_until 5 is_centred_on_primary "$id"
  local about
  about=$(open_about)
  expect "About comes up centred on the launcher's monitor" is_centred_on_primary "$about"
}
check_monitors_bare() { launcher_and_about_on_monitors; }
check_monitors_openbox() { launcher_and_about_on_monitors --wm; }

# The launcher moved to the other monitor before About's first showing: About follows it.
about_follows_the_launcher() {  # about_follows_the_launcher [--wm]
  two_monitors "$@"
  launch moved
  xdotool windowmove "$id" 150 300
  wait_until 5 is_origin "$id" 150 300 || give_up "the launcher is moved to the other monitor"
  local about
  about=$(open_about)
  expect "with the launcher on the other monitor, About is centred there" \
    is_origin "$about" $(((800 - 434) / 2)) $(((1024 - 299) / 2))
}
check_about_follows_bare() { about_follows_the_launcher; }
check_about_follows_openbox() { about_follows_the_launcher --wm; }

# --- the message boxes and the keyboard ---
# A data folder whose client key holds a text where a number belongs: the first activation's
# version synchronisation fails and shows the standard error box.
failing_root() {
  local folder
  folder=$(new_root "$1")
  sed -i 's/"Version"=dword:000001b0/"Version"="x"/' "$folder/registry.reg"
  echo "$folder"
}
has_focus() { [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]; }
# looks_other_than WINDOW PNG: the window is on screen, and its pixels are no longer those of PNG.
# (import waits for a click when the window has gone, hence its time limit.)
looks_other_than() {
  is_viewable "$1" && timeout 5 import -window "$1" "$work/now.png" 2>/dev/null &&
    is_viewable "$1" && differs "$work/now.png" "$2"
}

# box_keys BOX [--wm]: the box ("no-version" or "error") comes up centred on the launcher's
# monitor with the keyboard focus; Return, KP_Enter, space and Escape each close it, Tab and a
# letter leave it up; after it the program runs on. That a key left the box up is seen from the
# key after it: space, going down, pushes the box's button, which shows only once the box has
# handled the key before it and is still there; space coming up then closes it.
box_keys() {
  local kind=$1 key box
  shift
  two_monitors "$@"
  for key in Return KP_Enter space Escape Tab a; do
    if [ "$kind" = no-version ]; then
      root=$(new_root "$kind-$key" --empty-drive)
    else
      root=$(failing_root "$kind-$key")
    fi
    start_launcher "$root"
    wait_until 10 message_box >/dev/null || give_up "the $kind box comes up"
    box=$(message_box)
    if [ $key = Return ]; then
      expect "the $kind box is centred on the launcher's monitor" is_centred_on_primary "$box"
      expect "the $kind box has the keyboard focus" wait_until 5 has_focus "$box"
    fi
    wait_until 5 has_focus "$box"
    import -window "$box" "$work/unpushed.png" 2>/dev/null || give_up "the $kind box can be read"
    xdotool key $key
    case $key in
      Tab | a)
        xdotool keydown space
        expect "$key leaves the $kind box up" wait_until 10 looks_other_than "$box" "$work/unpushed.png"
        xdotool keyup space
        expect "space closes the $kind box when it comes up" wait_until 10 is_unmapped "$box"
        ;;
      *) expect "$key closes the $kind box" wait_until 10 is_unmapped "$box" ;;
    esac
    wait_until 10 launcher_window >/dev/null && click_at "$(launcher_window)" $salir_x $salir_y
    expect "after the $kind box and $key the program runs on and ends with 0" ends_with 0
  done
}
check_no_version_box_keys_bare() { box_keys no-version; }
check_no_version_box_keys_openbox() { box_keys no-version --wm; }
check_error_box_keys_bare() { box_keys error; }
check_error_box_keys_openbox() { box_keys error --wm; }

# --- the windows and the keyboard ---
# keys_choose [--wm]: Tab and Return start Latino, Tab Tab space Internacional; nothing else is
# needed, and the program ends with 0 as after a click.
keys_choose() {
  local keys edition
  session "$@"
  for keys in "Tab Return:latino" "Tab Tab space:intl" "Down Down Up KP_Enter:latino"; do
    edition=${keys#*:}
    keys=${keys%:*}
    launch "keys-${edition}-${keys// /-}"
    expect "the launcher has the keyboard focus" wait_until 5 has_focus "$id"
    # shellcheck disable=SC2086  # the keys are words
    xdotool key --delay 50 $keys
    expect "$keys ends the program with 0" ends_with 0
    expect "$keys started the $edition stand-in once" \
      bash -c "[ \$(wc -l <'$root/started.log') = 1 ] && grep -q '$edition' '$root/started.log'"
  done
}
check_keys_choose_bare() { keys_choose; }
check_keys_choose_openbox() { keys_choose --wm; }

# keys_about [--wm]: Shift+Tab and Return open About with the keyboard focus; Escape, Alt+F4 and
# space close it and leave the launcher running, its focus still on "Acerca de...", where Return
# opens About again; Alt+F4 then ends the program with 0, starting nothing.
keys_about() {
  local key about opening="shift+Tab Return"
  session "$@"
  launch keys-about
  wait_until 5 has_focus "$id" || give_up "the launcher has the keyboard focus"
  for key in Escape alt+F4 space; do
    # shellcheck disable=SC2086  # the keys are words
    xdotool key --delay 50 $opening
    wait_until 10 window_named About >/dev/null || give_up "$opening opens About"
    opening=Return
    about=$(window_named About)
    expect "About has the keyboard focus" wait_until 5 has_focus "$about"
    xdotool key "$key"
    expect "$key closes About" wait_until 10 is_unmapped "$about"
    expect "after About the launcher is still up" is_viewable "$id"
    wait_until 5 has_focus "$id" || give_up "the launcher has the keyboard focus again"
  done
  xdotool key alt+F4
  expect "Alt+F4 on the launcher ends the program with 0" ends_with 0
  expect "the keys started nothing" test "$(started_count "$root")" = 0
}
check_keys_about_bare() { keys_about; }
check_keys_about_openbox() { keys_about --wm; }

run_check "$check"
