#!/usr/bin/env bash
# Scores DADA2's bimera removal on a simulated sequencing run.
#
#   scripts/check-dada2.sh derep.fa truth.tsv [out_dir]
#
# derep.fa and truth.tsv come from one run of
#   mivra --input species.fa --output community.fa --truthout truth.tsv \
#         --depth N --derepout derep.fa ...
# The dereplicated records become a one-sample sequence table (sequence ->
# size); removeBimeraDenovo runs with method "consensus" and "pooled" (its
# other settings at their defaults); the sequences each keeps are written to
# out_dir/kept-<method>.fa and scored with
#   mivra --score kept-<method>.fa --score_as kept --truth truth.tsv
# into out_dir/score-<method>.tsv. Installs Debian's r-bioc-dada2 when
# missing (several hundred MB, so not part of CI). MIVRA names the binary
# (default build/mivra).
set -euo pipefail

if [ $# -lt 2 ] || [ $# -gt 3 ]; then
  echo "usage: $0 derep.fa truth.tsv [out_dir]" >&2
  exit 1
fi
derep=$1
truth=$2
out=${3:-dada2-check}
mivra=${MIVRA:-build/mivra}

if ! dpkg -s r-bioc-dada2 >/dev/null 2>&1; then
  echo "Installing r-bioc-dada2"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  DEBIAN_FRONTEND=noninteractive "${sudo_cmd[@]}" apt-get install -y \
    --no-install-recommends r-bioc-dada2
fi

mkdir -p "$out"
# The R side is shared with the workflow's DADA2 rule.
here=$(cd "$(dirname "$0")/.." && pwd)
for method in consensus pooled; do
  Rscript --vanilla "$here/workflow/scripts/dada2_kept.R" "$derep" "$method" \
    "$out/kept-$method.fa"
done

for method in consensus pooled; do
  echo "== removeBimeraDenovo, method $method"
  "$mivra" --score "$out/kept-$method.fa" --score_as kept --truth "$truth" \
    --scoreout "$out/score-$method.tsv"
done
