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
#   WITHIN=0           leaves out the within designs of many cells (for a
#                      build from before their epsilon work, whose seven-
#                      factor run takes minutes)
#
# Runs are interleaved (floor, tall, wide, one after another in each round),
# so that the ratios compare runs made under the same load. Each run is
# timed by bench's `measure`: wall-clock time and CPU time (user + system,
# process start included). On a loaded machine the CPU time is the steadier
# figure; both are printed.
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
measure=$build/bench/measure
for p in "$quorvb" "$tallon" "$gen" "$floor" "$measure"; do
  if [ ! -x "$p" ]; then
    echo "run_bench: $p is missing; build first:" >&2
    echo "  cmake -S $root -B $build -G Ninja && cmake --build $build --target QuorvB Tallon gen_experiment floor measure" >&2
    exit 2
  fi
done
mkdir -p "$out" || exit 2
out=$(cd "$out" && pwd)

# --- helpers -------------------------------------------------------------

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
# DIR/last.err; sets T (wall), C (CPU), both in microseconds, K (peak
# memory in kilobytes) and RC.
run_timed() {
  local dir=$1; shift
  (cd "$dir" && "$measure" -o "$dir/last.cost" "$@" >"$dir/last.out" 2>"$dir/last.err" </dev/null)
  RC=$?
  read -r T C K < "$dir/last.cost" || { T=0 C=0 K=0; }
}

first_err() { head -n 3 "$1/last.err" | tr '\n' ' '; }

# peak_kb DIR CMD...: peak resident memory of CMD in kilobytes (empty if it
# failed), from /usr/bin/time -v where there is one, else from measure.
peak_kb() {
  local dir=$1; shift
  local line
  if [ -x /usr/bin/time ]; then
    (cd "$dir" && /usr/bin/time -v "$@" >/dev/null 2>"$dir/peak.err" </dev/null) || { echo ""; return; }
    line=$(grep 'Maximum resident set size' "$dir/peak.err" | tail -n 1)
    echo "${line##*: }"
  else
    run_timed "$dir" "$@"
    [ "$RC" = 0 ] && echo "$K" || echo ""
  fi
}
mb() { [ -n "$1" ] && awk -v k="$1" 'BEGIN {printf "%.1f MB", k/1024}' || echo "n/a"; }

# --- the experiments --------------------------------------------------------

tenth=$(( subjects / 10 )); [ "$tenth" -lt 1 ] && tenth=1
gen_files tall  --scenario tall --subjects "$subjects" --out TALL
gen_files tall10 --scenario tall --subjects "$tenth" --out TALL
gen_files wide  --scenario wide --out WIDE
gen_files many  --scenario small --count "$many" --out E
# Within designs of many cells (the Greenhouse-Geisser epsilon of every
# within source): seven three-level within factors (2,187 cells) with the
# most DVs a subject's record allows (4: at most 10,921 values a subject),
# six of them (729 cells) with 2 DVs, both in 2 groups of 10 subjects; one
# within factor of 2,000 levels, 1 DV, 2 subjects.
gen_files w7    --between 2 --within 3,3,3,3,3,3,3 --dvs 4 --subjects 10 --out W7
gen_files w6    --between 2 --within 3,3,3,3,3,3 --dvs 2 --subjects 10 --out W6
gen_files l2k   --between - --within 2000 --dvs 1 --subjects 2 --out L2K

echo
echo "bench: $(date '+%Y-%m-%d %H:%M'), $(nproc) CPU(s), $(uname -sr), build $build, $reps run(s) each"
echo "tall: $(du -h "$out/tall/TALL.RPT" | cut -f1) data file, $subjects subjects per group; wide: 4096 sources; many: $many experiments"
echo "within: 7 x 3 levels (2187 cells) 4 DVs; 6 x 3 levels (729 cells) 2 DVs; 1 x 2000 levels 1 DV"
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
ok_within=${WITHIN:-1}
[ "$ok_within" = 1 ] && for w in w7:W7 w6:W6 l2k:L2K; do
  run_timed "$out/${w%%:*}" "$quorvb" "${w##*:}"
  [ "$RC" != 0 ] && { ok_within=0; echo "QuorvB cannot run ${w%%:*} (exit $RC): $(first_err "$out/${w%%:*}")"; }
done

# --- timed rounds --------------------------------------------------------------

# The many-files batch as a user's loop runs it: one shell, one QuorvB
# process per experiment, starts included (the name is formed without a
# subshell, so that the shell forks once per run). It runs twice a round:
# over the results of the round before, which each run replaces, and in a
# folder cleared of results, where each run writes new files. Replacing a
# file by renaming costs this file system far more than writing a new one
# (see README.md).
batch='q=$1; n=$2; for ((i = 0; i < n; i++)); do printf -v name "E%03d" "$i"; "$q" "$name" >/dev/null || exit 1; done'

floor_t=() floor_c=() tall_t=() tall_c=() wide_t=() wide_c=() many_t=() many_c=() fresh_t=() fresh_c=()
w7_t=() w7_c=() w6_t=() w6_c=() l2k_t=() l2k_c=()
for ((r = 1; r <= reps; r++)); do
  run_timed "$out/tall" "$floor" TALL.RPT; floor_t+=("$T"); floor_c+=("$C")
  if [ $ok_tall = 1 ]; then
    run_timed "$out/tall" "$quorvb" TALL
    if [ "$RC" = 0 ]; then tall_t+=("$T"); tall_c+=("$C"); else echo "tall run $r failed (exit $RC): $(first_err "$out/tall")"; fi
  fi
  if [ $ok_wide = 1 ]; then
    run_timed "$out/wide" "$quorvb" WIDE
    if [ "$RC" = 0 ]; then wide_t+=("$T"); wide_c+=("$C"); else echo "wide run $r failed (exit $RC): $(first_err "$out/wide")"; fi
  fi
  if [ $ok_many = 1 ]; then
    run_timed "$out/many" bash -c "$batch" batch "$quorvb" "$many"
    if [ "$RC" = 0 ]; then many_t+=("$T"); many_c+=("$C"); else echo "many-files round $r: a run failed: $(first_err "$out/many")"; fi
    rm -f "$out/many"/E*.FPR "$out/many"/E*.FBK
    run_timed "$out/many" bash -c "$batch" batch "$quorvb" "$many"
    if [ "$RC" = 0 ]; then fresh_t+=("$T"); fresh_c+=("$C"); else echo "many-files round $r (new files): a run failed: $(first_err "$out/many")"; fi
  fi
  if [ $ok_within = 1 ]; then
    run_timed "$out/w7" "$quorvb" W7; w7_t+=("$T"); w7_c+=("$C")
    run_timed "$out/w6" "$quorvb" W6; w6_t+=("$T"); w6_c+=("$C")
    run_timed "$out/l2k" "$quorvb" L2K; l2k_t+=("$T"); l2k_c+=("$C")
  fi
done

# Tallon over the results of the many-files scenario, one pattern per run.
# It takes at most 100 files per run, so the batch is collated in runs of
# at most 100 (E0??, E1??, ...); a round's figure is the sum of its runs.
tallon_t=() tallon_c=() tallon_runs=0 ok_tallon=0
if [ ${#many_t[@]} -gt 0 ]; then
  ok_tallon=1
  for ((r = 1; r <= reps; r++)); do
    tt=0 tc=0
    for ((h = 0; h * 100 < many; h++)); do
      run_timed "$out/many" "$tallon" "E$h??" "ALL$h"
      if [ "$RC" != 0 ]; then ok_tallon=0; echo "Tallon failed (exit $RC): $(first_err "$out/many")"; break 2; fi
      tt=$(( tt + T )) tc=$(( tc + C ))
      [ $r = 1 ] && tallon_runs=$(( tallon_runs + 1 ))
    done
    tallon_t+=("$tt"); tallon_c+=("$tc")
  done
fi

# --- peak memory ----------------------------------------------------------------

floor_kb=$(peak_kb "$out/tall" "$floor" TALL.RPT)
tall_kb="" tall10_kb="" wide_kb=""
[ $ok_tall = 1 ] && tall_kb=$(peak_kb "$out/tall" "$quorvb" TALL) && tall10_kb=$(peak_kb "$out/tall10" "$quorvb" TALL)
[ $ok_wide = 1 ] && wide_kb=$(peak_kb "$out/wide" "$quorvb" WIDE)
w7_kb="" w6_kb="" l2k_kb=""
if [ $ok_within = 1 ]; then
  w7_kb=$(peak_kb "$out/w7" "$quorvb" W7) w6_kb=$(peak_kb "$out/w6" "$quorvb" W6) l2k_kb=$(peak_kb "$out/l2k" "$quorvb" L2K)
fi

# --- report -------------------------------------------------------------------------

# row LABEL WALL_MEDIAN CPU_MEDIAN RATIO_TEXT RUNS...
row() { local label=$1 w=$2 c=$3 rt=$4; shift 4; printf '%-24s %9s %9s  %-34s %s\n' "$label" "$(ms "$w")" "$(ms "$c")" "$rt" "$(list_ms "$@")"; }
none() { printf '%-24s %9s %9s  %s\n' "$1" "-" "-" "could not run"; }

printf '%-24s %9s %9s  %-34s %s\n' "scenario" "wall ms" "CPU ms" "ratio wall / CPU (target)" "wall ms of each run"
fw=$(median "${floor_t[@]}") fc=$(median "${floor_c[@]}")
row "floor (tall data file)" "$fw" "$fc" "1.00 / 1.00" "${floor_t[@]}"
tw=0 tc=0
if [ ${#tall_t[@]} -gt 0 ]; then
  tw=$(median "${tall_t[@]}") tc=$(median "${tall_c[@]}")
  row "QuorvB tall" "$tw" "$tc" "$(ratio "$tw" "$fw") / $(ratio "$tc" "$fc") x floor (<= 2)" "${tall_t[@]}"
else none "QuorvB tall"; fi
if [ ${#wide_t[@]} -gt 0 ]; then
  ww=$(median "${wide_t[@]}") wc=$(median "${wide_c[@]}")
  row "QuorvB wide" "$ww" "$wc" "$(ratio "$ww" "$tw") / $(ratio "$wc" "$tc") x tall (<= 1)" "${wide_t[@]}"
else none "QuorvB wide"; fi
if [ ${#many_t[@]} -gt 0 ]; then
  mw=$(median "${many_t[@]}") mc=$(median "${many_c[@]}")
  each=$(awk -v w="$mw" -v c="$mc" -v n="$many" 'BEGIN {printf "%.2f / %.2f ms each", w/n/1000, c/n/1000}')
  row "QuorvB $many small" "$mw" "$mc" "$each (<= 5)" "${many_t[@]}"
else none "QuorvB many files"; fi
if [ ${#fresh_t[@]} -gt 0 ]; then
  fw2=$(median "${fresh_t[@]}") fc2=$(median "${fresh_c[@]}")
  each=$(awk -v w="$fw2" -v c="$fc2" -v n="$many" 'BEGIN {printf "%.2f / %.2f ms each", w/n/1000, c/n/1000}')
  row "  the same, new files" "$fw2" "$fc2" "$each (<= 5)" "${fresh_t[@]}"
fi
if [ $ok_tallon = 1 ] && [ ${#tallon_t[@]} -gt 0 ]; then
  row "Tallon $many files" "$(median "${tallon_t[@]}")" "$(median "${tallon_c[@]}")" "$tallon_runs run(s) of <= 100 files" "${tallon_t[@]}"
else none "Tallon"; fi
if [ ${#w7_t[@]} -gt 0 ]; then
  row "QuorvB 7 within x 3" "$(median "${w7_t[@]}")" "$(median "${w7_c[@]}")" "4 DVs, 20 subjects (< 5000 ms)" "${w7_t[@]}"
  row "QuorvB 6 within x 3" "$(median "${w6_t[@]}")" "$(median "${w6_c[@]}")" "2 DVs, 20 subjects (< 200 ms)" "${w6_t[@]}"
  row "QuorvB 1 within x 2000" "$(median "${l2k_t[@]}")" "$(median "${l2k_c[@]}")" "1 DV, 2 subjects (< 1000 ms)" "${l2k_t[@]}"
else none "QuorvB within designs"; fi
echo
echo "peak memory: floor $(mb "$floor_kb"); QuorvB tall $(mb "$tall_kb"), at 1/10 of the subjects $(mb "$tall10_kb") (target < 50 MB, the same at both sizes); wide $(mb "$wide_kb")"
echo "peak memory, within designs: 7 x 3 $(mb "$w7_kb") (target < 200 MB); 6 x 3 $(mb "$w6_kb"); 1 x 2000 $(mb "$l2k_kb") (target < 100 MB)"
