#!/usr/bin/env bash
# The clustering pipeline Nanopore 16S users run with vsearch on
# full-length single-end reads: filter on length, dereplicate, cluster at
# a fixed identity with the most abundant sequences as centroids, take each
# cluster's consensus, then look for chimeras de novo among the consensus
# sequences.
#
#   vsearch_ont.sh READS.fastq.gz OUT_DIR [IDENTITY [THREADS]]
#
# IDENTITY is --cluster_size's --id (default 0.98; Nanopore pipelines use
# 0.97 to 0.99). Reads come in either orientation: every step compares both
# strands, and a consensus takes its centroid's orientation.
# Writes into OUT_DIR:
#   filtered.fa   --fastq_filter, 1,000 to 1,800 letters (a full-length
#                 16S amplicon; qualities up to 93, as long reads have them)
#   derep.fa      --derep_fulllength --sizeout
#   denoised.fa   --cluster_size --consout, relabelled OTU<i> with the
#                 cluster's reads as ;size=: the sequences the chimera
#                 detector reads
#   calls.tsv     --uchime_denovo --uchimeout on denoised.fa
#   chimeras.fa, kept.fa   what it flagged and what it kept
#   counts.tsv    the sequences and reads after each step
# Score with: mivra --score calls.tsv --score_denoised denoised.fa --truth ...
set -euo pipefail

[ $# -ge 2 ] && [ $# -le 4 ] || {
  echo "usage: $0 READS.fastq.gz OUT_DIR [IDENTITY [THREADS]]" >&2; exit 1; }
reads=$1
out=$2
identity=${3:-0.98}
threads=${4:-1}
mkdir -p "$out"
vs() { vsearch --quiet "$@"; }

vs --fastq_filter "$reads" --fastq_qmax 93 --fastq_minlen 1000 --fastq_maxlen 1800 \
  --fastaout "$out/filtered.fa"
vs --derep_fulllength "$out/filtered.fa" --strand both --sizeout \
  --output "$out/derep.fa"
vs --cluster_size "$out/derep.fa" --id "$identity" --strand both --sizein \
  --sizeout --threads "$threads" --consout "$out/consensus.fa"
# The consensus labels carry centroid=, seqs= and size=: keep the reads
# (size) under a short label the calls can name.
awk '/^>/ { n++; s = 1; if (match($0, /;size=[0-9]+/)) s = substr($0, RSTART + 6, RLENGTH - 6)
            print ">OTU" n ";size=" s; next } { print }' "$out/consensus.fa" \
  > "$out/denoised.fa"
rm "$out/consensus.fa"
vs --uchime_denovo "$out/denoised.fa" --sizein --uchimeout "$out/calls.tsv" \
  --chimeras "$out/chimeras.fa" --nonchimeras "$out/kept.fa"

count() { # name file
  awk -v step="$1" '
    /^>/ { n++; s = 1; if (match($0, /;size=[0-9]+/)) s = substr($0, RSTART + 6, RLENGTH - 6); r += s }
    END { printf "%s\t%d\t%d\n", step, n, r }' "$2"
}
total=$(($(gzip -dc "$reads" | wc -l) / 4))
{
  printf 'step\tsequences\treads\n'
  printf 'reads\t%d\t%d\n' "$total" "$total"
  count filtered "$out/filtered.fa"
  count dereplicated "$out/derep.fa"
  count clustered "$out/denoised.fa"
  count kept "$out/kept.fa"
  count flagged "$out/chimeras.fa"
} > "$out/counts.tsv"
