#!/usr/bin/env bash
# Large input: a community grown from all 2,600 records of
# data/gold16s-first-half.fa, relabelled as species by this script
# (sp<i>/ab=<n>/name=<original id>, letters in their original mixed case,
# abundance ceil(1000 / (i + 1))), over 10 iterations of 256 chimeras.
# Checks that the run ends with status 0 and writes 2,600 + 10 x 256
# records, and prints the wall time and peak memory. Not part of ctest: it
# takes minutes.
#   bench/large_input.sh [path to the mivra binary, default build/mivra]
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/binary.sh "$@"
readonly iters=10 nperiter=256

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# The original id is the label's first word (labels carry tab-separated
# descriptions after it).
awk '
  /^>/ {
    id = substr($1, 2)
    ab = int((1000 + i) / (i + 1))  # ceil(1000 / (i + 1)), at least 1
    printf ">sp%d/ab=%d/name=%s\n", i, ab, id
    i++
    next
  }
  { print }
' data/gold16s-first-half.fa > "$work/species.fa"
species=$(grep -c '^>' "$work/species.fa")

status=0
/usr/bin/time -v -o "$work/time.txt" "$binary" --input "$work/species.fa" \
  --output "$work/community.fa" --log "$work/run.log" --quiet \
  --mivra_iters "$iters" --mivra_nperiter "$nperiter" || status=$?

if [ "$status" -ne 0 ]; then
  tail -n 5 "$work/run.log" >&2 || true
  echo "FAIL: status $status" >&2
  exit 1
fi
records=$(grep -c '^>' "$work/community.fa")
expected=$((species + iters * nperiter))
if [ "$records" -ne "$expected" ]; then
  echo "FAIL: $records records in the output, expected $expected" >&2
  exit 1
fi

wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
peak_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
echo "large input: $species species, $iters iterations of $nperiter, $records records written"
echo "wall time:   $wall"
echo "peak memory: $((peak_kb / 1024)) MB (maximum resident set size)"
