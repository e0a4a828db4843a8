#!/usr/bin/env bash
# Runs one command on a private X display of its own, ended with it (see xsession.sh):
#   with-xsession.sh [--depth N] [--size WxH] [--wm] [--] COMMAND [ARGS...]
# Options in XSESSION_OPTIONS come before those given here (for test runners that fix the
# command line). A command that only lists tests (--gtest_list_tests) runs without a display.
# An X11 test program run by hand needs it, for example
#   scripts/lib/with-xsession.sh --wm build/linux/tests/platform/x11/x11_host_tests
set -uo pipefail
# shellcheck source=xsession.sh
source "$(dirname "${BASH_SOURCE[0]}")/xsession.sh"
# shellcheck source=usage.sh
source "$(dirname "${BASH_SOURCE[0]}")/usage.sh"

# shellcheck disable=SC2086
set -- ${XSESSION_OPTIONS:-} "$@"
start=()
wm=0
while [ $# -gt 0 ]; do
  case "$1" in
    --depth | --size) start+=("$1" "$2"); shift 2 ;;
    --wm) wm=1; shift ;;
    --help | -h) usage_print; exit 0 ;;
    --) shift; break ;;
    -*) usage_refuse "unknown option $1" ;;
    *) break ;;
  esac
done
[ $# -gt 0 ] || usage_refuse "no command to run"

for argument in "$@"; do
  [ "$argument" = --gtest_list_tests ] && exec "$@"
done

xsession_start "${start[@]}" || exit 1
if [ $wm = 1 ]; then xsession_start_wm || exit 1; fi
"$@"
