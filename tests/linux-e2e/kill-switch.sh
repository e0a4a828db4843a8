#!/usr/bin/env bash
# The Linux program's switch of the client's key killed at each of its registry writes: the next
# start leaves the client's key wholly one edition's.
#   kill-switch.sh DUARELLE
# Both editions are recorded and the client's key is on Latino. `duarelle --edition
# internacional` writes the registry file three times (the record of the switch, the seven values,
# the record emptied), each a rename of a whole new file; a run is killed (strace sends SIGKILL) as
# it makes each of those renames, and the next start, `--edition latino` with the clients gone (its
# own start refused before any write, its box then closed), must finish what the killed run left.
# On a private X display; nothing here depends on timing.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -euo pipefail

duarelle=$(realpath "$1")
for tool in strace Xvfb xdotool; do
  command -v "$tool" >/dev/null || { echo "kill-switch needs $tool" >&2; exit 1; }
done

# shellcheck source=../../scripts/lib/scratch.sh
source "$(dirname "$0")/../../scripts/lib/scratch.sh"
scratch_make kill-switch
app_pid=
end_app() { if [ -n "$app_pid" ]; then { kill "$app_pid" && wait "$app_pid"; } 2>/dev/null || true; fi; }
scratch_at_exit end_app
# shellcheck source=../../scripts/lib/xsession.sh
source "$(dirname "$0")/../../scripts/lib/xsession.sh"
xsession_start --size 800x600 || exit 1

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

root=$scratch/root
drive_c=$root/drive_c
clients_in() {
  for folder in Latino Inter; do
    mkdir -p "$drive_c/Juegos/$folder"
    printf '#!/bin/sh\nexit 0\n' >"$drive_c/Juegos/$folder/KelLauncher.exe"
    chmod +x "$drive_c/Juegos/$folder/KelLauncher.exe"
  done
}
clients_out() { rm -f "$drive_c"/Juegos/*/KelLauncher.exe; }

key() { # NAME FOLDER TAG BUDDY BROKER VERSION
  printf '\r\n[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\%s]\r\n"Location"="%s"\r\n' "$1" "$2"
  for name in Url_Fetch Url_Notice Url_ForgotPwd Url_Signup; do
    printf '"%s"="http://%s.%s.invalid/"\r\n' "$name" "$name" "$3"
  done
  printf '"IP"="%s"\r\n"BuddyIP"="%s"\r\n"Version"=dword:%08x\r\n' "$5" "$4" "$6"
}
{
  printf 'REGEDIT4\r\n'
  key 'SkarWC\Latino' 'C:\\Juegos\\Latino\\' lat buddy.latino.skarrow.invalid broker.latino.skarrow.invalid 432
  key 'SkarWC\Internacional' 'C:\\Juegos\\Inter\\' int buddy.intl.skarrow.invalid broker.intl.skarrow.invalid 400
  key SkarrowWC 'C:\\Juegos\\Latino\\' lat buddy.latino.skarrow.invalid broker.latino.skarrow.invalid 432
} >"$scratch/start.reg"

# section NAME: the value lines of the key Software\Kelvora\NAME, sorted.
section() {
  tr -d '\r' <"$root/registry.reg" |
    awk -v key="[HKEY_LOCAL_MACHINE\\Software\\Kelvora\\$1]" \
      'index($0, "[") == 1 { in_key = ($0 == key); next } in_key && NF' | sort
}
copied() { section "$1" | grep -E '^"(Location|BuddyIP|IP|Url_Fetch|Url_ForgotPwd|Url_Notice|Version)"='; }

mkdir -p "$root"
cp "$scratch/start.reg" "$root/registry.reg"
latino_values=$(copied 'SkarWC\Latino')
inter_values=$(copied 'SkarWC\Internacional')
signup=$(section SkarrowWC | grep '^"Url_Signup"=')

run_switch() { # [INJECTION...]
  # strace ends as its tracee did: killed where the injection killed it (exit 137). The subshell,
  # which does not end in it, reports the kill into the log.
  (
    # The leak checker of a sanitizer build cannot run under ptrace; every other run has it.
    DUARELLE_ROOT=$root ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0" \
      strace -f -qq -o /dev/null "$@" "$duarelle" --edition internacional
    exit $?
  ) >>"$scratch/runs.log" 2>&1
}
clients_in
run_switch || fail "the switch without a kill failed"
[ "$(copied SkarrowWC)" = "$inter_values" ] || fail "the switch without a kill did not switch"

for step in 1 2 3; do
  cp "$scratch/start.reg" "$root/registry.reg"
  clients_in
  code=0
  run_switch -e trace=renameat,rename,renameat2 \
    -e "inject=renameat,rename,renameat2:signal=SIGKILL:when=$step" || code=$?
  [ "$code" -eq 137 ] || fail "rename $step: the run was not killed (exit $code)"
  clients_out
  DUARELLE_ROOT=$root "$duarelle" --edition latino >>"$scratch/runs.log" 2>&1 &
  app_pid=$!
  # Its start refused, it shows the failure in a box of its own: the keys were read by then.
  timeout 60 xdotool search --sync --onlyvisible --name '^Duarelle$' >/dev/null 2>&1 ||
    fail "rename $step: the next start showed no box"
  end_app
  app_pid=
  client=$(copied SkarrowWC)
  if [ "$client" != "$latino_values" ] && [ "$client" != "$inter_values" ]; then
    fail "rename $step: the client's key mixes the editions:"$'\n'"$client"
  fi
  [ "$step" = 1 ] || [ "$client" = "$inter_values" ] ||
    fail "rename $step: the recorded switch was not finished"
  [ "$(section SkarrowWC | grep '^"Url_Signup"=')" = "$signup" ] ||
    fail "rename $step: the client's own value was changed"
  [ "$(copied 'SkarWC\Latino')" = "$latino_values" ] || fail "rename $step: the Latino key changed"
  [ "$(copied 'SkarWC\Internacional')" = "$inter_values" ] ||
    fail "rename $step: the Internacional key changed"
  record=$(section SkarWC | grep '^"WriteInProgress"=' || true)
  [ -z "$record" ] || [ "$record" = '"WriteInProgress"=hex:' ] ||
    fail "rename $step: the record was left: $record"
done

[ "$status" -eq 0 ] && echo "kill-switch: 3 kills, each mended by the next start"
exit "$status"
