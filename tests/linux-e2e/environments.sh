#!/usr/bin/env bash
# The Linux program started the way unlucky users and desktops start it: with standard
# descriptors closed, on screens of colour cells (8 bits), on a screen smaller than its window.
# One check per run: each check_NAME below is the ctest test x11_NAME.
#   environments.sh CHECK DUARELLE CLOSE-HELPER SOURCE-DIR BUILD-DIR (as real-windows.sh; the
#   build folder gives duarelle-snapshot, the helper is not needed here)
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -uo pipefail

check=$1
duarelle=$2
source_dir=$4
build_dir=$5
# shellcheck source=lib/launcher.sh
source "$(dirname "$0")/lib/launcher.sh"

# --- standard descriptors closed ---
# start_closed ROOT FD...: the launcher with those standard descriptors closed; the others go
# to ROOT/out.log.
start_closed() {
  local folder=$1 redirections='' fd
  shift
  for fd in "$@"; do redirections+=" $fd>&-"; done
  eval "env DUARELLE_ROOT=\"\$folder\" \"\$duarelle\" >\"\$folder/out.log\" 2>&1 $redirections &"
  app_pid=$!
}
# The registry file is still the registry editor's text, with nothing the program said in it.
registry_whole() {
  [ "$(head -n1 "$1/registry.reg" | tr -d '\r')" = REGEDIT4 ] && ! grep -q 'duarelle' "$1/registry.reg"
}

# closed_descriptors KIND: for standard input, output, error and all three closed in turn, the
# box of KIND ("no-version": an empty drive; "error": a client key whose Version is a text) comes
# up, its OK button closes it, and "Salir" then ends the program with 0.
closed_descriptors() {
  local kind=$1 closed name box bw bh drive
  session --wm
  for closed in 0 1 2 "0 1 2"; do
    name="$kind-${closed// /}"
    drive=()
    [ "$kind" = no-version ] && drive=(--empty-drive)
    root=$(new_root "$name" "${drive[@]}")
    [ "$kind" = error ] && sed -i 's/"Version"=dword:000001b0/"Version"="x"/' "$root/registry.reg"
    # shellcheck disable=SC2086
    start_closed "$root" $closed
    if ! wait_until 10 message_box >/dev/null; then
      expect "with {$closed} closed the $kind box comes up" false
      kill "$app_pid" 2>/dev/null
      launcher_exit
      continue
    fi
    box=$(message_box)
    read -r bw bh < <(size "$box")
    click_at "$box" $((bw / 2)) $((bh - 23))
    expect "with {$closed} closed the $kind box comes up and its OK button closes it" \
      wait_until 10 is_unmapped "$box"
    wait_until 10 launcher_window >/dev/null && click_at "$(launcher_window)" $salir_x $salir_y
    expect "with {$closed} closed the program runs on and \"Salir\" ends it with 0" ends_with 0
    expect "with {$closed} closed the registry file holds nothing the program said" \
      registry_whole "$root"
    if [ "$kind" = no-version ] && [ "$closed" = 1 ]; then
      expect "with standard output closed the hint still reaches standard error" \
        grep -q 'no installation' "$root/out.log"
    fi
  done
}
check_closed_descriptors_no_version() { closed_descriptors no-version; }
check_closed_descriptors_registry_error() { closed_descriptors error; }

# --- screens of colour cells ---
# What the window shows, against the same window drawn without a display, each reduced to
# blocks of 15 x 15 pixels (an ordered dither shows an area's colour on average): the mean
# difference is at most LIMIT, and the window is not black. On a grey screen both are compared
# as greys.
shows_its_colours() {  # shows_its_colours WINDOW REFERENCE GREY(yes|no) LIMIT
  local shot=$work/shot.png grey=() difference mean
  [ "$3" = yes ] && grey=(-grayscale Rec601Luma)
  import -window "$1" "$shot" 2>/dev/null || return 1
  convert "$shot" "${grey[@]}" -scale 29x20! "$work/shot-blocks.png" || return 1
  convert "$2" "${grey[@]}" -scale 29x20! "$work/reference-blocks.png" || return 1
  mean=$(convert "$shot" -colorspace gray -format '%[fx:mean]' info:)
  difference=$(compare -metric MAE "$work/shot-blocks.png" "$work/reference-blocks.png" null: 2>&1 |
    sed 's/.*(\(.*\)).*/\1/')
  echo "  mean brightness $mean, difference from the drawn window $difference" >"$work/colours.txt"
  awk -v m="$mean" -v d="$difference" -v limit="$4" 'BEGIN {exit !(m > 0.2 && d <= limit)}'
}

# The window as the screen shows it: its area of the screen through the colour map installed now
# (a map of the program's own that is not installed shows the window black on a DirectColor
# screen). Its mean brightness is the window's own, near enough.
screen_shows_it() {  # screen_shows_it WINDOW
  local mean
  mean=$("$build_dir/tests/linux-e2e/x11-screen-grey" "$1") || return 1
  echo "  on the screen: mean brightness $mean" >"$work/screen.txt"
  awk -v m="$mean" 'BEGIN {exit !(m > 0.2)}'
}

check_screens_of_every_visual_class() {
  local reference=$work/reference.png entry depth class name grey
  "$build_dir/duarelle-snapshot" choices "$reference" >/dev/null ||
    give_up "duarelle-snapshot draws the launcher with both editions"
  # Depth, Xvfb's number of the default visual's class, its name, whether the screen is grey,
  # and the mean difference allowed: the one measured with the project's fonts (0.360 %, 0.306 %,
  # 1.582 %, 0.460 %, exact) and a quarter of it more, so that a worse dither or colour choice
  # fails while the system's fonts may still move a few pixels. A DirectColor default's map need
  # not show a channel's value as it is (Xvfb's shows black).
  for entry in "8 3 PseudoColor no 0.0045" "8 1 GrayScale yes 0.0038" \
    "8 2 StaticColor no 0.0198" "8 0 StaticGray yes 0.0058" "24 5 DirectColor no 0.0005"; do
    read -r depth class name grey limit <<<"$entry"
    xsession_start --size 800x600 --depth "$depth" --class "$class" ||
      give_up "Xvfb at $depth bits, $name"
    xdotool mousemove 0 0
    launch "cells-$name"
    expect "on a screen of $depth bits, $name, the launcher shows its colours as near as it can" \
      wait_until 10 shows_its_colours "$id" "$reference" "$grey" "$limit"
    cat "$work/colours.txt"
    expect "on the $name screen the window shows on the screen in its colours, not black" \
      wait_until 5 screen_shows_it "$id"
    cat "$work/screen.txt"
    click_at "$id" $salir_x $salir_y
    expect "on the $name screen \"Salir\" ends it with 0" ends_with 0
    xsession_stop
  done
}

# --- a screen smaller than the window ---
# On a 320 x 240 screen the window's top-left is the screen's; a drag by its title brings the
# close glyph onto the screen, and a click there ends the program.
small_screen() {  # small_screen [--wm]
  xsession_start --size 320x240 || exit 1
  if [ "${1:-}" = --wm ]; then xsession_start_wm || exit 1; fi
  launch small
  expect "on a 320x240 screen the launcher's top-left is on the screen" wait_until 5 is_origin "$id" 0 0
  # From the title's right end: the pointer cannot go left of the screen.
  expect "a drag by the title moves it left" drag_moves "$id" 150 $title_y -120 0
  click_at "$id" 409 18
  expect "the close glyph, now on screen, ends the program with 0" ends_with 0
}
check_small_screen_bare() { small_screen; }
check_small_screen_openbox() { small_screen --wm; }

run_check "$check"
