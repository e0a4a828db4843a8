#!/usr/bin/env bash
# Builds the Linux program (installing what is missing) and starts it on this desktop.
# Without a usable X display it runs the launcher on a private Xvfb instead, shows what the
# launcher says on standard error, saves a screenshot of it as a PNG, prints where, and ends both.
#
#   scripts/run.sh [-- LAUNCHER-OPTIONS...]
#
# Options after "--" go to the launcher (build/linux/duarelle --help lists them).
# The data folder is $DUARELLE_ROOT, else $XDG_DATA_HOME/duarelle (~/.local/share/duarelle).
# DUARELLE_BUILD_DIR builds elsewhere than build/linux; DUARELLE_SCREENSHOT names the PNG.
set -euo pipefail
cd "$(dirname "$0")/.."

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }
launcher_options=()
while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h) usage; exit 0 ;;
    --) shift; launcher_options=("$@"); break ;;
    *) echo "$0: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

display_usable() {
  [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1
}

scripts/install-deps.sh build
if ! display_usable; then
  # Xvfb, openbox, xdotool, xdpyinfo and ImageMagick for the private display.
  scripts/install-deps.sh test
fi

build=${DUARELLE_BUILD_DIR:-build/linux}
cmake --preset linux -B "$build" >/dev/null
cmake --build "$build" --target duarelle
program=$build/duarelle

if display_usable; then
  exec "$program" "${launcher_options[@]}"
fi

if [ -z "${DISPLAY:-}" ]; then
  echo "No X display: DISPLAY is not set."
else
  echo "No usable X display: $DISPLAY cannot be opened."
fi
echo "Starting the launcher on a private Xvfb instead, to take a screenshot."

# shellcheck source=lib/scratch.sh
source scripts/lib/scratch.sh
scratch_make run
work=$scratch
scratch_at_exit screenshot_stop

# shellcheck source=lib/xsession.sh
source scripts/lib/xsession.sh
# shellcheck source=lib/screenshot.sh
source scripts/lib/screenshot.sh
shot=${DUARELLE_SCREENSHOT:-${TMPDIR:-/tmp}/duarelle-$(date +%Y%m%d-%H%M%S).png}
screenshot_run --classname '^duarelle$' "$shot" "$work/launcher.log" -- "$program" "${launcher_options[@]}"
