#!/usr/bin/env bash
# Measures the figures README.md states and writes them into it, each where its mark names it
# (`1.03 MB<!--duarelle-stripped-->`): the sizes of the programs, as built and stripped, and of
# the release artefacts (scripts/release.sh makes them), and the launcher's memory at rest
# (medians of three runs of scripts/bench/launcher-memory.sh at 96, 144 and 192 dpi, on Xvfb).
# `scripts/release.sh --check` then finds every size true.
#
#   scripts/readme-figures.sh [--sizes-only]
#
#   --sizes-only  measure and write the sizes only, not the memory
#   --help        print this help and end
set -euo pipefail
cd "$(dirname "$0")/.."
# shellcheck source=lib/usage.sh
source scripts/lib/usage.sh
memory=yes
for argument in "$@"; do
  case "$argument" in
    --help | -h) usage_print; exit 0 ;;
    --sizes-only) memory=no ;;
    *) usage_refuse "unknown option $argument" ;;
  esac
done
# shellcheck source=lib/figures.sh
source scripts/lib/figures.sh

scripts/release.sh
version=$(sed -n 's/^project(duarelle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
deb=build/release/duarelle_${version}_amd64.deb
zip=build/release/duarelle-$version-windows-x64.zip
echo "Sizes (MB):"
while read -r name value; do
  value=$(figures_rounded "$value")
  echo "  $name $value"
  figures_write "$name" "$value"
done < <(figures_sizes "$deb" "$zip")

[ "$memory" = yes ] || exit 0
scripts/install-deps.sh test >/dev/null
cmake --preset linux >/dev/null
cmake --build --preset linux --target duarelle >/dev/null
runs=()
for run in 1 2 3; do
  runs+=("$(scripts/bench/launcher-memory.sh build/linux/duarelle 96 144 192)")
done
echo "Memory at rest (MiB, median of 3):"
for dpi in 96 144 192; do
  value=$(printf '%s\n' "${runs[@]}" | awk -v dpi="$dpi" '$1 == dpi { print $6 }' | sort -n |
    awk '{ v[NR] = $1 } END { printf "%.1f", v[int((NR + 1) / 2)] / 1024 }')
  echo "  rest-$dpi $value"
  figures_write "rest-$dpi" "$value"
done
