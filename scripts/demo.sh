#!/usr/bin/env bash
# Installs what the build needs (nothing of the tests: no vsearch,
# Snakemake or chromium), builds mivra, and grows a small simulated
# community from the bundled example species. Outputs go to demo-out/.
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target mivra

mkdir -p demo-out
build/mivra --input data/species-12.fa \
  --output demo-out/community.fa --accout demo-out/accepted.fa \
  --log demo-out/run.log --mivra_iters 3 --mivra_nperiter 32 \
  --mivra_divlo 80 --mivra_divhi 97 --report demo-out/report.html

echo
echo "Community (species, then chimeras): demo-out/community.fa ($(grep -c '>' demo-out/community.fa) records)"
echo "Accepted chimeras (identity 80-97%): demo-out/accepted.fa ($(grep -c '>' demo-out/accepted.fa) records)"
echo "Log with the trace table:            demo-out/run.log"
echo "Report (open in a browser):          demo-out/report.html"
echo "First chimera:"
grep -m1 '^>ch' demo-out/community.fa
