#!/usr/bin/env bash
# Speed of --prepare on all 2,600 records of data/gold16s-first-half.fa
# (3.8 million letters, long labels): each abundance model, and a sample of
# 500 with --mapout, five runs each; prints the fastest and slowest wall
# time of the five and the CPU time (user + system) of the fastest, which
# says more on a machine shared with other work. Not part of ctest.
#   bench/prepare_speed.sh [path to the mivra binary, default build/mivra]
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/binary.sh "$@"
readonly data=data/gold16s-first-half.fa runs=5

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# A measured profile covering every reference, for the file model.
awk '/^>/ { print substr($1, 2) "\t" (NR % 97 + 1) }' "$data" > "$work/ab.tsv"

measure() {
  local name="$1"
  shift
  local lines=()
  for ((i = 0; i < runs; i++)); do
    /usr/bin/time -f '%e %U %S' -o "$work/time.txt" \
      "$binary" --prepare "$data" --output "$work/species.fa" --quiet "$@" 2>/dev/null
    lines+=("$(cat "$work/time.txt")")
  done
  printf '%s\n' "${lines[@]}" | sort -n | awk -v name="$name" '
    NR == 1 { fastest = $1; cpu = $2 + $3 }
    { slowest = $1 }
    END { printf "%-22s wall %.2f s fastest, %.2f s slowest; cpu %.2f s\n",
          name, fastest, slowest, cpu }'
}

echo "--prepare on $data ($(grep -c '^>' "$data") records), $runs runs each, $binary"
measure uniform
measure powerlaw --abmodel powerlaw
measure exponential --abmodel exponential
measure lognormal --abmodel lognormal
measure "file" --abmodel file --abfile "$work/ab.tsv"
measure "sample 500 + mapout" --sample 500 --abmodel lognormal --mapout "$work/map.tsv"
