#!/usr/bin/env bash
# Runs a small benchmark grid end to end and checks Snakemake's bookkeeping.
#
#   scripts/run-grid.sh [out_dir]      (default out/grid-small)
#
# Whole references and V4 amplicons x 2 seeds x 2 identity windows, one
# chimera share and depth, vsearch --uchime_denovo and --uchime_ref, and on
# the V4 cells the vsearch read pipeline on MiSeq 2x250 reads; on
# data/species-100.fa with few iterations; `snakemake --cores 2` in out_dir.
# Then checks that
#  - grid.tsv holds exactly the rows of the per-cell score files, in order,
#    each behind its cell's parameters, the pipeline's extra columns NA on
#    the other detectors' rows;
#  - a second dry run has nothing to do;
#  - changing one window reruns only that window's cells (and the gathering),
#    changing the iterations reruns every simulation but not the
#    preparations, and adding a sequencing profile runs only its reads, the
#    pipeline and its scores.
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

# The small grid (scripts/small-grid-config.sh): windows, iterations and
# profiles are parameters so the rerun checks can change one value at a time.
. "$root/scripts/small-grid-config.sh"
write_config() { # divhi of the second window, iterations, profiles
  small_grid_config "$out/config.yaml" "$mivra" "$1" "$2" "$3"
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

write_config 99 4 miseq250
rm -rf "$out/grid" "$out/.snakemake"
start=$(date +%s.%N)
smk --cores 2 --quiet rules > "$out/snakemake.log" 2>&1 ||
  { tail -30 "$out/snakemake.log" >&2; fail "snakemake failed (log: $out/snakemake.log)"; }
end=$(date +%s.%N)
awk -v s="$start" -v e="$end" 'BEGIN { printf "small grid: %.1f s wall\n", e - s }'

# The gathered table against the score files, rebuilt here from the grid's
# own loops: the columns of every table in the order first met, NA where a
# table has none.
grid=$out/grid/grid.tsv
[ -s "$out/grid/grid.html" ] || fail "no grid.html"
expected=$out/expected.tsv
scores=()
for primers in none V4; do
  for seed in 1 2; do
    for window in 80-97 90-99; do
      cell=$primers/seed$seed/div$window/share0.1/depth20000
      for detector in uchime_denovo uchime_ref; do
        scores+=("$cell . $detector $cell/$detector/score.tsv")
      done
      if [ "$primers" = V4 ]; then
        scores+=("$cell miseq250 vsearch_pipeline $cell/reads-miseq250/vsearch_pipeline/score.tsv")
      fi
    done
  done
done
printf '%s\n' "${scores[@]}" | python3 -c '
import sys
root = sys.argv[1]
columns, rows = [], []
for line in sys.stdin:
    cell, profile, detector, path = line.split()
    primers, seed, window, share, depth = cell.split("/")
    with open(f"{root}/{path}") as handle:
        lines = handle.read().splitlines()
    header = lines[0].split("\t")
    columns += [name for name in header if name not in columns]
    lo, hi = window[3:].split("-")
    keys = [primers, seed[4:], lo, hi, share[5:], depth[5:], profile, detector]
    rows += [(keys, dict(zip(header, row.split("\t")))) for row in lines[1:]]
print("\t".join(["primers", "seed", "divlo", "divhi", "chimera_share", "depth",
                 "seq_profile", "detector"] + columns))
for keys, values in rows:
    print("\t".join(keys + [values.get(name, "NA") for name in columns]))
' "$out/grid/cells" > "$expected" || fail "a score file is missing"
diff "$expected" "$grid" > /dev/null || fail "grid.tsv differs from the score files ($expected)"
echo "grid.tsv: $(($(wc -l < "$grid") - 1)) rows, equal to the ${#scores[@]} score files"

# Nothing changed: nothing to do.
[ -z "$(planned)" ] || fail "a second run would start: $(planned | tr '\n' ' ')"
echo "rerun with nothing changed: nothing to do"

# One window changed: its four cells (two seeds, whole and V4) are
# simulated, detected and scored again, the V4 ones read and piped too.
write_config 98 4 miseq250
got=$(planned | sort | tr '\n' ' ')
want="gather 1 report 1 score 8 score_reads 2 sequence 2 simulate 4 uchime_denovo 4 uchime_ref 4 vsearch_pipeline 2 "
[ "$got" = "$want" ] || fail "changing one window plans '$got', not '$want'"
echo "one window changed: $want"

# The iterations changed: every simulation again, the preparations not.
write_config 99 5 miseq250
got=$(planned | sort | tr '\n' ' ')
want="gather 1 report 1 score 16 score_reads 4 sequence 4 simulate 8 uchime_denovo 8 uchime_ref 8 vsearch_pipeline 4 "
[ "$got" = "$want" ] || fail "changing the iterations plans '$got', not '$want'"
echo "iterations changed: $want"

# A profile added: only its reads of the V4 cells, the pipeline on them and
# its scores; no simulation, no detector on the dereplicated reads.
write_config 99 4 "miseq250, none"
got=$(planned | sort | tr '\n' ' ')
want="gather 1 report 1 score_reads 4 sequence 4 vsearch_pipeline 4 "
[ "$got" = "$want" ] || fail "adding a profile plans '$got', not '$want'"
echo "profile added: $want"
write_config 99 4 miseq250
echo "PASS"
