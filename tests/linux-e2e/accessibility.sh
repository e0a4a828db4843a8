#!/usr/bin/env bash
# The Linux program as a screen reader sees it on the AT-SPI 2 accessibility bus, one check per
# run: each check_NAME below is the ctest test x11_NAME. Each runs on a private Xvfb with openbox,
# on a private session bus (dbus-run-session), whose accessibility bus at-spi2-core starts; a
# client of our own (helpers/atspi-client.py, libatspi) reads it.
#   accessibility.sh CHECK DUARELLE SOURCE-DIR
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
set -uo pipefail

check=$1
duarelle=$2
source_dir=$3

# Each check on a session bus of its own, whose accessibility bus keeps its socket (and the
# desktop settings it reads) in a runtime folder and home of this run's own.
if [ -z "${DUARELLE_ATSPI_SESSION:-}" ]; then
  command -v dbus-run-session >/dev/null ||
    { echo "missing tool: dbus-run-session (scripts/install-deps.sh test installs it)" >&2; exit 1; }
  runtime=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-atspi.XXXXXX")
  chmod 700 "$runtime"
  HOME=$runtime XDG_RUNTIME_DIR=$runtime DUARELLE_ATSPI_SESSION=1 \
    dbus-run-session -- bash "$0" "$@" 2> >(grep -v '^dbus-daemon\[' >&2)
  code=$?
  rm -rf "$runtime"
  exit $code
fi
# shellcheck source=lib/launcher.sh
source "$(dirname "$0")/lib/launcher.sh"
client=$source_dir/tests/linux-e2e/helpers/atspi-client.py

atspi() { /usr/bin/python3 -W ignore "$client" "$@" 2>>"$work/client.log"; }
has_line() { grep -qxF -- "$2" <<<"$1"; }
# Accessibility on, as a desktop turns it on for a screen reader.
enable_accessibility() {
  dbus-send --session --print-reply --dest=org.a11y.Bus /org/a11y/bus \
    org.freedesktop.DBus.Properties.Set string:org.a11y.Status string:IsEnabled \
    variant:boolean:true >/dev/null
}

check_atspi_reads_follows_and_drives() {
  [ -n "${DBUS_SESSION_BUS_ADDRESS:-}" ] || give_up "the check runs on a session bus of its own"
  session --wm
  enable_accessibility || give_up "the accessibility bus is there"
  launch atspi
  local tree
  tree=$(atspi tree Duarelle)
  # Roles, names, states and boxes (relative to the window) of the launcher's objects.
  for line in \
    "frame|Launcher|focusable active enabled showing|0,0,435,299||" \
    "label|Skarrow WC Launcher|enabled showing|18,14,158,17||Skarrow WC Launcher" \
    "push button|Salir|focusable enabled showing|267,263,65,15|click|Salir" \
    "push button|Skarrow WC Latino|focusable enabled showing|88,76,257,29|click|Skarrow WC Latino" \
    "label|Buscando Versiones|enabled|93,107,252,62||Buscando Versiones" \
    "label|velkor@correo.example|enabled showing|122,262,138,14||velkor@correo.example"; do
    expect "the tree holds: $line" has_line "$tree" "$line"
  done
  # What lies at a point: "Salir" (267,263 65x15) at its middle and its corners; the hidden banner
  # over the choices is passed over; the bare background holds nothing.
  for point in "299 270 Salir" "267 263 Salir" "331 277 Salir" "332 278 (none)" \
    "219 90 Skarrow WC Latino" "219 130 (none)"; do
    set -- $point
    local found
    found=$(atspi at Duarelle Launcher "$1" "$2")
    expect "at $1,$2 lies '${*:3}' (found '$found')" test "$found" = "${*:3}"
  done
  # Tab moves the focus: the choices, then "Salir", each announced.
  local focus
  focus=$(atspi listen object:state-changed:focused 3 xdotool key --window "$id" --delay 200 Tab Tab Tab)
  expect "the focus moving is announced: $(tr '\n' ',' <<<"$focus")" test "$focus" = \
    "object:state-changed:focused|Skarrow WC Latino|1
object:state-changed:focused|Skarrow WC Inter.|1
object:state-changed:focused|Salir|1"
  # "Acerca de..."'s action shows About, announced; About's "Salir" closes it.
  local shown
  shown=$(atspi listen object:state-changed:showing 1 /usr/bin/python3 -W ignore "$client" do Duarelle Launcher "Acerca de...")
  expect "About showing is announced: $shown" has_line "$shown" "object:state-changed:showing|About|1"
  tree=$(atspi tree Duarelle)
  expect "About's \"Salir\" is there with the focus" \
    grep -q '^push button|Salir|focusable focused enabled showing|' <<<"$tree"
  expect "About's texts are there" has_line "$tree" \
    "label|Diseñado y Creado por:|enabled showing|24,56,257,17||Diseñado y Creado por:"
  expect "behind About the launcher's buttons take no action" \
    test "$(atspi do Duarelle Launcher Salir)" = refused
  expect "About's \"Salir\" action closes it" test "$(atspi do Duarelle About Salir)" = done
  about_gone() { ! grep -q '^frame|About|.*showing' <<<"$(atspi tree Duarelle)"; }
  expect "About is gone" wait_until 10 about_gone
  # The choice's action does what its click does.
  expect "the Latino choice's action is done" \
    test "$(atspi do Duarelle Launcher "Skarrow WC Latino")" = done
  expect "the program ends with 0" ends_with 0
  expect "the Latino stand-in launcher was started once" \
    bash -c "[ \$(wc -l <'$root/started.log') = 1 ] && grep -q 'latino' '$root/started.log'"
}

check_atspi_without_bus_runs_as_before() {
  session --wm
  root=$(new_root nobus)
  # No desktop: no session bus, so no accessibility bus.
  unset DBUS_SESSION_BUS_ADDRESS
  start_launcher "$root"
  wait_until 10 window_named Duarelle >/dev/null || give_up "the launcher window appears"
  id=$(window_named Duarelle)
  wait_until 10 registry_has "$root" 'SkarWC\Internacional]' || give_up "the editions are detected"
  click_at "$id" $salir_x $salir_y
  expect "\"Salir\" ends the program with 0" ends_with 0
  expect "it says nothing of accessibility" bash -c "! grep -qiE 'dbus|a11y|atspi|access' '$root/out.log'"
}

run_check "$check"
