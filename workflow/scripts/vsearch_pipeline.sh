#!/usr/bin/env bash
# The vsearch amplicon pipeline on one sample's paired FASTQ files, as a
# user runs it: merge the pairs, filter on expected errors, dereplicate,
# denoise, then look for chimeras de novo among the denoised sequences.
#
#   vsearch_pipeline.sh R1.fastq.gz R2.fastq.gz OUT_DIR [THREADS]
#
# Writes into OUT_DIR:
#   merged.fq     --fastq_mergepairs (staggered pairs allowed: reads longer
#                 than their amplicon run into the adapter, and the overhang
#                 is trimmed)
#   filtered.fa   --fastq_filter --fastq_maxee 1
#   derep.fa      --derep_fulllength --sizeout
#   denoised.fa   --cluster_unoise (sizes summed over each cluster): the
#                 sequences the chimera detector reads
#   calls.tsv     --uchime3_denovo --uchimeout on denoised.fa
#   chimeras.fa, kept.fa   what it flagged and what it kept
#   counts.tsv    the sequences and reads after each step
# Every step keeps vsearch's defaults otherwise. An empty step (a read
# length too short for the pairs to overlap merges nothing) leaves empty
# files behind it rather than failing, so a grid cell still scores.
set -euo pipefail

if [ $# -lt 3 ] || [ $# -gt 4 ]; then
  echo "usage: $0 R1.fastq.gz R2.fastq.gz OUT_DIR [THREADS]" >&2
  exit 1
fi
r1=$1
r2=$2
out=$3
threads=${4:-1}
mkdir -p "$out"

# Only merging and clustering run on several threads; the other commands
# warn when given --threads.
vs() { vsearch --quiet "$@"; }

vs --fastq_mergepairs "$r1" --reverse "$r2" --fastq_allowmergestagger \
  --threads "$threads" --fastqout "$out/merged.fq"
vs --fastq_filter "$out/merged.fq" --fastq_maxee 1 --fastaout "$out/filtered.fa"
vs --derep_fulllength "$out/filtered.fa" --sizeout --output "$out/derep.fa"
vs --cluster_unoise "$out/derep.fa" --sizein --sizeout --threads "$threads" \
  --centroids "$out/denoised.fa"
vs --uchime3_denovo "$out/denoised.fa" --sizein --uchimeout "$out/calls.tsv" \
  --chimeras "$out/chimeras.fa" --nonchimeras "$out/kept.fa"

# Sequences and reads (the sum of ;size=, 1 where there is none) per step.
count() { # name file
  awk -v step="$1" '
    /^>/ { n++; s = 1; if (match($0, /;size=[0-9]+/)) s = substr($0, RSTART + 6, RLENGTH - 6); r += s }
    END { printf "%s\t%d\t%d\n", step, n, r }' "$2"
}
pairs=$(($(gzip -dc "$r1" | wc -l) / 4))
merged=$(($(wc -l < "$out/merged.fq") / 4))
{
  printf 'step\tsequences\treads\n'
  printf 'pairs\t%d\t%d\n' "$pairs" "$pairs"
  printf 'merged\t%d\t%d\n' "$merged" "$merged"
  count filtered "$out/filtered.fa"
  count dereplicated "$out/derep.fa"
  count denoised "$out/denoised.fa"
  count kept "$out/kept.fa"
  count flagged "$out/chimeras.fa"
} > "$out/counts.tsv"
