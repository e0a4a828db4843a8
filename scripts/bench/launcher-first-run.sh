#!/usr/bin/env bash
# The Linux launcher's first run on a large drive: from its start until an edition found on
# drive C: is recorded (the search has ended, the choices follow), against the search alone
# (duarelle-find on the same drive) plus the window's own start (a second run, nothing to
# search). Each run starts on a fresh demo machine (both editions on drive C:; WINEPREFIX unset,
# so that no Wine prefix is taken for the machine) with TREE moved
# into its drive C: for the run, on a private Xvfb.
#
# Usage: scripts/bench/launcher-first-run.sh DUARELLE DUARELLE_FIND TREE [RUNS]
# Prints the medians in milliseconds: "first RUN search FIND window START ratio R", where R is
# RUN / (FIND + START). Needs xvfb and x11-utils (scripts/install-deps.sh test).
#
# Each end is taken as it happens, not polled for: the window's start ends when the X server
# tells that the window is mapped (xev), the first run when the registry file holds an edition's
# key (read every millisecond by the shell itself, starting no process); the clock is bash's own.
set -euo pipefail
# shellcheck source=../lib/usage.sh
source "$(dirname "$0")/../lib/usage.sh"
usage_positional "$@"
[ $# -ge 3 ] || usage_refuse "DUARELLE, DUARELLE_FIND and TREE are needed"
cd "$(dirname "$0")/../.."
program=$(realpath "$1")
finder=$(realpath "$2")
tree=$(realpath "$3")
runs=${4:-3}

work=$(mktemp -d "$(dirname "$tree")/duarelle-first-run.XXXXXX")  # beside TREE: moves are renames
app_pid=
moved=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "${STOPWATCH_XEV_PID:-}" ]; then kill "$STOPWATCH_XEV_PID" 2>/dev/null || true; fi
  if [ -n "$moved" ]; then mv "$moved" "$tree"; fi
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../lib/xsession.sh
source scripts/lib/xsession.sh
xsession_start --size 1280x1024

# shellcheck source=../lib/stopwatch.sh
source scripts/lib/stopwatch.sh
maps_watch_start
# An edition is recorded once the search has ended and its installation file is imported: the
# launcher's key has a key of an edition below it.
edition_key="[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarWC\\"

for run in $(seq 1 "$runs"); do
  root=$work/machine-$run
  scripts/demo.sh --prepare-only "$root" >/dev/null
  mv "$tree" "$root/drive_c/bench"
  moved=$root/drive_c/bench
  clock_ms start
  env -u WINEPREFIX DUARELLE_ROOT="$root" "$program" >"$work/first-$run.log" 2>&1 &
  app_pid=$!
  until_holds_ms 60 "$root/registry.reg" "$edition_key" >>"$work/first"
  # Both editions recorded before the launcher is ended (the tree's last file found is the other
  # edition's), so that the next start has nothing to search indeed; the imports' last writes
  # are let end.
  until_holds_ms 60 "$root/registry.reg" "${edition_key}Latino]" >/dev/null
  until_holds_ms 60 "$root/registry.reg" "${edition_key}Internacional]" >/dev/null
  stopwatch_pause 0.2
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
  # The window's own start: the editions are recorded, nothing is searched.
  maps_forget
  clock_ms start
  env -u WINEPREFIX DUARELLE_ROOT="$root" "$program" >"$work/second-$run.log" 2>&1 &
  app_pid=$!
  until_mapped_ms 60 >>"$work/window"
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
  app_pid=
  clock_ms start
  "$finder" "$root/drive_c" KelLauncher.INI >/dev/null
  stopwatch_elapsed >>"$work/search"
  mv "$moved" "$tree"
  moved=
  rm -rf "$root"
done
first=$(median <"$work/first")
search=$(median <"$work/search")
window=$(median <"$work/window")
awk -v f="$first" -v s="$search" -v w="$window" \
  'BEGIN { printf "first %d search %d window %d ratio %.2f\n", f, s, w, f / (s + w) }'
