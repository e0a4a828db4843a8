# shellcheck shell=bash
# A private X display for scripts that show real windows: Xvfb on a free display number, and a
# window manager on it when asked. Source this file, then:
#
#   xsession_start [--depth N] [--size WxH] [--class C]
#                                             starts Xvfb, exports DISPLAY, waits until it answers;
#                                             C: the default visual's class (Xvfb -cc: 0 StaticGray,
#                                             1 GrayScale, 2 StaticColor, 3 PseudoColor, 4 TrueColor)
#   xsession_start_wm                         starts openbox on it and waits until it manages
#   xsession_stop                             ends both (also done when the script exits)
#
# XSESSION_DIR is a temporary folder of the session (logs; removed by xsession_stop). A trap on
# EXIT set before xsession_start still runs, before the display goes away. Waits are wait_until's
# (wait.sh, sourced here).

XSESSION_DIR=
XSESSION_XVFB_PID=
XSESSION_WM_PID=

# shellcheck source=wait.sh
source "$(dirname "${BASH_SOURCE[0]}")/wait.sh"

xsession_answers() {
  kill -0 "$XSESSION_XVFB_PID" 2>/dev/null || return 1
  # xdpyinfo comes with x11-utils; without it, the display number written by Xvfb must do.
  if command -v xdpyinfo >/dev/null; then xdpyinfo >/dev/null 2>&1; fi
}

xsession_start() {
  local depth=24 size=1280x1024 class=()
  while [ $# -gt 0 ]; do
    case "$1" in
      --depth) depth=$2; shift 2 ;;
      --size) size=$2; shift 2 ;;
      --class) class=(-cc "$2"); shift 2 ;;
      *) echo "xsession_start: unknown option $1" >&2; return 2 ;;
    esac
  done
  XSESSION_DIR=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-x.XXXXXX")
  xsession_chain_exit_trap
  # -displayfd: the server takes a free display number and writes it once it listens.
  # -noreset: when the last client leaves, a reset refuses the next connections for a while.
  Xvfb -displayfd 3 -noreset -screen 0 "${size}x${depth}" "${class[@]}" -nolisten tcp \
    3>"$XSESSION_DIR/display" >"$XSESSION_DIR/xvfb.log" 2>&1 &
  XSESSION_XVFB_PID=$!
  if ! wait_until 20 test -s "$XSESSION_DIR/display"; then
    echo "Xvfb did not start:" >&2
    cat "$XSESSION_DIR/xvfb.log" >&2
    return 1
  fi
  DISPLAY=:$(head -n1 "$XSESSION_DIR/display")
  export DISPLAY
  if ! wait_until 20 xsession_answers; then
    echo "Xvfb on $DISPLAY does not answer:" >&2
    cat "$XSESSION_DIR/xvfb.log" >&2
    return 1
  fi
}

xsession_wm_announced() { xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; }

# Whether the window manager has taken a window of xmessage's titled PROBE as its own.
xsession_wm_manages() {
  local id
  id=$(xwininfo -root -tree 2>/dev/null | awk -v title="\"$1\":" '$2 == title {print $1; exit}')
  [ -n "$id" ] && xprop -id "$id" WM_STATE 2>/dev/null | grep -q 'window state: Normal'
}

# A window mapped while the window manager is still starting may be left unmapped by it, also
# after it has announced itself: it is ready once it has managed a window of its own.
xsession_start_wm() {
  # The system's default configuration, not the user's.
  XDG_CONFIG_HOME=$XSESSION_DIR/config openbox --sm-disable >"$XSESSION_DIR/openbox.log" 2>&1 &
  XSESSION_WM_PID=$!
  if ! wait_until 20 xsession_wm_announced; then
    echo "openbox did not start:" >&2
    cat "$XSESSION_DIR/openbox.log" >&2
    return 1
  fi
  command -v xmessage >/dev/null || return 0
  # A probe that came too early is left unmanaged for good: a new one is tried after a while.
  local attempt probe probe_pid managed=no
  for attempt in 1 2 3 4 5 6 7 8 9 10; do
    probe=duarelle-xsession-probe-$$-$attempt
    xmessage -title "$probe" -timeout 30 "$probe" >/dev/null 2>&1 &
    probe_pid=$!
    if wait_until 2 xsession_wm_manages "$probe"; then managed=yes; fi
    { kill "$probe_pid" && wait "$probe_pid"; } 2>/dev/null || true
    if [ $managed = yes ]; then return 0; fi
  done
  echo "openbox manages no window yet; going on." >&2
  return 0
}

xsession_stop() {
  local pid
  for pid in $XSESSION_WM_PID $XSESSION_XVFB_PID; do
    { kill "$pid" && wait "$pid"; } 2>/dev/null || true
  done
  XSESSION_WM_PID=
  XSESSION_XVFB_PID=
  if [ -n "$XSESSION_DIR" ]; then rm -rf "$XSESSION_DIR"; fi
  XSESSION_DIR=
  return 0
}

# The caller's own trap on EXIT first (it may end programs on the display), then the display.
xsession_chain_exit_trap() {
  local words=() previous
  eval "words=($(trap -p EXIT))"  # trap -- 'COMMAND' EXIT
  previous=${words[2]:-}
  case "$previous" in
    *xsession_stop*) return 0 ;;
  esac
  # shellcheck disable=SC2064
  trap "${previous:+$previous; }xsession_stop" EXIT
}
