#!/usr/bin/env bash
# What a sequencing run adds to a simulation: data/v4-200.fa at the default
# 10 iterations of 256 (2,760 records in --output), five runs each without
# reads and with --depth 10000000 --derepout --truthout --chimera_share 0.1;
# prints the fastest and slowest wall time of the five and the CPU time
# (user + system) of the fastest, which says more on a shared machine. Also
# checks that --output and --accout are the same either way. Not part of
# ctest.
#   bench/reads_run_speed.sh [path to the mivra binary, default build/mivra]
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/binary.sh "$@"
readonly data=data/v4-200.fa runs=5

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

measure() {
  local name="$1" tag="$2"
  shift 2
  local lines=()
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %U %S' -o "$work/time.txt" \
      "$binary" --input "$data" --output "$work/out-$tag.fa" \
      --accout "$work/acc-$tag.fa" --quiet "$@" 2>/dev/null
    lines+=("$(cat "$work/time.txt")")
  done
  printf '%s\n' "${lines[@]}" | sort -n | awk -v name="$name" '
    NR == 1 { fastest = $1; cpu = $2 + $3 }
    { slowest = $1 }
    END { printf "%-28s wall %.2f s fastest, %.2f s slowest; cpu %.2f s\n",
          name, fastest, slowest, cpu }'
}

echo "simulation of $data, $runs runs each, $binary"
measure "no reads" plain
measure "--depth 10000000 + files" reads --depth 10000000 \
  --derepout "$work/derep.fa" --truthout "$work/truth.tsv" --chimera_share 0.1
cmp -s "$work/out-plain.fa" "$work/out-reads.fa" &&
  cmp -s "$work/acc-plain.fa" "$work/acc-reads.fa" ||
  { echo "--output or --accout differ with reads" >&2; exit 1; }
echo "--output and --accout identical; $(grep -c '^>' "$work/derep.fa") dereplicated records"
