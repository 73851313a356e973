#!/usr/bin/env bash
# How the cost of a within design grows with its cells, its subjects and its
# DVs (see README.md, "Within designs of many cells").
#
#   bench/within_scaling.sh [BUILD_DIR]
#
# Generates the series into $OUT (default bench/out/scaling) and prints, for
# each experiment, the median CPU and wall time of REPEATS (default 5) runs
# of QuorvB and its peak memory.
set -u

here=$(cd "$(dirname "$0")" && pwd)
root=$(dirname "$here")
build=${1:-$root/build-bench}
case $build in /*) ;; *) build=$PWD/$build ;; esac
reps=${REPEATS:-5}
out=${OUT:-$here/out/scaling}
quorvb=$build/analysis/driver/QuorvB
gen=$build/bench/gen_experiment
measure=$build/bench/measure
for p in "$quorvb" "$gen" "$measure"; do
  [ -x "$p" ] || { echo "within_scaling: $p is missing; build first" >&2; exit 2; }
done
mkdir -p "$out" || exit 2

median() { printf '%s\n' "$@" | sort -n | awk '{a[NR]=$1} END {if (NR%2) print a[(NR+1)/2]; else print int((a[NR/2]+a[NR/2+1])/2)}'; }

# one LABEL GENERATOR-ARGS...: generate (once) and time.
one() {
  local label=$1; shift
  local dir=$out/$label stamp="$*"
  if ! [ -f "$dir/.stamp" ] || [ "$(cat "$dir/.stamp")" != "$stamp" ]; then
    rm -rf "$dir" && mkdir -p "$dir" && (cd "$dir" && "$gen" "$@" --out X >/dev/null) || exit 2
    echo "$stamp" > "$dir/.stamp"
  fi
  local ts=() cs=() ks=() T C K
  (cd "$dir" && "$quorvb" X >/dev/null 2>&1) || { echo "$label: QuorvB failed"; return; }
  for ((r = 1; r <= reps; r++)); do
    (cd "$dir" && "$measure" -o "$dir/cost" "$quorvb" X >/dev/null 2>&1 </dev/null)
    read -r T C K < "$dir/cost"; ts+=("$T"); cs+=("$C"); ks+=("$K")
  done
  printf '%-16s %9.1f %9.1f %9.1f\n' "$label" "$(awk -v u="$(median "${cs[@]}")" 'BEGIN{print u/1000}')" \
    "$(awk -v u="$(median "${ts[@]}")" 'BEGIN{print u/1000}')" "$(awk -v k="$(median "${ks[@]}")" 'BEGIN{print k/1024}')"
}

printf '%-16s %9s %9s %9s\n' "experiment" "CPU ms" "wall ms" "peak MB"
echo "# cells: three-level within factors, 2 groups of 10 subjects, 1 DV"
for k in 4 5 6 7; do
  w=$(printf '3,%.0s' $(seq "$k")); one "cells-3^$k" --between 2 --within "${w%,}" --dvs 1 --subjects 10
done
echo "# cells: one within factor, 2 subjects, 1 DV"
for l in 1000 2000 4000 8000; do one "levels-$l" --between - --within "$l" --dvs 1 --subjects 2; done
echo "# subjects: six three-level within factors (729 cells), 2 groups, 2 DVs"
for n in 10 40 160 640; do one "subjects-$n" --between 2 --within 3,3,3,3,3,3 --dvs 2 --subjects "$n"; done
echo "# DVs: six three-level within factors, 2 groups of 10 subjects"
for d in 1 2 4 8 14; do one "dvs-$d" --between 2 --within 3,3,3,3,3,3 --dvs "$d" --subjects 10; done
