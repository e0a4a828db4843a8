#!/usr/bin/env bash
# Runs one command on a private X display of its own, ended with it (see xsession.sh):
#   with-xsession.sh [--depth N] [--size WxH] [--wm] [--] COMMAND [ARGS...]
# Options in XSESSION_OPTIONS come before those given here (for test runners that fix the
# command line). A command that only lists tests (--gtest_list_tests) runs without a display.
set -uo pipefail
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"

# shellcheck disable=SC2086
set -- ${XSESSION_OPTIONS:-} "$@"
start=()
wm=0
while [ $# -gt 0 ]; do
  case "$1" in
    --depth | --size) start+=("$1" "$2"); shift 2 ;;
    --wm) wm=1; shift ;;
    --) shift; break ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || { echo "usage: $0 [--depth N] [--size WxH] [--wm] [--] COMMAND..." >&2; exit 2; }

for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && exec "$@"
done

xsession_start "${start[@]}" || exit 1
if [ $wm = 1 ]; then xsession_start_wm || exit 1; fi
"$@"
