#!/usr/bin/env bash
# Runs the reference workloads with the fast paths and with every reference
# path forced (MIVRA_REFERENCE=1), checks that outputs and logs are
# byte-identical (apart from times), and prints a table of wall time, ratio
# and peak memory. W4-W7 are degenerate words, reduced in size: one word
# (k = 0) or a few (k = 1, 2) with an occurrence per letter, and records with
# 3,000-letter poly-A tails, where one word has thousands of occurrences per
# record. Usage: bench/compare_paths.sh [build-folder]; ONLY="W4 W7" runs a
# subset.
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$(cd "${1:-build}" && pwd)/mivra"
data=data
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

workloads=(
  "W1|species-100.fa|--mivra_divlo 80 --mivra_divhi 97"
  "W2|v4-200.fa|"
  "W3|species-1000-mixedcase.fa|"
  "W4|species-12.fa|--k 0 --mivra_iters 6 --mivra_nperiter 128"
  "W5|species-12.fa|--k 1 --mivra_iters 4 --mivra_nperiter 64"
  "W6|species-12.fa|--k 2 --mivra_iters 4 --mivra_nperiter 64"
  "W7|tails-12.fa|--mivra_iters 4 --mivra_nperiter 64"
)

# species-12.fa with a 3,000-letter poly-A tail on every record.
awk '/^>/ { if (seq != "") print seq tail; print; seq = ""; next }
     { seq = seq $0 }
     END { print seq tail }' tail="$(printf 'A%.0s' $(seq 3000))" \
  "$data/species-12.fa" >"$work/tails-12.fa"
input_path() { if [ -f "$data/$1" ]; then echo "$PWD/$data/$1"; else echo "$work/$1"; fi; }

field() { grep -F "$2" "$1" | sed 's/.*: //'; }
seconds() {  # h:mm:ss or m:ss.ss -> seconds
  awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }' <<<"$1"
}

printf '%s\n' "CPU: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //')"
printf '| %s | %s | %s | %s | %s | %s | %s |\n' workload input "fast (s)" \
  "reference (s)" ratio "fast peak (MB)" "reference peak (MB)"
printf '|---|---|---|---|---|---|---|\n'
for w in "${workloads[@]}"; do
  IFS='|' read -r name input opts <<<"$w"
  if [ -n "${ONLY:-}" ] && [[ " $ONLY " != *" $name "* ]]; then continue; fi
  path=$(input_path "$input")
  for mode in fast reference; do
    ref=0; [ "$mode" = reference ] && ref=1
    # shellcheck disable=SC2086
    (cd "$work" && MIVRA_REFERENCE=$ref /usr/bin/time -v "$bin" \
      --input "$path" --output "$name.$mode.fa" \
      --accout "$name.$mode.acc" --log "$name.$mode.log" --quiet $opts \
      2>"$name.$mode.time")
  done
  cmp -s "$work/$name.fast.fa" "$work/$name.reference.fa" || { echo "$name: outputs differ"; exit 1; }
  cmp -s "$work/$name.fast.acc" "$work/$name.reference.acc" || { echo "$name: accepted differ"; exit 1; }
  strip() { grep -v -E '^(Started|Finished|Elapsed time|Max memory)' "$1" | tail -n +2; }
  cmp -s <(strip "$work/$name.fast.log") <(strip "$work/$name.reference.log") || { echo "$name: logs differ"; exit 1; }
  tf=$(seconds "$(field "$work/$name.fast.time" 'Elapsed (wall clock)')")
  tr=$(seconds "$(field "$work/$name.reference.time" 'Elapsed (wall clock)')")
  mf=$(field "$work/$name.fast.time" 'Maximum resident set size')
  mr=$(field "$work/$name.reference.time" 'Maximum resident set size')
  awk -v n="$name" -v i="$input" -v tf="$tf" -v tr="$tr" -v mf="$mf" -v mr="$mr" \
    'BEGIN { printf "| %s | %s | %.2f | %.2f | %.1fx | %.0f | %.0f |\n", n, i, tf, tr, tr / tf, mf / 1024, mr / 1024 }'
done
echo "Outputs, accepted files and logs identical in every workload run."
