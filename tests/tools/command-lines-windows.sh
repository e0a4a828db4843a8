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

# CODE TEXT -- COMMAND...: the exit code, and a fixed text of its output and error together,
# written to a file as Windows writes text: every line of the program's ends in CR LF (Wine's own
# lines, "wine: ..." and "NNNN:fixme:...", are not the program's).
expect() {
  local code=$1 text=$2
  shift 3
  local got=0
  "$wine" "$@" >"$scratch/out" 2>&1 || got=$?
  grep -avE '^(wine: |[0-9a-f]+:(fixme|err|warn|trace):)' "$scratch/out" >"$scratch/program"
  if [ "$got" -ne "$code" ]; then
    echo "FAIL: $* ended with $got, not $code" >&2
    status=1
  elif ! grep -a $'\r$' "$scratch/program" | grep -qF -- "$text"; then
    echo "FAIL: $* did not say '$text' on a line ending in CR LF:" >&2
    od -c "$scratch/out" | head -20 >&2
    status=1
  elif grep -qav $'\r$' "$scratch/program"; then
    echo "FAIL: $* wrote lines without CR:" >&2
    grep -nav $'\r$' "$scratch/program" | od -c | head -10 >&2
    status=1
  fi
}

expect 0 "Usage: duarelle" -- "$duarelle" --help
expect 0 "duarelle 1." -- "$duarelle" --version
# An answer nobody can read is said on standard error and is no success (without a display, so
# that no message box stands in for the closed output).
got=0
env -u DISPLAY "$wine" "$duarelle" --version >&- 2>"$scratch/err" || got=$?
if [ "$got" -ne 1 ] || ! grep -qF "cannot write the answer" "$scratch/err"; then
  echo "FAIL: --version to a closed output ended with $got, saying:" >&2
  cat "$scratch/err" >&2
  status=1
fi
expect 2 "unknown option '--bogus'" -- "$duarelle" --bogus
expect 2 "unknown edition 'brasil'" -- "$duarelle" --edition brasil
expect 0 "usage: duarelle-find" -- "$find_tool" --help
expect 2 "unknown option '--bogus'" -- "$find_tool" --bogus 'C:\' KelLauncher.INI
exit $status
