#!/usr/bin/env bash
# Benchmarks of QuorvB and Tallon against the floor (see bench/README.md).
#
#   bench/run_bench.sh [BUILD_DIR]
#
# BUILD_DIR (default build-bench) must hold QuorvB, Tallon and the bench
# programs. Settings from the environment:
#   REPEATS=5          timed runs of each scenario (medians are printed)
#   OUT=bench/out      folder for the generated experiments (kept between
#                      runs; an experiment is written again only when its
#                      generator command changes)
#   SUBJECTS=50000     subjects per group of the tall scenario
#   MANY=200           experiments of the many-files scenario
#   SMOKE=1            tiny sizes and one run each: checks the script
#
# Runs are interleaved (floor, tall, wide, one after another in each round),
# so that the ratios compare runs made under the same load.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
case $build in /*) ;; *) build=$PWD/$build ;; esac
reps=${REPEATS:-5}
out=${OUT:-$here/out}
subjects=${SUBJECTS:-50000}
many=${MANY:-200}
if [ "${SMOKE:-0}" = 1 ]; then
  reps=1 subjects=500 many=12
fi

quorvb=$build/analysis/driver/QuorvB
tallon=$build/ptable/Tallon
gen=$build/bench/gen_experiment
floor=$build/bench/floor
peak=$build/bench/peak_rss
for p in "$quorvb" "$tallon" "$gen" "$floor" "$peak"; do
  if [ ! -x "$p" ]; then
    echo "run_bench: $p is missing; build first:" >&2
    echo "  cmake -S $root -B $build -G Ninja && cmake --build $build --target QuorvB Tallon gen_experiment floor peak_rss" >&2
    exit 2
  fi
done
mkdir -p "$out" || exit 2
out=$(cd "$out" && pwd)

# --- helpers -------------------------------------------------------------

now_us() { echo $(( $(date +%s%N) / 1000 )); }

# median of the numbers given as arguments (microseconds in, microseconds out)
median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {if (NR==0) exit; if (NR%2) print a[(NR+1)/2]; else print int((a[NR/2]+a[NR/2+1])/2)}'; }

ms() { awk -v u="$1" 'BEGIN {printf "%.1f", u/1000}'; }
list_ms() { local s=""; for u in "$@"; do s="$s $(ms "$u")"; done; echo "${s# }"; }
ratio() { awk -v a="$1" -v b="$2" 'BEGIN {if (b > 0) printf "%.2f", a/b; else printf "n/a"}'; }

# gen_files NAME ARGS...: writes the experiment(s) into $out/NAME/ unless the
# same command wrote them before.
gen_files() {
  local name=$1; shift
  local dir=$out/$name stamp="$*"
  if [ -f "$dir/.stamp" ] && [ "$(cat "$dir/.stamp")" = "$stamp" ]; then return 0; fi
  rm -rf "$dir" && mkdir -p "$dir" || return 1
  echo "generating $name: gen_experiment $*"
  (cd "$dir" && "$gen" "$@") || { echo "run_bench: generator failed for $name" >&2; exit 2; }
  echo "$stamp" > "$dir/.stamp"
}

# run_timed DIR CMD...: runs CMD in DIR, output to DIR/last.out and
# DIR/last.err; sets T (microseconds) and RC.
run_timed() {
  local dir=$1; shift
  local t0 t1
  t0=$(now_us)
  (cd "$dir" && "$@" >"$dir/last.out" 2>"$dir/last.err" </dev/null)
  RC=$?
  t1=$(now_us)
  T=$(( t1 - t0 ))
}

first_err() { head -n 3 "$1/last.err" | tr '\n' ' '; }

# peak_kb DIR CMD...: peak resident memory of CMD in kilobytes (empty if it failed)
peak_kb() {
  local dir=$1; shift
  local line
  if [ -x /usr/bin/time ]; then
    (cd "$dir" && /usr/bin/time -v "$@" >/dev/null 2>"$dir/peak.err" </dev/null) || { echo ""; return; }
  else
    (cd "$dir" && "$peak" "$@" >/dev/null 2>"$dir/peak.err" </dev/null) || { echo ""; return; }
  fi
  line=$(grep 'Maximum resident set size' "$dir/peak.err" | tail -n 1)
  echo "${line##*: }"
}
mb() { [ -n "$1" ] && awk -v k="$1" 'BEGIN {printf "%.1f MB", k/1024}' || echo "n/a"; }

# --- the experiments --------------------------------------------------------

tenth=$(( subjects / 10 )); [ "$tenth" -lt 1 ] && tenth=1
gen_files tall  --scenario tall --subjects "$subjects" --out TALL
gen_files tall10 --scenario tall --subjects "$tenth" --out TALL
gen_files wide  --scenario wide --out WIDE
gen_files many  --scenario small --count "$many" --out E

echo
echo "bench: $(date '+%Y-%m-%d %H:%M'), $(nproc) CPU(s), $(uname -sr), build $build, $reps run(s) each"
echo "tall: $(du -h "$out/tall/TALL.RPT" | cut -f1) data file, $subjects subjects per group; wide: 4096 sources; many: $many experiments"
echo

# One untimed run of each brings the files into the page cache and tells
# which scenarios the programs can run yet.
ok_tall=1 ok_wide=1 ok_many=1
run_timed "$out/tall" "$floor" TALL.RPT
if [ "$RC" != 0 ]; then echo "floor failed: $(first_err "$out/tall")"; exit 1; fi
run_timed "$out/tall" "$quorvb" TALL
[ "$RC" != 0 ] && { ok_tall=0; echo "QuorvB cannot run tall yet (exit $RC): $(first_err "$out/tall")"; }
run_timed "$out/wide" "$quorvb" WIDE
[ "$RC" != 0 ] && { ok_wide=0; echo "QuorvB cannot run wide yet (exit $RC): $(first_err "$out/wide")"; }
run_timed "$out/many" "$quorvb" E000
[ "$RC" != 0 ] && { ok_many=0; echo "QuorvB cannot run the small experiments yet (exit $RC): $(first_err "$out/many")"; }

# --- timed rounds --------------------------------------------------------------

floor_t=() tall_t=() wide_t=() many_t=()
for ((r = 1; r <= reps; r++)); do
  run_timed "$out/tall" "$floor" TALL.RPT; floor_t+=("$T")
  if [ $ok_tall = 1 ]; then
    run_timed "$out/tall" "$quorvb" TALL
    [ "$RC" = 0 ] && tall_t+=("$T") || echo "tall run $r failed (exit $RC): $(first_err "$out/tall")"
  fi
  if [ $ok_wide = 1 ]; then
    run_timed "$out/wide" "$quorvb" WIDE
    [ "$RC" = 0 ] && wide_t+=("$T") || echo "wide run $r failed (exit $RC): $(first_err "$out/wide")"
  fi
  if [ $ok_many = 1 ]; then
    # the whole batch, process starts included, as a user's loop runs it
    t0=$(now_us) failed=0
    for ((i = 0; i < many; i++)); do
      (cd "$out/many" && "$quorvb" "$(printf 'E%03d' "$i")" >/dev/null 2>"$out/many/last.err" </dev/null) || failed=1
    done
    t1=$(now_us)
    [ $failed = 0 ] && many_t+=("$(( t1 - t0 ))") || echo "many-files round $r: a run failed: $(first_err "$out/many")"
  fi
done

# Tallon over the results of the many-files scenario, one pattern per run.
# It takes at most 100 files per run, so the batch is collated in runs of
# at most 100 (E0??, E1??, ...).
tallon_t=() tallon_files=0 tallon_runs=0 ok_tallon=0
if [ $ok_many = 1 ] && [ ${#many_t[@]} -gt 0 ]; then
  ok_tallon=1
  for ((r = 1; r <= reps; r++)); do
    total=0
    for ((h = 0; h * 100 < many; h++)); do
      run_timed "$out/many" "$tallon" "E$h??" "ALL$h"
      if [ "$RC" != 0 ]; then ok_tallon=0; echo "Tallon failed (exit $RC): $(first_err "$out/many")"; break 2; fi
      total=$(( total + T ))
      [ $r = 1 ] && tallon_runs=$(( tallon_runs + 1 ))
    done
    tallon_t+=("$total")
  done
  tallon_files=$many
fi

# --- peak memory ----------------------------------------------------------------

floor_kb=$(peak_kb "$out/tall" "$floor" TALL.RPT)
tall_kb="" tall10_kb="" wide_kb=""
[ $ok_tall = 1 ] && tall_kb=$(peak_kb "$out/tall" "$quorvb" TALL) && tall10_kb=$(peak_kb "$out/tall10" "$quorvb" TALL)
[ $ok_wide = 1 ] && wide_kb=$(peak_kb "$out/wide" "$quorvb" WIDE)

# --- report -------------------------------------------------------------------------

fm=$(median "${floor_t[@]}")
printf '%-26s %10s  %-22s  %s\n' "scenario" "median ms" "ratio (target)" "per-run ms"
printf '%-26s %10s  %-22s  %s\n' "floor (tall data file)" "$(ms "$fm")" "1.00" "$(list_ms "${floor_t[@]}")"
if [ ${#tall_t[@]} -gt 0 ]; then
  tm=$(median "${tall_t[@]}")
  printf '%-26s %10s  %-22s  %s\n' "QuorvB tall" "$(ms "$tm")" "$(ratio "$tm" "$fm") x floor (<= 2)" "$(list_ms "${tall_t[@]}")"
else
  tm=0
  printf '%-26s %10s  %s\n' "QuorvB tall" "-" "could not run"
fi
if [ ${#wide_t[@]} -gt 0 ]; then
  wm=$(median "${wide_t[@]}")
  printf '%-26s %10s  %-22s  %s\n' "QuorvB wide" "$(ms "$wm")" "$(ratio "$wm" "$tm") x tall (< 0.25)" "$(list_ms "${wide_t[@]}")"
else
  printf '%-26s %10s  %s\n' "QuorvB wide" "-" "could not run"
fi
if [ ${#many_t[@]} -gt 0 ]; then
  mm=$(median "${many_t[@]}")
  per=$(awk -v u="$mm" -v n="$many" 'BEGIN {printf "%.2f", u/n/1000}')
  printf '%-26s %10s  %-22s  %s\n' "QuorvB $many small, batch" "$(ms "$mm")" "$per ms each (<= 5)" "$(list_ms "${many_t[@]}")"
else
  printf '%-26s %10s  %s\n' "QuorvB many files" "-" "could not run"
fi
if [ $ok_tallon = 1 ] && [ ${#tallon_t[@]} -gt 0 ]; then
  cm=$(median "${tallon_t[@]}")
  printf '%-26s %10s  %-22s  %s\n' "Tallon $tallon_files files" "$(ms "$cm")" "$tallon_runs run(s) of <= 100" "$(list_ms "${tallon_t[@]}")"
else
  printf '%-26s %10s  %s\n' "Tallon" "-" "could not run"
fi
echo
echo "peak memory: floor $(mb "$floor_kb"); QuorvB tall $(mb "$tall_kb"), at 1/10 of the subjects $(mb "$tall10_kb") (target < 50 MB, the same at both sizes); wide $(mb "$wide_kb")"
