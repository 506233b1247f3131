#!/usr/bin/env bash
# Installs what the build and the tests need, builds mivra, its manual page
# and the tests, and runs the whole test suite. Extra arguments go to CMake
# (CI adds -DMIVRA_WERROR=ON).
set -euo pipefail
cd "$(dirname "$0")/.."

scripts/install-deps.sh build test
cmake -S . -B build -DCMAKE_BUILD_TYPE=Release "$@" >/dev/null
cmake --build build -j"$(nproc)"
ctest --test-dir build -j"$(nproc)" --output-on-failure
