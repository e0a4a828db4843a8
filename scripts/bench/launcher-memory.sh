#!/usr/bin/env bash
# The launcher's memory at rest: its resident set once its window is drawn and the editions are
# detected, on a private Xvfb whose screen density (Xft.dpi) is each of the given values.
# Each run starts on a fresh demo machine (both editions on drive C:, found by the search;
# WINEPREFIX unset, so that no Wine prefix is taken for the machine, and the run stops if the
# launcher says it uses anything but that machine's data folder).
#
# Usage: scripts/bench/launcher-memory.sh [PROGRAM] [DPI...]
#        (default build/linux/duarelle at 96 and 192 dpi)
# Prints one line per density: dpi, window size, VmRSS and VmHWM in KiB and MiB.
# Needs xvfb, x11-xserver-utils (xrdb) and xdotool (scripts/install-deps.sh test).
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/usage.sh
source scripts/lib/usage.sh
usage_positional "$@"

program=${1:-build/linux/duarelle}
shift || true
densities=("$@")
[ ${#densities[@]} -gt 0 ] || densities=(96 192)
[ -x "$program" ] || { echo "no program at $program (build it first)" >&2; exit 1; }

# shellcheck source=../lib/scratch.sh
source scripts/lib/scratch.sh
scratch_make memory
work=$scratch
app_pid=
end_launcher() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true; fi
}
scratch_at_exit end_launcher

# shellcheck source=../lib/xsession.sh
source scripts/lib/xsession.sh
xsession_start --size 1920x1200

status_kib() { # field
  awk -v field="$1:" '$1 == field { print $2 }' "/proc/$app_pid/status"
}
window() { xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | head -n1; }
window_shown() { [ -n "$(window)" ]; }

for dpi in "${densities[@]}"; do
  echo "Xft.dpi: $dpi" | xrdb -override
  root=$work/machine-$dpi
  scripts/demo.sh --prepare-only "$root" >/dev/null
  env -u WINEPREFIX DUARELLE_ROOT="$root" "$program" >"$work/launcher-$dpi.log" 2>&1 &
  app_pid=$!
  wait_until 30 window_shown || { cat "$work/launcher-$dpi.log" >&2; exit 1; }
  grep -qF "data folder $root " "$work/launcher-$dpi.log" || {
    echo "the launcher did not take the demo machine $root:" >&2
    cat "$work/launcher-$dpi.log" >&2
    exit 1
  }
  # At rest: the resident set stops changing once detection and the first paint are over.
  previous=0
  current=$(status_kib VmRSS)
  while [ "$current" != "$previous" ]; do
    sleep 1
    previous=$current
    current=$(status_kib VmRSS)
  done
  geometry=$(xdotool getwindowgeometry "$(window)" | awk '/Geometry/ { print $2 }')
  hwm=$(status_kib VmHWM)
  awk -v dpi="$dpi" -v size="$geometry" -v rss="$current" -v hwm="$hwm" 'BEGIN {
    printf "%4d dpi  window %-8s  VmRSS %6d KiB (%.1f MiB)  VmHWM %6d KiB (%.1f MiB)\n",
      dpi, size, rss, rss / 1024, hwm, hwm / 1024 }'
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
done
