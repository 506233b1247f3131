#!/usr/bin/env bash
# Times 8 samples of species-100 (--shared_pct 80 --permuted_pct 20,
# --mivra_divlo 80 --mivra_divhi 97, 5 x 128 chimeras and 20,000 reads per
# sample) at --threads 1 and 2, REPS rounds (default 3) interleaved so that
# the machine's drift touches both counts alike; checks that every combined
# file of the 2-thread run is byte-identical to the 1-thread run's, and
# prints the median wall time, the speed-up over --threads 1, the median CPU
# time and the load average before the first round.
# Usage: [REPS=n] bench/samples_speed.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/${1:-build}/mivra"
data="$PWD/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

counts=(1 2)
files=(out.fa acc.fa truth.tsv derep.fa counts.tsv ab.tsv)
field() { grep -F "$2" "$1" | sed 's/.*: //'; }
seconds() {  # h:mm:ss or m:ss.ss -> seconds
  awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }' <<<"$1"
}
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }

printf '%s\n' "CPU: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores"
printf '| %s | %s | %s | %s | %s |\n' threads "median wall (s)" speed-up "median CPU (s)" "load before"
printf '|---|---|---|---|---|\n'
load=$(cut -d' ' -f1 /proc/loadavg)
declare -A walls=() cpus=()
reps="${REPS:-3}"
for ((r = 1; r <= reps; ++r)); do
  for n in "${counts[@]}"; do
    out="$work/$n"
    mkdir -p "$out"
    /usr/bin/time -v "$bin" --input "$data/species-100.fa" --samples 8 \
      --shared_pct 80 --permuted_pct 20 --mivra_divlo 80 --mivra_divhi 97 \
      --mivra_iters 5 --mivra_nperiter 128 \
      --depth 20000 --chimera_share 0.1 --randseed 1 --threads "$n" --quiet \
      --output "$out/out.fa" --accout "$out/acc.fa" --truthout "$out/truth.tsv" \
      --derepout "$out/derep.fa" --countout "$out/counts.tsv" \
      --abundanceout "$out/ab.tsv" 2>"$work/$n.time"
    walls[$n]+=" $(seconds "$(field "$work/$n.time" 'Elapsed (wall clock)')")"
    cpus[$n]+=" $(awk '/User time|System time/ { s += $NF } END { print s }' "$work/$n.time")"
    if [ "$n" != 1 ]; then
      for f in "${files[@]}"; do
        cmp -s "$work/1/$f" "$out/$f" || { echo "$f differs at $n threads"; exit 1; }
      done
    fi
  done
done
serial=$(median <<<"${walls[1]}")
for n in "${counts[@]}"; do
  wall=$(median <<<"${walls[$n]}")
  cpu=$(median <<<"${cpus[$n]}")
  speedup=$(awk -v a="$serial" -v b="$wall" 'BEGIN { printf "%.2f", a / b }')
  printf '| %s | %s | %s | %s | %s |\n' "$n" "$wall" "${speedup}x" "$cpu" "$load"
done
echo "Every combined file identical at --threads 1 and 2."
