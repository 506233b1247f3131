#!/usr/bin/env bash
# Large community: 100,000 references made from the 2,600 records of
# data/gold16s-first-half.fa (record i is a copy of record i mod 2,600 with
# 1-10% of its letters substituted, abundance 1..1000, all drawn from a
# seeded generator, so every run makes the same file), grown for 2 and for
# 10 iterations of 256 chimeras. Prints the wall time and peak memory (max
# RSS) of each run and the bytes per indexed position. Their summed word
# weights are past 2^31, so words are picked in double precision. Not part
# of ctest: it generates a 150 MB input and takes over 1 GB.
#   bench/large_community.sh [path to the mivra binary, default build/mivra]
# Environment: REFS (default 100000), SEED (default 1), THREADS (default:
# the program's own default), KEEP=dir to keep the generated input there.
set -euo pipefail
cd "$(dirname "$0")/.."

source bench/binary.sh "$@"
readonly refs="${REFS:-100000}" seed="${SEED:-1}" nperiter=256

work="${KEEP:-$(mktemp -d)}"
mkdir -p "$work"
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT

input="$work/refs-$refs-seed$seed.fa"
if [ ! -s "$input" ]; then
  python3 - "$refs" "$seed" data/gold16s-first-half.fa > "$input" <<'EOF'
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
out = sys.stdout
for i in range(refs):
    name, s = records[i % len(records)]
    letters = list(s)
    rate = rng.uniform(0.01, 0.10)
    for p in rng.sample(range(len(letters)), int(round(rate * len(letters)))):
        letters[p] = rng.choice([b for b in "ACGT" if b != letters[p].upper()])
    out.write(">sp%d/ab=%d/name=%s_m%d\n%s\n"
              % (i, rng.randint(1, 1000), name, i, "".join(letters)))
EOF
fi
letters=$(grep -v '^>' "$input" | tr -d '\n' | wc -c)
# Positions indexed with the default --k 10 and --flank 10: L - 30 per record.
positions=$((letters - 30 * refs))
echo "input: $refs references, $letters letters, about $positions indexed positions"

threads_args=()
[ -z "${THREADS:-}" ] || threads_args=(--threads "$THREADS")

for iters in 2 10; do
  status=0
  /usr/bin/time -v -o "$work/time.txt" "$binary" --input "$input" \
    --output "$work/community.fa" --log "$work/run.log" --quiet \
    --mivra_iters "$iters" --mivra_nperiter "$nperiter" \
    "${threads_args[@]}" || status=$?
  if [ "$status" -ne 0 ]; then
    tail -n 5 "$work/run.log" >&2 || true
    echo "FAIL: $iters x $nperiter ended with status $status" >&2
    exit 1
  fi
  wall=$(sed -n 's/.*Elapsed (wall clock) time (h:mm:ss or m:ss): //p' "$work/time.txt")
  user=$(sed -n 's/.*User time (seconds): //p' "$work/time.txt")
  rss_kb=$(sed -n 's/.*Maximum resident set size (kbytes): //p' "$work/time.txt")
  awk -v i="$iters" -v n="$nperiter" -v w="$wall" -v u="$user" -v kb="$rss_kb" \
      -v pos="$positions" 'BEGIN {
    printf "%2d x %d: wall %s, user %ss, peak %.2f GB (%.1f bytes per indexed position)\n",
           i, n, w, u, kb / 1048576, kb * 1024 / pos }'
  grep -c 'picking words in double precision' "$work/run.log" |
    sed 's/^/  iterations picking words in double precision: /'
done
