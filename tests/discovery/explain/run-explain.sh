#!/usr/bin/env bash
# duarelle-find --explain on a small drive of installation files, against the expected blocks.
#   run-explain.sh TOOL [WINE]
# Without WINE the tool is the Linux one and the drive folder stands for C:\. With WINE the tool
# is the Windows one: the drive is copied into a folder of the Wine prefix's drive C: and the
# tool searches that folder, so the paths in the blocks gain that folder.
set -euo pipefail
here=$(dirname "$(realpath "$0")")
# shellcheck source=../../../scripts/lib/usage.sh
source "$here/../../../scripts/lib/usage.sh"
usage_positional "$@"
# shellcheck source=../../../scripts/lib/scratch.sh
source "$here/../../../scripts/lib/scratch.sh"

tool=$1
wine=${2:-}
scratch_make explain

if [ -z "$wine" ]; then
  cp -R "$here/drive" "$scratch/drive"
  run() { "$tool" "$@"; }
  folder="$scratch/drive"
  missing="$scratch/missing"
  prefix='C:\'
else
  drive_c="${WINEPREFIX:-$HOME/.wine}/drive_c"
  name=$(basename "$scratch")
  cp -R "$here/drive" "$drive_c/$name"
  scratch_at_exit 'rm -rf "${drive_c:?}/$name"'
  # The Windows program writes text lines ending in CR LF.
  run() { "$wine" "$tool" "$@" | tr -d '\r'; }
  folder="C:\\$name"
  missing="C:\\$name-missing"
  prefix="C:\\$name\\"
fi

# The expected blocks name the drive root as C:\; under Wine the search starts in a folder.
while IFS= read -r line; do
  case "$line" in
    'C:\'*) printf '%s%s\n' "$prefix" "${line#'C:\'}" ;;
    '  Location: C:\'*) printf '  Location: %s%s\n' "$prefix" "${line#'  Location: C:\'}" ;;
    *) printf '%s\n' "$line" ;;
  esac
done <"$here/expected.txt" >"$scratch/expected"

status=0
run --explain "$folder" >"$scratch/got" 2>"$scratch/err" || status=$?
if [ "$status" -ne 0 ] || ! diff -u "$scratch/expected" "$scratch/got"; then
  echo "FAIL: --explain gave exit code $status and the output above; errors:" >&2
  cat "$scratch/err" >&2
  exit 1
fi

# A folder that is not there is reported, with exit code 2 and nothing on the output.
status=0
run --explain "$missing" >"$scratch/got" 2>/dev/null || status=$?
if [ "$status" -ne 2 ] || [ -s "$scratch/got" ]; then
  echo "FAIL: --explain of a missing folder gave exit code $status" >&2
  exit 1
fi
echo "--explain: the blocks are as expected"
