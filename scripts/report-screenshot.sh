#!/usr/bin/env bash
# Writes docs/report-example.png: headless chromium's picture of the HTML
# report of the bundled example run (the one scripts/demo.sh makes).
set -euo pipefail
cd "$(dirname "$0")/.."

MIVRA_BROWSER_TESTS=1 scripts/install-deps.sh build test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build build -j"$(nproc)" --target mivra >/dev/null

# The demo's run and file names, so the page shows the demo's command line.
mkdir -p demo-out
build/mivra --input data/species-12.fa \
  --output demo-out/community.fa --accout demo-out/accepted.fa \
  --mivra_iters 3 --mivra_nperiter 32 --mivra_divlo 80 --mivra_divhi 97 \
  --report demo-out/report.html --quiet

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p docs
chromium --headless --disable-gpu --no-sandbox --no-first-run \
  --user-data-dir="$work/profile" --hide-scrollbars \
  --window-size=860,2330 --screenshot="$work/report.png" \
  "file://$PWD/demo-out/report.html" 2>/dev/null
# A palette image is a fraction of the size of the full-colour one.
if command -v pngquant >/dev/null; then
  pngquant --force --output docs/report-example.png 32 "$work/report.png"
else
  cp "$work/report.png" docs/report-example.png
fi
echo "docs/report-example.png ($(stat -c %s docs/report-example.png) bytes)"
