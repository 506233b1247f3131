#!/usr/bin/env bash
# Runs a small benchmark grid end to end and checks Snakemake's bookkeeping.
#
#   scripts/run-grid.sh [out_dir]      (default out/grid-small)
#
# 2 seeds x 2 identity windows, one chimera share and depth, vsearch
# --uchime_denovo and --uchime_ref, on data/species-100.fa with few
# iterations; `snakemake --cores 2` in out_dir. Then checks that
#  - grid.tsv holds exactly the rows of the per-cell score files, in order,
#    each behind its cell's parameters;
#  - a second dry run has nothing to do;
#  - changing one window reruns only that window's cells (and the gathering),
#    and changing the iterations reruns every simulation but not the
#    preparation.
# MIVRA names the binary (default build/mivra). Exits 77 (skipped) when
# snakemake or vsearch is missing: scripts/install-deps.sh test installs both.
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
out=${1:-$root/out/grid-small}
mivra=${MIVRA:-$root/build/mivra}
for tool in snakemake vsearch; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps.sh test installs it)"
    exit 77
  fi
done
[ -x "$mivra" ] || { echo "no mivra binary at $mivra (build it first)" >&2; exit 1; }
mkdir -p "$out"
out=$(cd "$out" && pwd)

fail() { echo "FAIL: $*" >&2; exit 1; }

# The small grid (scripts/small-grid-config.sh): windows and iterations are
# parameters so the rerun checks can change one value at a time.
. "$root/scripts/small-grid-config.sh"
write_config() { # divhi of the second window, iterations
  small_grid_config "$out/config.yaml" "$mivra" "$1" "$2"
}

smk() {
  snakemake -s "$root/workflow/Snakefile" --directory "$out" \
    --configfile "$out/config.yaml" "$@"
}

# The jobs a dry run would start, as "rule count" lines (rule "all" left out).
planned() {
  smk -n --quiet rules 2>&1 | awk '
    $1 == "job" && $2 == "count" { table = 1; next }
    table && /^-/ { next }
    table && NF == 0 { table = 0 }
    table && $1 != "all" && $1 != "total" { print $1, $2 }'
}

write_config 99 4
rm -rf "$out/grid" "$out/.snakemake"
start=$(date +%s.%N)
smk --cores 2 --quiet rules > "$out/snakemake.log" 2>&1 ||
  { tail -30 "$out/snakemake.log" >&2; fail "snakemake failed (log: $out/snakemake.log)"; }
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "small grid: %.1f s wall\n", e - s }'

# The gathered table against the score files, rebuilt here from the grid's
# own loops.
grid=$out/grid/grid.tsv
[ -s "$out/grid/grid.html" ] || fail "no grid.html"
expected=$out/expected.tsv
{
  printf 'seed\tdivlo\tdivhi\tchimera_share\tdepth\tdetector\t'
  head -n 1 "$out/grid/cells/seed1/div80-97/share0.1/depth20000/uchime_ref/score.tsv"
  for seed in 1 2; do
    for window in 80-97 90-99; do
      for detector in uchime_denovo uchime_ref; do
        score=$out/grid/cells/seed$seed/div$window/share0.1/depth20000/$detector/score.tsv
        [ -s "$score" ] || fail "missing $score"
        tail -n +2 "$score" |
          sed "s/^/$seed\t${window%-*}\t${window#*-}\t0.1\t20000\t$detector\t/"
      done
    done
  done
} > "$expected"
diff "$expected" "$grid" > /dev/null || fail "grid.tsv differs from the score files ($expected)"
echo "grid.tsv: $(($(wc -l < "$grid") - 1)) rows, equal to the 8 score files"

# Nothing changed: nothing to do.
[ -z "$(planned)" ] || fail "a second run would start: $(planned | tr '\n' ' ')"
echo "rerun with nothing changed: nothing to do"

# One window changed: its two cells are simulated, detected and scored again.
write_config 98 4
got=$(planned | sort | tr '\n' ' ')
want="gather 1 report 1 score 4 simulate 2 uchime_denovo 2 uchime_ref 2 "
[ "$got" = "$want" ] || fail "changing one window plans '$got', not '$want'"
echo "one window changed: $want"

# The iterations changed: every simulation again, the preparation not.
write_config 99 5
got=$(planned | sort | tr '\n' ' ')
want="gather 1 report 1 score 8 simulate 4 uchime_denovo 4 uchime_ref 4 "
[ "$got" = "$want" ] || fail "changing the iterations plans '$got', not '$want'"
echo "iterations changed: $want"
write_config 99 4
echo "PASS"
