#!/usr/bin/env bash
# The Linux launcher on a Wine prefix holding a large drive: its first run (from its start until
# an edition found on the prefix's drive C: is recorded in its system.reg) against the search
# alone (duarelle-find on the same folder), and its start with both editions recorded (until its
# window is shown) against the same start on a data folder. The prefix is made once (wineboot,
# both installations, the client's key added with `wine reg add /reg:32`) in a scratch folder with
# an empty HOME, and copied for each run with TREE moved into its drive C: for that run; the
# windows show on a private Xvfb.
#
# Usage: scripts/bench/prefix-first-run.sh DUARELLE DUARELLE_FIND TREE [RUNS]
# Prints medians in milliseconds: "first RUN search FIND ratio RUN/FIND", then "start PREFIX
# data-folder DATA ratio PREFIX/DATA". Needs Wine, xvfb and xdotool.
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

# shellcheck source=../lib/wineprefix.sh
source scripts/lib/wineprefix.sh
work=$(mktemp -d "$(dirname "$tree")/duarelle-prefix-run.XXXXXX")  # beside TREE: moves are renames
app_pid=
moved=
cleanup() {
  if [ -n "$app_pid" ]; then kill "$app_pid" 2>/dev/null && wait "$app_pid" 2>/dev/null || true; fi
  if [ -n "$moved" ]; then mv "$moved" "$tree"; fi
  for prefix in "$work"/base "$work"/run-*; do
    [ -d "$prefix" ] || continue
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    wineprefix_remove_server_folders "$prefix"
  done
  rm -rf "$work"
}
trap cleanup EXIT

# shellcheck source=../lib/xsession.sh
source scripts/lib/xsession.sh
xsession_start --size 1280x1024
export HOME=$work/home WINEDEBUG=-all WINEARCH=win64 WINEDLLOVERRIDES="mscoree,mshtml="
mkdir -p "$HOME"

base=$work/base
WINEPREFIX=$base wineboot -i >"$work/wineboot.log" 2>&1
install_edition() {
  mkdir -p "$base/drive_c/$1"
  printf '%s\r\n' "${@:2}" >"$base/drive_c/$1/KelLauncher.INI"
}
install_edition 'Juegos/Skarrow WC Latino' '[KelLauncher]' 'Ip=broker.latino.skarrow.invalid'
install_edition 'Program Files/Skarrow WC Internacional' '[KelLauncher]' 'Ip = broker.intl.skarrow.invalid'
WINEPREFIX=$base wine reg add 'HKLM\Software\Kelvora\SkarrowWC' /v BuddyIP /t REG_SZ \
  /d buddy.latino.skarrow.invalid /reg:32 /f >/dev/null 2>&1
WINEPREFIX=$base wineserver -w
rm -f "$base/wineserver"

# shellcheck source=../lib/stopwatch.sh
source scripts/lib/stopwatch.sh
recorded() { grep -q '^\[Software\\\\Wow6432Node\\\\Kelvora\\\\SkarWC\\\\' "$prefix/system.reg"; }
# start_until LOG CONDITION COMMAND...: the milliseconds from the start until CONDITION holds.
start_until() {
  local log=$1 condition=$2
  shift 2
  start=$(now_ms)
  "$@" >"$log" 2>&1 &
  app_pid=$!
  until_ms 120 "$condition"
  kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
  app_pid=
}

# The data folder with both editions recorded: a demo machine after its first run.
data=$work/data
scripts/demo.sh --prepare-only "$data" >/dev/null
data_recorded() { tr -d '\r' <"$data/registry.reg" | grep -q 'SkarWC\\Internacional\]'; }
start=$(now_ms)
DUARELLE_ROOT=$data "$program" >"$work/data-first.log" 2>&1 &
app_pid=$!
until_ms 120 data_recorded >/dev/null
sleep 0.5
kill "$app_pid"; wait "$app_pid" 2>/dev/null || true
app_pid=

for run in $(seq 1 "$runs"); do
  prefix=$work/run-$run
  cp -a "$base" "$prefix"
  mv "$tree" "$prefix/drive_c/bench"
  moved=$prefix/drive_c/bench
  start_until "$work/first-$run.log" recorded "$program" --prefix "$prefix" >>"$work/first"
  start=$(now_ms)
  "$finder" "$prefix/dosdevices/c:" KelLauncher.INI >/dev/null
  echo $(($(now_ms) - start)) >>"$work/search"
  mv "$moved" "$tree"
  moved=
  # Both editions recorded now (the first run imported them): the window's own start.
  start_until "$work/start-$run.log" window_shown "$program" --prefix "$prefix" >>"$work/start"
  start_until "$work/data-$run.log" window_shown env DUARELLE_ROOT="$data" "$program" >>"$work/data-start"
  WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
  WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
  wineprefix_remove_server_folders "$prefix"
  rm -rf "$prefix"
done
first=$(median <"$work/first")
search=$(median <"$work/search")
started=$(median <"$work/start")
data_start=$(median <"$work/data-start")
awk -v f="$first" -v s="$search" 'BEGIN { printf "first %d search %d ratio %.2f\n", f, s, f / s }'
awk -v p="$started" -v d="$data_start" \
  'BEGIN { printf "start %d data-folder %d ratio %.2f\n", p, d, p / d }'
