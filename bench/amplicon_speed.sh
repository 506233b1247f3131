#!/usr/bin/env bash
# Speed of --prepare --primers V4: on all 2,600 records of
# data/gold16s-first-half.fa, then on generated sets of 25,000, 50,000 and
# 100,000 references (record i a copy of gold record i mod 2,600 with 1-10%
# of its letters substituted, from a seeded generator, as
# bench/large_community.sh makes them) to show the time grows linearly.
# Each line: the fastest and slowest wall time of RUNS runs and the CPU time
# (user + system) of the fastest; the same without --primers, and with the
# plain primer search forced (MIVRA_REFERENCE=1), for comparison. Not part of
# ctest: the 100,000 references are a 150 MB file.
#   bench/amplicon_speed.sh [path to the mivra binary, default build/mivra]
# Environment: RUNS (default 5), KEEP=dir to keep the generated input there.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/binary.sh "$@"
readonly runs="${RUNS:-5}" gold=data/gold16s-first-half.fa

work="${KEEP:-$(mktemp -d)}"
mkdir -p "$work"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

large="$work/refs-100000.fa"
if [ ! -s "$large" ]; then
  python3 - 100000 1 "$gold" > "$large" <<'EOF'
import random, sys
refs, seed, path = int(sys.argv[1]), int(sys.argv[2]), sys.argv[3]
records, label, seq = [], None, []
for line in open(path):
    line = line.rstrip("\n")
    if line.startswith(">"):
        if label is not None:
            records.append((label, "".join(seq)))
        label, seq = line[1:].split()[0], []
    else:
        seq.append(line)
records.append((label, "".join(seq)))
rng = random.Random(seed)
for i in range(refs):
    name, s = records[i % len(records)]
    letters = list(s)
    rate = rng.uniform(0.01, 0.10)
    for p in rng.sample(range(len(letters)), int(round(rate * len(letters)))):
        letters[p] = rng.choice([b for b in "ACGT" if b != letters[p].upper()])
    sys.stdout.write(">%s_m%d\n%s\n" % (name, i, "".join(letters)))
EOF
fi
for n in 25000 50000; do
  # Two lines per record: the first n records are the first 2n lines.
  [ -s "$work/refs-$n.fa" ] || head -n $((2 * n)) "$large" > "$work/refs-$n.fa"
done

# measure NAME INPUT ENV -- ARGS...: ENV is VAR=VALUE for the run, or empty.
measure() {
  local name="$1" input="$2" env_set="$3"
  shift 4
  local lines=()
  for ((i = 0; i < runs; i++)); do
    env $env_set /usr/bin/time -f '%e %U %S' -o "$work/time.txt" \
      "$binary" --prepare "$input" --output "$work/species.fa" --quiet "$@" 2>/dev/null
    lines+=("$(cat "$work/time.txt")")
  done
  printf '%s\n' "${lines[@]}" | sort -n | awk -v name="$name" '
    NR == 1 { fastest = $1; cpu = $2 + $3 }
    { slowest = $1 }
    END { printf "%-34s wall %6.2f s fastest, %6.2f s slowest; cpu %6.2f s\n",
          name, fastest, slowest, cpu }'
}

echo "--prepare --primers V4, $runs runs each, $binary"
measure "2,600 bundled, no --primers" "$gold" "" --
measure "2,600 bundled, V4" "$gold" "" -- --primers V4
measure "2,600 bundled, V4, 2 substitutions" "$gold" "" -- --primers V4 --primer_maxdiffs 2
measure "2,600 bundled, V4, plain search" "$gold" MIVRA_REFERENCE=1 -- --primers V4
for n in 25000 50000 100000; do
  measure "$n generated, no --primers" "$work/refs-$n.fa" "" --
  measure "$n generated, V4" "$work/refs-$n.fa" "" -- --primers V4
done
measure "100000 generated, V4, 2 substitutions" "$large" "" -- --primers V4 --primer_maxdiffs 2
measure "100000 generated, V4, plain search" "$large" MIVRA_REFERENCE=1 -- --primers V4
