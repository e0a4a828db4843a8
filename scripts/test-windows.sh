#!/usr/bin/env bash
# Installs what is missing, cross-builds the Windows preset with MinGW-w64 and runs every test
# under Wine, in a fresh Wine prefix of its own that is removed afterwards. Then checks that
# duarelle.exe (once it is built) stands alone and carries its manifest and icon.
#   scripts/test-windows.sh        (DUARELLE_JUNIT=FILE also writes the results there)
set -euo pipefail
case "${1:-}" in
  --help | -h) sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; exit 0 ;;
  "") ;;
  *) echo "$0: takes no arguments" >&2; sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0" >&2; exit 2 ;;
esac
cd "$(dirname "$0")/.."

scripts/install-deps.sh test    # cmake, ninja, GoogleTest; Xvfb, openbox, xdotool for the windowed runs
scripts/install-deps.sh windows

# shellcheck source=lib/wineprefix.sh
source scripts/lib/wineprefix.sh
# shellcheck source=lib/scratch.sh
source scripts/lib/scratch.sh
scratch_make wine
# Only this prefix's wineserver is stopped (the private X server goes after it).
scratch_at_exit wineprefix_stop
wineprefix_use "$scratch"

# Tests that open windows get a private X server; console tests need no display at all. With a
# window manager Wine shows a window at once; without one, each showing waits seconds for it.
unset DISPLAY
# shellcheck source=lib/xsession.sh
source scripts/lib/xsession.sh
xsession_start --size 1024x768
xsession_start_wm

echo "Preparing a Wine prefix in $WINEPREFIX"
wineprefix_boot

cmake --preset windows
cmake --build --preset windows
ctest --preset windows ${DUARELLE_JUNIT:+--output-junit "$DUARELLE_JUNIT"}

# duarelle.exe must need nothing but Windows itself, and carry its manifest and its icon.
exe=$(find build/windows -name duarelle.exe -type f -print -quit)
if [ -z "$exe" ]; then
  echo "duarelle.exe is not built yet: its check is skipped."
  exit 0
fi
headers=$(x86_64-w64-mingw32-objdump -p "$exe")
status=0
system_dlls='^(kernel32|user32|gdi32|advapi32|shell32|ole32|oleaut32|comctl32|comdlg32|shcore|uxtheme|dwmapi|imm32|winmm|msimg32|version|msvcrt|ucrtbase|api-ms-win-[a-z0-9-]+)\.dll$'
while read -r dll; do
  if ! grep -qiE "$system_dlls" <<<"$dll"; then
    echo "duarelle.exe imports $dll, which is not part of Windows" >&2
    status=1
  fi
done < <(sed -n 's/^\s*DLL Name: //p' <<<"$headers")
# Resource types: 0x18 manifest, 0x0e icon group (named MAINICON).
if ! grep -qE '^[0-9a-f]+ +Entry: ID: 0x000018,' <<<"$headers"; then
  echo "duarelle.exe carries no manifest" >&2
  status=1
fi
if ! grep -qE '^[0-9a-f]+ +Entry: ID: 0x00000e,' <<<"$headers" ||
  ! grep -qE 'Entry: name: .*: MAINICON,' <<<"$headers"; then
  echo "duarelle.exe carries no MAINICON icon" >&2
  status=1
fi
if ! grep -qE 'Subsystem\s+00000002' <<<"$headers"; then
  echo "duarelle.exe is not a GUI program" >&2
  status=1
fi
[ $status -eq 0 ] && echo "duarelle.exe: system DLLs only, manifest and icon present."
exit $status
