#!/bin/sh
# The cycle engine's figures (docs/pcr.md): a 20-species V4 mock prepared
# from the bundled references, then one run per figure. Usage:
#   bench/pcr_figures.sh [build-folder] [work-folder]
# Needs python3 and vsearch (parent pair identities); GNU time for speed.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build}
work=${2:-$(mktemp -d)}
mivra=$build/mivra
figures="python3 $here/pcr_figures.py"
data=$here/../data
cd "$work"
echo "work folder: $work"

"$mivra" --prepare "$data/gold16s-first-half.fa" --primers V4 --sample 20 \
  --abmodel lognormal --randseed 1 --output mock20.fa --quiet --log prep.log
run() {  # run NAME OPTIONS...: a cycle-engine run of the mock, 100,000 reads
  name=$1; shift
  "$mivra" --input mock20.fa --output "$name.fa" --pcr_model cycles \
    --depth 100000 --truthout "$name.tsv" --quiet --log "$name.log" "$@"
}

echo "== 30 cycles, Taq, defaults"
run base
$figures truth base.tsv

echo "== cycles 20 25 30 35"
points=""
for c in 20 25 30 35; do
  run "c$c" --pcr_cycles "$c"
  pct=$($figures truth "c$c.tsv" | awk '$1 == "chimeric_read_pct" {print $2}')
  multi=$($figures truth "c$c.tsv" | awk '$1 == "more_than_two_segments_pct" {print $2}')
  echo "cycles $c: chimeric reads $pct%, chimeras read with more than two segments $multi%"
  points="$points $c,$pct"
done
$figures fit $points

echo "== elongation 30 s and 180 s"
run e180 --pcr_elongation 180
a=$($figures truth base.tsv | awk '$1 == "chimeric_read_pct" {print $2}')
b=$($figures truth e180.tsv | awk '$1 == "chimeric_read_pct" {print $2}')
echo "30 s: $a%, 180 s: $b%, ratio $(python3 -c "print(round($a / $b, 2))")"

echo "== point errors per base by polymerase (error-free sequencing)"
for p in taq kapa_hifi phusion q5; do
  rm -rf "fq_$p"
  run "err_$p" --polymerase "$p" --fastqout "fq_$p" --readtruth "rt_$p.tsv" \
    --seq_profile none --nopaired --read_length 400
  len=$(awk '/^>/ {r++; next} {n += length($0)} END {print n / r}' mock20.fa)
  echo "$p: $($figures errors "rt_$p.tsv" "$len" | awk '$1 == "errors_per_base" {print $2}')"
done

echo "== parent pairs against pairs drawn by abundance"
vsearch --quiet --allpairs_global mock20.fa --acceptall --id 0 \
  --userfields query+target+id --userout pairs.tsv
$figures parents base.tsv pairs.tsv
