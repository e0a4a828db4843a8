# shellcheck shell=bash
# Timing pieces of the benchmark scripts that start the launcher and wait for it.
# Source this file, then:
#
#   now_ms                       the wall clock in milliseconds
#   until_ms SECONDS COMMAND...  retries COMMAND every 5 ms until it succeeds, then prints the
#                                milliseconds since $start; exits the script once SECONDS have
#                                passed without it succeeding
#   window_shown                 whether a window of the launcher is shown on $DISPLAY
#   median                       the median of the numbers on standard input, one a line (the
#                                mean of the middle two, whole, for an even count)

now_ms() { echo $(($(date +%s%N) / 1000000)); }

until_ms() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || { echo "timed out waiting for $*" >&2; exit 1; }
    sleep 0.005
  done
  # shellcheck disable=SC2154 # $start is the caller's: when what is timed began.
  echo $(($(now_ms) - start))
}

window_shown() { [ -n "$(xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | head -n1)" ]; }

median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : int((v[NR / 2] + v[NR / 2 + 1]) / 2) }'; }
