# shellcheck shell=bash
# The command line answers every script of the project gives: --help prints the comment block
# at the top of the script, and an option it does not take is refused with that and exit code 2,
# never taken for a folder, a file or a command. Source this file, then:
#
#   usage_print              prints the script's header comment, without its '#'
#   usage_refuse TEXT        "SCRIPT: TEXT" and the usage on standard error, then exit 2
#   usage_positional ARG...  for a script that takes no options, only positional arguments:
#                            --help or -h prints the usage and exits 0; any other argument that
#                            begins with '-' (but a lone '-') is refused

usage_print() { sed -n '2,/^[^#]/{/^[^#]/d;s/^# \{0,1\}//;p}' "$0"; }

usage_refuse() {
  echo "$0: $1" >&2
  usage_print >&2
  exit 2
}

usage_positional() {
  local argument
  for argument in "$@"; do
    case "$argument" in
      --help | -h) usage_print; exit 0 ;;
      -) ;;
      -*) usage_refuse "unknown option $argument" ;;
    esac
  done
}
