#!/usr/bin/env bash
# Installs what is missing, then builds and runs the test suites and ends with one summary:
# each suite's passed, failed and skipped tests, the total and the time, then the reason of
# every skipped test and the name of every failed one.
#
#   scripts/test.sh [SUITE...]
#
# Suites, all of them unless named:
#   linux     the Linux program (real windows included, under a private Xvfb)
#   sanitize  the Linux tests again, with AddressSanitizer and UndefinedBehaviorSanitizer
#   fuzz      each fuzz target for a short bounded time (longer runs: README, "Reliability")
#   windows   the Windows program, its suites and an end-to-end run under Wine
#   release   the release artefacts made and checked (dpkg-deb and lintian, the zip's files)
# Exit code: 0 when every suite named passed, 1 when one failed, 2 for an unknown suite.
set -euo pipefail
cd "$(dirname "$0")/.."

all_suites=(linux sanitize fuzz windows release)
usage() { sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"; }
suites=()
for argument in "$@"; do
  case "$argument" in
    --help | -h) usage; exit 0 ;;
    linux | sanitize | fuzz | windows | release) suites+=("$argument") ;;
    *) echo "$0: unknown suite '$argument' (suites: ${all_suites[*]})" >&2; usage >&2; exit 2 ;;
  esac
done
[ ${#suites[@]} -gt 0 ] || suites=("${all_suites[@]}")

# shellcheck source=lib/scratch.sh
source scripts/lib/scratch.sh
scratch_make tests
results=$scratch

scripts/install-deps.sh all

# run_ctest SUITE PRESET: configures, builds and runs one preset, its results in SUITE.xml.
run_ctest() {
  cmake --preset "$2" && cmake --build --preset "$2" || { echo "build failed" >"$results/$1.broken"; return 1; }
  ctest --preset "$2" --output-junit "$results/$1.xml"
}

run_suite() {
  case "$1" in
    linux) run_ctest linux linux ;;
    sanitize) run_ctest sanitize sanitize ;;
    fuzz) run_ctest fuzz fuzz ;;
    windows) DUARELLE_JUNIT="$results/windows.xml" scripts/test-windows.sh ;;
    release) scripts/release.sh --check ;;
  esac
}

# counts SUITE: "passed failed skipped" from the suite's JUnit file.
counts() {
  local file=$results/$1.xml tests failures skipped
  [ -f "$file" ] || { echo "- - -"; return; }
  tests=$(sed -n 's/^\s*tests="\([0-9]*\)".*/\1/p' "$file" | head -n1)
  failures=$(sed -n 's/^\s*failures="\([0-9]*\)".*/\1/p' "$file" | head -n1)
  skipped=$(sed -n 's/^\s*skipped="\([0-9]*\)".*/\1/p' "$file" | head -n1)
  echo "$((tests - failures - skipped)) $failures $skipped"
}

# skip_reasons SUITE: "  NAME: REASON" for each skipped test. GoogleTest writes the reason on
# the lines between "...: Skipped" and "[  SKIPPED ]"; otherwise CTest's own reason is given.
skip_reasons() {
  local file=$results/$1.xml
  [ -f "$file" ] || return 0
  awk '
    function unescape(s) {
      gsub(/&lt;/, "<", s); gsub(/&gt;/, ">", s); gsub(/&quot;/, "\"", s)
      gsub(/&apos;/, "\047", s); gsub(/&amp;/, "\\&", s); return s
    }
    /<testcase / {
      skipped = ($0 ~ /status="notrun"/); name = $0
      sub(/.*<testcase name="/, "", name); sub(/".*/, "", name); sub(/  # .*/, "", name)
      reason = ""; taking = 0; said = 0; ctest_reason = ""
    }
    skipped && /<skipped message="/ {
      ctest_reason = $0; sub(/.*<skipped message="/, "", ctest_reason); sub(/".*/, "", ctest_reason)
    }
    skipped && /\[  SKIPPED \]/ { taking = 0 }
    skipped && taking { reason = reason (reason == "" ? "" : " ") $0 }
    skipped && /: Skipped$/ { taking = 1 }
    skipped && /<\/testcase>/ {
      if (reason == "") reason = (ctest_reason == "SKIP_REGULAR_EXPRESSION_MATCHED" ? "(no reason given)" : ctest_reason)
      printf "  %s: %s\n", unescape(name), unescape(reason); skipped = 0
    }
  ' "$file"
}

failed_tests() {
  local file=$results/$1.xml
  [ -f "$file" ] || return 0
  sed -n 's/.*<testcase name="\([^"]*\)".*status="fail".*/  \1/p' "$file" | sed 's/  # .*//'
}

started=$SECONDS
declare -A outcome seconds_taken
for suite in "${suites[@]}"; do
  echo "===== suite $suite ====="
  begun=$SECONDS
  if run_suite "$suite"; then outcome[$suite]=passed; else outcome[$suite]=FAILED; fi
  seconds_taken[$suite]=$((SECONDS - begun))
done

minutes() { printf '%dm%02ds' $(($1 / 60)) $(($1 % 60)); }
echo
echo "===== summary ====="
printf '%-10s %-7s %7s %7s %8s %9s\n' suite result passed failed skipped time
total_passed=0 total_failed=0 total_skipped=0 status=0
for suite in "${suites[@]}"; do
  read -r passed failed skipped < <(counts "$suite")
  printf '%-10s %-7s %7s %7s %8s %9s\n' "$suite" "${outcome[$suite]}" "$passed" "$failed" \
    "$skipped" "$(minutes "${seconds_taken[$suite]}")"
  [ "$passed" = - ] || {
    total_passed=$((total_passed + passed))
    total_failed=$((total_failed + failed))
    total_skipped=$((total_skipped + skipped))
  }
  [ "${outcome[$suite]}" = passed ] || status=1
done
printf '%-10s %-7s %7s %7s %8s %9s\n' total "$([ $status -eq 0 ] && echo passed || echo FAILED)" \
  "$total_passed" "$total_failed" "$total_skipped" "$(minutes $((SECONDS - started)))"
echo "(release counts no tests: it is the artefacts' check, passed or failed.)"
for suite in "${suites[@]}"; do
  reasons=$(skip_reasons "$suite")
  [ -z "$reasons" ] || printf 'Skipped in %s:\n%s\n' "$suite" "$reasons"
done
for suite in "${suites[@]}"; do
  names=$(failed_tests "$suite")
  [ -f "$results/$suite.broken" ] && names="  $(cat "$results/$suite.broken")"
  [ -z "$names" ] || printf 'Failed in %s:\n%s\n' "$suite" "$names"
done
exit $status
