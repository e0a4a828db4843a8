#!/usr/bin/env bash
# The Windows programs' command lines under Wine: --help and --version written to the output
# they were given with 0, an option they do not take refused with the usage and 2.
#   command-lines-windows.sh DUARELLE_EXE DUARELLE_FIND_EXE WINE
set -uo pipefail
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
# shellcheck source=../../scripts/lib/scratch.sh
source "$(dirname "$0")/../../scripts/lib/scratch.sh"

duarelle=$1
find_tool=$2
wine=$3
scratch_make cli-wine
status=0

# CODE TEXT -- COMMAND...: the exit code, and a fixed text of its output and error together.
expect() {
  local code=$1 text=$2
  shift 3
  local got=0
  "$wine" "$@" >"$scratch/out" 2>&1 || got=$?
  if [ "$got" -ne "$code" ]; then
    echo "FAIL: $* ended with $got, not $code" >&2
    status=1
  elif ! tr -d '\r' <"$scratch/out" | grep -qF -- "$text"; then
    echo "FAIL: $* did not say '$text':" >&2
    cat "$scratch/out" >&2
    status=1
  fi
}

expect 0 "Usage: duarelle" -- "$duarelle" --help
expect 0 "duarelle 1." -- "$duarelle" --version
expect 2 "unknown option '--bogus'" -- "$duarelle" --bogus
expect 2 "unknown edition 'brasil'" -- "$duarelle" --edition brasil
expect 0 "usage: duarelle-find" -- "$find_tool" --help
expect 2 "unknown option '--bogus'" -- "$find_tool" --bogus 'C:\' KelLauncher.INI
exit $status
