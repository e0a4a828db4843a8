#!/usr/bin/env bash
# Times the drive search on a generated drive tree, in one run:
#   - Linux: duarelle-find against `find DIR -iname kellauncher.ini` (and fdfind where installed)
#     and the Linux floor (duarelle-floorwalk: openat, getdents64, NTFS order, nothing else) on
#     one thread and on as many as there are cores, alternately, after a warm-up: medians,
#     ratios to find and to the floor, peak memory;
#   - the same with a cold cache (--cold; caches dropped before each run, which needs root:
#     skipped otherwise, saying so), with more readers than cores beside;
#   - the Linux launcher's memory at rest once its editions are detected, at 96 and 192 dpi;
#   - the Linux launcher's own first run on the same tree (window to the first edition recorded)
#     against duarelle-find on it plus the window's start (scripts/bench/launcher-first-run.sh);
#   - Windows build under Wine, on the same tree inside a fresh prefix: duarelle-find.exe on C:\
#     against the plain Windows walker (FindFirstFileExA) and the Nt-level walker
#     (NtQueryDirectoryFile, folders opened relative to their parent) on one and four threads,
#     and on four threads the Nt-level walker opening each folder by its whole path.
# A benchmark, not a test: it checks only that the programs agree on what they find.
#   scripts/bench/search-bench.sh [--scale S] [--seed N] [--runs N] [--wine-runs N] [--no-wine]
#                                 [--threads LIST] [--cold] [--cold-runs N]
#                                 [--linux-build DIR] [--windows-build DIR]
# --threads LIST (e.g. "1 4 15") also times duarelle-find with that many search threads where the
# build can be told so (DUARELLE_SEARCH_THREADS), on Linux and under Wine. Builds into build/linux and build/windows;
# --linux-build and --windows-build time the programs of another build folder instead (an
# earlier commit's, for figures before a change), built there already.
# Times are medians of the wall clock; "user+sys" is the median processor time of the process.
set -euo pipefail
cd "$(dirname "$0")/../.."

usage() {
  sed -n '2,/^set -euo/{/^set -euo/d;s/^# \{0,1\}//;p}' "$0"
}
scale=1
seed=1
runs=11
wine_runs=3
with_wine=1
thread_counts=
cold=0
cold_runs=3
linux_build=
windows_build=
while [ $# -gt 0 ]; do
  case "$1" in
    --help | -h) usage; exit 0 ;;
    --scale | --seed | --runs | --wine-runs | --threads | --cold-runs | --linux-build | --windows-build)
      if [ $# -lt 2 ]; then
        echo "$0: $1 needs a value" >&2
        usage >&2
        exit 2
      fi ;;&
    --scale) scale=$2; shift 2 ;;
    --seed) seed=$2; shift 2 ;;
    --runs) runs=$2; shift 2 ;;
    --wine-runs) wine_runs=$2; shift 2 ;;
    --no-wine) with_wine=0; shift ;;
    --threads) thread_counts=$2; shift 2 ;;
    --cold) cold=1; shift ;;
    --cold-runs) cold_runs=$2; shift 2 ;;
    --linux-build) linux_build=$(realpath "$2"); shift 2 ;;
    --windows-build) windows_build=$(realpath "$2"); shift 2 ;;
    *) echo "$0: unknown option $1" >&2; usage >&2; exit 2 ;;
  esac
done

scripts/install-deps.sh test >/dev/null
[ $with_wine -eq 0 ] || scripts/install-deps.sh windows >/dev/null
if [ -z "$linux_build" ]; then
  cmake --preset linux >/dev/null
  cmake --build --preset linux --target duarelle duarelle-find duarelle-drive-gen \
    duarelle-floorwalk >/dev/null
  linux_build=$PWD/build/linux
fi
if [ $with_wine -eq 1 ] && [ -z "$windows_build" ]; then
  cmake --preset windows >/dev/null
  cmake --build --preset windows --target duarelle-find duarelle-floorwalk >/dev/null
  windows_build=$PWD/build/windows
fi
linux_find=$linux_build/duarelle-find
linux_floor=$linux_build/duarelle-floorwalk
cores=$(nproc)
launcher=$linux_build/duarelle
wine=$(command -v wine64 || echo /usr/lib/wine/wine64)

# shellcheck source=../lib/wineprefix.sh
source scripts/lib/wineprefix.sh
# shellcheck source=../lib/scratch.sh
source scripts/lib/scratch.sh
scratch_make bench
scratch_at_exit wineprefix_stop

# The tree is generated into drive C: of a fresh Wine prefix, so both builds search one tree.
wineprefix_use "$scratch"
if [ $with_wine -eq 1 ]; then
  wineprefix_boot
else
  mkdir -p "$WINEPREFIX/drive_c"
fi
drive=$WINEPREFIX/drive_c
"$linux_build/duarelle-drive-gen" "$drive/bench" "$scale" "$seed" >"$scratch/tree.txt"
tree_folders=$(sed -n 's/^folders //p' "$scratch/tree.txt")
tree_files=$(sed -n 's/^files //p' "$scratch/tree.txt")
tree_matches=$(sed -n 's/^matches //p' "$scratch/tree.txt")
drive_entries=$(find "$drive" -mindepth 1 | wc -l)

# run_timed NAME COMMAND...: one run; adds "nanoseconds peak-KiB lines-printed user+sys-seconds"
# to NAME's file.
run_timed() {
  local name=$1 start end
  shift
  start=$(date +%s%N)
  /usr/bin/time -f '%M %U %S' -o "$scratch/rss" "$@" >"$scratch/out" 2>/dev/null
  end=$(date +%s%N)
  echo "$((end - start)) $(tail -n1 "$scratch/rss" | awk '{ print $1 }') $(wc -l <"$scratch/out")" \
    "$(tail -n1 "$scratch/rss" | awk '{ print $2 + $3 }')" >>"$scratch/$name.times"
}
# median FILE COLUMN: the median of one column.
median() {
  cut -d' ' -f"$2" "$1" | sort -n | awk '{ v[NR] = $1 } END {
    if (NR % 2) print v[(NR + 1) / 2]; else print (v[NR / 2] + v[NR / 2 + 1]) / 2 }'
}
seconds() { awk -v n="$(median "$scratch/$1.times" 1)" 'BEGIN { printf "%.3f", n / 1e9 }'; }
ratio() {
  awk -v a="$(median "$scratch/$1.times" 1)" -v b="$(median "$scratch/$2.times" 1)" \
    'BEGIN { printf "%.2f", a / b }'
}
peak_mib() { awk -v k="$(median "$scratch/$1.times" 2)" 'BEGIN { printf "%.1f", k / 1024 }'; }
found() { median "$scratch/$1.times" 3; }
cpu() { awk -v c="$(median "$scratch/$1.times" 4)" 'BEGIN { printf "%.2f", c }'; }
cpu_ratio() {
  awk -v a="$(median "$scratch/$1.times" 4)" -v b="$(median "$scratch/$2.times" 4)" \
    'BEGIN { if (b > 0) printf "%.2f", a / b; else print "-" }'
}
# faster A B: whether A's median time is below B's.
faster() {
  awk -v a="$(median "$scratch/$1.times" 1)" -v b="$(median "$scratch/$2.times" 1)" \
    'BEGIN { exit !(a < b) }'
}

# alternate ROUNDS NAME... : after one warm-up round, ROUNDS rounds of every command in turn;
# the command of NAME is in the array cmd_NAME.
alternate() {
  local rounds=$1 name round
  shift
  for round in $(seq 0 "$rounds"); do
    for name in "$@"; do
      local -n command="cmd_$name"
      run_timed "$name" "${command[@]}"
    done
    if [ "$round" -eq 0 ]; then
      for name in "$@"; do rm -f "$scratch/$name.times"; done
    fi
  done
}

commit=$(git rev-parse --short HEAD)
echo "Drive search benchmark, commit $commit, $(nproc) cores, $(date -u '+%Y-%m-%d %H:%M UTC')"
echo "Tree: scale $scale, seed $seed: $tree_folders folders, $tree_files files, $tree_matches INI files;"
if [ $with_wine -eq 1 ]; then
  echo "      searched as drive C: of a fresh Wine prefix, $drive_entries entries in all."
else
  echo "      searched as a folder standing for drive C: (no Wine: --no-wine), $drive_entries entries in all."
fi
echo

# --- Linux ---
cmd_find=(find "$drive" -iname kellauncher.ini)
cmd_duarelle=("$linux_find" "$drive" KelLauncher.INI)
names=(find duarelle)
if command -v fdfind >/dev/null; then
  cmd_fdfind=(fdfind --unrestricted --ignore-case --glob kellauncher.ini "$drive")
  names+=(fdfind)
fi
cmd_one=(env DUARELLE_SEARCH_THREADS=1 "$linux_find" "$drive" KelLauncher.INI)
cmd_cores=(env DUARELLE_SEARCH_THREADS="$cores" "$linux_find" "$drive" KelLauncher.INI)
cmd_floor1=("$linux_floor" "$drive" 1)
cmd_floorN=("$linux_floor" "$drive" "$cores")
names+=(one cores floor1 floorN)
for count in $thread_counts; do
  declare -a "cmd_threads$count=(env DUARELLE_SEARCH_THREADS=$count $linux_find $drive KelLauncher.INI)"
  names+=("threads$count")
done
alternate "$runs" "${names[@]}"
echo "Linux, medians of $runs alternating runs after a warm-up:"
printf '  %-36s %9s %8s %9s %6s %9s\n' command seconds 'x find' 'peak MiB' found user+sys
for name in "${names[@]}"; do
  case "$name" in
    find) label='find -iname kellauncher.ini' ;;
    duarelle) label='duarelle-find' ;;
    fdfind) label='fdfind -u -i -g' ;;
    one) label='duarelle-find, threads=1' ;;
    cores) label="duarelle-find, threads=$cores" ;;
    floor1) label='Linux floor, 1 thread' ;;
    floorN) label="Linux floor, $cores threads" ;;
    threads*) label="duarelle-find, threads=${name#threads}" ;;
  esac
  printf '  %-36s %9s %8s %9s %6s %9s\n' "$label" "$(seconds "$name")" "$(ratio "$name" find)" \
    "$(peak_mib "$name")" "$(found "$name")" "$(cpu "$name")"
done
echo "  found: lines printed. find -iname also prints the folder named KelLauncher.INI, which the"
echo "  launcher's search passes over (it looks for files), so find shows one more than the tree's $tree_matches."
echo "  duarelle-find against the floor: $(ratio cores floorN) x on $cores threads," \
  "$(ratio one floor1) x on one; default threads $(ratio duarelle floorN) x"
echo "  user+sys against the floor's: $(cpu_ratio cores floorN) x on $cores threads," \
  "$(cpu_ratio one floor1) x on one"
first=${thread_counts%% *}
for count in $thread_counts; do
  [ "$count" = "$first" ] && continue
  echo "  speed-up of threads=$count over threads=$first: $(ratio "threads$first" "threads$count")"
done
echo

# --- Linux, cold cache ---
if [ $cold -eq 1 ]; then
  if [ "$(id -u)" -ne 0 ] || [ ! -w /proc/sys/vm/drop_caches ]; then
    echo "Linux, cold cache: skipped (dropping the caches needs root)"
  else
    # cold_alternate ROUNDS NAME...: the caches dropped before every run, no warm-up.
    cold_alternate() {
      local rounds=$1 name round
      shift
      for round in $(seq 1 "$rounds"); do
        for name in "$@"; do
          local -n command="cmd_$name"
          sync
          echo 3 >/proc/sys/vm/drop_caches
          run_timed "cold_$name" "${command[@]}"
        done
      done
    }
    cmd_many=(env DUARELLE_SEARCH_THREADS=64 "$linux_find" "$drive" KelLauncher.INI)
    cmd_floor64=("$linux_floor" "$drive" 64)
    cold_names=(find duarelle cores many floorN floor64)
    cold_alternate "$cold_runs" "${cold_names[@]}"
    echo "Linux, cold cache (caches dropped before each run), medians of $cold_runs runs:"
    printf '  %-36s %9s %8s %10s %10s\n' command seconds 'x find' 'x best fix' 'x best floor'
    best=cold_floorN
    faster cold_floor64 cold_floorN && best=cold_floor64
    best_fixed=cold_cores
    faster cold_many cold_cores && best_fixed=cold_many
    for name in "${cold_names[@]}"; do
      case "$name" in
        find) label='find -iname kellauncher.ini' ;;
        duarelle) label='duarelle-find (default readers)' ;;
        cores) label="duarelle-find, threads=$cores" ;;
        many) label='duarelle-find, threads=64' ;;
        floorN) label="Linux floor, $cores threads" ;;
        floor64) label='Linux floor, 64 threads' ;;
      esac
      printf '  %-36s %9s %8s %10s %10s\n' "$label" "$(seconds "cold_$name")" \
        "$(ratio "cold_$name" cold_find)" "$(ratio "cold_$name" "$best_fixed")" \
        "$(ratio "cold_$name" "$best")"
    done
  fi
  echo
fi

# --- the launcher's own first run ---
echo "Linux launcher's first run on this tree, medians of 3 (scripts/bench/launcher-first-run.sh):"
scripts/bench/launcher-first-run.sh "$launcher" "$linux_find" "$drive/bench" 3 |
  awk '{ printf "  to the first edition recorded %.3f s; duarelle-find %.3f s + the window'"'"'s start %.3f s; %s x\n",
    $2 / 1000, $4 / 1000, $6 / 1000, $8 }'
echo

# --- the launcher at rest ---
echo "Linux launcher at rest once its editions are detected (scripts/bench/launcher-memory.sh):"
scripts/bench/launcher-memory.sh "$launcher" 96 192 | sed 's/^/  /'
echo

# --- Windows build under Wine ---
if [ $with_wine -eq 1 ]; then
  wineserver -p
  cmd_exe=("$wine" "$windows_build/duarelle-find.exe" 'C:\' KelLauncher.INI)
  cmd_walk1=("$wine" "$windows_build/duarelle-floorwalk.exe" 'C:\' 1)
  cmd_walk4=("$wine" "$windows_build/duarelle-floorwalk.exe" 'C:\' 4)
  cmd_nt1=("$wine" "$windows_build/duarelle-floorwalk.exe" --way nt 'C:\' 1)
  cmd_nt4=("$wine" "$windows_build/duarelle-floorwalk.exe" --way nt 'C:\' 4)
  wine_names=(exe walk1 walk4 nt1 nt4)
  # The Nt-level walker opening each folder by its whole path, where the build has it.
  cmd_ntp4=("$wine" "$windows_build/duarelle-floorwalk.exe" --way ntpath 'C:\' 4)
  with_ntpath=0
  if "$wine" "$windows_build/duarelle-floorwalk.exe" --help 2>/dev/null | grep -q ntpath; then
    with_ntpath=1
    wine_names+=(ntp4)
  fi
  for count in $thread_counts; do
    declare -a "cmd_exe$count=(env DUARELLE_SEARCH_THREADS=$count $wine \"$windows_build/duarelle-find.exe\" 'C:\\' KelLauncher.INI)"
    wine_names+=("exe$count")
  done
  alternate "$wine_runs" "${wine_names[@]}"
  echo "Wine $("$wine" --version | sed 's/^wine-//'), same tree as C:, medians of $wine_runs alternating runs after a warm-up:"
  printf '  %-36s %9s %10s %10s %10s %6s\n' command seconds 'x walk 1' 'x walk 4' 'x Linux' found
  printf '  %-36s %9s %10s %10s %10s %6s\n' 'duarelle-find.exe C:\' "$(seconds exe)" \
    "$(ratio exe walk1)" "$(ratio exe walk4)" "$(ratio exe duarelle)" "$(found exe)"
  printf '  %-36s %9s %10s %10s %10s\n' 'plain walker, 1 thread' "$(seconds walk1)" 1.00 \
    "$(ratio walk1 walk4)" "$(ratio walk1 duarelle)"
  printf '  %-36s %9s %10s %10s %10s\n' 'plain walker, 4 threads' "$(seconds walk4)" \
    "$(ratio walk4 walk1)" 1.00 "$(ratio walk4 duarelle)"
  printf '  %-36s %9s %10s %10s %10s\n' 'Nt walker, 1 thread' "$(seconds nt1)" \
    "$(ratio nt1 walk1)" "$(ratio nt1 walk4)" "$(ratio nt1 duarelle)"
  printf '  %-36s %9s %10s %10s %10s\n' 'Nt walker, 4 threads' "$(seconds nt4)" \
    "$(ratio nt4 walk1)" "$(ratio nt4 walk4)" "$(ratio nt4 duarelle)"
  if [ $with_ntpath -eq 1 ]; then
    printf '  %-36s %9s %10s %10s %10s\n' 'Nt walker by path, 4 threads' "$(seconds ntp4)" \
      "$(ratio ntp4 walk1)" "$(ratio ntp4 walk4)" "$(ratio ntp4 duarelle)"
  fi
  for count in $thread_counts; do
    printf '  %-36s %9s %10s %10s %10s\n' "duarelle-find.exe, threads=$count" "$(seconds "exe$count")" \
      "$(ratio "exe$count" walk1)" "$(ratio "exe$count" walk4)" "$(ratio "exe$count" duarelle)"
  done
  best_nt=nt1
  faster nt4 nt1 && best_nt=nt4
  if [ $with_ntpath -eq 1 ] && faster ntp4 "$best_nt"; then best_nt=ntp4; fi
  echo "  duarelle-find.exe against the best Nt walker: $(ratio exe "$best_nt") x"
  echo "  (x Linux: against duarelle-find of this build on Linux, on the same tree)"
  tr -d '\r' <"$scratch/out" | sed 's/^/  walker saw: /'
fi
