# shellcheck shell=bash
# A fresh Wine prefix of a script's own, with an empty home folder: a prefix links its user
# folders into HOME, and a drive search under Wine would walk them. Source this file, then:
#
#   wineprefix_use DIR   exports HOME=DIR/home, WINEPREFIX=DIR/prefix and quiet, 64-bit settings
#   wineprefix_boot      makes the prefix (its log: DIR/wineboot.log) and waits until Wine is done
#   wineprefix_stop      ends this prefix's wineserver; for the script's EXIT trap, safe to call
#                        before wineprefix_use
#   wineprefix_remove_server_folders PREFIX
#                        removes the server folders that Wine and the launcher's lock made for
#                        PREFIX (server-DEV-INODE below /tmp/.wine-UID and below the folder its
#                        `wineserver` file names), once its server has ended
#
# DIR is the script's own scratch folder; removing it is the script's business.

WINEPREFIX_DIR=

wineprefix_use() {
  WINEPREFIX_DIR=$1
  mkdir -p "$WINEPREFIX_DIR/home"
  export HOME="$WINEPREFIX_DIR/home" WINEPREFIX="$WINEPREFIX_DIR/prefix" WINEARCH=win64
  export WINEDEBUG=-all
  # No Mono or Gecko: nothing here needs them, and their installers would ask.
  export WINEDLLOVERRIDES="mscoree,mshtml="
}

wineprefix_boot() {
  wineboot -i >"$WINEPREFIX_DIR/wineboot.log" 2>&1
  wineserver -w
}

wineprefix_stop() {
  [ -n "$WINEPREFIX_DIR" ] || return 0
  WINEPREFIX="$WINEPREFIX_DIR/prefix" wineserver -k 2>/dev/null || true
}

wineprefix_remove_server_folders() {
  local name base
  name=$(printf 'server-%x-%x' "$(stat -c %d "$1")" "$(stat -c %i "$1")") || return 0
  rm -rf "/tmp/.wine-$(id -u)/$name"
  base=$(cat "$1/wineserver" 2>/dev/null) || return 0
  case "$base" in */* | '' | . | ..) return 0 ;; esac
  rm -rf "${TMPDIR:-/tmp}/$base/$name"
  rmdir "${TMPDIR:-/tmp}/$base" 2>/dev/null || true
}
