#!/usr/bin/env bash
# Installs, through apt-get, the Debian packages that building and testing need and that are
# missing. Needs root (or sudo). Usage: scripts/install-deps.sh [build|test|windows|release|all]
#   build    what building the Linux program needs
#   test     that, and the private X server, its tools and clang for the tests
#   windows  the MinGW-w64 tool chain and Wine
#   release  what making and checking the release artefacts needs (dpkg-deb, lintian, zip)
#   all      everything (the default)
set -euo pipefail

what=${1:-all}
[ $# -le 1 ] || { echo "$0: one argument at most" >&2; exit 2; }

build_packages=(cmake ninja-build g++ pkg-config libgtest-dev googletest libstb-dev
  libx11-dev libxext-dev libxrandr-dev libxtst-dev libfontconfig-dev fonts-liberation fonts-dejavu-core)
# libdbus: the windows' accessible objects on the desktop's accessibility bus (AT-SPI 2).
build_packages+=(libdbus-1-dev)
desktop_packages=(xvfb xdotool openbox x11-utils imagemagick desktop-file-utils)
# strace slows the drive of the busy-window checks (each directory read made late).
desktop_packages+=(strace)
# xrdb sets the screen density (Xft.dpi) of a private X server; xrandr sets its monitors.
desktop_packages+=(x11-xserver-utils)
# A private session bus with the accessibility bus and registry, and a screen reader's library
# (libatspi through Python) for the accessibility checks.
desktop_packages+=(dbus-daemon dbus-bin at-spi2-core python3-pyatspi)
# The fuzz targets: clang with libFuzzer and the sanitizers' run-time.
fuzz_packages=(clang libclang-rt-14-dev)
windows_packages=(g++-mingw-w64-x86-64-posix mingw-w64-tools binutils-mingw-w64-x86-64 wine wine64)
# The .deb is made by CPack with dpkg-deb (dpkg-shlibdeps names its libraries) and checked by
# lintian; the Windows zip by zip.
release_packages=(dpkg-dev fakeroot lintian zip)

case "$what" in
  build) wanted=("${build_packages[@]}") ;;
  test) wanted=("${build_packages[@]}" "${desktop_packages[@]}" "${fuzz_packages[@]}") ;;
  windows) wanted=("${windows_packages[@]}") ;;
  release) wanted=("${release_packages[@]}") ;;
  all) wanted=("${build_packages[@]}" "${desktop_packages[@]}" "${fuzz_packages[@]}"
    "${windows_packages[@]}" "${release_packages[@]}") ;;
  --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  *) echo "$0: unknown argument $what" >&2; sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 2 ;;
esac

missing=()
for package in "${wanted[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$package")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo_cmd=()
if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
echo "Installing: ${missing[*]}"
"${sudo_cmd[@]}" apt-get update -q
DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y -q "${missing[@]}"
