#!/usr/bin/env bash
# The launcher on a large registry.reg: how fast the file is read and how much memory that takes,
# how many rewrites of the whole file a first run and a click make, and how soon the window is up.
# The file holds the two edition keys, the client's key and KEYS other keys of about 100 bytes
# each (740,000 by default: about 100 MB), as another program's leftovers would; or, with
# VALUE_MB, one key instead with one REG_BINARY value of that many megabytes (10^6 bytes), its hex
# wrapped as the registry editor writes it.
#
# Usage: scripts/bench/large-registry.sh [BUILD] [KEYS] [RUNS] [VALUE_MB]
#        (default build/linux, 740000 keys, 3 runs, no large value; figures are medians)
# Needs the build's duarelle and tests/platform/posix/regfile-steps, and for the window xvfb and xdotool
# (scripts/install-deps.sh test); the memory figure needs GNU time (/usr/bin/time), the counts
# strace, each skipped with a word where missing.
set -euo pipefail
cd "$(dirname "$0")/../.."
# shellcheck source=../lib/usage.sh
source scripts/lib/usage.sh
usage_positional "$@"
[ $# -le 4 ] || usage_refuse "four arguments at most"

build=${1:-build/linux}
keys=${2:-740000}
runs=${3:-3}
value_mb=${4:-}
program=$build/duarelle
steps=$build/tests/platform/posix/regfile-steps
for tool in "$program" "$steps"; do
  [ -x "$tool" ] || { echo "no $tool (build it first)" >&2; exit 1; }
done

# shellcheck source=../lib/scratch.sh
source scripts/lib/scratch.sh
scratch_make large
work=$scratch
app_pid=
end_launcher() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true; fi
}
scratch_at_exit end_launcher

median() { sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

# The machine: an installation of each edition on drive C:, and the large file with both edition
# keys already recorded (so that a start does not search) and the client's key.
machine=$work/machine
"$steps" "$machine" setup
"$steps" "$machine" first-run
if [ -n "$value_mb" ]; then
  # 25 bytes to a line: "  " and 25 times "xx," make 77 columns, the backslash the 78th.
  {
    printf '[HKEY_LOCAL_MACHINE\\Software\\Otro Programa\\Datos]\r\n"Imagen"=hex:\\\r\n'
    head -c "$((value_mb * 1000000))" /dev/urandom | od -An -v -tx1 -w25 |
      awk 'NR > 1 { print previous ",\\\r" } { gsub(/^ /, ""); gsub(/ /, ","); previous = "  " $0 }
           END { print previous "\r"; print "\r" }'
  } >>"$machine/registry.reg"
  what="one REG_BINARY value of $value_mb MB besides the launcher's keys"
else
  awk -v keys="$keys" 'BEGIN {
    for (i = 0; i < keys; i++)
      printf "[HKEY_LOCAL_MACHINE\\Software\\Otro Programa\\Claves\\Clave %07d]\r\n\"Carpeta\"=\"C:\\\\Datos\\\\Carpeta %07d\\\\\"\r\n\"Numero\"=dword:%08x\r\n\r\n", i, i, i
  }' >>"$machine/registry.reg"
  what="$keys keys besides the launcher's"
fi
size=$(stat -c %s "$machine/registry.reg")
awk -v what="$what" -v size="$size" 'BEGIN { printf "registry.reg: %s, %.1f MB\n", what, size / 1e6 }'

timed=()
[ -x /usr/bin/time ] && timed=(/usr/bin/time -f '%M' -o "$work/rss")
for run in $(seq "$runs"); do
  "${timed[@]}" "$steps" "$machine" load >"$work/load"
  awk '{ print $(NF-1) }' "$work/load" >>"$work/speed"
  awk '{ print $5 }' "$work/load" >>"$work/seconds"
  [ ! -f "$work/rss" ] || cat "$work/rss" >>"$work/rss-all"
done
printf 'reading: %s s, %s MB/s (medians of %d)\n' "$(median <"$work/seconds")" \
  "$(median <"$work/speed")" "$runs"
if [ -s "$work/rss-all" ]; then
  median <"$work/rss-all" | awk -v size="$size" -v value="${value_mb:-0}" \
    '{ printf "peak memory of that: %d MiB, %.2f x the file", $1 / 1024, $1 * 1024 / size
       if (value > 0) printf ", %.2f x the value", $1 * 1024 / (value * 1e6)
       print "" }'
else
  echo "peak memory: skipped (no GNU time at /usr/bin/time; Debian package time)"
fi

# Rewrites of the whole file: renames onto registry.reg, and fsyncs.
count() { # what...
  strace -f -c -e trace=rename,renameat,renameat2,fsync -o "$work/strace" "$steps" "$machine" "$@" \
    >/dev/null 2>&1 || true
  awk '/rename/ { r += $4 } /fsync/ { f += $4 } END { printf "%d renames, %d fsyncs", r, f }' \
    "$work/strace"
}
cp "$machine/registry.reg" "$work/saved.reg"
if ! command -v strace >/dev/null; then
  echo "renames and fsyncs: skipped (no strace; Debian package strace)"
else
# A first run on this file: the two edition keys go, so that both are imported again.
awk '/^\[/ { skip = ($0 ~ /Kelvora\\SkarWC/) } !skip' "$work/saved.reg" >"$machine/registry.reg"
printf 'a first run (two imports): %s\n' "$(count first-run)"
printf 'a click: %s\n' "$(count click Latino)"
cp "$work/saved.reg" "$machine/registry.reg"
fi

# The window: from the start until it is mapped on a private display.
# shellcheck source=../lib/xsession.sh
source scripts/lib/xsession.sh
xsession_start --size 1280x1024
window_shown() { [ -n "$(xdotool search --onlyvisible --classname '^duarelle$' 2>/dev/null | head -n1)" ]; }
for run in $(seq "$runs"); do
  start=$(date +%s.%N)
  DUARELLE_ROOT=$machine "$program" >"$work/launcher.log" 2>&1 &
  app_pid=$!
  wait_until 60 window_shown || { cat "$work/launcher.log" >&2; exit 1; }
  awk -v start="$start" -v now="$(date +%s.%N)" 'BEGIN { print now - start }' >>"$work/window"
  kill "$app_pid"
  wait "$app_pid" 2>/dev/null || true
  app_pid=
done
printf 'window up after %.2f s (median of %d)\n' "$(median <"$work/window")" "$runs"
