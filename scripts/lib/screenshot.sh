# shellcheck shell=bash
# Runs a program on a private Xvfb with openbox, waits until its window is drawn, saves a
# screenshot of the screen and ends both: for trying the launcher where there is no display.
# Source this file (and lib/xsession.sh), then:
#
#   screenshot_run HOW PATTERN SHOT LOG -- COMMAND...
#
# HOW and PATTERN find the window as xdotool search does (--classname '^duarelle$', or --name
# '^Duarelle$' for a Windows program under Wine), SHOT is the PNG to write, LOG the file that collects the program's standard output and error,
# which is also shown as it comes. False when the window did not come up; the program's output
# has been shown then.

screenshot_run() {
  local how=$1 pattern=$2 shot=$3 log=$4 _screenshot_id=
  shift 5
  xsession_start --size 1024x768 || return 1
  xsession_start_wm || echo "openbox did not start; going on without a window manager."

  # The program's messages (its data folder, where the game goes) are shown as they come.
  "$@" > >(tee "$log") 2>&1 &
  SCREENSHOT_PID=$!

  # Drawn once its first showing (and the search of the drive) is over: more than one colour.
  # Wine shows a one-pixel window of the same name for the taskbar button: every match counts.
  _screenshot_drawn() {
    local id
    for id in $(xdotool search --onlyvisible "$how" "$pattern" 2>/dev/null); do
      if [ "$(import -window "$id" png:- 2>/dev/null | identify -format '%k' - 2>/dev/null)" -gt 1 ] 2>/dev/null; then
        _screenshot_id=$id
        return 0
      fi
    done
    return 1
  }
  if ! xsession_wait 60 _screenshot_drawn; then
    if ! kill -0 "$SCREENSHOT_PID" 2>/dev/null; then
      wait "$SCREENSHOT_PID" || true
      SCREENSHOT_PID=
      echo "The program ended before its window was drawn." >&2
    else
      echo "The program's window did not appear within a minute." >&2
    fi
    return 1
  fi
  # The searching banner may be drawn first: the picture is taken once the window stays the
  # same for a second.
  local before now
  before=$(import -window "$_screenshot_id" rgb:- 2>/dev/null | md5sum)
  _screenshot_settled() {
    sleep 1
    now=$(import -window "$_screenshot_id" rgb:- 2>/dev/null | md5sum)
    [ "$now" = "$before" ] || { before=$now; return 1; }
  }
  xsession_wait 30 _screenshot_settled || echo "The window still changes; taking the picture as it is."
  import -window root "$shot"
  echo "Screenshot: $shot"
}

# Ends the program started by screenshot_run, if it still runs; for the caller's EXIT trap.
screenshot_stop() {
  if [ -n "${SCREENSHOT_PID:-}" ]; then
    kill "$SCREENSHOT_PID" 2>/dev/null && wait "$SCREENSHOT_PID" 2>/dev/null || true
    SCREENSHOT_PID=
  fi
}
