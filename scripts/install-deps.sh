#!/usr/bin/env bash
# Installs the Debian packages of the named sets, when missing:
#   scripts/install-deps.sh [build] [test] [fuzz] [cross]
# build: what compiling mivra and its tests needs; the demo installs only
#        this set.
# test:  the real programs the tests run mivra's output through; chromium
#        too with MIVRA_BROWSER_TESTS=1, R with DADA2 with
#        MIVRA_DADA2_TESTS=1.
# fuzz:  clang and its libFuzzer runtime (scripts/fuzz.sh).
# cross: the aarch64 cross compiler, qemu's user-mode emulator and the
#        target's zlib, libdeflate and GoogleTest (Debian's arm64 packages,
#        which need dpkg to know that architecture): they build and run the
#        aligner's tests for ARM (scripts/test-aarch64.sh).
# With no set named, build and test.
set -euo pipefail

build_packages=(g++ cmake make zlib1g-dev libdeflate-dev pkg-config libgtest-dev libbenchmark-dev ccache)
# The tests run mivra's output through the programs users pair it with:
# --score scores the calls of vsearch, the benchmark grid
# (scripts/run-grid.sh) runs on Snakemake, amplicons meet cutadapt and reads
# ART; the option test (tests/app) reads the manual page through man.
test_packages=(vsearch snakemake cutadapt art-nextgen-simulation-tools man-db)
# The grid on a one-node SLURM cluster (scripts/run-grid-slurm.sh).
test_packages+=(slurm-wlm munge)
# The browser tests (tests/browser) load the HTML reports in chromium, a
# large download only CI and report work need.
if [ "${MIVRA_BROWSER_TESTS:-0}" = 1 ]; then
  test_packages+=(chromium)
fi
# DADA2 (the CTest test dada2_fastq, scripts/check-dada2-fastq.sh) comes
# with R and some 200 other packages, about 250 MB to fetch on a fresh
# machine: CI installs it, a developer when working on the pipelines. Its
# recommended packages (R's compilers and documentation) are left out.
lean_packages=()
if [ "${MIVRA_DADA2_TESTS:-0}" = 1 ]; then
  lean_packages+=(r-bioc-dada2)
fi
fuzz_packages=(clang libclang-rt-14-dev)
cross_packages=(g++-aarch64-linux-gnu qemu-user zlib1g-dev:arm64 libdeflate-dev:arm64
  libgtest-dev:arm64)

sets=("$@")
if ((${#sets[@]} == 0)); then
  sets=(build test)
fi
packages=()
for set in "${sets[@]}"; do
  case "$set" in
    build) packages+=("${build_packages[@]}") ;;
    test) packages+=("${test_packages[@]}" "${lean_packages[@]}") ;;
    fuzz) packages+=("${fuzz_packages[@]}") ;;
    cross) packages+=("${cross_packages[@]}") ;;
    *)
      echo "install-deps.sh: unknown set '$set' (build, test, fuzz or cross)" >&2
      exit 1
      ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  dpkg -s "$p" >/dev/null 2>&1 || missing+=("$p")
done
if ((${#missing[@]} > 0)); then
  echo "Installing: ${missing[*]}"
  sudo_cmd=()
  [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
  if [[ " ${missing[*]}" == *:arm64* ]] &&
    ! dpkg --print-foreign-architectures | grep -qx arm64; then
    "${sudo_cmd[@]}" dpkg --add-architecture arm64
  fi
  "${sudo_cmd[@]}" apt-get update
  lean=()
  rest=()
  for p in "${missing[@]}"; do
    if [[ " ${lean_packages[*]} " == *" $p "* ]]; then lean+=("$p"); else rest+=("$p"); fi
  done
  if ((${#rest[@]} > 0)); then
    "${sudo_cmd[@]}" apt-get install -y "${rest[@]}"
  fi
  if ((${#lean[@]} > 0)); then
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y \
      --no-install-recommends "${lean[@]}"
  fi
fi
