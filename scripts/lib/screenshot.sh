# shellcheck shell=bash
# Runs a program on a private Xvfb with openbox, waits until its window is drawn, saves a
# screenshot of the screen, then closes the program's windows as a user would (Alt+F4) and ends
# the display: for trying the launcher where there is no display.
# Source this file (and lib/xsession.sh), then:
#
#   screenshot_run HOW PATTERN SHOT LOG -- COMMAND...
#
# HOW and PATTERN find the window as xdotool search does (--classname '^duarelle$', or --name
# '^Duarelle$' for a Windows program under Wine), SHOT is the PNG to write, LOG the file that
# collects the program's standard output and error, which is also shown as it comes. Its status
# is the program's exit code, whether it ended on its own before a window was drawn (--version,
# a refused option) or was closed after the screenshot; 1 when its window did not come up.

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
  local code=0
  if ! wait_until 60 _screenshot_drawn; then
    if ! kill -0 "$SCREENSHOT_PID" 2>/dev/null; then
      wait "$SCREENSHOT_PID" || code=$?
      SCREENSHOT_PID=
      [ "$code" = 0 ] || echo "The program ended with exit code $code before its window was drawn." >&2
      return "$code"
    fi
    echo "The program's window did not appear within a minute." >&2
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
  wait_until 30 _screenshot_settled || echo "The window still changes; taking the picture as it is."
  import -window root "$shot"
  echo "Screenshot: $shot"

  # Closed as a user closes it, a message box first, so that its exit code tells how it went.
  _screenshot_ended() { ! kill -0 "$SCREENSHOT_PID" 2>/dev/null; }
  local round id
  for round in 1 2 3 4 5 6 7 8 9 10; do
    _screenshot_ended && break
    for id in $(xdotool search --onlyvisible "$how" "$pattern" 2>/dev/null); do
      xdotool windowactivate --sync "$id" key --clearmodifiers alt+F4 2>/dev/null || true
      break
    done
    wait_until 1 _screenshot_ended || true
  done
  if ! _screenshot_ended; then
    echo "The program did not end when its windows were closed; ending it." >&2
    screenshot_stop
    return 1
  fi
  wait "$SCREENSHOT_PID" || code=$?
  SCREENSHOT_PID=
  echo "The program ended with exit code $code."
  return "$code"
}

# Ends the program started by screenshot_run, if it still runs; for the caller's EXIT trap.
screenshot_stop() {
  if [ -n "${SCREENSHOT_PID:-}" ]; then
    kill "$SCREENSHOT_PID" 2>/dev/null && wait "$SCREENSHOT_PID" 2>/dev/null || true
    SCREENSHOT_PID=
  fi
}
