#!/usr/bin/env bash
# Runs a small benchmark grid end to end and checks Snakemake's bookkeeping.
#
#   scripts/run-grid.sh [out_dir]      (default out/grid-small)
#
# Whole references and V4 amplicons x 2 seeds x 2 identity windows, one
# chimera share and depth, vsearch --uchime_denovo and --uchime_ref, and on
# the V4 cells the vsearch read pipeline on MiSeq 2x250 reads; on
# data/species-100.fa with few iterations; `snakemake --cores 2` in out_dir.
# Its config leaves the hard, samples and read_accepted axes out, as a grid
# written before them does. Then checks that
#  - grid.tsv holds exactly the rows of the per-cell score files, in order,
#    each behind its cell's parameters (the new axes at their defaults), the
#    pipeline's extra columns NA on the other detectors' rows;
#  - a second dry run has nothing to do;
#  - changing one window reruns only that window's cells (and the gathering),
#    changing the iterations reruns every simulation but not the
#    preparations, adding a sequencing profile runs only its reads, the
#    pipeline and its scores, and adding a value of a new axis runs only its
#    cells (so the old cells kept their folders); a tube of the cycle engine
#    adds one cell per seed and primer pair, without --uchime_ref, and bad
#    pcr entries are refused before a job runs.
# Then one cell of the new axes in a grid of its own (axes/): V4 amplicons
# with fake models, 3 samples, the accepted chimeras read; --uchime3_denovo
# and --uchime_ref, and the vsearch pipeline on the three samples' reads. Its
# grid.tsv must again be its score files' rows, and its scores must show the
# axes: fake models among the species read, chimeras in the window's bins,
# a score line per sample, a FASTQ pair per sample and every sample's reads
# merged.
# Then the iterations beside a tube of the cycle engine (pcr/), one cell of
# each on whole references: grid.tsv must be its score files' rows, the
# tube's cell run with the engine's options and its chimeras found.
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

# Runs a small grid of its own from <dir>/config.yaml, from a clean folder;
# on failure shows the log's end and fails naming <what>.
run_small_grid() {
  local dir=$1 what=$2
  rm -rf "$dir/grid" "$dir/.snakemake"
  snakemake -s "$root/workflow/Snakefile" --directory "$dir" --configfile "$dir/config.yaml" \
    --cores 2 --quiet rules > "$dir/snakemake.log" 2>&1 ||
    { tail -30 "$dir/snakemake.log" >&2; fail "$what failed (log: $dir/snakemake.log)"; }
}

# The small grid (scripts/small-grid-config.sh): windows, iterations and
# profiles are parameters so the rerun checks can change one value at a time.
. "$root/scripts/small-grid-config.sh"
write_config() { # divhi of the second window, iterations, profiles [more YAML]
  small_grid_config "$out/config.yaml" "$mivra" "$1" "$2" "$3"
  if [ -n "${4:-}" ]; then printf '%s\n' "$4" >> "$out/config.yaml"; fi
}

smk() {
  snakemake -s "$root/workflow/Snakefile" --directory "$out" \
    --configfile "$out/config.yaml" "$@"
}

# The jobs a dry run would start, as "rule count" lines (rule "all" left out).
planned() {
  local log
  log=$(smk -n --quiet rules 2>&1) || fail "the dry run failed: $(tail -8 <<< "$log")"
  awk '
    $1 == "job" && $2 == "count" { table = 1; next }
    table && /^-/ { next }
    table && NF == 0 { table = 0 }
    table && $1 != "all" && $1 != "total" { print $1, $2 }' <<< "$log"
}

# The jobs a change plans, against the ones it should: "what changed".
expect_plan() { # description, the jobs wanted
  local got
  got=$(planned | sort | tr '\n' ' ')
  [ "$got" = "$2" ] || fail "$1 plans '$got', not '$2'"
  echo "$1: $2"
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
# table has none. Each line: the cell's values (primers hard seed divlo divhi
# share depth samples read_accepted), profile, detector, the PCR (model
# cycles polymerase), score file.
expect_table() { # grid_dir < lines
  python3 -c '
import sys
root = sys.argv[1]
columns, rows = [], []
for line in sys.stdin:
    *keys, path = line.split()
    with open(f"{root}/{path}") as handle:
        lines = handle.read().splitlines()
    header = lines[0].split("\t")
    columns += [name for name in header if name not in columns]
    rows += [(keys, dict(zip(header, row.split("\t")))) for row in lines[1:]]
print("\t".join(["primers", "hard", "seed", "divlo", "divhi", "chimera_share", "depth",
                 "samples", "read_accepted", "seq_profile", "detector", "pcr_model",
                 "pcr_cycles", "polymerase"] + columns))
for keys, values in rows:
    print("\t".join(keys + [values.get(name, "NA") for name in columns]))
' "$1/cells"
}

grid=$out/grid/grid.tsv
[ -s "$out/grid/grid.html" ] || fail "no grid.html"
expected=$out/expected.tsv
iterations="iterations . ."
scores=()
for primers in none V4; do
  for seed in 1 2; do
    for window in 80-97 90-99; do
      cell=$primers/seed$seed/div$window/share0.1/depth20000
      keys="$primers none $seed ${window%-*} ${window#*-} 0.1 20000 1 false"
      for detector in uchime_denovo uchime_ref; do
        scores+=("$keys . $detector $iterations $cell/$detector/score.tsv")
      done
      if [ "$primers" = V4 ]; then
        scores+=("$keys miseq250 vsearch_pipeline $iterations $cell/reads-miseq250/vsearch_pipeline/score.tsv")
      fi
    done
  done
done
printf '%s\n' "${scores[@]}" | expect_table "$out/grid" > "$expected" ||
  fail "a score file is missing"
diff "$expected" "$grid" > /dev/null || fail "grid.tsv differs from the score files ($expected)"
echo "grid.tsv: $(($(wc -l < "$grid") - 1)) rows, equal to the ${#scores[@]} score files"

# Nothing changed: nothing to do.
[ -z "$(planned)" ] || fail "a second run would start: $(planned | tr '\n' ' ')"
echo "rerun with nothing changed: nothing to do"

# One window changed: its four cells (two seeds, whole and V4) are
# simulated, detected and scored again, the V4 ones read and piped too.
write_config 98 4 miseq250
expect_plan "one window changed" "gather 1 report 1 score 8 score_reads 2 sequence 2 simulate 4 uchime_denovo 4 uchime_ref 4 vsearch_pipeline 2 "

# The iterations changed: every simulation again, the preparations not.
write_config 99 5 miseq250
expect_plan "iterations changed" "gather 1 report 1 score 16 score_reads 4 sequence 4 simulate 8 uchime_denovo 8 uchime_ref 8 vsearch_pipeline 4 "

# A profile added: only its reads of the V4 cells, the pipeline on them and
# its scores; no simulation, no detector on the dereplicated reads.
write_config 99 4 "miseq250, none"
expect_plan "profile added" "gather 1 report 1 score_reads 4 sequence 4 vsearch_pipeline 4 "
# A value added to each new axis: only its cells. Three samples and the
# accepted chimeras read each add the 8 cells of their value; on the V4 ones
# the reads of several samples are a folder (sequence_samples). A preset of
# hard non-chimeras adds its species files and its 8 cells.
write_config 99 4 miseq250 "samples: [1, 3]"
expect_plan "samples 3 added" "gather 1 report 1 score 16 score_reads 4 sequence_samples 4 simulate 8 uchime_denovo 8 uchime_ref 8 vsearch_pipeline 4 "
write_config 99 4 miseq250 "read_accepted: [false, true]"
expect_plan "read_accepted true added" "gather 1 report 1 score 16 score_reads 4 sequence 4 simulate 8 uchime_denovo 8 uchime_ref 8 vsearch_pipeline 4 "
write_config 99 4 miseq250 "hard: [none, fakes]"
expect_plan "hard fakes added" "gather 1 prepare_hard 2 report 1 score 16 score_reads 4 sequence 4 simulate 8 uchime_denovo 8 uchime_ref 8 vsearch_pipeline 4 "
# A tube of the cycle engine runs once per seed and primer pair, whatever
# the windows, and has no accepted chimeras for --uchime_ref.
write_config 99 4 miseq250 "pcr: [{model: iterations}, {model: cycles, cycles: 20, polymerase: q5}]"
expect_plan "cycles added" "gather 1 report 1 score 4 score_reads 2 sequence_cycles 2 simulate_cycles 4 uchime_denovo 4 vsearch_pipeline 2 "
for entry in "{model: iterations, cycles: 30}" "{model: cycles, cycles: 0}" \
    "{model: cycles, chimera_share: 0.1}" "{model: tube}"; do
  write_config 99 4 miseq250 "pcr: [$entry]"
  refused=$(smk -n --quiet 2>&1 || true)
  [[ "$refused" == *"pcr: {"* ]] || fail "pcr entry $entry was not refused: $refused"
done
echo "bad pcr entries refused"
# A preset is shell words on a command line: anything but options and plain
# values is refused before a job runs.
write_config 99 4 miseq250 "hard: [none, odd]
hard_presets: {odd: '--fake_models 0.1; touch $out/odd'}"
refused=$(smk -n --quiet 2>&1 || true)
[[ "$refused" == *"hard preset 'odd'"*"is not a list of --option [value] words"* ]] ||
  fail "a preset with a ';' was not refused: $refused"
[ ! -e "$out/odd" ] || fail "a preset's ';' ran a command"
echo "a preset with shell words refused"
write_config 99 4 miseq250

# One cell of every new axis, in a grid of its own.
axes=$out/axes
mkdir -p "$axes"
cat > "$axes/config.yaml" <<YAML
mivra: $mivra
reference: data/species-100.fa
outdir: grid
prepare: {abmodel: lognormal, randseed: 1, sample: 0}
primers: [V4]
same_references: false
hard: [fakes]
hard_presets: {fakes: "--fake_models 0.1"}
seeds: [1]
windows:
  - {divlo: 80, divhi: 97}
chimera_shares: [0.1]
depths: [5000]
samples: [3]
shared_pct: 80
permuted_pct: 20
read_accepted: [true]
mivra_iters: 3
mivra_nperiter: 64
detectors: [uchime3_denovo, uchime_ref, vsearch_pipeline]
seq_profiles: [miseq250]
read_length: 250
pipeline_primers: [V4]
score_maxdiffs: 3
vsearch_threads: 1
YAML
run_small_grid "$axes" "the new axes' grid"
cell=V4-fakes/seed1/div80-97/share0.1/depth5000-samples3-readacc
keys="V4 fakes 1 80 97 0.1 5000 3 true"
printf '%s\n' "$keys . uchime3_denovo $iterations $cell/uchime3_denovo/score.tsv" \
  "$keys . uchime_ref $iterations $cell/uchime_ref/score.tsv" \
  "$keys miseq250 vsearch_pipeline $iterations $cell/reads-miseq250/vsearch_pipeline/score.tsv" |
  expect_table "$axes/grid" > "$axes/expected.tsv" || fail "a score file of the new axes is missing"
diff "$axes/expected.tsv" "$axes/grid/grid.tsv" > /dev/null ||
  fail "the new axes' grid.tsv differs from its score files ($axes/expected.tsv)"
[ -s "$axes/grid/grid.html" ] || fail "no grid.html for the new axes"
python3 - "$axes/grid" "$cell" <<'PY' || fail "the new axes' cell does not show them"
import csv, gzip, os, re, sys
root, cell = sys.argv[1], sys.argv[2]
rows = list(csv.DictReader(open(f"{root}/grid.tsv"), delimiter="\t"))
def line(detector, scope, name):
    found = [r for r in rows if (r["detector"], r["scope"], r["bin"]) == (detector, scope, name)]
    assert len(found) == 1, (detector, scope, name)
    return {k: int(found[0][k]) for k in ("tp", "fp", "fn", "tn", "unsure")}
# round(0.1 x n) fake models beside the n V4 species, read as species.
labels = [l for l in open(f"{root}/species-V4-fakes.fa") if l.startswith(">")]
fakes = sum(1 for l in labels if "/made=fake:" in l)
assert fakes == round(0.1 * (len(labels) - fakes)) > 0, fakes
read = line("uchime3_denovo", "species", "fake_model")
assert 0 < read["fp"] + read["tn"] <= fakes, read
# The window's chimeras were accepted, and read: the de novo detector
# meets chimeras in its bins.
inside = sum(sum(line("uchime3_denovo", "identity", b)[k] for k in ("tp", "fn", "unsure"))
             for b in ("80-90", "90-95", "95-97"))
assert inside > 0, inside
# The combined dereplicated reads carry all three samples.
samples = {m.group(1) for m in re.finditer(r";sample=([^;]+);", open(f"{root}/cells/{cell}/derep.fa").read())}
assert samples == {"S1", "S2", "S3"}, samples
# Each sample has its score lines, behind the pooled ones.
assert [r["bin"] for r in rows if r["detector"] == "uchime3_denovo" and r["scope"] == "sample"] \
    == ["S1", "S2", "S3"]
# The reads are one pair per sample, the read truth every sample's.
fastq = sorted(f for f in os.listdir(f"{root}/cells/{cell}/reads-miseq250/fastq")
               if f.endswith(".fastq.gz"))
assert fastq == [f"S{k}_S{k}_L001_R{r}_001.fastq.gz" for k in (1, 2, 3) for r in (1, 2)], fastq
with gzip.open(f"{root}/cells/{cell}/reads-miseq250/readtruth.tsv.gz", "rt") as handle:
    truth = list(csv.DictReader(handle, delimiter="\t"))
assert {r["sample"] for r in truth} == {"S1", "S2", "S3"}
# The pipeline merged every sample's pairs, each read labelled by its sample.
counts = dict(l.split("\t")[:2] for l in open(f"{root}/cells/{cell}/reads-miseq250/vsearch_pipeline/counts.tsv"))
merged = open(f"{root}/cells/{cell}/reads-miseq250/vsearch_pipeline/merged.fq").read().split("\n")[0::4]
assert {m.split(".")[0][1:] for m in merged if m} == {"S1", "S2", "S3"}
assert int(counts["pairs"]) == 15000, counts
PY
echo "new axes (V4-fakes, 3 samples, accepted read): grid.tsv equal to its 3 score files, fake models, window bins, samples as expected"
# The iterations beside a tube of the cycle engine, in a grid of its own:
# the tube's cell runs through --uchime_denovo and the gathering, its window
# and share placeholders in the path and "." in grid.tsv.
tube=$out/pcr
mkdir -p "$tube"
cat > "$tube/config.yaml" <<YAML
mivra: $mivra
reference: data/species-100.fa
outdir: grid
prepare: {abmodel: lognormal, randseed: 1, sample: 0}
primers: [none]
same_references: false
seeds: [1]
windows:
  - {divlo: 80, divhi: 97}
chimera_shares: [0.1]
depths: [5000]
pcr: [{model: iterations}, {model: cycles, cycles: 20, polymerase: q5}]
mivra_iters: 3
mivra_nperiter: 64
detectors: [uchime_denovo, uchime_ref]
vsearch_threads: 1
YAML
run_small_grid "$tube" "the cycle engine's grid"
cell=none/seed1/div80-97/share0.1/depth5000
cycles_cell=none/seed1/div0-0/share0/depth5000-cycles20-q5
printf '%s\n' "none none 1 80 97 0.1 5000 1 false . uchime_denovo $iterations $cell/uchime_denovo/score.tsv" \
  "none none 1 80 97 0.1 5000 1 false . uchime_ref $iterations $cell/uchime_ref/score.tsv" \
  "none none 1 . . . 5000 1 false . uchime_denovo cycles 20 q5 $cycles_cell/uchime_denovo/score.tsv" |
  expect_table "$tube/grid" > "$tube/expected.tsv" || fail "a score file of the cycle engine's grid is missing"
diff "$tube/expected.tsv" "$tube/grid/grid.tsv" > /dev/null ||
  fail "the cycle engine's grid.tsv differs from its score files ($tube/expected.tsv)"
grep -q -- "--pcr_model cycles --pcr_cycles 20 --polymerase q5 --randseed 1 --log" \
  "$tube/grid/cells/$cycles_cell/simulate.log" || fail "the tube's cell did not run the cycle engine"
python3 - "$tube/grid/grid.tsv" <<'PY' || fail "the tube's chimeras did not reach the detector"
import csv, sys
rows = [r for r in csv.DictReader(open(sys.argv[1]), delimiter="\t")
        if r["pcr_model"] == "cycles" and r["scope"] == "all"]
assert len(rows) == 1 and int(rows[0]["tp"]) > 0, rows
PY
grep -q "20 cycles q5" "$tube/grid/grid.html" || fail "the page has no panel of the tube"
echo "cycle engine beside the iterations: grid.tsv equal to its 3 score files, the tube's cell through uchime_denovo"
echo "PASS"
