#!/usr/bin/env bash
# The Linux program keeps answering while it searches a slow drive, one check per run: each
# check_NAME below is the ctest test x11_NAME (tests/linux-e2e/CMakeLists.txt lists them from this
# file), on a private Xvfb with openbox.
#   busy-search.sh CHECK DUARELLE CLOSE-HELPER PING-HELPER SOURCE-DIR
# The drive holds 24,000 folders and the program reads each folder's entries 8 ms late
# (strace delays every getdents64), so the search lasts seconds even on the most readers a
# search takes where the disk keeps them waiting. Every check is answered-or-not
# with generous deadlines; no time is judged. With BUSY_FIGURES=1 the checks also print the
# figures the README quotes.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -uo pipefail

check=$1
duarelle=$2
close_window=$3
ping_window=$4
source_dir=$5
# shellcheck source=lib/launcher.sh
source "$(dirname "$0")/lib/launcher.sh"

command -v strace >/dev/null || { echo "missing tool: strace (scripts/install-deps.sh test installs it)" >&2; exit 1; }

# The launcher runs under strace, which a signal does not end: the launcher itself is ended
# (before the tracer, which lib/launcher.sh ends as the launcher).
busy_end_tracee() {
  if [ -n "$app_pid" ]; then
    local tracee
    tracee=$(ps -o pid= --ppid "$app_pid" 2>/dev/null)
    [ -n "$tracee" ] && kill $tracee 2>/dev/null
  fi
  return 0
}
scratch_at_exit busy_end_tracee

figure() { if [ "${BUSY_FIGURES:-0}" = 1 ]; then echo "figure: $*"; fi; }

# A data folder with both installations behind a slow drive, the launcher searching it, and its
# window (id) with the banner up.
launch_slow() {
  session --wm
  root=$(new_root "$1")
  local top
  for top in {0..39}; do mkdir -p "$root/drive_c/slow/$top"/{0..29}/{0..19}; done
  # The leak checker of a sanitizer build cannot run under ptrace; every other test has it.
  env DUARELLE_ROOT="$root" ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" strace -f -qq -o /dev/null --seccomp-bpf -e trace=getdents64 \
    -e inject=getdents64:delay_exit=8000 "$duarelle" >"$root/out.log" 2>&1 &
  app_pid=$!
  wait_until 30 window_named Duarelle >/dev/null || give_up "the launcher window appears"
  id=$(window_named Duarelle)
  wait_until 30 banner_shown || give_up "the banner is on the screen"
}
searching() { ! registry_has "$root" 'SkarWC' && kill -0 "$app_pid" 2>/dev/null; }
banner_like() {  # banner_like GEOMETRY-IN-BANNER: that part of the window's banner matches the picture
  crop "$work/now.png" "$1" || return 1
  convert "$source_dir/assets/searching-banner.jpg" -crop "$2" +repage "$work/want.png" || return 1
  local error
  error=$(compare -metric RMSE "$work/now.png" "$work/want.png" null: 2>&1 | sed -n 's/.*(\(.*\)).*/\1/p')
  awk -v e="${error:-1}" 'BEGIN { exit !(e < 0.08) }'
}
# The words of the banner (its upper part: the count goes below them).
banner_shown() { banner_like 232x28+103+110 232x28+10+3; }
count_shown() { ! banner_like 232x11+103+147 232x11+10+40; }
banner_gone() { ! banner_shown; }
no_edition_key() { ! registry_has "$root" 'SkarWC'; }

check_busy_pings() {
  launch_slow pings
  local line
  line=$("$ping_window" "$id" 3 100 1000)
  expect "every _NET_WM_PING sent during the search is answered ($line)" test $? = 0
  figure "net_wm_ping $line"
  expect "the search was still running after the probes" searching
  expect "the window lists _NET_WM_PING among its protocols" has_property "$id" WM_PROTOCOLS _NET_WM_PING
}

check_busy_drag_cover_minimize() {
  launch_slow drag
  expect "a drag by the title during the search moves the window" \
    drag_moves "$id" $title_x $title_y -120 -80
  local x y
  read -r x y < <(origin "$id")
  xmessage -geometry 435x299+"$x"+"$y" -timeout 2 'covering the launcher' &
  local cover=$!
  sleep 1
  wait "$cover" 2>/dev/null
  expect "covered and uncovered during the search, the banner is back" wait_until 10 banner_shown
  click_at "$id" $min_x $min_y
  expect "the minimize button during the search makes the window iconic" \
    wait_until 10 is_wm_state "$id" Iconic
  expect "restored during the search, the window is back" restore_from_taskbar "$id"
  expect "and so is the banner" wait_until 10 banner_shown
  expect "the search was still running meanwhile" searching
}

check_busy_count_and_clicks() {
  launch_slow count
  expect "after a second of searching the banner shows the count of folders read" \
    wait_until 20 count_shown
  click_at "$id" $acerca_x $acerca_y
  click_at "$id" $salir_x $salir_y
  # The clicks are in the launcher's queue before a ping sent after them: once the ping is
  # answered, they have been taken. (One probe: the next would be due after the second.)
  expect "the clicks were taken (a ping sent after them is answered)" \
    "$ping_window" "$id" 1 1000 30000
  expect "\"Salir\" and \"Acerca de...\" do nothing during the search" searching
  # Had "Salir" been acted on, the program would have ended with nothing recorded; had
  # "Acerca de..." been, or been kept for later, About would be open when the search is over.
  expect "the search ends with both editions found" wait_until 120 registry_has "$root" 'SkarWC\Internacional]'
  expect "the banner is gone after the search" wait_until 10 banner_gone
  expect "the launcher is taking events again" "$ping_window" "$id" 1 1000 30000
  expect "no About window came up" test "$(windows_named_count About)" = 0
  expect "the program still runs" kill -0 "$app_pid"
}

check_busy_close_request() {
  launch_slow close
  local started ended
  started=$(date +%s%N)
  "$close_window" "$id"
  expect "the window manager's close during the search ends the program with 0" ends_with 0
  ended=$(date +%s%N)
  figure "close_to_exit_ms $(((ended - started) / 1000000))"
  expect "no edition key was written" no_edition_key
}

check_busy_close_glyph() {
  launch_slow glyph
  click_at "$id" 409 18
  expect "the close glyph during the search ends the program with 0" ends_with 0
  expect "no edition key was written" no_edition_key
}

run_check "$check"
