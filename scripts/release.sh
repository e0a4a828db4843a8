#!/usr/bin/env bash
# Makes the release artefacts in build/release/:
#   duarelle_VERSION_amd64.deb           the Linux programs (stripped), desktop entry and icons
#   duarelle-VERSION-windows-x64.zip     duarelle.exe and duarelle-find.exe (stripped), a short
#                                        read-me and the licence
# and prints their sizes. Builds in build/release-linux and build/release-windows (no tests).
#
#   scripts/release.sh [--check]
#
#   --check  also checks the artefacts: the package's files and metadata (dpkg-deb), lintian
#            without errors or warnings, the zip's files, the programs stripped, and that every
#            size README.md states is the built one within 5 % (scripts/readme-figures.sh writes
#            them anew); nothing is installed
#   --help   print this help and end
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }
check=no
for argument in "$@"; do
  case "$argument" in
    --help | -h) usage; exit 0 ;;
    --check) check=yes ;;
    *) echo "$0: unknown option $argument" >&2; usage >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh build
scripts/install-deps.sh windows
scripts/install-deps.sh release

version=$(sed -n 's/^project(duarelle VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
out=$PWD/build/release
mkdir -p "$out"

# --- Linux: the .deb ---
cmake -S . -B build/release-linux -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DDUARELLE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release-linux --target duarelle duarelle-find duarelle_docs
(cd build/release-linux && cpack -G DEB -B "$out/cpack" >/dev/null)
deb=$out/duarelle_${version}_amd64.deb
mv "$out/cpack/$(basename "$deb")" "$deb"
rm -rf "$out/cpack"

# --- Windows: the zip ---
# The tool chain is read at a build folder's first configure only (CMake warns of it after).
toolchain=()
[ -f build/release-windows/CMakeCache.txt ] || toolchain=(--toolchain cmake/mingw-w64.cmake)
cmake -S . -B build/release-windows -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  "${toolchain[@]}" -DDUARELLE_BUILD_TESTS=OFF >/dev/null
cmake --build build/release-windows --target duarelle_win32 duarelle-find
zip_name=duarelle-$version-windows-x64
stage=$out/$zip_name
rm -rf "$stage" "$stage.zip"
mkdir -p "$stage"
for exe in duarelle.exe duarelle-find.exe; do
  x86_64-w64-mingw32-strip -o "$stage/$exe" "build/release-windows/$exe"
done
crlf() { sed 's/\r*$/\r/'; }
sed "s/@VERSION@/$version/" packaging/windows-readme.txt | crlf >"$stage/README.txt"
crlf <LICENSE >"$stage/LICENSE.txt"
(cd "$out" && zip -q -X -r "$zip_name.zip" "$zip_name")
rm -rf "$stage"

size() { stat -c %s "$1" | awk '{ printf "%.2f MB (%d bytes)", $1 / 1e6, $1 }'; }
echo "Release artefacts in $out:"
echo "  $(basename "$deb")  $(size "$deb")"
echo "  $zip_name.zip  $(size "$out/$zip_name.zip")"
[ "$check" = yes ] || exit 0

# --- checks ---
status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}
contents=$(dpkg-deb --contents "$deb" | awk '{ print $6 }')
for file in ./usr/bin/duarelle ./usr/bin/duarelle-find ./usr/share/applications/duarelle.desktop \
  ./usr/share/icons/hicolor/48x48/apps/duarelle.png ./usr/share/icons/hicolor/256x256/apps/duarelle.png \
  ./usr/share/icons/hicolor/scalable/apps/duarelle.svg ./usr/share/doc/duarelle/copyright \
  ./usr/share/doc/duarelle/changelog.gz ./usr/share/doc/duarelle/README.md \
  ./usr/share/man/man1/duarelle.1.gz ./usr/share/man/man1/duarelle-find.1.gz; do
  grep -qxF "$file" <<<"$contents" || fail "the package lacks $file"
done
[ "$(dpkg-deb --field "$deb" Package)" = duarelle ] || fail "the package is not named duarelle"
[ "$(dpkg-deb --field "$deb" Version)" = "$version" ] || fail "the package's version is not $version"
grep -q libx11 <<<"$(dpkg-deb --field "$deb" Depends)" || fail "the package does not depend on libx11"
# shellcheck source=lib/scratch.sh
source scripts/lib/scratch.sh
scratch_make release
unpacked=$scratch
dpkg-deb --extract "$deb" "$unpacked/deb"
for program in duarelle duarelle-find; do
  file "$unpacked/deb/usr/bin/$program" | grep -q ', stripped' || fail "usr/bin/$program is not stripped"
done
"$unpacked/deb/usr/bin/duarelle" --version | grep -qxF "duarelle $version" ||
  fail "the packaged duarelle does not say its version"
# Errors and warnings fail; notes are shown.
if ! lintian --fail-on error,warning --tag-display-limit 0 "$deb"; then
  fail "lintian found errors or warnings in $(basename "$deb")"
fi

unzip -q "$out/$zip_name.zip" -d "$unpacked/zip"
for file in duarelle.exe duarelle-find.exe README.txt LICENSE.txt; do
  [ -s "$unpacked/zip/$zip_name/$file" ] || fail "the zip lacks $zip_name/$file"
done
for exe in duarelle.exe duarelle-find.exe; do
  if x86_64-w64-mingw32-objdump -h "$unpacked/zip/$zip_name/$exe" | grep -q '\.debug_'; then
    fail "$exe in the zip is not stripped"
  fi
done
# Every size the README states is the one built, within 5 % (scripts/readme-figures.sh writes
# them anew).
# shellcheck source=lib/figures.sh
source scripts/lib/figures.sh
while read -r name built; do
  stated=$(figures_stated "$name")
  [ -n "$stated" ] || fail "the README states no size for $name (mark <!--$name-->)"
  for value in $stated; do
    if ! awk -v s="$value" -v b="$built" 'BEGIN { d = (s - b) / b; exit !(d <= 0.05 && d >= -0.05) }'; then
      fail "the README says $value MB for $name, the build is $(figures_rounded "$built") MB (scripts/readme-figures.sh writes the figures anew)"
    fi
  done
done < <(figures_sizes "$deb" "$out/$zip_name.zip")
[ $status -eq 0 ] && echo "Release artefacts checked: package files, lintian without errors or warnings, zip files, stripped programs, the README's sizes."
exit $status
