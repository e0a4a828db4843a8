# shellcheck shell=bash
# A script's scratch folder and what it does when it exits, in one place. Source this file, then:
#
#   scratch_make NAME            makes a new folder ${TMPDIR:-/tmp}/duarelle-NAME.XXXXXX, puts its
#                                path in $scratch, and removes it when the script exits
#   scratch_at_exit COMMAND      runs COMMAND (one string) when the script exits, before the folder
#                                goes; the last one added runs first
#   scratch_show_on_failure FILE...
#                                when the script exits with another code than 0, first prints each
#                                of these files of the scratch folder (names or patterns) that holds
#                                anything on standard error, under its name
#   scratch_step TEXT            names the step the script is at; when it exits with another code
#                                than 0, standard error says in which step
#
# Call scratch_make before anything else sets a trap on EXIT: lib/xsession.sh, started later,
# chains its own after this one, so the display goes after the programs on it were ended.

scratch=
SCRATCH_AT_EXIT=()
SCRATCH_SHOWN_ON_FAILURE=()
SCRATCH_STEP=
SCRATCH_LAST_FAILURE=  # a script's ERR trap may note its failed command here; shown at a failure

scratch_make() {
  scratch=$(mktemp -d "${TMPDIR:-/tmp}/duarelle-$1.XXXXXX")
  trap scratch_exit EXIT
}

scratch_at_exit() { SCRATCH_AT_EXIT+=("$1"); }

scratch_show_on_failure() { SCRATCH_SHOWN_ON_FAILURE+=("$@"); }

scratch_step() { SCRATCH_STEP=$1; }

scratch_exit() {
  local status=$? i file
  trap - ERR
  if [ "$status" -ne 0 ] && [ -n "$scratch" ] && [ ${#SCRATCH_SHOWN_ON_FAILURE[@]} -gt 0 ]; then
    (
      shopt -s nullglob
      cd "$scratch" || exit 0
      # shellcheck disable=SC2068  # the patterns are meant to expand here
      for file in ${SCRATCH_SHOWN_ON_FAILURE[@]}; do
        [ -s "$file" ] || continue
        echo "--- $file:"
        cat "$file"
      done
    ) >&2
  fi
  if [ "$status" -ne 0 ] && [ -n "$SCRATCH_STEP" ]; then
    echo "$(basename "$0"): ended with exit code $status in the step: $SCRATCH_STEP" >&2
  fi
  if [ "$status" -ne 0 ] && [ -n "$SCRATCH_LAST_FAILURE" ]; then
    echo "$(basename "$0"): the last command that failed: $SCRATCH_LAST_FAILURE" >&2
  fi
  for ((i = ${#SCRATCH_AT_EXIT[@]} - 1; i >= 0; i--)); do
    eval "${SCRATCH_AT_EXIT[i]}" || true
  done
  if [ -n "$scratch" ]; then rm -rf "$scratch"; fi
  return "$status"
}
