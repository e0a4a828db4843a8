#!/usr/bin/env bash
# The Linux program in real windows, one check per run: each check_NAME below is the ctest test
# x11_NAME (tests/linux-e2e/CMakeLists.txt lists them from this file). Each runs on a private Xvfb of
# its own, with openbox where it says so, and the launcher on a temporary data folder.
#   real-windows.sh CHECK DUARELLE CLOSE-HELPER SOURCE-DIR BUILD-DIR
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -uo pipefail

check=$1
duarelle=$2
close_window=$3
source_dir=$4
build_dir=$5
# shellcheck source=lib/launcher.sh
source "$(dirname "$0")/lib/launcher.sh"

# --- without a display or a window manager ---
check_without_display() {
  local out code
  out=$(env -u DISPLAY DUARELLE_ROOT="$work/nodisplay" "$duarelle" 2>&1)
  code=$?
  expect "it exits 1" test $code = 1
  expect "it says there is no display" grep -qi display <<<"$out"
}

check_bare_centred_and_salir() {
  session
  launch bare
  expect "without a window manager the window is placed centred" is_origin "$id" $centre_x $centre_y
  click_at "$id" $salir_x $salir_y
  expect "\"Salir\" ends the program with 0" ends_with 0
}

check_bare_title_drag() {
  session
  launch bare
  expect "without a window manager a title drag moves the window (own move loop)" \
    drag_moves "$id" $title_x $title_y 70 -40
}

# --- with openbox: the launcher window ---
check_borderless() {
  session --wm
  launch main
  expect "the window is borderless (Motif decorations 0)" has_property "$id" _MOTIF_WM_HINTS '= 0x2, 0x0, 0x0'
  local framed client
  framed=$(xwininfo -id "$id" -frame | awk '/Absolute upper-left X/ {print $4}')
  client=$(xwininfo -id "$id" | awk '/Absolute upper-left X/ {print $4}')
  expect "the window manager puts no frame around it" test "$framed" = "$client"
}

check_size_and_centre() {
  session --wm
  launch main
  expect "the window is 435x299" test "$(size "$id")" = "435 299"
  expect "it is centred on the screen" is_origin "$id" $centre_x $centre_y
}

check_taskbar_label_class_and_icon() {
  session --wm
  launch main
  expect "the taskbar label is Duarelle" has_property "$id" _NET_WM_NAME '"Duarelle"'
  expect "the window class is duarelle, Duarelle" has_property "$id" WM_CLASS '"duarelle", "Duarelle"'
  expect "the desktop entry names that class" \
    grep -qx 'StartupWMClass=Duarelle' "$source_dir/packaging/duarelle.desktop"
  expect "the window carries the 32x32 icon" has_property "$id" _NET_WM_ICON 'Icon (32 x 32)'
  expect "the window carries the 16x16 icon" has_property "$id" _NET_WM_ICON 'Icon (16 x 16)'
}

check_title_drag() {
  session --wm
  launch main
  expect "a drag from \"Skarrow WC Launcher\" moves the window" \
    drag_moves "$id" $title_x $title_y -150 -100
}

# Minimize and restore: same place, same pixels.
check_minimize_and_restore() {
  session --wm
  launch main
  drag_moves "$id" $title_x $title_y -150 -100 || give_up "the window is dragged away first"
  local moved_x moved_y x y
  read -r moved_x moved_y < <(origin "$id")
  read -r x y < <(origin "$id")
  xdotool mousemove $((x + min_x)) $((y + min_y))
  import -window "$id" "$work/before.png"
  xdotool click 1
  expect "the minimize button iconifies the window" wait_until 10 is_wm_state "$id" Iconic
  expect "the window manager hides it" has_property "$id" _NET_WM_STATE _NET_WM_STATE_HIDDEN
  expect "restored from the taskbar it is shown again" restore_from_taskbar "$id"
  expect "restored at the place it was left" is_origin "$id" "$moved_x" "$moved_y"
  wait_until 5 bash -c "import -window $id '$work/after.png' && compare -metric AE '$work/before.png' '$work/after.png' null: 2>/dev/null"
  expect "restored with the same face (choices, no banner)" \
    bash -c "compare -metric AE '$work/before.png' '$work/after.png' null: 2>/dev/null"
}

# X grabs the pointer for every press; the program's own model decides where the release goes.
check_right_press_on_minimize_released_outside() {
  session --wm
  launch main
  local x y
  read -r x y < <(origin "$id")
  xdotool mousemove $((x + 30)) $((y + 200))
  crop "$work/btmin-rest.png" $btmin_box
  crop "$work/salir-rest.png" $salir_box
  xdotool mousemove $((x + min_x)) $((y + min_y)) sleep 0.05 mousedown 3
  expect "a right press on the minimize button shows its pressed glyph" \
    wait_until 10 crop_differs "$work/btmin-rest.png" $btmin_box
  xdotool mousemove $((x - 40)) $((y - 40)) sleep 0.05 mouseup 3
  # Moving over "Salir" grows it: once that shows, the release before it has been handled.
  xdotool mousemove $((x + salir_x)) $((y + salir_y))
  wait_until 10 crop_differs "$work/salir-rest.png" $salir_box
  xdotool mousemove $((x + 30)) $((y + 200))
  expect "its release outside the window does not minimize" is_wm_state "$id" Normal
  expect "and leaves the pressed glyph shown" crop_differs "$work/btmin-rest.png" $btmin_box
}

check_left_press_on_minimize_released_outside() {
  session --wm
  launch main
  local x y
  read -r x y < <(origin "$id")
  xdotool mousemove $((x + min_x)) $((y + min_y)) sleep 0.05 mousedown 1 sleep 0.05 \
    mousemove $((x - 40)) $((y + 100)) sleep 0.05 mouseup 1
  expect "a left press on the minimize button released outside the window still minimizes" \
    wait_until 10 is_wm_state "$id" Iconic
}

# --- About ---
open_about() {
  click_at "$id" $acerca_x $acerca_y
  wait_until 10 window_named About >/dev/null || give_up "\"Acerca de...\" opens About"
  about=$(window_named About)
}

check_about_is_modal() {
  session --wm
  launch main
  open_about
  expect "About is modal" has_property "$about" _NET_WM_STATE _NET_WM_STATE_MODAL
  expect "About is a dialog of the launcher" \
    bash -c "xprop -id $about WM_TRANSIENT_FOR | grep -qi \"$(printf '0x%x' "$id")\""
}

check_about_blocks_the_launcher() {
  session --wm
  launch main
  open_about
  # Moved off the choice, which it covers where it opens.
  drag_moves "$about" 100 25 30 200 || give_up "About's title drags it"
  # While About is up the launcher takes no clicks: this one starts nothing.
  local ax ay lx ly
  read -r ax ay < <(origin "$about")
  read -r lx ly < <(origin "$id")
  if [ $((lx + latino_x)) -lt "$ax" ] || [ $((ly + latino_y)) -lt "$ay" ]; then
    click_at "$id" $latino_x $latino_y
  else
    give_up "test layout: the choice should be outside About"
  fi
  click_at "$about" $about_salir_x $about_salir_y
  expect "About's \"Salir\" closes it" wait_until 10 is_unmapped "$about"
  expect "the launcher took no click while About was up" test "$(started_count "$root")" = 0
  expect "the launcher stays open after About closes" is_viewable "$id"
}

check_about_drag_and_show_again() {
  session --wm
  launch main
  open_about
  expect "About's title drags it" drag_moves "$about" 100 25 30 20
  local dragged_x dragged_y
  read -r dragged_x dragged_y < <(origin "$about")
  click_at "$about" $about_salir_x $about_salir_y
  wait_until 10 is_unmapped "$about" || give_up "About's \"Salir\" closes it"
  open_about
  expect "shown again, About is where it was left" is_origin "$about" "$dragged_x" "$dragged_y"
  # Soon after the first: a press on a window shown anew is no double-click with the last one.
  click_at "$about" $about_salir_x $about_salir_y
  expect "shown again, its \"Salir\" closes it again" wait_until 10 is_unmapped "$about"
}

# --- ending ---
# A choice: the client's key gets the edition, its launcher starts, the program ends with 0.
check_choice_starts_the_client() {
  session --wm
  launch main
  click_at "$id" $latino_x $latino_y
  expect "a click on \"Skarrow WC Latino\" ends the program with 0" ends_with 0
  expect "the client's key names the Latino folder and broker" \
    test "$(active_value "$root" Location) $(active_value "$root" IP)" = \
    '"C:\\Juegos\\Skarrow WC Latino\\" "broker.latino.skarrow.invalid"'
  expect "the Latino stand-in launcher was started once" \
    bash -c "[ \$(wc -l <'$root/started.log') = 1 ] && grep -q 'latino' '$root/started.log'"
  # The launcher runs in the test's folder; the client in its own, as its shortcut starts it.
  expect "the Latino client ran in its own folder" \
    grep -qF ", in $root/drive_c/Juegos/Skarrow WC Latino" "$root/started.log"
}

# The taskbar's close command ends the program.
check_close_request() {
  session --wm
  launch close
  "$close_window" "$id"
  expect "the window manager's close request ends the program with 0" ends_with 0
  expect "closing started nothing" test "$(started_count "$root")" = 0
}

# A minimized start: nothing is shown and nothing is detected until the user restores it.
check_minimized_start() {
  session --wm
  root=$(new_root minimized)
  start_launcher "$root" DUARELLE_START_MINIMIZED=1
  wait_until 10 iconic_window >/dev/null || give_up "a minimized start shows the window iconic"
  id=$(iconic_window)
  expect "a minimized start detects nothing before the restore" \
    bash -c "! tr -d '\r' <'$root/registry.reg' | grep -qF 'SkarWC'"
  expect "restored, the window is shown" restore_from_taskbar "$id"
  expect "restored, the first showing detects the editions" \
    wait_until 10 registry_has "$root" 'SkarWC\Latino]'
  expect "restored, the window is centred" is_origin "$id" $centre_x $centre_y
  click_at "$id" $salir_x $salir_y
  expect "\"Salir\" after a minimized start ends with 0" ends_with 0
}

# An empty drive: the message that no version was found.
check_empty_drive_message() {
  session --wm
  root=$(new_root empty --empty-drive)
  start_launcher "$root"
  wait_until 10 bash -c "[ \$(xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | wc -l) -ge 2 ]" ||
    give_up "on an empty drive a message window comes up"
  expect "on an empty drive a message window titled Duarelle comes up beside the launcher" \
    test "$(windows_named_count Duarelle)" = 2
  local w launcher_id='' box='' bw bh
  for w in $(program_windows); do
    if [ "$(size "$w")" = "435 299" ]; then launcher_id=$w; else box=$w; fi
  done
  read -r bw bh < <(size "$box")
  click_at "$box" $((bw / 2)) $((bh - 23))
  expect "its OK button closes the message" wait_until 10 is_unmapped "$box"
  click_at "$launcher_id" $salir_x $salir_y
  expect "after the message the program runs on and ends with 0 by \"Salir\"" ends_with 0
}

# --- installation (no display) ---
check_desktop_entry() {
  expect "the desktop entry is valid" desktop-file-validate "$source_dir/packaging/duarelle.desktop"
}

check_install() {
  local prefix=$work/prefix file
  cmake --install "$build_dir" --prefix "$prefix" >"$work/install.log" 2>&1 ||
    { cat "$work/install.log"; give_up "cmake --install into a temporary prefix"; }
  for file in bin/duarelle share/applications/duarelle.desktop \
    share/icons/hicolor/48x48/apps/duarelle.png share/icons/hicolor/256x256/apps/duarelle.png \
    share/icons/hicolor/scalable/apps/duarelle.svg; do
    expect "installed: $file" test -s "$prefix/$file"
  done
  expect "installed program is executable" test -x "$prefix/bin/duarelle"
  expect "installed 48x48 icon is 48x48" \
    bash -c "identify -format '%wx%h' '$prefix/share/icons/hicolor/48x48/apps/duarelle.png' | grep -qx 48x48"
}

run_check "$check"
