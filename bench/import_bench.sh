#!/usr/bin/env bash
# Import speed of quorv (see bench/README.md, "Import of a long CSV file").
#
#   bench/import_bench.sh [BUILD_DIR]
#
# BUILD_DIR (default build) must hold quorv, gen_long_csv and measure.
# Settings from the environment:
#   REPEATS=3          timed runs (the median is printed)
#   OUT=bench/out      folder of the generated CSV file (kept between runs)
#   SUBJECTS=2000      subjects (2 groups, 20 within cells, 2 DVs)
#   TRIALS=200         trials per subject and cell: 2000 x 200 gives 8 million
#                      rows, 320 MB
#   SMOKE=1            a tiny file and one run: checks the script
set -u
here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build}
case $build in /*) ;; *) build=$PWD/$build ;; esac
reps=${REPEATS:-3}
out=${OUT:-$here/out}
subjects=${SUBJECTS:-2000}
trials=${TRIALS:-200}
if [ "${SMOKE:-0}" = 1 ]; then reps=1 subjects=20 trials=5; fi
quorv=$build/workflow/quorv gen=$build/bench/gen_long_csv measure=$build/bench/measure
for p in "$quorv" "$gen" "$measure"; do
  [ -x "$p" ] || { echo "missing $p: cmake --build $build --target quorv gen_long_csv measure" >&2; exit 1; }
done
mkdir -p "$out"
csv=$out/long_${subjects}_${trials}.csv
[ -s "$csv" ] || "$gen" "$subjects" "$trials" "$csv" || exit 1
bytes=$(stat -c %s "$csv")
echo "file: $csv, $((bytes / 1000000)) MB"
walls=() cpus=()
for ((i = 1; i <= reps; i++)); do
  (cd "$out" && "$measure" -o "$out/import.cost" "$quorv" import "$csv" --id subject --between group \
    --within condition,block --dv rt,correct --aggregate mean --out "$out/long" >/dev/null 2>"$out/import.err") ||
    { cat "$out/import.err" >&2; exit 1; }
  read -r wall cpu rss <"$out/import.cost"
  printf 'run %d: wall %.2f s (%.0f MB/s), CPU %.2f s (%.0f MB/s), peak memory %d MB\n' "$i" \
    "$(echo "$wall / 1000000" | bc -l)" "$(echo "$bytes / $wall" | bc -l)" \
    "$(echo "$cpu / 1000000" | bc -l)" "$(echo "$bytes / $cpu" | bc -l)" "$((rss / 1024))"
  walls+=("$wall") cpus+=("$cpu")
done
median() { printf '%s\n' "$@" | sort -n | sed -n "$(( ($# + 1) / 2 ))p"; }
w=$(median "${walls[@]}") c=$(median "${cpus[@]}")
printf 'median: wall %.0f MB/s, CPU %.0f MB/s\n' "$(echo "$bytes / $w" | bc -l)" "$(echo "$bytes / $c" | bc -l)"
