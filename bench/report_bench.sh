#!/usr/bin/env bash
# The report export benchmark with its openpyxl comparison, on Debian's own python3. openpyxl is
# only this benchmark's need, and no test's: when it is missing the script says how to get it
# and the bench prints our own figures alone.
# Usage: bench/report_bench.sh [BUILD_DIR] [--rounds N] [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true

if ! /usr/bin/python3 -c 'import openpyxl' 2>/dev/null; then
  echo "openpyxl is missing for /usr/bin/python3; install Debian's package for the ratio:" >&2
  echo "  sudo apt-get install --no-install-recommends python3-openpyxl" >&2
fi

cmake --build "$build" --target bench_report
"$build"/bench/bench_report "$@"
