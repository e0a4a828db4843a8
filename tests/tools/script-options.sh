#!/usr/bin/env bash
# Every script of the project answers --help with its usage on standard output and 0, and refuses
# an option it does not take with its usage on standard error and 2, before it does anything
# else: no option is taken for a folder, a file or a command.
#   script-options.sh SOURCE_DIR
set -uo pipefail
# shellcheck source=../../scripts/lib/usage.sh
source "$(dirname "$0")/../../scripts/lib/usage.sh"
usage_positional "$@"
# shellcheck source=../../scripts/lib/scratch.sh
source "$(dirname "$0")/../../scripts/lib/scratch.sh"

source_dir=$(realpath "$1")
scratch_make script-options
mkdir "$scratch/home" "$scratch/cwd"
cd "$scratch/cwd" || exit 1
status=0
fail() {
  echo "FAIL: $*"
  status=1
}

# The scripts: every .sh file of the tree that starts as a program (libraries only get sourced).
mapfile -t scripts < <(cd "$source_dir" && find . \( -path ./build -o -path ./.git -o -path ./third_party \) -prune -o \
  -name '*.sh' -type f -print | sort)
run() {  # run SCRIPT ARG: its output in out and err, its exit code in code
  code=0
  env -u DISPLAY HOME="$scratch/home" timeout 60 bash "$source_dir/$1" "$2" \
    >"$scratch/out" 2>"$scratch/err" </dev/null || code=$?
}
checked=0
for script in "${scripts[@]}"; do
  script=${script#./}
  [ "$(head -c 2 "$source_dir/$script")" = '#!' ] || continue
  checked=$((checked + 1))
  # The usage is the comment block at the top; its first line must be in what is printed.
  first=$(sed -n '2{s/^# \{0,1\}//;p}' "$source_dir/$script")
  run "$script" --help
  [ "$code" = 0 ] || fail "$script --help: exit code $code, expected 0: $(head -c 300 "$scratch/err")"
  grep -qF -- "$first" "$scratch/out" || fail "$script --help: its usage is not on standard output"
  run "$script" --no-such-option
  [ "$code" = 2 ] || fail "$script --no-such-option: exit code $code, expected 2"
  [ ! -s "$scratch/out" ] || fail "$script --no-such-option wrote to standard output: $(head -c 300 "$scratch/out")"
  grep -qF -- "$first" "$scratch/err" || fail "$script --no-such-option: no usage on standard error"
  [ -z "$(ls -A "$scratch/cwd")" ] || fail "$script left files in its current folder: $(ls -A "$scratch/cwd")"
done
[ "$checked" -gt 10 ] || fail "only $checked scripts found under $source_dir"
[ $status = 0 ] && echo "script-options: $checked scripts answer --help and refuse an unknown option"
exit $status
