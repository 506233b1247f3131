#!/usr/bin/env bash
# Installs the Debian packages the build and the tests need, when missing.
set -euo pipefail

packages=(g++ cmake make zlib1g-dev libgtest-dev libbenchmark-dev)
# The --score tests score calls made by the real chimera detector.
packages+=(vsearch)
# The benchmark grid (scripts/run-grid.sh) runs on Snakemake.
packages+=(snakemake)
# The grid on a one-node SLURM cluster (scripts/run-grid-slurm.sh).
packages+=(slurm-wlm munge)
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
