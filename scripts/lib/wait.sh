# shellcheck shell=bash
# The one way the project's scripts wait for something: a condition retried, with a deadline.
# Source this file, then:
#
#   wait_until SECONDS COMMAND...   retries COMMAND every 50 ms until it succeeds; false once
#                                   SECONDS have passed without it succeeding

wait_until() {
  local deadline=$((SECONDS + $1))
  shift
  until "$@"; do
    ((SECONDS < deadline)) || return 1
    sleep 0.05
  done
}
