#!/usr/bin/env bash
# Times W1 (species-100, --mivra_divlo 80 --mivra_divhi 97) and W3
# (species-1000-mixedcase, defaults), both 10 x 256, at --threads 1, 2 and 8
# side by side, checks that every run's output, accepted chimeras and log
# (times and the thread count masked) are byte-identical to the serial run,
# and prints the median wall time of REPS rounds (default 3; each round runs
# every count once, so that the machine's drift touches all counts alike),
# the speed-up over --threads 1, the median CPU time and the load average
# before the first round (other work on the machine slows the threaded runs
# most). Usage: [REPS=n] bench/threads_speed.sh [build-folder]
set -euo pipefail
cd "$(dirname "$0")/.."
bin="$PWD/${1:-build}/mivra"
data="$PWD/data"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

workloads=(
  "W1|species-100.fa|--mivra_divlo 80 --mivra_divhi 97"
  "W3|species-1000-mixedcase.fa|"
)
counts=(1 2 8)

field() { grep -F "$2" "$1" | sed 's/.*: //'; }
seconds() {  # h:mm:ss or m:ss.ss -> seconds
  awk -F: '{ if (NF == 3) print $1*3600 + $2*60 + $3; else print $1*60 + $2 }' <<<"$1"
}
masked_log() {
  grep -v -E '^(Started|Finished|Elapsed time|Max memory)' "$1" | tail -n +2
}

printf '%s\n' "CPU: $(grep -m1 'model name' /proc/cpuinfo | sed 's/.*: //'), $(nproc) cores"
printf '| %s | %s | %s | %s | %s | %s |\n' workload threads "median wall (s)" speed-up \
  "median CPU (s)" "load before"
printf '|---|---|---|---|---|---|\n'
median() { tr ' ' '\n' | grep . | sort -n | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
reps="${REPS:-3}"
for w in "${workloads[@]}"; do
  IFS='|' read -r name input opts <<<"$w"
  load=$(cut -d' ' -f1 /proc/loadavg)
  declare -A walls=() cpus=()
  for ((r = 1; r <= reps; ++r)); do
    for n in "${counts[@]}"; do
      # shellcheck disable=SC2086
      (cd "$work" && /usr/bin/time -v "$bin" --input "$data/$input" \
        --output "$name.$n.fa" --accout "$name.$n.acc" --log "$name.$n.log" \
        --quiet --threads "$n" $opts 2>"$name.$n.time")
      walls[$n]+=" $(seconds "$(field "$work/$name.$n.time" 'Elapsed (wall clock)')")"
      cpus[$n]+=" $(awk '/User time|System time/ { s += $NF } END { print s }' "$work/$name.$n.time")"
      if [ "$n" != 1 ]; then
        cmp -s "$work/$name.1.fa" "$work/$name.$n.fa" || { echo "$name: output differs at $n threads"; exit 1; }
        cmp -s "$work/$name.1.acc" "$work/$name.$n.acc" || { echo "$name: accepted differ at $n threads"; exit 1; }
        cmp -s <(masked_log "$work/$name.1.log") <(masked_log "$work/$name.$n.log") ||
          { echo "$name: logs differ at $n threads"; exit 1; }
      fi
    done
  done
  serial=$(median <<<"${walls[1]}")
  for n in "${counts[@]}"; do
    wall=$(median <<<"${walls[$n]}")
    cpu=$(median <<<"${cpus[$n]}")
    speedup=$(awk -v a="$serial" -v b="$wall" 'BEGIN { printf "%.2f", a / b }')
    printf '| %s | %s | %s | %s | %s | %s |\n' "$name" "$n" "$wall" "${speedup}x" "$cpu" "$load"
  done
  unset walls cpus
done
echo "Outputs, accepted chimeras and logs identical at every thread count."
