#!/usr/bin/env bash
# A switch of the client's key killed at each of its registry writes under Wine, which has no
# registry transactions and stores a write's values one server request at a time: the next start
# leaves the client's key wholly one edition's.
#   kill-switch-e2e.sh DUARELLE_EXE KELLAUNCHER_STAND_IN_EXE [WINE]
# Both editions are recorded and the client's key is on Latino. A first run of
# `duarelle.exe --edition internacional` is traced (strace) to number the launcher's server
# requests and find the ones that set a value. Then, for each of them, a run is killed (strace
# sends SIGKILL) just as it makes that request, and the next start, `--edition latino` with the
# clients gone (so that it writes nothing of its own, its start refused before any write), must
# finish or leave what the killed run left. Nothing here depends on timing.
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -euo pipefail

duarelle=$(realpath "$1")
stand_in=$(realpath "$2")
wine=${3:-$(command -v wine64 || echo /usr/lib/wine/wine64)}

# shellcheck source=lib/session.sh
source "$(dirname "$0")/lib/session.sh"
e2e_needs kill-switch-e2e strace wineboot wineserver python3

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

scratch_make kill-switch
scratch_at_exit wineprefix_stop
# No display: both editions are recorded, so --edition runs without a window, and a box it shows
# cannot wait for a click.
unset DISPLAY
scratch_step "making the Wine prefix"
wineprefix_use "$scratch"
wineprefix_boot
# The server runs on its own, so that it is no child of a traced run.
wineserver -p
drive_c="$WINEPREFIX/drive_c"

reg() { "$wine" reg "$@" 2>/dev/null | tr -d '\r'; }
active_key='HKLM\Software\Kelvora\SkarrowWC'
editions_key='HKLM\Software\Kelvora\SkarWC'
# values KEY: "NAME TYPE DATA" of each value of the key, in the view the program uses. A query
# that fails (a Wine program that could not start on a loaded machine) is asked again, and one
# that keeps failing says so, rather than reading as a key of no values.
values() {
  local shown tries
  for tries in 1 2 3; do
    if shown=$("$wine" reg query "$1" /reg:32 2>"$scratch/reg-error"); then
      printf '%s\n' "$shown" | tr -d '\r' | awk -F '    ' 'NF >= 4 { print $2 " " $3 " " $4 }' | sort
      return 0
    fi
    sleep 1
  done
  echo "could not read $1: $(tr -d '\r' <"$scratch/reg-error")" >&2
  return 1
}

latino='C:\Juegos\Latino\'
inter='C:\Juegos\Inter\'
clients_in() { for folder in Juegos/Latino Juegos/Inter; do mkdir -p "$drive_c/$folder"; cp "$stand_in" "$drive_c/$folder/KelLauncher.exe"; done; }
clients_out() { rm -f "$drive_c"/Juegos/*/KelLauncher.exe; }

# The keys as every run starts from: both editions recorded, the client on Latino at 432.
{
  echo 'REGEDIT4'
  echo
  echo '[-HKEY_LOCAL_MACHINE\Software\Wow6432Node\Kelvora]'
  key() { # NAME FOLDER TAG BUDDY BROKER VERSION
    echo
    echo "[HKEY_LOCAL_MACHINE\\Software\\Wow6432Node\\Kelvora\\$1]"
    echo "\"Location\"=\"${2//\\/\\\\}\""
    for name in Url_Fetch Url_Notice Url_ForgotPwd Url_Signup; do
      echo "\"$name\"=\"http://$name.$3.invalid/\""
    done
    echo "\"IP\"=\"$5\""
    echo "\"BuddyIP\"=\"$4\""
    printf '"Version"=dword:%08x\n' "$6"
  }
  key 'SkarWC\Latino' "$latino" lat buddy.latino.skarrow.invalid broker.latino.skarrow.invalid 432
  key 'SkarWC\Internacional' "$inter" int buddy.intl.skarrow.invalid broker.intl.skarrow.invalid 400
  key SkarrowWC "$latino" lat buddy.latino.skarrow.invalid broker.latino.skarrow.invalid 432
  echo '"Url_Signup"="untouched"'
} >"$scratch/start.reg"
reset_keys() { "$wine" regedit /S "$(winepath -w "$scratch/start.reg" 2>/dev/null)" 2>/dev/null; }

# The seven values a click copies, as the edition's key holds them.
copied() {
  values "$1" | grep -E '^(Location|BuddyIP|IP|Url_Fetch|Url_ForgotPwd|Url_Notice|Version) '
}

scratch_step "setting up the keys"
reset_keys
clients_in
latino_values=$(copied "$editions_key\\Latino")
inter_values=$(copied "$editions_key\\Internacional")
[ "$(copied "$active_key")" = "$latino_values" ] || { echo "the keys could not be set up" >&2; exit 1; }

# --- the traced run: which of the launcher's requests set a value ---
scratch_step "the traced run"
run_traced() { # LOG [INJECTION...]
  local log=$1
  shift
  # strace ends as its tracee did: killed, where the injection killed it (exit 137). The inner
  # shell keeps the outer one from reporting the kill.
  ( (
    cd "$drive_c"
    strace -f -qq -o "$log" -e trace=writev -s 1024 -xx "$@" "$wine" "$duarelle" \
      --edition internacional
  ) ) >/dev/null 2>&1
}
run_traced "$scratch/traced.log" || true
[ "$(copied "$active_key")" = "$inter_values" ] || fail "the traced run did not switch to Internacional"

# The numbers, among the launcher's own writev calls (strace counts them per thread), of the
# requests of the switch that set a value: the request that sets Location to the Internacional
# folder names the kind; the switch runs from the record's write to the record emptied.
mapfile -t steps < <(python3 - "$scratch/traced.log" "$inter" <<'PY'
import re, sys
log, folder = sys.argv[1], sys.argv[2]
u16 = lambda text: "".join("\\x%02x\\x00" % ord(c) for c in text)
calls, main = [], None
for line in open(log, encoding="latin-1"):
    m = re.match(r"(\d+) +writev\(\d+, \[\{iov_base=\"((?:\\x[0-9a-f]{2}){4})", line)
    if not m:
        continue
    main = main or m.group(1)
    if m.group(1) == main:
        calls.append((m.group(2), line))
setting = next(code for code, line in calls if u16("Location") in line and u16(folder) in line)
record = u16("WriteInProgress")
numbers = [i + 1 for i, (code, line) in enumerate(calls) if code == setting]
first = next(i + 1 for i, (code, line) in enumerate(calls) if code == setting and record in line)
last = max(i + 1 for i, (code, line) in enumerate(calls) if code == setting and record in line)
for n in numbers:
    if first <= n <= last:
        print(n)
PY
)
# The record, the seven values, the record emptied.
[ "${#steps[@]}" -eq 9 ] || fail "expected 9 writes in the switch, found ${#steps[@]}: ${steps[*]:-}"

# --- a run killed at each write, then the next start ---
for step in "${steps[@]}"; do
  scratch_step "the run killed at request $step"
  # As every run starts from; an import that a loaded machine cut short is made again.
  for tries in 1 2 3; do
    reset_keys
    [ "$(copied "$editions_key\\Latino")" = "$latino_values" ] &&
      [ "$(copied "$editions_key\\Internacional")" = "$inter_values" ] &&
      [ "$(copied "$active_key")" = "$latino_values" ] && break
    [ "$tries" -lt 3 ] || { echo "the keys could not be set up again" >&2; exit 1; }
  done
  clients_in
  code=0
  run_traced "$scratch/killed.log" -e "inject=writev:signal=SIGKILL:when=$step" || code=$?
  [ "$code" -eq 137 ] || fail "write $step: the run was not killed (exit $code)"
  clients_out
  code=0
  (cd "$drive_c" && exec "$wine" "$duarelle" --edition latino) >/dev/null 2>&1 || code=$?
  [ "$code" -ne 0 ] || fail "write $step: the next start started a client that is not there"
  client=$(copied "$active_key")
  if [ "$client" != "$latino_values" ] && [ "$client" != "$inter_values" ]; then
    fail "write $step: the client's key mixes the editions:"$'\n'"$client"
  fi
  [ "$step" = "${steps[0]}" ] || [ "$client" = "$inter_values" ] ||
    fail "write $step: the recorded switch was not finished"
  [ "$(values "$active_key" | grep '^Url_Signup ')" = "Url_Signup REG_SZ untouched" ] ||
    fail "write $step: the client's own value was changed"
  [ "$(copied "$editions_key\\Latino")" = "$latino_values" ] ||
    fail "write $step: the Latino key changed"
  [ "$(copied "$editions_key\\Internacional")" = "$inter_values" ] ||
    fail "write $step: the Internacional key changed (a version raised from a mix?)"
  record=$(values "$editions_key" | grep '^WriteInProgress ' || true)
  [ -z "$record" ] || [ "$record" = "WriteInProgress REG_BINARY " ] ||
    fail "write $step: the record was left: $record"
done

[ "$status" -eq 0 ] && echo "kill-switch-e2e: ${#steps[@]} kills, each mended by the next start"
exit "$status"
