# shellcheck shell=bash
# What the Windows program's checks under Wine share: the tools they need, a private X display and
# a fresh Wine prefix in a scratch folder (both removed when the script exits, with the program
# the script started as $app_pid), and the launcher's window on that display. A check that ends
# with another exit code than 0 shows the logs of its scratch folder (*.log: the program's
# output, the prefix's making) and the step it was at (scratch_step, lib/scratch.sh).
#
#   e2e_needs NAME TOOL...                     exits 1, naming the first tool that is missing
#   e2e_session NAME [--size WxH] [--wm]       $scratch, DISPLAY and WINEPREFIX set, prefix booted
#   find_launcher                              sets $launcher to the launcher's window, if shown
#   origin WINDOW                              prints the window's top-left: "X Y"
# Waits are wait_until's (scripts/lib/wait.sh).

# shellcheck source=../../../scripts/lib/scratch.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/scratch.sh"
# shellcheck source=../../../scripts/lib/wineprefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/wineprefix.sh"
# shellcheck source=../../../scripts/lib/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/xsession.sh"

app_pid=
launcher=

e2e_needs() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name needs $tool" >&2; exit 1; }
  done
}

e2e_end_program() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
}
E2E_WATCHDOG=
e2e_end_watchdog() {
  [ -n "$E2E_WATCHDOG" ] || return 0
  # shellcheck disable=SC2046  # the watchdog's sleep, then the watchdog
  kill $(ps -o pid= --ppid "$E2E_WATCHDOG" 2>/dev/null) "$E2E_WATCHDOG" 2>/dev/null || true
}

e2e_session() {
  local name=$1 size=1024x768 wm=0
  shift
  while [ $# -gt 0 ]; do
    case "$1" in
      --size) size=$2; shift 2 ;;
      --wm) wm=1; shift ;;
      *) echo "e2e_session: unknown option $1" >&2; exit 2 ;;
    esac
  done
  # Made before the display starts, so that its exit steps run before the display goes away.
  scratch_make "$name"
  scratch_show_on_failure '*.log'
  scratch_at_exit wineprefix_stop
  scratch_at_exit e2e_end_program
  # A check that would outlast its test's time (E2E_DEADLINE seconds, set by the build to less)
  # ends itself first, so that it still shows its logs and its step: one killed from outside
  # would show nothing.
  if [ -n "${E2E_DEADLINE:-}" ]; then
    trap 'echo "$(basename "$0"): not done after ${E2E_DEADLINE} s" >&2; exit 124' TERM
    (sleep "$E2E_DEADLINE" && kill -TERM $$ 2>/dev/null) &
    E2E_WATCHDOG=$!
    scratch_at_exit e2e_end_watchdog
  fi
  scratch_step "starting the private X display"
  xsession_start --size "$size" || exit 1
  if ((wm)); then
    scratch_step "starting the window manager"
    xsession_start_wm || exit 1
  fi
  scratch_step "making the Wine prefix"
  wineprefix_use "$scratch"
  wineprefix_boot
  scratch_step "after the session's start"
  # The last command that failed, also in a function: when the script ends with a failure
  # (set -e), it is the one that ended it, and the exit says so.
  set -E
  trap 'SCRATCH_LAST_FAILURE="line $LINENO: $BASH_COMMAND"' ERR
}

# The launcher's window (435x299), not the application's hidden one.
find_launcher() {
  local id
  for id in $(xdotool search --onlyvisible --name '^Duarelle$' 2>/dev/null); do
    if xdotool getwindowgeometry "$id" 2>/dev/null | grep -q 'Geometry: 435x299'; then
      launcher=$id
      return 0
    fi
  done
  return 1
}

origin() { xwininfo -id "$1" | awk '/Absolute upper-left X/ {x=$4} /Absolute upper-left Y/ {y=$4} END {print x, y}'; }
