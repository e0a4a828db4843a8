#!/bin/bash
# The Linux program's first start on a new machine: it says which data folder it uses, writes
# nothing before it has something to keep (not even when the display cannot be opened), and on
# a drive without an installation says where the game goes.
# Usage: first-start-test.sh PATH_TO_DUARELLE
set -u
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
# shellcheck source=../../scripts/lib/scratch.sh
source "$(dirname "$0")/../../scripts/lib/scratch.sh"
duarelle=$1
scratch_make first-start
work=$scratch
launcher_pid=
end_launcher() {
  [ -n "$launcher_pid" ] && kill "$launcher_pid" 2>/dev/null
  wait "$launcher_pid" 2>/dev/null
}
scratch_at_exit end_launcher
failures=0
check() {  # check DESCRIPTION COMMAND...
  local what=$1
  shift
  if "$@"; then echo "ok - $what"; else echo "not ok - $what"; failures=$((failures + 1)); fi
}
empty() { [ -z "$(find "$1" -mindepth 1 -print -quit)" ]; }

# Each way of naming the data folder, with no display: the line names the folder, the run
# fails, and nothing at all was made.
for how in root xdg home; do
  case $how in
    root) vars=(DUARELLE_ROOT="$work/$how/data") folder=$work/$how/data ;;
    xdg) vars=(XDG_DATA_HOME="$work/$how/data") folder=$work/$how/data/duarelle ;;
    home) vars=(HOME="$work/$how") folder=$work/$how/.local/share/duarelle ;;
  esac
  mkdir -p "$work/$how"
  out=$(env -u DISPLAY -u DUARELLE_ROOT -u XDG_DATA_HOME "${vars[@]}" "$duarelle" 2>&1)
  code=$?
  check "$how: without a display it exits 1" test $code = 1
  check "$how: it names the data folder first" \
    test "$(head -n 1 <<<"$out")" = "duarelle: data folder $folder (registry.reg, drive_c/)"
  check "$how: it says the display cannot be opened" grep -q "cannot open the X display" <<<"$out"
  check "$how: nothing was made" empty "$work/$how"
done

# A new machine on a display: a drive that is not there holds no installation, which is said
# on standard error; the run writes nothing.
if command -v Xvfb >/dev/null; then
  # shellcheck source=../../scripts/lib/xsession.sh
  source "$(dirname "$0")/../../scripts/lib/xsession.sh"
  xsession_start --size 1024x768 || exit 1
  mkdir -p "$work/new"
  DUARELLE_ROOT="$work/new/data" "$duarelle" 2>"$work/new.log" &
  launcher_pid=$!
  for _ in $(seq 100); do
    grep -q "no installation" "$work/new.log" && break
    sleep 0.2
  done
  check "on a new machine it names drive_c/ under the data folder as the game's place" \
    grep -q "^duarelle: no installation on drive C: .* into $work/new/data/drive_c/, or link it there$" "$work/new.log"
  check "it says how to check the drive" \
    grep -qxF "duarelle: what the search finds there, and why a file is of no edition: duarelle-find --explain $work/new/data/drive_c" "$work/new.log"
  check "it says which values the game client's key needs" \
    grep -q "^duarelle: a choice also needs the game client's key .* in $work/new/data/registry.reg, .*\"BuddyIP\" .*\"Version\"" "$work/new.log"
  # Run from a build, the README is the source folder's.
  check "it names the README" grep -qxF "duarelle: more in man duarelle and in README.md in the source folder" "$work/new.log"
  check "it points to nothing of the source folder's but the README" \
    bash -c "! grep -q 'scripts/' '$work/new.log'"
  check "and it has written nothing" empty "$work/new"
else
  echo "ok - # SKIP no Xvfb"
fi

[ $failures = 0 ]
