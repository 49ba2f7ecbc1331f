#!/usr/bin/env bash
# The settled main window of a long-time user (10,000 tasks, 100,000 focus records, or as many as
# TASKS and RECORDS say): time from exec to the mapped window, resident memory (VmRSS) once
# settled, and the CPU it takes while idle, each against a bare wxWidgets frame on the same
# display. Runs its own Xvfb. Medians of RUNS runs.
#
# Under Xvfb, GTK's probe for OpenGL maps Mesa's software renderer (about 50 MiB resident) into
# both programs, on some servers and not on others; GDK_GL=disable (the default here, so that
# both compare with a 38 MiB bare frame) keeps it out. GDK_GL= (empty) leaves the probe on.
# Usage: bench/window_footprint.sh [BUILD_DIR]
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${RUNS:-3}
settle=${SETTLE_SECONDS:-10}
idle_seconds=${IDLE_SECONDS:-40}
tasks=${TASKS:-10000}
records=${RECORDS:-100000}
export GDK_GL=${GDK_GL-disable}
title="岚禾•时光 时间管理软件"
work=$(mktemp -d)
trap 'kill $(jobs -p) 2>/dev/null || true; sleep 1; rm -rf "$work" 2>/dev/null || true' EXIT

# A display number nobody else uses on this shared machine.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"

"$build/bench/make_bench_folder" "$work/app" "$tasks" "$records"
cp -r "$build/orvanta" "$build/resource" "$work/app/"
touch "$work/app/NoSingleInstanceChecker.txt"
echo "data: tasks.t $(du -k "$work/app/tasks.t" | cut -f1) KiB, record.json $(du -k "$work/app/record.json" | cut -f1) KiB"

median() { sort -n | awk '{a[NR]=$1} END {print a[int((NR+1)/2)]}'; }
rss_kib() { awk '/^VmRSS/ {print $2}' "/proc/$1/status"; }
hwm_kib() { awk '/^VmHWM/ {print $2}' "/proc/$1/status"; }
cpu_ticks() { awk '{print $14 + $15}' "/proc/$1/stat"; }

# Starts a program, waits for its window titled $1; prints "pid ms".
start_and_wait() {
    local name=$1; shift
    local start end pid
    start=$(date +%s%N)
    HOME="$work" "$@" >/dev/null 2>&1 &
    pid=$!
    local deadline=$(( $(date +%s) + 60 ))
    until xwininfo -name "$name" 2>/dev/null | grep -q "IsViewable"; do
        (( $(date +%s) < deadline )) || { echo "no window titled $name" >&2; exit 1; }
        sleep 0.005
    done
    end=$(date +%s%N)
    echo "$pid $(( (end - start) / 1000000 ))"
}

for kind in bare orvanta; do
    : > "$work/$kind.times"; : > "$work/$kind.rss"; : > "$work/$kind.hwm"; : > "$work/$kind.cpu"
done
for _ in $(seq "$runs"); do
    for kind in bare orvanta; do
        if [[ $kind == bare ]]; then read -r pid ms < <(start_and_wait "bare frame" "$build/bench/bare_frame")
        else read -r pid ms < <(start_and_wait "$title" "$work/app/orvanta"); fi
        echo "$ms" >> "$work/$kind.times"
        sleep "$settle"
        rss_kib "$pid" >> "$work/$kind.rss"
        hwm_kib "$pid" >> "$work/$kind.hwm"
        if (( idle_seconds > 0 )); then
            before=$(cpu_ticks "$pid")
            sleep "$idle_seconds"
            after=$(cpu_ticks "$pid")
            awk "BEGIN {printf \"%.4f\n\", 100 * ($after - $before) / $(getconf CLK_TCK) / $idle_seconds}" >> "$work/$kind.cpu"
        fi
        # Started from a subshell, so no child of ours to wait for: the next run waits until this
        # one has saved and gone, since it would find the data folder still locked.
        kill "$pid"
        while [[ -d /proc/$pid && $(awk '{print $3}' "/proc/$pid/stat" 2>/dev/null) != Z ]]; do sleep 0.05; done
    done
done

mib() { awk '{printf "%.1f", $1 / 1024}'; }
bare_rss=$(median < "$work/bare.rss"); ours_rss=$(median < "$work/orvanta.rss")
echo "exec to window: bare frame $(median < "$work/bare.times") ms, orvanta $(median < "$work/orvanta.times") ms"
echo "resident (VmRSS, settled ${settle} s): bare frame $(echo "$bare_rss" | mib) MiB, orvanta $(echo "$ours_rss" | mib) MiB" \
     "(peak $(median < "$work/orvanta.hwm" | mib) MiB); orvanta less the bare frame: $(echo $((ours_rss - bare_rss)) | mib) MiB"
if (( idle_seconds > 0 )); then
    echo "idle CPU over ${idle_seconds} s: bare frame $(median < "$work/bare.cpu")%, orvanta $(median < "$work/orvanta.cpu")% of one core"
fi
