#!/usr/bin/env bash
# The vsearch amplicon pipeline on paired FASTQ files, as a user runs it:
# merge the pairs, filter on expected errors, dereplicate, denoise, then
# look for chimeras de novo among the denoised sequences.
#
#   vsearch_pipeline.sh R1.fastq.gz R2.fastq.gz OUT_DIR [THREADS]
#   vsearch_pipeline.sh FASTQ_DIR OUT_DIR [THREADS]
#
# FASTQ_DIR holds one pair per sample, named as a sequencer names them
# (<sample>_S<k>_L001_R1_001.fastq.gz and _R2_); the sample is the name up
# to its first "_". With one pair it is the first form. With several, each
# pair is merged with --relabel <sample>. (reads <sample>.1, <sample>.2, ...,
# as vsearch users label their samples before pooling) and the merged reads
# of all samples are pooled, in file-name order, before the filter.
#
# Writes into OUT_DIR:
#   merged.fq     --fastq_mergepairs (staggered pairs allowed: reads longer
#                 than their amplicon run into the adapter, and the overhang
#                 is trimmed), every sample's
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

usage() {
  echo "usage: $0 R1.fastq.gz R2.fastq.gz OUT_DIR [THREADS]" >&2
  echo "       $0 FASTQ_DIR OUT_DIR [THREADS]" >&2
  exit 1
}
r1s=()
r2s=()
if [ $# -ge 1 ] && [ -d "$1" ]; then
  [ $# -ge 2 ] && [ $# -le 3 ] || usage
  shopt -s nullglob
  r1s=("$1"/*_R1_001.fastq.gz)
  shopt -u nullglob
  [ ${#r1s[@]} -gt 0 ] || { echo "$0: no *_R1_001.fastq.gz files in $1" >&2; exit 1; }
  for r1 in "${r1s[@]}"; do
    r2=${r1%_R1_001.fastq.gz}_R2_001.fastq.gz
    [ -f "$r2" ] || { echo "$0: $r1 has no $r2 beside it" >&2; exit 1; }
    r2s+=("$r2")
  done
  out=$2
  threads=${3:-1}
else
  [ $# -ge 3 ] && [ $# -le 4 ] || usage
  r1s=("$1")
  r2s=("$2")
  out=$3
  threads=${4:-1}
fi
mkdir -p "$out"

# Only merging and clustering run on several threads; the other commands
# warn when given --threads.
vs() { vsearch --quiet "$@"; }

merge() { # R1 R2 OUT [vsearch options]
  vs --fastq_mergepairs "$1" --reverse "$2" --fastq_allowmergestagger \
    --threads "$threads" --fastqout "$3" "${@:4}"
}
if [ ${#r1s[@]} -eq 1 ]; then
  merge "${r1s[0]}" "${r2s[0]}" "$out/merged.fq"
else
  : > "$out/merged.fq"
  for i in "${!r1s[@]}"; do
    sample=$(basename "${r1s[$i]}")
    sample=${sample%%_*}
    merge "${r1s[$i]}" "${r2s[$i]}" "$out/merged-$sample.fq" --relabel "$sample."
    cat "$out/merged-$sample.fq" >> "$out/merged.fq"
    rm "$out/merged-$sample.fq"
  done
fi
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
pairs=$(($(gzip -dc "${r1s[@]}" | wc -l) / 4))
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
