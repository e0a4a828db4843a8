#!/usr/bin/env bash
# The drive generator at a tiny scale: the same seed makes the same tree, another seed another
# one, every path fits the Windows limit, and the search finds exactly the INI files it reports.
#   drive-generator.sh DUARELLE_DRIVE_GEN DUARELLE_FIND
set -euo pipefail
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
# shellcheck source=../../scripts/lib/scratch.sh
source "$(dirname "$0")/../../scripts/lib/scratch.sh"

gen=$1
find_tool=$2
scratch_make drivegen
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

"$gen" "$scratch/a" 0.002 5 >"$scratch/a.txt"
"$gen" "$scratch/b" 0.002 5 >"$scratch/b.txt"
"$gen" "$scratch/c" 0.002 6 >"$scratch/c.txt"
diff -r "$scratch/a" "$scratch/b" >/dev/null || fail "seed 5 made two different trees"
cmp -s "$scratch/a.txt" "$scratch/b.txt" || fail "seed 5 reported two different trees"
(cd "$scratch/a" && find . | sort) >"$scratch/a.list"
(cd "$scratch/c" && find . | sort) >"$scratch/c.list"
cmp -s "$scratch/a.list" "$scratch/c.list" && fail "seeds 5 and 6 made the same tree"

folders=$(sed -n 's/^folders //p' "$scratch/a.txt")
files=$(sed -n 's/^files //p' "$scratch/a.txt")
[ "$(cd "$scratch/a" && find . -mindepth 1 -type d | wc -l)" -eq "$folders" ] ||
  fail "the folder count reported is not the tree's"
[ "$(cd "$scratch/a" && find . -type f | wc -l)" -eq "$files" ] ||
  fail "the file count reported is not the tree's"
[ -d "$(find "$scratch/a" -type d -name 'KelLauncher.INI' -print -quit)" ] ||
  fail "no folder is named like the INI file"
[ -n "$(find "$scratch/a" -mindepth 1 -type d -name '.*' -print -quit)" ] || fail "no hidden folder"

# "C:\" and the path must stay within the 259 characters Windows allows.
longest=$(cd "$scratch/a" && find . -mindepth 1 | awk '{ n = length($0) - 2 + 3; if (n > m) m = n } END { print m }')
[ "$longest" -le 259 ] || fail "a path of $longest characters"

sed -n 's/^match //p' "$scratch/a.txt" | sort >"$scratch/expected"
[ "$(wc -l <"$scratch/expected")" -ge 3 ] || fail "fewer than three INI files"
"$find_tool" "$scratch/a" KelLauncher.INI | sort >"$scratch/found"
diff -u "$scratch/expected" "$scratch/found" || fail "the search found other INI files than reported"

[ $status -eq 0 ] && echo "drive generator: as expected"
exit $status
