#!/usr/bin/env bash
# The Linux program on real Wine prefixes: one prefix made per run (two installations, the
# client's key in the 32-bit view), copied for each case below with its `wineserver` file
# dropped, each case with its own empty HOME and only its own wineserver ended.
#   prefix-e2e.sh DUARELLE DUARELLE_FIND KELLAUNCHER_STAND_IN_EXE PREFIX_HOLD_AND_WRITE
# 1. A native run with --edition and a recording stand-in for wine: Wine's `reg query` (32-bit
#    view) then shows every value; every byte outside the keys written is as it was (the backup
#    is the file before); after a server has come and gone the file still loads, values kept;
#    the client was started by its Windows path, in its folder, with WINEPREFIX set.
# 2. The client started through the prefix's own Wine: the stand-in reports its folder.
# 3. A wineserver running: the file is left alone, the write goes in through Wine, and nothing is
#    lost when the server ends.
# 4. A Wine program started while the launcher holds Wine's lock waits, then sees the new value.
# 5. The prefix found as ~/.wine, listed with its editions; duarelle-find --prefix --explain.
# Exit code 77 (skipped) without Wine.
set -euo pipefail
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
for tool in wine wineboot wineserver; do
  command -v "$tool" >/dev/null || { echo "skipped: no $tool" >&2; exit 77; }
done

duarelle=$(realpath "$1")
find_tool=$(realpath "$2")
stand_in=$(realpath "$3")
hold_and_write=$(realpath "$4")

# shellcheck source=../wine-e2e/lib/session.sh
source "$(dirname "$0")/../wine-e2e/lib/session.sh"
e2e_needs wine-prefix Xvfb cmp awk
e2e_session prefix-e2e --size 1024x768
base=$WINEPREFIX
scratch_step "laying the prefix out: the installations and the client's key"

status=0
fail() {
  echo "FAIL: $*" >&2
  status=1
}

active_key='HKLM\Software\Kelvora\SkarrowWC'
editions_key='HKLM\Software\Kelvora\SkarWC'
# value PREFIX KEY NAME: "TYPE DATA" of one value as Wine's registry tool shows it (32-bit view).
value() {
  WINEPREFIX=$1 wine reg query "$2" /reg:32 2>/dev/null | tr -d '\r' |
    awk -F '    ' -v name="$3" '$2 == name { print $3 " " $4 }'
}
expect_value() {
  local got
  got=$(value "$1" "$2" "$3")
  [ "$got" = "$4" ] || fail "$2 $3: expected '$4', got '$got'"
}

install_edition() {
  local folder="$base/drive_c/$1"
  mkdir -p "$folder"
  printf '%s\r\n' "${@:2}" >"$folder/KelLauncher.INI"
  cp "$stand_in" "$folder/KelLauncher.exe"
}
latino_dir='Juegos/Skarrow WC Latino'
inter_dir='Program Files/Skarrow WC Internacional'
install_edition "$latino_dir" '[KelLauncher]' 'Ip=broker.latino.skarrow.invalid'
install_edition "$inter_dir" '[KelLauncher]' 'Ip = broker.intl.skarrow.invalid'
for add in "BuddyIP /t REG_SZ /d buddy.latino.skarrow.invalid" "Version /t REG_DWORD /d 430" \
  "Url_Signup /t REG_SZ /d untouched"; do
  # shellcheck disable=SC2086
  wine reg add "$active_key" /v $add /reg:32 /f >/dev/null 2>&1
done
wineserver -w

# Each case's own copy of the prefix ($copied), its server folder file dropped, and its own HOME.
prefixes=()
copied=
copy_prefix() {
  copied=$scratch/$1
  cp -a "$2" "$copied"
  rm -f "$copied/wineserver"
  prefixes+=("$copied")
}
end_servers() {
  local prefix
  for prefix in "${prefixes[@]}" "$base"; do
    WINEPREFIX=$prefix wineserver -k 2>/dev/null || true
    WINEPREFIX=$prefix wineserver -w 2>/dev/null || true
    wineprefix_remove_server_folders "$prefix"
  done
}
scratch_at_exit end_servers
fresh_home() {
  mkdir -p "$scratch/$1"
  echo "$scratch/$1"
}
run() { HOME=$1 WINEPREFIX= "${@:2}"; }

# A stand-in for wine that notes where, with what and for which prefix it was started.
fake_wine=$scratch/fake-wine
cat >"$fake_wine" <<'EOF'
#!/bin/sh
{ pwd -P; printf '%s\n' "$*" "$WINEPREFIX"; } >"$0.ran"
EOF
chmod +x "$fake_wine"

# Every line of a registry file but those of the launcher's keys (Software\Kelvora in the 32-bit
# view): the bytes a write must leave as they were.
outside_our_keys() {
  awk '/^\[/ { ours = index($0, "[Software\\\\Wow6432Node\\\\Kelvora\\\\") == 1 } !ours' "$1"
}

# --- 1: a native write, checked by Wine ---
scratch_step "case 1: a native write"
copy_prefix one "$base"
one=$copied
original=$scratch/original.reg
cp "$one/system.reg" "$original"
run "$(fresh_home home1)" "$duarelle" --prefix "$one" --wine "$fake_wine" --edition latino \
  >"$scratch/case1.log" 2>&1 || fail "case 1: the launcher ended with $?"
grep -q "Wine prefix $one (--prefix" "$scratch/case1.log" || fail "case 1: the prefix was not said"
cmp -s "$original" "$one/system.reg.duarelle-backup" || fail "case 1: the backup is not the old file"
cmp -s <(outside_our_keys "$original") <(outside_our_keys "$one/system.reg") ||
  fail "case 1: bytes outside the written keys changed"
latino='C:\Juegos\Skarrow WC Latino\'
{ pwd_line=$(sed -n 1p "$fake_wine.ran"); args=$(sed -n 2p "$fake_wine.ran"); } 2>/dev/null || true
[ "$pwd_line" = "$(realpath "$one/drive_c/$latino_dir")" ] ||
  fail "case 1: the client was started in '$pwd_line'"
[ "$args" = "${latino}KelLauncher.exe" ] || fail "case 1: wine was given '$args'"
[ "$(sed -n 3p "$fake_wine.ran")" = "$one" ] || fail "case 1: WINEPREFIX was not the prefix"
expect_value "$one" "$active_key" Location "REG_SZ $latino"
expect_value "$one" "$active_key" BuddyIP "REG_SZ buddy.latino.skarrow.invalid"
expect_value "$one" "$active_key" IP "REG_SZ broker.latino.skarrow.invalid"
expect_value "$one" "$active_key" Version "REG_DWORD 0x1ae"
expect_value "$one" "$active_key" Url_Signup "REG_SZ untouched"
expect_value "$one" "$editions_key\\Internacional" Location \
  'REG_SZ C:\Program Files\Skarrow WC Internacional\'
# The server that the queries started saves the file as it goes: it must still load, whole.
WINEPREFIX=$one wineserver -w
head -n1 "$one/system.reg" | grep -qx 'WINE REGISTRY Version 2' || fail "case 1: Wine's save broke the file"
expect_value "$one" "$active_key" Location "REG_SZ $latino"
expect_value "$one" "$editions_key\\Latino" IP "REG_SZ broker.latino.skarrow.invalid"
WINEPREFIX=$one wineserver -w

# --- 2: the client started through the prefix's own Wine ---
scratch_step "case 2: the start through Wine"
copy_prefix two "$one"
two=$copied
run "$(fresh_home home2)" "$duarelle" --prefix "$two" --edition internacional \
  >"$scratch/case2.log" 2>&1 || fail "case 2: the launcher ended with $?"
report="$two/drive_c/$inter_dir/KelLauncher.started"
wait_until 30 test -e "$report" || fail "case 2: the client did not start"
if [ -e "$report" ]; then
  grep -qxF 'directory=C:\Program Files\Skarrow WC Internacional' <(tr -d '\r' <"$report") ||
    fail "case 2: the client did not start in its folder: $(cat "$report")"
fi
WINEPREFIX=$two wineserver -w
expect_value "$two" "$active_key" IP "REG_SZ broker.intl.skarrow.invalid"

# --- 3: a wineserver running ---
scratch_step "case 3: a wineserver running"
copy_prefix three "$one"
three=$copied
WINEPREFIX=$three wineserver -p
# The server makes its socket once it holds its lock: only then is the prefix its own.
server_ready() {
  local name base
  name=$(printf 'server-%x-%x' "$(stat -c %d "$1")" "$(stat -c %i "$1")")
  base=$(cat "$1/wineserver" 2>/dev/null) || base=
  for folder in "/tmp/.wine-$(id -u)/$name" "/run/user/$(id -u)/wine/$name" \
    ${base:+"${TMPDIR:-/tmp}/$base/$name"}; do
    [ -S "$folder/socket" ] && return 0
  done
  return 1
}
wait_until 20 server_ready "$three" || fail "case 3: the server did not start"
cp "$three/system.reg" "$scratch/three-before.reg"
run "$(fresh_home home3)" "$duarelle" --prefix "$three" --edition internacional \
  >"$scratch/case3.log" 2>&1 || fail "case 3: the launcher ended with $?"
grep -q "through Wine" "$scratch/case3.log" || fail "case 3: the write did not go through Wine"
cmp -s "$scratch/three-before.reg" "$three/system.reg" ||
  fail "case 3: the file was changed while its server ran"
expect_value "$three" "$active_key" IP "REG_SZ broker.intl.skarrow.invalid"
WINEPREFIX=$three wineserver -k
WINEPREFIX=$three wineserver -w
grep -q '"IP"="broker.intl.skarrow.invalid"' "$three/system.reg" ||
  fail "case 3: the value was lost when the server ended"

# --- 4: a Wine program started while the launcher holds the lock ---
scratch_step "case 4: Wine waits for the launcher's lock"
copy_prefix four "$one"
four=$copied
coproc holder { "$hold_and_write" "$four" Url_Signup "written while held"; }
holder_pid=$holder_PID
read -r -t 10 held <&"${holder[0]}" || held=
[ "$held" = held ] || fail "case 4: the lock was not held"
seen=$(value "$four" "$active_key" Url_Signup)
wait "$holder_pid" || fail "case 4: the held write failed"
[ "$seen" = "REG_SZ written while held" ] || fail "case 4: Wine saw '$seen'"
WINEPREFIX=$four wineserver -w

# --- 5: the prefix found in the home folder ---
scratch_step "case 5: the prefix found as ~/.wine"
home5=$(fresh_home home5)
copy_prefix home5/.wine "$one"
list=$(run "$home5" "$duarelle" --list-prefixes 2>&1) || fail "case 5: --list-prefixes failed"
grep -qF "$home5/.wine  (~/.wine; wine: wine)  editions: Latino, Internacional" <<<"$list" ||
  fail "case 5: the list says: $list"
run "$home5" "$duarelle" --wine "$fake_wine" --edition latino >"$scratch/case5.log" 2>&1 ||
  fail "case 5: the launcher ended with $?"
grep -q "Wine prefix $home5/.wine (found: ~/.wine" "$scratch/case5.log" ||
  fail "case 5: the prefix was not found"
"$find_tool" --prefix "$home5/.wine" --explain >"$scratch/explain.log" 2>&1 ||
  fail "case 5: duarelle-find --prefix failed"
grep -qF 'C:\Program Files\Skarrow WC Internacional\KelLauncher.INI' "$scratch/explain.log" ||
  fail "case 5: duarelle-find did not find the installation"

scratch_step "done"
exit "$status"
