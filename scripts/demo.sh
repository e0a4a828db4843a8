#!/usr/bin/env bash
# Tries the launcher on a made-up machine: a data folder with both editions installed on its
# drive C: and the game client's registry key, then starts the launcher on it.
#
#   scripts/demo.sh [--empty-drive] [--prepare-only] [DIR]
#
#   DIR             the demo folder, empty or new (default: a new temporary folder)
#   --empty-drive   the client's key but no installation: the launcher says no version was found
#   --prepare-only  only lay the demo machine out in DIR (which must then be given); start nothing
#
# The stand-in KelLauncher.exe of each edition appends a line to started.log in the demo folder.
# Without a usable display the launcher runs on a private Xvfb and a screenshot is saved.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)

crlf() { sed 's/$/\r/'; }

# The client's registry key: the launcher copies an edition into it, and never creates it.
write_registry() {
  local root=$1
  crlf >"$root/registry.reg" <<'REG'
REGEDIT4

[HKEY_LOCAL_MACHINE\Software]

[HKEY_LOCAL_MACHINE\Software\Kelvora]

[HKEY_LOCAL_MACHINE\Software\Kelvora\SkarrowWC]
"BuddyIP"="buddy.latino.skarrow.invalid"
"Version"=dword:000001b0
REG
}

# One installation: the client's INI file and a stand-in for its launcher.
write_installation() {
  local root=$1 folder=$2 edition=$3 broker=$4 notice=$5
  mkdir -p "$folder"
  crlf >"$folder/KelLauncher.INI" <<INI
[KelLauncher]
Ip=$broker
Url_Fetch=http://fetch.$edition.skarrow.invalid/fetch/fetch.dll
[Skarrow]
Url_Notice=$notice
INI
  local log
  log=$(printf '%q' "$root/started.log")
  cat >"$folder/KelLauncher.exe" <<EXE
#!/bin/sh
# Stand-in for the game client's launcher: tells that it was started, and from where.
echo "KelLauncher started: $edition (\$0)" >>$log
echo "KelLauncher started: $edition (\$0)"
EXE
  chmod 755 "$folder/KelLauncher.exe"
}

prepare() {
  local root=$1 installations=$2
  mkdir -p "$root/drive_c"
  write_registry "$root"
  if [ "$installations" = yes ]; then
    write_installation "$root" "$root/drive_c/Juegos/Skarrow WC Latino" latino \
      broker.latino.skarrow.invalid http://www.latino.skarrow.invalid/fetch_note/note.htm
    write_installation "$root" "$root/drive_c/Program Files/Skarrow Internacional" intl \
      broker.intl.skarrow.invalid http://member.intl.skarrow.invalid/fetch_note/note_wc.htm
  fi
}

usage() {
  echo "usage: $0 [--empty-drive] [--prepare-only] [DIR]" >&2
  exit 2
}

installations=yes
prepare_only=no
root=
for argument in "$@"; do
  case "$argument" in
    --empty-drive) installations=no ;;
    --prepare-only) prepare_only=yes ;;
    -*) usage ;;
    *) [ -z "$root" ] || usage; root=$argument ;;
  esac
done
if [ "$prepare_only" = yes ] && [ -z "$root" ]; then
  echo "$0: --prepare-only needs the folder to lay the demo machine out in" >&2
  usage
fi
# Never over a data folder in use: its registry would be replaced.
if [ -n "$root" ] && [ -e "$root/registry.reg" ]; then
  echo "$0: $root already holds a registry.reg; give a new or empty folder" >&2
  exit 2
fi

[ -n "$root" ] || root=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-demo.XXXXXX")
prepare "$root" "$installations"
[ "$prepare_only" = yes ] && exit 0
echo "Demo machine: $root"
if [ "$installations" = yes ]; then
  echo "  drive C: $root/drive_c (two installations), registry: $root/registry.reg"
else
  echo "  drive C: $root/drive_c (no installation: the launcher says no version was found)"
fi
DUARELLE_ROOT=$root "$here/run.sh"
if [ -s "$root/started.log" ]; then
  echo "Started by the launcher:"
  cat "$root/started.log"
fi
