#!/usr/bin/env bash
# The report export benchmark with its openpyxl comparison. openpyxl is only this benchmark's
# need, so it is installed here (Debian's python3-openpyxl), not by tools/install-deps.sh.
# Usage: bench/report_bench.sh [BUILD_DIR] [benchmark options]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${1:-build}
shift || true

if ! dpkg-query -W -f='${Status}' python3-openpyxl 2>/dev/null | grep -q "install ok installed"; then
  sudo=()
  [[ $(id -u) -ne 0 ]] && sudo=(sudo)
  export DEBIAN_FRONTEND=noninteractive
  "${sudo[@]}" apt-get update -qq
  "${sudo[@]}" apt-get install -y -qq --no-install-recommends python3-openpyxl
fi

cmake --build "$build" --target bench_report
"$build"/bench/bench_report "$@"
