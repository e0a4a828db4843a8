#!/usr/bin/env bash
# Every program answers --help on standard output with 0, refuses an option it does not take
# (with its usage, on standard error, and 2), and never takes an option for a folder or a file.
# Each tool also does its work with any of its standard descriptors closed, as with them open.
#   command-lines.sh DUARELLE DUARELLE_FIND DUARELLE_DRIVE_GEN DUARELLE_SNAPSHOT DUARELLE_FLOORWALK
set -uo pipefail
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
# shellcheck source=../../scripts/lib/scratch.sh
source "$(dirname "$0")/../../scripts/lib/scratch.sh"

duarelle=$1
find_tool=$2
gen=$3
snapshot=$4
floorwalk=$5
scratch_make cli
cd "$scratch" || exit 1
mkdir drive
# No display and no data folder of the user's: the options must be answered without either.
export DUARELLE_ROOT=$scratch/root
unset DISPLAY
status=0

# CODE STREAM TEXT -- COMMAND...: the exit code, and a fixed text the stream (out or err) holds
# (no text: only the code counts).
expect() {
  local code=$1 stream=$2 text=$3
  shift 4
  local got=0
  "$@" >out 2>err || got=$?
  if [ "$got" -ne "$code" ]; then
    echo "FAIL: $* ended with $got, not $code" >&2
    status=1
  elif [ -n "$text" ] && ! grep -qF -- "$text" "$stream"; then
    echo "FAIL: $* did not say '$text' on std$stream:" >&2
    cat out err >&2
    status=1
  fi
}

expect 0 out "Usage: duarelle" -- "$duarelle" --help
expect 0 out "duarelle 1." -- "$duarelle" --version
# An answer nobody can read is said on standard error and is no success: a closed output, and
# one that refuses it.
for output in closed full; do
  got=0
  if [ $output = closed ]; then
    "$duarelle" --version >&- 2>err || got=$?
  else
    "$duarelle" --version >/dev/full 2>err || got=$?
  fi
  if [ "$got" -ne 1 ] || ! grep -qF "cannot write the answer" err; then
    echo "FAIL: --version to a $output output ended with $got, saying:" >&2
    cat err >&2
    status=1
  fi
done
expect 2 err "unknown option '--bogus'" -- "$duarelle" --bogus
expect 2 err "unknown edition 'brasil'" -- "$duarelle" --edition brasil
expect 2 err "Usage: duarelle" -- "$duarelle" drive

expect 0 out "usage: duarelle-find" -- "$find_tool" --help
expect 2 err "unknown option '--bogus'" -- "$find_tool" --bogus drive KelLauncher.INI
expect 2 err "usage: duarelle-find" -- "$find_tool" --explain
expect 2 err "does not exist yet" -- "$find_tool" missing KelLauncher.INI
expect 0 out "" -- "$find_tool" drive KelLauncher.INI

expect 0 out "usage: duarelle-drive-gen" -- "$gen" --help
expect 2 err "unknown option '--scale'" -- "$gen" --scale 1 tree
expect 2 err "the scale is a number" -- "$gen" tree 0

expect 0 out "usage: duarelle-snapshot" -- "$snapshot" --help
expect 2 err "--dpi needs a value" -- "$snapshot" choices shot.png --dpi
expect 2 err "unknown option '--bogus'" -- "$snapshot" --bogus choices shot.png
expect 1 err "cannot write missing/shot.png: No such file or directory" -- \
  "$snapshot" choices missing/shot.png

# Nothing above made a file or folder; the refused operands above were never written.
left=$(ls -A | grep -vxE 'drive|out|err' || true)
if [ -n "$left" ]; then
  echo "FAIL: the command lines left behind: $left" >&2
  status=1
fi

# After "--" a path may begin with "-".
expect 0 out "folders" -- "$gen" -- -tree 0.001
[ -d ./-tree ] || { echo "FAIL: the drive generator did not write into ./-tree" >&2; status=1; }
expect 0 out "" -- "$find_tool" -- -tree KelLauncher.INI

# Closed standard descriptors (the launcher itself is tried in real windows, environments.sh):
# each tool's work, run with 0, 1, 2 or all three closed, ends as with all open, and gives the
# same output where its output is open, the same files where it writes them. A tool that let a
# closed descriptor be taken by the files it opens would write its results into them, or fail.
mkdir -p closed/drive/Juegos
printf '[KelLauncher]\r\nIp=broker.latino.skarrow.invalid\r\n' >closed/drive/Juegos/KelLauncher.INI
# NAME|COMMAND (run in closed/; OUT.png and tree are what it writes)
works=(
  "find|$find_tool drive KelLauncher.INI"
  "explain|$find_tool --explain drive"
  "drive-gen|$gen tree 0.0005 3"
  "snapshot|$snapshot choices OUT.png"
  "floorwalk|$floorwalk drive"
)
run_closed() {  # run_closed HOW COMMAND...: runs it in closed/ with HOW's descriptors closed
  local how=$1
  shift
  rm -rf closed/tree closed/OUT.png
  case $how in
    open) (cd closed && "$@" >../out 2>../err) ;;
    0) (cd closed && "$@" >../out 2>../err <&-) ;;
    1) (cd closed && "$@" 2>../err >&-) ;;
    2) (cd closed && "$@" >../out 2>&-) ;;
    all) (cd closed && "$@" <&- >&- 2>&-) ;;
  esac
}
# What the work wrote: every file's name and bytes.
written() {
  (cd closed && find OUT.png tree -type f -print0 2>/dev/null | sort -z | xargs -0 -r sha256sum)
}
for work in "${works[@]}"; do
  name=${work%%|*}
  read -ra command <<<"${work#*|}"
  code=0
  run_closed open "${command[@]}" || code=$?
  [ $code = 0 ] || { echo "FAIL: $name ended with $code with its descriptors open" >&2; status=1; continue; }
  reference_out=$(cat out)
  reference_files=$(written)
  for how in 0 1 2 all; do
    code=0
    : >out
    run_closed $how "${command[@]}" || code=$?
    if [ $code != 0 ]; then
      echo "FAIL: $name with descriptor(s) $how closed ended with $code, not 0" >&2
      status=1
    elif [ "$how" != 1 ] && [ "$how" != all ] && [ "$(cat out)" != "$reference_out" ]; then
      echo "FAIL: $name with descriptor $how closed wrote other output: $(head -c 300 out)" >&2
      status=1
    elif [ "$(written)" != "$reference_files" ]; then
      echo "FAIL: $name with descriptor(s) $how closed wrote other files" >&2
      status=1
    fi
  done
done
rm -rf closed

exit $status
