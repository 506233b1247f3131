#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

packages=(g++ cmake make zlib1g-dev libgtest-dev libbenchmark-dev)
# The sequencing run's FASTQ files are compressed with libdeflate.
packages+=(libdeflate-dev pkg-config)
# The --score tests score calls made by the real chimera detector.
packages+=(vsearch)
# The benchmark grid (scripts/run-grid.sh) runs on Snakemake.
packages+=(snakemake)
# bench/fastq_speed.sh compares the FASTQ writer with ART.
if [ "${MIVRA_BENCH_DEPS:-0}" = 1 ]; then
  packages+=(art-nextgen-simulation-tools)
fi
# The fuzz build (scripts/fuzz.sh) needs clang and its libFuzzer runtime.
if [ "${MIVRA_FUZZ_DEPS:-0}" = 1 ]; then
  packages+=(clang libclang-rt-14-dev)
fi
# The browser tests (tests/browser) load the HTML reports in chromium.
if [ "${MIVRA_BROWSER_TESTS:-0}" = 1 ]; then
  packages+=(chromium)
fi
missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  "${sudo_cmd[@]}" apt-get update
  "${sudo_cmd[@]}" apt-get install -y "${missing[@]}"
fi
