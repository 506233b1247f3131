#!/usr/bin/env bash
# Builds the libFuzzer targets (clang, with the address and undefined
# behaviour sanitizers) in build-fuzz/ and runs each for a bounded time.
#   scripts/fuzz.sh [seconds per target, default 60] [target ...]
# Any crash, sanitizer report, leak, hang past the per-input timeout or
# failed check ends the script with a non-zero status; the input that did it
# is kept as build-fuzz/artifacts/<target>-crash-* (or -timeout-*, -leak-*)
# and can be replayed with build-fuzz/<target> <file>.
set -euo pipefail
cd "$(dirname "$0")/.."

seconds="${1:-60}"
shift || true
targets=("$@")
if ((${#targets[@]} == 0)); then
  targets=(fuzz_fasta fuzz_gzip fuzz_labels fuzz_cmdline fuzz_run fuzz_truth fuzz_calls fuzz_prep)
fi

scripts/install-deps.sh build fuzz
CC=clang CXX=clang++ cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DMIVRA_FUZZ=ON -DBUILD_TESTING=OFF -DMIVRA_BENCH=OFF >/dev/null
cmake --build build-fuzz -j"$(nproc)" --target "${targets[@]}"

root="$PWD"
mkdir -p build-fuzz/artifacts
for target in "${targets[@]}"; do
  # New inputs go to a scratch corpus; the committed seeds stay untouched.
  work_corpus="$root/build-fuzz/corpus/$target"
  mkdir -p "$work_corpus"
  extra=(-timeout=30)
  leaks=1
  if [ "$target" = fuzz_run ]; then
    # A whole run ends through the exit seam, like the real program, without
    # freeing what the process would leave to exit: leaks are expected.
    extra=(-detect_leaks=0)
    leaks=0
    # A community that cannot grow stops after 10,000 failed attempts, each
    # of which may align; such inputs legitimately take tens of seconds
    # under the sanitizers. Short files keep the alignments small.
    extra+=(-timeout=300 -max_len=1024)
  fi
  echo "== $target: ${seconds}s"
  # -close_fd_mask=3 silences the program's own stdout and stderr (progress,
  # warnings, fatal reports), not libFuzzer's or the sanitizers' reports.
  if ! ASAN_OPTIONS="detect_leaks=$leaks" "build-fuzz/$target" "$work_corpus" "$root/fuzz/corpus/$target" \
      -max_total_time="$seconds" -rss_limit_mb=4096 \
      -close_fd_mask=3 -print_final_stats=1 \
      -artifact_prefix="$root/build-fuzz/artifacts/$target-" "${extra[@]}" \
      > "build-fuzz/$target.log" 2>&1; then
    tail -n 60 "build-fuzz/$target.log"
    echo "FAIL: $target (log: build-fuzz/$target.log)" >&2
    exit 1
  fi
  grep -E 'DONE|stat::number_of_executed_units' "build-fuzz/$target.log" || true
done
echo "fuzzing: no findings"
