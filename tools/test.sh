#!/usr/bin/env bash
# Installs what the tests need, builds everything and runs the whole suite: unit tests, GUI tests
# under Xvfb, and a short bounded run of each fuzz target.
set -euo pipefail
cd "$(dirname "$0")/.."
tools/install-deps.sh --test

jobs=$(nproc)
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo
cmake --build build -j "$jobs"
ctest --test-dir build -LE gui --output-on-failure -j "$jobs"
# One at a time: several read the shared screen or find windows by title.
xvfb-run -a -s "-screen 0 1920x1080x24" ctest --test-dir build -L gui --output-on-failure -j 1

# The headless suite once more under AddressSanitizer and UBSan, in a tree of its own (no benchmarks).
# Building runs the test binaries to list their tests: no leak report there. The tests themselves
# are checked for leaks, apart from what fontconfig keeps until exit (tools/lsan.supp).
(
  export ASAN_OPTIONS=detect_leaks=0 UBSAN_OPTIONS=print_stacktrace=1
  cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_SANITIZE=ON -DORVANTA_BENCH=OFF
  cmake --build build-asan -j "$jobs"
  ASAN_OPTIONS=detect_leaks=1:detect_stack_use_after_return=1 LSAN_OPTIONS=suppressions="$PWD/tools/lsan.supp" \
    ctest --test-dir build-asan -LE gui --output-on-failure -j "$jobs"
)

# Fuzz targets need clang's coverage runtime: a second tree from the same sources.
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DORVANTA_FUZZ=ON
cmake --build build-fuzz -j "$jobs"
seconds=${FUZZ_SECONDS:-30}
corpus=
trap '[ -n "$corpus" ] && rm -rf "$corpus"' EXIT
for target in fuzz_pickle fuzz_record_json; do
  corpus=$(mktemp -d)
  cp fuzz/corpus/"${target#fuzz_}"/* "$corpus"/
  echo "Fuzzing $target for ${seconds}s"
  # A target's words that mutation seldom makes, where it has them.
  dict=()
  [ -f fuzz/"${target#fuzz_}".dict ] && dict=(-dict=fuzz/"${target#fuzz_}".dict)
  build-fuzz/fuzz/"$target" "${dict[@]}" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 "$corpus" 2>&1 | tail -n 12
  rm -rf "$corpus"
done
echo "Fuzzing finished without a crash"
