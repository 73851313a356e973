#!/bin/sh
# Writes the starting corpus of each harness into <out>/<harness>/ from the
# project's fixtures (tests/data) and examples (examples/):
#   fuzz/make_seeds.sh build-fuzz/seeds
# Input formats: see fuzz/README.md.
set -eu
root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:?usage: make_seeds.sh OUTDIR}
d=$root/tests/data
ex=$root/examples
mkdir -p "$out/tallon_results" "$out/design_readers" "$out/data_reader"

ff=$(printf '\f')

# --- tallon_results: results files; several joined by form feeds.
n=0
for f in "$d"/ptable/*.FPR "$d"/ptable/*.PTb; do
  n=$((n + 1)); cp "$f" "$out/tallon_results/file$n"
done
pair() {  # pair NAME FILE...
  name=$1; shift
  first=1
  for f in "$@"; do
    if [ $first = 0 ]; then printf '\f'; fi
    cat "$f"; first=0
  done > "$out/tallon_results/$name"
}
p=$d/ptable
pair two_expts "$p/EXPT1.FPR" "$p/EXPT2.FPR"
pair expt_then_short "$p/EXPT1.FPR" "$p/short_table.FPR"
pair one_then_more "$p/one_table.FPR" "$p/more_rows_and_tables.FPR"
pair more_then_one "$p/more_rows_and_tables.FPR" "$p/one_table.FPR"
pair three "$p/EXPT1.FPR" "$p/wide_fields.FPR" "$p/dv_named_anova_for.FPR"

# --- design_readers: the head of a data file, a form feed, a design file.
head_of() {  # the comment lines and the header line of a data file
  awk '{ print } /^[ \t]*[-0-9]/ { exit }' "$1"
}
dr=$out/design_readers
for lgf in "$ex"/*.LGF "$d"/engine/*.LGF "$d"/engine/reference/*.LGF "$d"/output/*.LGF; do
  base=${lgf%.LGF}
  [ -f "$base.RPT" ] || continue
  { head_of "$base.RPT"; printf '\f'; cat "$lgf"; } > "$dr/$(basename "$base")"
done
header_then() {  # header_then NAME "G L D" DESIGN
  { printf ' %s\r\n\f' "$2"; cat "$3"; } > "$dr/$1"
}
header_then full_example "4 3 2" "$d/design/design_full_example.LGF"
header_then full_swap_codes "6 8 2" "$d/design/design_full_swap_codes.LGF"
header_then full_anova_definition "3 6 1" "$d/design/design_full_anova_definition.LGF"
header_then full_one_level "2 3 1" "$d/design/design_full_one_level_factors.LGF"
header_then short_example "2 3 2" "$d/design/design_short_example.LGF"
header_then short_layout_records "2 3 2" "$d/design/design_short_layout_records.LGF"
header_then empty_design "2 3 2" /dev/null
# Designs of many within cells.
wide7='D\n1\nGROUP 2\nByGroup: 0\n7\nA 2\nB 2\nC 2\nD 2\nE 2\nF 2\nG 2\nDVs\nY\n-\n'
grid='D\n0\nByGroup: 0\n5\nP 3\nQ 3\nR 3\nS 3\nT 3\nDVs\nY1\nY2 LNX\n-\n'
printf " 2 128 1\n\f$wide7" > "$dr/wide7"
printf " 1 243 2\n\f$grid" > "$dr/grid"

# --- data_reader: one digit choosing the fixed design (the list in
# fuzz/harness/DataReaderHarness.h), then a data file.
da=$out/data_reader
with() {  # with DIGIT NAME FILE
  { printf '%s' "$1"; cat "$3"; } > "$da/$2"
}
with 0 mixed "$ex/MIXED.RPT"
with 1 priming "$ex/PRIMING.RPT"
with 2 recall "$ex/RECALL.RPT"
with 3 pubbet "$d/engine/reference/PUBBET.RPT"
with 4 pubtr "$d/engine/reference/PUBTR.RPT"
with 5 merged_groups "$d/engine/merged_groups.RPT"
for f in "$d"/engine/*.RPT; do
  case $(basename "$f") in merged_groups.RPT|mismatch_*) continue ;; esac
  with 8 "two_groups_$(basename "$f" .RPT)" "$f"
done
with 9 pubmix "$d/engine/reference/PUBMIX.RPT"
with 9 pubwit_on_pubmix "$d/engine/reference/PUBWIT.RPT"
# Generated records for the two designs without a data fixture.
gen() {  # gen SUBJECTS LINES VALUES SEED
  awk -v s="$1" -v l="$2" -v v="$3" -v seed="$4" 'BEGIN {
    srand(seed)
    for (i = 1; i <= s; i++) for (j = 1; j <= l; j++) {
      line = ""; for (k = 1; k <= v; k++) line = line sprintf(" %6.2f", 1 + 20 * rand())
      print line
    } }'
}
{ printf '6* blocks of four subjects, two groups\n 2 3 2\n'; gen 8 3 2 6; } > "$da/short_layout_records"
{ printf '7 3 6 1\n'; gen 6 6 1 7; } > "$da/anova_definition"
{ printf ': 2 128 1\n'; gen 4 128 1 10; } > "$da/wide7"
{ printf '; 1 243 2\n'; gen 3 243 2 11; } > "$da/grid"
# The same files moved to straddle the end of the reader's first block
# (a capital letter chooses the design, the next byte how far back).
{ printf 'A\005'; cat "$ex/MIXED.RPT"; } > "$da/mixed_at_block_end"
{ printf 'BP'; cat "$ex/PRIMING.RPT"; } > "$da/priming_at_block_end"
{ printf 'C\377'; cat "$ex/RECALL.RPT"; } > "$da/recall_at_block_end"
{ printf 'K '; gen 4 128 1 10 | sed '1i\ 2 128 1'; } > "$da/wide7_at_block_end"
