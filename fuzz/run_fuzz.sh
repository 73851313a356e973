#!/bin/sh
# Runs one fuzz program on one core for a while, then merges what it found
# into the kept corpus:
#   fuzz/run_fuzz.sh HARNESS SECONDS [BUILD]
# HARNESS is tallon_results, design_readers or data_reader; BUILD defaults
# to build-fuzz (see fuzz/CMakeLists.txt). The working corpus lives in
# BUILD/work/HARNESS, crashing inputs in BUILD/artifacts/HARNESS/ (copy
# them to fuzz/crashes/HARNESS/), the log in BUILD/logs/HARNESS-*.log; its
# last line tells how many inputs were tried in how many seconds.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
h=${1:?harness}
secs=${2:?seconds}
build=${3:-$root/build-fuzz}
build=$(cd "$build" && pwd)
case $h in
  tallon_results) exe=TallonResultsFuzzer ;;
  design_readers) exe=DesignReadersFuzzer ;;
  data_reader) exe=DataReaderFuzzer ;;
  *) echo "unknown harness $h" >&2; exit 2 ;;
esac
mkdir -p "$build/work/$h" "$build/artifacts/$h" "$build/logs" "$root/fuzz/corpus/$h"
[ -d "$build/seeds/$h" ] || "$root/fuzz/make_seeds.sh" "$build/seeds"
log=$build/logs/$h-$(date +%Y%m%d-%H%M%S).log
"$build/$exe" -max_total_time="$secs" -timeout=10 -rss_limit_mb=2048 -max_len=16384 \
  -print_final_stats=1 -artifact_prefix="$build/artifacts/$h/" \
  "$build/work/$h" "$root/fuzz/corpus/$h" "$build/seeds/$h" > "$log" 2>&1 || true
tail -n 3 "$log"
# Keep the smallest set of inputs that covers what the whole set covers.
mkdir -p "$build/merged/$h"
rm -rf "$build/merged/$h"; mkdir -p "$build/merged/$h"
"$build/$exe" -merge=1 -timeout=10 -rss_limit_mb=2048 "$build/merged/$h" \
  "$root/fuzz/corpus/$h" "$build/work/$h" "$build/seeds/$h" > "$log.merge" 2>&1
rm -rf "$root/fuzz/corpus/$h"; mv "$build/merged/$h" "$root/fuzz/corpus/$h"
echo "corpus: $(ls "$root/fuzz/corpus/$h" | wc -l) inputs"
