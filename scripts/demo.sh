#!/usr/bin/env bash
# Tries the launcher on a made-up machine: both editions installed on its drive C: and the game
# client's registry key, then starts the launcher on it.
#
#   scripts/demo.sh [--wine] [--empty-drive] [--prepare-only] [DIR]
#   scripts/demo.sh --clean [DIR]
#
#   DIR             the demo folder, new or empty (default: a new temporary folder)
#   --wine          the Windows program under Wine: DIR holds a fresh Wine prefix (DIR/prefix)
#                   whose drive C: gets the installations and whose registry the client's key;
#                   duarelle.exe is built and started there
#   --empty-drive   the client's key but no installation: the launcher says no version was found
#   --prepare-only  only lay the demo machine out in DIR (which must then be given), say how to
#                   start the launcher on it, and start nothing
#   --clean         remove what demos left: DIR, or without DIR every demo folder made in the
#                   temporary folder (${TMPDIR:-/tmp}/duarelle-demo.*); only folders a demo made
#                   (they hold .duarelle-demo) are removed, a Wine prefix's server ended first
#   --help          print this help and end
#
# Each installation's KelLauncher.exe is a stand-in that notes that it was started, as what and
# in which folder: on Linux a script adding a line to DIR/started.log, under Wine a small Windows
# program writing KelLauncher.started beside itself. The demo shows what was started at the end
# (under Wine once the stand-in has ended, 30 s at most), and where it left its folder and how big.
# Without a usable display the launcher runs on a private Xvfb and a screenshot is saved in DIR.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
source_dir=$(dirname "$here")

usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }
refuse() {
  echo "$0: $1" >&2
  usage >&2
  exit 2
}

crlf() { sed 's/$/\r/'; }

latino_dir='Juegos/Skarrow WC Latino'
inter_dir='Program Files/Skarrow Internacional'
# The client's key names the Latino edition at the version the client has updated itself to.
client_version=432

# The Linux program's registry: the client's key, which the launcher never creates.
write_registry() {
  local root=$1
  crlf >"$root/registry.reg" <<REG
REGEDIT4

[HKEY_LOCAL_MACHINE\\Software]

[HKEY_LOCAL_MACHINE\\Software\\Kelvora]

[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\SkarrowWC]
"BuddyIP"="buddy.latino.skarrow.invalid"
"Version"=dword:$(printf '%08x' "$client_version")
REG
}

# One installation's INI file: FOLDER EDITION BROKER NOTICE.
write_ini() {
  mkdir -p "$1"
  crlf >"$1/KelLauncher.INI" <<INI
[KelLauncher]
Ip=$3
Url_Fetch=http://fetch.$2.skarrow.invalid/fetch/fetch.dll
[Skarrow]
Url_Notice=$4
INI
}

# A Linux stand-in for the client's launcher: tells that it was started, as what and where.
write_linux_stand_in() {
  local folder=$1 edition=$2 log
  log=$(printf '%q' "$root/started.log")
  cat >"$folder/KelLauncher.exe" <<EXE
#!/bin/sh
# Stand-in for the game client's launcher: tells that it was started, as what and in which folder.
echo "KelLauncher started: $edition (\$0), in \$(pwd)" >>$log
echo "KelLauncher started: $edition (\$0), in \$(pwd)"
EXE
  chmod 755 "$folder/KelLauncher.exe"
}

# Both installations below DRIVE_C, their launchers made by STAND_IN FOLDER EDITION.
write_installations() {
  local drive_c=$1 stand_in=$2
  write_ini "$drive_c/$latino_dir" latino broker.latino.skarrow.invalid \
    http://www.latino.skarrow.invalid/fetch_note/note.htm
  "$stand_in" "$drive_c/$latino_dir" latino
  write_ini "$drive_c/$inter_dir" intl broker.intl.skarrow.invalid \
    http://member.intl.skarrow.invalid/fetch_note/note_wc.htm
  "$stand_in" "$drive_c/$inter_dir" intl
}

wine=
windows_build=$source_dir/build/windows
copy_windows_stand_in() { cp "$windows_build/tests/wine-e2e/e2e_kel_launcher.exe" "$1/KelLauncher.exe"; }

prepare_linux() {
  mkdir -p "$root/drive_c"
  write_registry "$root"
  [ "$installations" = no ] || write_installations "$root/drive_c" write_linux_stand_in
}

prepare_wine() {
  echo "Making a fresh Wine prefix in $root/prefix (a minute or so the first time)..."
  wineprefix_use "$root"
  wineprefix_boot
  # The client's key, in the 32-bit view that the 32-bit client reads.
  local key='HKLM\Software\Kelvora\SkarrowWC'
  "$wine" reg add "$key" /v BuddyIP /t REG_SZ /d buddy.latino.skarrow.invalid /reg:32 /f >/dev/null
  "$wine" reg add "$key" /v Version /t REG_DWORD /d "$client_version" /reg:32 /f >/dev/null
  [ "$installations" = no ] || write_installations "$WINEPREFIX/drive_c" copy_windows_stand_in
  wineserver -w
}

# What was laid out, and how to start the launcher on it.
tell_layout() {
  local q
  q=$(printf '%q' "$root")
  echo "Demo machine laid out in $root:"
  if [ "$with_wine" = yes ]; then
    echo "  prefix/          a Wine prefix; its registry holds the client's key (HKLM\\Software\\Kelvora\\SkarrowWC,"
    echo "                   BuddyIP of Latino, Version $client_version)"
    [ "$installations" = no ] || {
      echo "  prefix/drive_c/$latino_dir/      the Latino installation"
      echo "  prefix/drive_c/$inter_dir/  the Internacional installation"
    }
    echo "  home/            the empty home folder the prefix's user folders link to"
  else
    echo "  registry.reg     the client's key (BuddyIP of Latino, Version $client_version)"
    [ "$installations" = no ] || {
      echo "  drive_c/$latino_dir/      the Latino installation"
      echo "  drive_c/$inter_dir/  the Internacional installation"
    }
  fi
  [ "$installations" = yes ] || echo "  (no installation: the launcher will say that no version was found)"
  if [ "$prepare_only" = yes ]; then
    echo "Start the launcher on it:"
    if [ "$with_wine" = yes ]; then
      echo "  WINEPREFIX=$q/prefix WINEDEBUG=-all $wine $(printf %q "$windows_build/duarelle.exe")"
    else
      echo "  DUARELLE_ROOT=$q scripts/run.sh"
    fi
  fi
}

# What a demo leaves, and how to remove it.
tell_left() {
  echo "The demo machine is left in $root ($(du -sh "$root" 2>/dev/null | cut -f1)):" \
    "scripts/demo.sh --clean $(printf '%q' "$root") removes it."
}

# Removes one folder a demo made, ending the Wine server of its prefix first.
clean_one() {
  local folder=$1
  if [ ! -e "$folder/.duarelle-demo" ]; then
    echo "$folder: not a demo folder (no .duarelle-demo in it); left as it is" >&2
    return 1
  fi
  if [ -d "$folder/prefix" ] && command -v wineserver >/dev/null; then
    WINEPREFIX=$folder/prefix wineserver -k 2>/dev/null || true
  fi
  echo "Removing $folder ($(du -sh "$folder" 2>/dev/null | cut -f1))"
  rm -rf "$folder"
}

installations=yes
prepare_only=no
with_wine=no
clean=no
root=
while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h) usage; exit 0 ;;
    --clean) clean=yes ;;
    --empty-drive) installations=no ;;
    --prepare-only) prepare_only=yes ;;
    --wine) with_wine=yes ;;
    --) shift; [ $# -le 1 ] || refuse "one DIR at most"; root=${1:-}; break ;;
    -*) refuse "unknown option $1" ;;
    *) [ -z "$root" ] || refuse "one DIR at most"; root=$1 ;;
  esac
  shift
done
if [ "$clean" = yes ]; then
  [ "$with_wine$installations$prepare_only" = noyesno ] || refuse "--clean takes no other option"
  if [ -n "$root" ]; then
    clean_one "$root"
    exit
  fi
  found=no
  for folder in "${TMPDIR:-/tmp}"/duarelle-demo.*; do
    [ -d "$folder" ] && [ -O "$folder" ] || continue
    found=yes
    clean_one "$folder" || true
  done
  [ $found = yes ] || echo "No demo folder left in ${TMPDIR:-/tmp}."
  exit 0
fi
if [ "$prepare_only" = yes ] && [ -z "$root" ]; then
  refuse "--prepare-only needs the folder to lay the demo machine out in"
fi
# Never over a folder in use (a data folder's registry would be replaced).
if [ -n "$root" ] && [ -e "$root" ]; then
  [ -d "$root" ] || refuse "$root is not a folder"
  [ -z "$(ls -A "$root")" ] || refuse "$root is not empty; give a new or empty folder"
fi

if [ "$with_wine" = yes ]; then
  "$here/install-deps.sh" test >/dev/null
  "$here/install-deps.sh" windows >/dev/null
  wine=$(command -v wine64 || echo /usr/lib/wine/wine64)
  # shellcheck source=lib/wineprefix.sh
  source "$here/lib/wineprefix.sh"
  (cd "$source_dir" && cmake --preset windows >/dev/null &&
    cmake --build --preset windows --target duarelle_win32 e2e_kel_launcher >/dev/null)
fi

[ -n "$root" ] || root=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-demo.XXXXXX")
mkdir -p "$root"
root=$(cd "$root" && pwd)
# The mark by which --clean knows a folder a demo made.
echo "a demo machine of scripts/demo.sh; scripts/demo.sh --clean removes it" >"$root/.duarelle-demo"
if [ "$with_wine" = yes ]; then prepare_wine; else prepare_linux; fi
tell_layout
[ "$prepare_only" = no ] || exit 0
export DUARELLE_SCREENSHOT=${DUARELLE_SCREENSHOT:-$root/screenshot.png}

if [ "$with_wine" = no ]; then
  code=0
  DUARELLE_ROOT=$root "$here/run.sh" || code=$?
  if [ -s "$root/started.log" ]; then
    echo "Started by the launcher:"
    cat "$root/started.log"
  fi
  tell_left
  exit $code
fi

# --- the Windows program under Wine ---
cleanup() {
  screenshot_stop 2>/dev/null || true
  wineprefix_stop
}
trap cleanup EXIT
exe=$windows_build/duarelle.exe
if [ -n "${DISPLAY:-}" ] && command -v xdpyinfo >/dev/null && xdpyinfo >/dev/null 2>&1; then
  "$wine" "$exe" || echo "duarelle.exe ended with exit code $?"
else
  echo "No usable X display: starting duarelle.exe on a private Xvfb instead, to take a screenshot."
  # shellcheck source=lib/xsession.sh
  source "$here/lib/xsession.sh"
  # shellcheck source=lib/screenshot.sh
  source "$here/lib/screenshot.sh"
  screenshot_run --name '^Duarelle$' "$DUARELLE_SCREENSHOT" "$root/launcher.log" -- "$wine" "$exe" ||
    echo "duarelle.exe ended with exit code $?"
fi
# A client the launcher started writes its record while the launcher ends: Wine's server is
# ended only once every program in the prefix has ended (30 s at most).
if ! timeout 30 wineserver -w; then
  echo "A program in the prefix still runs after 30 s; ending Wine's server."
fi
started=$(find "$WINEPREFIX/drive_c" -name KelLauncher.started 2>/dev/null || true)
if [ -n "$started" ]; then
  echo "Started by the launcher:"
  while read -r report; do
    tr -d '\r' <"$report" | sed -n 's/^commandLine=/  /p; s/^directory=/    in the folder /p'
  done <<<"$started"
else
  echo "The launcher started no client."
fi
tell_left
