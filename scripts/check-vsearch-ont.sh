#!/usr/bin/env bash
# The Nanopore clustering pipeline (workflow/scripts/vsearch_ont.sh) on
# full-length 16S reads of a mock whose genomes carry differing 16S copies,
# scored through the consensus sequences it writes.
#
#   scripts/check-vsearch-ont.sh [work_dir]
#
# --prepare cuts 4 real references to their 27F/1492R amplicons (primers
# kept) and gives each genome 2 to 4 copies; one run reads 600 molecules
# with PCR errors. Each R1 read is cut where it runs into the adapter, all
# on the forward strand (a consensus takes its centroid's strand, and the
# score matches sequences as given), and the pipeline clusters them at 98%. Fails unless the copies of a genome
# (a few letters apart) fall into fewer clusters than there are species and
# copies, every consensus is within 3 letters of a record read, and the
# score of its uchime_denovo calls has its lines. Exits 77 (skipped) when
# vsearch is missing. MIVRA names the binary (default build/mivra).
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
mivra=${MIVRA:-$root/build/mivra}
if [ $# -ge 1 ]; then
  work=$1
else
  work=$(mktemp -d)
  trap 'rm -rf "$work"' EXIT
fi
command -v vsearch > /dev/null 2>&1 || { echo "SKIP: vsearch is not installed"; exit 77; }
[ -x "$mivra" ] || { echo "no mivra binary at $mivra (build it first)" >&2; exit 1; }
mkdir -p "$work"
fail() { echo "FAIL: $*"; exit 1; }

rm -rf "$work/fq" "$work/ont"
"$mivra" --prepare "$root/data/gold16s-first-half.fa" --primers full \
  --sample 4 --copies 2-4 --randseed 3 --output "$work/mock.fa" --quiet
"$mivra" --input "$work/mock.fa" --output "$work/community.fa" --truthout "$work/truth.tsv" \
  --depth 600 --fastqout "$work/fq" --seq_profile none --pcr_errors 2e-5 \
  --read_length 1600 --nopaired --chimera_share 0.1 --mivra_iters 2 \
  --mivra_nperiter 10 --randseed 1 --quiet
gzip -dc "$work"/fq/*_R1_001.fastq.gz | awk '
  NR % 4 == 1 { name = $0 }
  NR % 4 == 2 { cut = index($0, "AGATCGGAAGAGC"); seq = cut ? substr($0, 1, cut - 1) : $0 }
  NR % 4 == 0 {
    qual = substr($0, 1, length(seq))
    print name; print seq; print "+"; print qual
  }' | gzip > "$work/reads.fastq.gz"
"$root/workflow/scripts/vsearch_ont.sh" "$work/reads.fastq.gz" "$work/ont" 0.98
"$mivra" --score "$work/ont/calls.tsv" --score_denoised "$work/ont/denoised.fa" \
  --truth "$work/truth.tsv" --scoreout "$work/score.tsv" --quiet > /dev/null

species=$(grep -c '^>' "$work/mock.fa")
clusters=$(grep -c '^>' "$work/ont/denoised.fa")
[ "$clusters" -ge 4 ] && [ "$clusters" -lt "$species" ] ||
  fail "$clusters clusters of $species species and copies at 98%"
inexact=$(awk -F'\t' '$1 == "all" { for (i = 1; i <= NF; i++) if (h[i] == "spurious_flagged" || h[i] == "spurious_kept") s += $i; print s }
                      NR == 1 { for (i = 1; i <= NF; i++) h[i] = $i }' "$work/score.tsv")
[ "$inexact" = 0 ] || fail "$inexact consensus sequences more than 3 letters from every record read"
grep -q $'^species\tvariant\t' "$work/score.tsv" || fail "no species variant line in the score"
echo "$clusters clusters of $species species and copies; PASS"
