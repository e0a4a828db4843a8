#!/usr/bin/env bash
# Two file systems below drive C: that number their folders alike (two fresh tmpfs, as two fresh
# disks do): the drive backend keeps their folders apart, and the search finds an installation on
# each.
#   two-file-systems.sh CONFORMANCE_TESTS DUARELLE_FIND [WINE]
# With WINE, the Windows programs run under it, in a fresh prefix with a Wine server of its own.
# Runs in a private mount namespace (made with unshare: as root, or as a user's own root where
# the system allows it), so that the mounts are seen by nothing else; where none can be made,
# the check is skipped (exit 77).
set -euo pipefail
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
[ $# -ge 2 ] || usage_refuse "needs CONFORMANCE_TESTS and DUARELLE_FIND"

if [ -z "${DUARELLE_TEST_OUTER_MOUNTS:-}" ]; then
  outer=$(readlink /proc/self/ns/mnt)
  for namespace in "unshare -m --propagation private" "unshare -m -r --propagation private"; do
    # shellcheck disable=SC2086
    if $namespace true 2>/dev/null; then
      # shellcheck disable=SC2086
      DUARELLE_TEST_OUTER_MOUNTS=$outer exec $namespace bash "$0" "$@"
    fi
  done
  echo "no private mount namespace can be made here: skipped"
  exit 77
fi
export DUARELLE_TEST_OUTER_MOUNTS
[ "$(readlink /proc/self/ns/mnt)" != "$DUARELLE_TEST_OUTER_MOUNTS" ] || {
  echo "FAIL: not in a mount namespace of its own" >&2
  exit 1
}

tests=$(realpath "$1")
find=$(realpath "$2")
wine=${3:-}
here=$(dirname "$0")
scratch=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-two-fs.XXXXXX")
cleanup() {
  if [ -n "$wine" ]; then wineprefix_stop; fi
  if [ -n "${drive:-}" ]; then
    umount -l "$drive/Juegos/A" "$drive/Juegos/B" "$scratch/disk1" "$scratch/disk2" 2>/dev/null || true
  fi
  rm -rf "$scratch"
}
trap cleanup EXIT

if [ -n "$wine" ]; then
  # shellcheck source=../../scripts/lib/wineprefix.sh
  source "$here/../../scripts/lib/wineprefix.sh"
  wineprefix_use "$scratch"
  wineprefix_boot
  drive=$WINEPREFIX/drive_c
  run() { "$wine" "$@"; }
  suite='*TwoFileSystems*/Win32'
else
  drive=$scratch/drive
  run() { "$@"; }
  suite='*TwoFileSystems*/Posix'
fi

status=0
# The backend's own case.
output=$(run "$tests" --gtest_filter="$suite" 2>&1) || status=1
if ! grep -q '\[  PASSED  \] 1 test' <<<"$output" || grep -q '\[  SKIPPED \]' <<<"$output"; then
  echo "FAIL: the conformance case did not pass here:" >&2
  echo "$output" >&2
  status=1
fi

# The whole search: one installation on each file system, at the same inode numbers; the file
# systems mounted below the drive, and elsewhere with links to them (as a second disk usually is).
mkdir -p "$drive/Juegos/A" "$drive/Juegos/B" "$drive/Enlaces" "$scratch/disk1" "$scratch/disk2"
for top in "$drive/Juegos/A" "$drive/Juegos/B" "$scratch/disk1" "$scratch/disk2"; do
  mount -t tmpfs -o size=1m duarelle-test "$top"
  mkdir "$top/Game"
  printf '[KelLauncher]\r\n' >"$top/Game/KelLauncher.INI"
done
ln -s "$scratch/disk1" "$drive/Enlaces/A"
ln -s "$scratch/disk2" "$drive/Enlaces/B"
if [ "$(stat -c %i "$drive/Juegos/A/Game")" != "$(stat -c %i "$drive/Juegos/B/Game")" ]; then
  echo "note: the two Game folders did not get one inode number; the check is weaker" >&2
fi
expect() { printf 'C:\\%s\\A\\Game\\KelLauncher.INI\nC:\\%s\\B\\Game\\KelLauncher.INI\n' "$1" "$1"; }
if [ -n "$wine" ]; then
  found=$(for top in Enlaces Juegos; do run "$find" "C:\\$top" KelLauncher.INI; done | tr -d '\r')
else
  found=$("$find" "$drive" KelLauncher.INI)
fi
expected=$(expect Enlaces; expect Juegos)
if [ "$found" != "$expected" ]; then
  printf 'FAIL: the search found:\n%s\nwhere it should find:\n%s\n' "$found" "$expected" >&2
  status=1
fi
[ $status -eq 0 ] && echo "two file systems: both folders kept apart, both installations found"
exit $status
