# shellcheck shell=bash
# What the Windows program's checks under Wine share: the tools they need, a private X display and
# a fresh Wine prefix in a scratch folder (both removed when the script exits, with the program
# the script started as $app_pid), and the launcher's window on that display.
#
#   e2e_needs NAME TOOL...                     exits 1, naming the first tool that is missing
#   e2e_session NAME [--size WxH] [--wm]       $scratch, DISPLAY and WINEPREFIX set, prefix booted
#   find_launcher                              sets $launcher to the launcher's window, if shown
#   origin WINDOW                              prints the window's top-left: "X Y"

# shellcheck source=../../../scripts/lib/wineprefix.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/wineprefix.sh"
# shellcheck source=../../../scripts/lib/xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/../../../scripts/lib/xsession.sh"

scratch=
app_pid=
launcher=

e2e_needs() {
  local name=$1 tool
  shift
  for tool in "$@"; do
    command -v "$tool" >/dev/null || { echo "$name needs $tool" >&2; exit 1; }
  done
}

e2e_cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null || true; fi
  wineprefix_stop
  if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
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
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-$name.XXXXXX")
  # Set before the display starts, so that it runs before the display goes away.
  trap e2e_cleanup EXIT
  xsession_start --size "$size" || exit 1
  if ((wm)); then xsession_start_wm || exit 1; fi
  wineprefix_use "$scratch"
  wineprefix_boot
}

wait_for() { xsession_wait "$@"; }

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
