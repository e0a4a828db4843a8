# shellcheck shell=bash
# Timing pieces of the benchmark scripts that start the launcher and wait for it.
# Source this file, then:
#
#   now_ms                       the wall clock in milliseconds (bash's own clock: no process is
#                                started to read it, which would add a millisecond or more)
#   clock_ms NAME                the same into the variable NAME, without a subshell (start=$(now_ms)
#                                forks one): `clock_ms start` right before what is timed
#   until_ms SECONDS COMMAND...  retries COMMAND every 5 ms until it succeeds, then prints the
#                                milliseconds since $start; exits the script once SECONDS have
#                                passed without it succeeding
#   until_holds_ms SECONDS FILE TEXT
#                                as until_ms for "FILE holds a line that begins with TEXT", looked
#                                at every millisecond without starting a process (so the wait
#                                neither lags by a poll's length nor takes processor time from
#                                what is timed); line ends CR LF or LF
#   maps_watch_start             starts watching $DISPLAY for windows being mapped (xev on its
#                                root window), once a script, before anything to be timed starts
#   maps_forget                  forgets the windows mapped so far (call it before the start of
#                                what until_mapped_ms is to time)
#   until_mapped_ms SECONDS      waits for the next window mapped on $DISPLAY and prints the
#                                milliseconds since $start, as the X server tells of it (no
#                                polling); exits the script once SECONDS have passed without one
#   window_shown                 whether a window of the launcher is shown on $DISPLAY
#   median                       the median of the numbers on standard input, one a line (the
#                                mean of the middle two, whole, for an even count)

clock_ms() {
  local stopwatch_us=${EPOCHREALTIME/[.,]/}
  printf -v "$1" '%d' $((stopwatch_us / 1000))
}

now_ms() {
  local now
  clock_ms now
  echo "$now"
}

# The milliseconds since $start.
stopwatch_elapsed() {
  local now
  clock_ms now
  # shellcheck disable=SC2154 # $start is the caller's: when what is timed began.
  echo $((now - start))
}

# A pause without a process: a read that times out on a pipe nobody writes to.
STOPWATCH_PAUSE_FD=
stopwatch_pause() {
  if [ -z "$STOPWATCH_PAUSE_FD" ]; then
    local fifo
    fifo=$(mktemp -u "${TMPDIR:-/tmp}/duarelle-pause.XXXXXX")
    mkfifo "$fifo"
    exec {STOPWATCH_PAUSE_FD}<>"$fifo"
    rm -f "$fifo"
  fi
  read -r -t "$1" -u "$STOPWATCH_PAUSE_FD" _ || true
}

until_ms() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || { echo "timed out waiting for $*" >&2; exit 1; }
    stopwatch_pause 0.005
  done
  stopwatch_elapsed
}

until_holds_ms() {
  local deadline=$((SECONDS + $1)) file=$2 text=$3 held
  while :; do
    held=
    if [ -f "$file" ]; then IFS= read -r -d '' held <"$file" || true; fi
    if [[ $held == "$text"* || $held == *$'\n'"$text"* ]]; then
      stopwatch_elapsed
      return
    fi
    ((SECONDS < deadline)) || { echo "timed out waiting for $text in $file" >&2; exit 1; }
    stopwatch_pause 0.001
  done
}

STOPWATCH_MAPS_FD=
STOPWATCH_XEV_PID=
maps_watch_start() {
  local fifo line
  fifo=$(mktemp -u "${TMPDIR:-/tmp}/duarelle-maps.XXXXXX")
  mkfifo "$fifo"
  stdbuf -oL xev -root -event substructure -event property >"$fifo" 2>/dev/null &
  STOPWATCH_XEV_PID=$!
  exec {STOPWATCH_MAPS_FD}<"$fifo"
  rm -f "$fifo"
  # Watching once a change of the root window's own properties is told (asked again until xev
  # has started watching).
  local deadline=$((SECONDS + 10))
  while :; do
    xprop -root -f _DUARELLE_STOPWATCH 8s -set _DUARELLE_STOPWATCH ready
    while read -r -t 0.2 -u "$STOPWATCH_MAPS_FD" line; do
      [[ $line == PropertyNotify* ]] && return
    done
    ((SECONDS < deadline)) || { echo "xev does not watch $DISPLAY" >&2; exit 1; }
  done
}

maps_forget() {
  while read -r -t 0.01 -u "$STOPWATCH_MAPS_FD" _; do :; done
}

until_mapped_ms() {
  local deadline=$((SECONDS + $1)) line
  while :; do
    if read -r -t 1 -u "$STOPWATCH_MAPS_FD" line; then
      if [[ $line == MapNotify* ]]; then
        stopwatch_elapsed
        return
      fi
    elif ! kill -0 "$STOPWATCH_XEV_PID" 2>/dev/null; then
      echo "xev ended" >&2
      exit 1
    fi
    ((SECONDS < deadline)) || { echo "timed out waiting for a window mapped" >&2; exit 1; }
  done
}

window_shown() { [ -n "$(xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | head -n1)" ]; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
