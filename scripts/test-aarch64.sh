#!/usr/bin/env bash
# Cross-builds mivra and the aligner's tests for 64-bit ARM and runs them
# under qemu's user-mode emulator: the kernels against the reference cell by
# cell (test_align), and whole runs (test_sim: the golden runs and the fast
# paths against the references, through the NEON kernel this build prefers).
#   scripts/test-aarch64.sh [build folder]      (default build-aarch64)
# Only the targets these tests need are built, through ccache.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build-aarch64}

scripts/install-deps.sh cross
cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE=cmake/aarch64-toolchain.cmake \
  -DCMAKE_BUILD_TYPE=Release -DMIVRA_WERROR=ON -DMIVRA_BENCH=OFF >/dev/null
cmake --build "$build" -j"$(nproc)" --target mivra test_align test_sim

# Each program runs through its script <program>-emulated (CMakeLists.txt),
# which the death tests need to start it again.
export MIVRA_TEST_TMP="$PWD/$build/test-tmp"
mkdir -p "$MIVRA_TEST_TMP"
"$build/test_align-emulated"
# The whole runs take minutes under qemu: four parts side by side, so that
# the slowest runs fall in different parts; each printed at the end.
shards=4
pids=()
for ((shard = 0; shard < shards; ++shard)); do
  GTEST_TOTAL_SHARDS=$shards GTEST_SHARD_INDEX=$shard "$build/test_sim-emulated" \
    --gtest_filter='*Golden*:*FastVsReference*:*ForcedKernel*' \
    >"$build/test_sim-shard$shard.log" 2>&1 &
  pids+=($!)
done
status=0
for ((shard = 0; shard < shards; ++shard)); do
  wait "${pids[$shard]}" || status=1
  cat "$build/test_sim-shard$shard.log"
done
exit $status
