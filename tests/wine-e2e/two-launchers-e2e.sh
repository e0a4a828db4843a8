#!/usr/bin/env bash
# Two launchers under Wine clicking at once on different editions, one of them slowed: each of
# its requests to Wine's server (its writes to the server's pipe) is held up 100 ms by strace.
# The slowed one clicks first; the other clicks while it is still copying. Whatever the order
# they end in, the client's key must be wholly one edition's, and a launcher that gave up
# waiting must say that another program holds the settings.
#   two-launchers-e2e.sh CLICK_EXE [WINE]     (DUARELLE_TRIALS=N repeats the race, default 1)
# In a fresh Wine prefix, removed at the end.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -euo pipefail

click=$(realpath "$1")
wine=${2:-$(command -v wine64 || echo /usr/lib/wine/wine64)}
trials=${DUARELLE_TRIALS:-1}

# shellcheck source=lib/session.sh
source "$(dirname "$0")/lib/session.sh"
e2e_needs two-launchers-e2e strace wineboot wineserver
e2e_session two-launchers

slowed_pid=
strace_pid=
stop_helpers() {
  if [ -n "$strace_pid" ]; then kill "$strace_pid" 2>/dev/null || true; wait "$strace_pid" 2>/dev/null || true; fi
  if [ -n "$slowed_pid" ]; then kill "$slowed_pid" 2>/dev/null || true; wait "$slowed_pid" 2>/dev/null || true; fi
  strace_pid= slowed_pid=
}
scratch_at_exit stop_helpers

said() { grep -q "$2" "$1" 2>/dev/null; }
# Whether a request follows the first one that carries TEXT in strace's log.
sent_after() {
  text=$1 awk 'found { more = 1; exit } index($0, ENVIRON["text"]) { found = 1 } END { exit !more }' \
    "$2" 2>/dev/null
}

"$wine" "$click" setup >"$scratch/setup.log" 2>&1 || { cat "$scratch/setup.log" >&2; exit 1; }

status=0
mixed=0
for trial in $(seq "$trials"); do
  rm -f "$scratch"/slowed.* "$scratch"/other.* "$scratch/strace.log"
  mkfifo "$scratch/slowed.in"
  "$wine" "$click" click Latino <"$scratch/slowed.in" >"$scratch/slowed.out" 2>"$scratch/slowed.err" &
  slowed_pid=$!
  exec 3>"$scratch/slowed.in"
  if ! wait_until 60 said "$scratch/slowed.out" '^ready'; then
    echo "FAIL: the slowed launcher did not start" >&2
    cat "$scratch/slowed.err" >&2
    exit 1
  fi
  # Its server requests slowed from here on, its start-up not.
  strace -f -qq -s 512 -p "$slowed_pid" -e trace=write,writev \
    -e inject=write,writev:delay_enter=100000 -o "$scratch/strace.log" &
  strace_pid=$!
  wait_until 10 test -s "$scratch/strace.log" || true
  echo go >&3
  exec 3>&-
  # The other clicks as soon as the slowed one has sent its first value to the client's key:
  # the request that carries Latino's Location (in UTF-16, as strace shows it) has gone once a
  # request follows it.
  if ! wait_until 60 sent_after 'L\0a\0t\0i\0n\0o\0 \0L\0o\0c\0a\0t\0i\0o\0n' "$scratch/strace.log"; then
    echo "FAIL: the slowed launcher sent no value within 60 s" >&2
    status=1
  fi
  echo go | "$wine" "$click" click Internacional >"$scratch/other.out" 2>"$scratch/other.err" || true
  wait "$slowed_pid" || true
  slowed_pid=
  kill "$strace_pid" 2>/dev/null || true
  wait "$strace_pid" 2>/dev/null || true
  strace_pid=
  result=$("$wine" "$click" check 2>/dev/null | tr -d '\r') || true
  slowed=$(tr -d '\r' <"$scratch/slowed.out" | tail -1)
  other=$(tr -d '\r' <"$scratch/other.out" | tail -1)
  echo "trial $trial: client key $result (slowed Latino: $slowed; other Internacional: $other)"
  case "$result" in
    whole*) ;;
    *) mixed=$((mixed + 1)); status=1 ;;
  esac
  for out in "$slowed" "$other"; do
    case "$out" in
      done) ;;
      "failed: The game's settings are in use by another program"*) ;;
      *) echo "FAIL: a launcher ended with: $out" >&2; status=1 ;;
    esac
  done
done
echo "$mixed of $trials trials left the client's key mixed"
exit $status
