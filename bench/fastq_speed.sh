#!/usr/bin/env bash
# The FASTQ writer beside ART on one core: PAIRS read pairs of 2x250
# (default 1,000,000) from the same amplicons. mivra simulates a small
# community of data/v4-200.fa (one iteration of one chimera, so that the
# simulation itself costs nothing) and writes the pairs gzip-compressed
# with --threads 1; ART (art_illumina, amplicon paired-end mode, its MiSeq
# v3 profile) reads that community's --output and writes the same number of
# pairs, plain; gzip -6 then compresses ART's two files, since a pipeline
# reads them compressed. Wall time, CPU time (user + system, what counts on
# a shared machine) and peak memory of each step; mivra at PAIRS/10 too, to
# show that its memory does not grow with the read count. Not part of ctest.
#   bench/fastq_speed.sh [path to the mivra binary, default build/mivra]
# Needs art_illumina (Debian's art-nextgen-simulation-tools:
# MIVRA_BENCH_DEPS=1 scripts/install-deps.sh).
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/binary.sh "$@"
readonly pairs="${PAIRS:-1000000}" data=data/v4-200.fa
command -v art_illumina >/dev/null || { echo "art_illumina is missing" >&2; exit 1; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# name, then the command; prints wall, cpu and peak memory.
measure() {
  local name="$1"
  shift
  /usr/bin/time -f '%e %U %S %M' -o "$work/time.txt" "$@" >/dev/null 2>&1
  awk -v name="$name" '{ printf "%-34s wall %7.2f s  cpu %7.2f s  peak %7.1f MB\n",
    name, $1, $2 + $3, $4 / 1024 }' "$work/time.txt"
}

mivra_args=(--input "$data" --output "$work/community.fa" --quiet
  --mivra_iters 1 --mivra_nperiter 1 --randseed 1 --threads 1)

echo "$pairs pairs of 2x250 on one core; $binary; art_illumina $(art_illumina 2>&1 | grep -m1 -o 'Version [0-9.]*' || true)"
measure "mivra, pairs/10, gzip" "$binary" "${mivra_args[@]}" \
  --depth $((pairs / 10)) --fastqout "$work/small"
measure "mivra, gzip" "$binary" "${mivra_args[@]}" \
  --depth "$pairs" --fastqout "$work/fq"
records=$(grep -c '^>' "$work/community.fa")
per_amplicon=$(( (pairs + records - 1) / records ))
measure "art_illumina -amp -p ($per_amplicon x $records)" \
  art_illumina -amp -p -l 250 -ss MSv3 -na -rs 1 -f "$per_amplicon" \
  -i "$work/community.fa" -o "$work/art"
measure "gzip -6 of ART's two files" \
  bash -c "gzip -6 '$work/art1.fq' && gzip -6 '$work/art2.fq'"
gzip -t "$work"/fq/*.fastq.gz
du -b "$work"/fq/*.fastq.gz "$work"/art?.fq.gz | awk '{ printf "%-12.1f MB %s\n", $1 / 1e6, $2 }' | sed "s|$work/||"
