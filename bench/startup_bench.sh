#!/usr/bin/env bash
# Start-up time with a long-time user's data (10,000 tasks, 100,000 focus records) against a bare
# wxWidgets frame, and the idle CPU cost of the running program over 60 s.
# Usage: bench/startup_bench.sh [BUILD_DIR]   (needs Xvfb, xwininfo; runs its own display)
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${RUNS:-5}
idle_seconds=${IDLE_SECONDS:-60}
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; rm -rf "$work"' EXIT

Xvfb :93 -screen 0 1920x1080x24 >/dev/null 2>&1 &
export DISPLAY=:93
sleep 1

"$build/bench/make_bench_folder" "$work/app"
cp -r "$build/orvanta" "$build/resource" "$work/app/"
touch "$work/app/NoSingleInstanceChecker.txt"

# Milliseconds from exec to a mapped window with the given title.
time_to_window() {
    local title=$1; shift
    local start end
    start=$(date +%s%N)
    HOME="$work" "$@" >/dev/null 2>&1 &
    local pid=$!
    local deadline=$(( $(date +%s) + 30 ))
    until xwininfo -name "$title" 2>/dev/null | grep -q "IsViewable"; do
        (( $(date +%s) < deadline )) || { echo "no window titled $title" >&2; import -window root "$work/../startup_bench_timeout.png" 2>/dev/null; exit 1; }
        sleep 0.005
    done
    end=$(date +%s%N)
    kill "$pid"; wait "$pid" 2>/dev/null || true
    echo $(( (end - start) / 1000000 ))
}

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }

bare=$(for _ in $(seq "$runs"); do time_to_window "bare frame" "$build/bench/bare_frame"; done | median)
ours=$(for _ in $(seq "$runs"); do time_to_window "岚禾•时光 时间管理软件" "$work/app/orvanta"; done | median)
echo "start to window: bare frame ${bare} ms, orvanta ${ours} ms, ratio $(awk "BEGIN {printf \"%.2f\", $ours/$bare}") (target <= 1.5)"

# Idle cost: CPU time (user + system) of the running program over the interval.
HOME="$work" "$work/app/orvanta" >/dev/null 2>&1 &
pid=$!
until xwininfo -name "岚禾•时光 时间管理软件" 2>/dev/null | grep -q "IsViewable"; do sleep 0.05; done
sleep 5
ticks() { awk '{print $14 + $15}' "/proc/$pid/stat"; }
before=$(ticks)
sleep "$idle_seconds"
after=$(ticks)
hz=$(getconf CLK_TCK)
kill "$pid"; wait "$pid" 2>/dev/null || true
awk "BEGIN {cpu = ($after - $before) / $hz; printf \"idle: %.2f s of CPU in ${idle_seconds} s, %.2f%% of one core (target < 1%%)\n\", cpu, 100 * cpu / $idle_seconds}"
