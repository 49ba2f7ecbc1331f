#!/usr/bin/env bash
# Start-up time with a long-time user's data (10,000 tasks listed under all categories, a
# half-hourly history of 100,000 focus records that ends today) against a bare wxWidgets frame:
# exec to the main window mapped, runs interleaved pair by pair on one display, medians and their
# ratio. The program starts GTK without OpenGL (GDK_GL=disable), which the plain bare frame does
# not; a third column times a bare frame started that way too, for the like-for-like ratio. Then
# the settled window's resident memory and its idle CPU.
# Usage: bench/startup_bench.sh [BUILD_DIR]   (needs Xvfb; runs its own display)
#   RUNS (8) pairs; IDLE_SECONDS (40) of idle measured after SETTLE_SECONDS (5); IDLE_SECONDS=0
#   skips the idle run.
set -euo pipefail
build=$(realpath "${1:-build}")
runs=${RUNS:-8}
settle_seconds=${SETTLE_SECONDS:-5}
idle_seconds=${IDLE_SECONDS:-40}
title="岚禾•时光 时间管理软件"
work=$(mktemp -d)
xvfb_pid=
trap '[[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null; rm -rf "$work"' EXIT

# A display number nobody else uses on this shared machine.
Xvfb -displayfd 3 -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"

"$build/bench/make_bench_folder" "$work/app"
cp -r "$build/orvanta" "$build/resource" "$work/app/"
touch "$work/app/NoSingleInstanceChecker.txt"
export HOME="$work"

timer="$build/bench/window_timer"
bare() { "$timer" "$@" "bare frame" "$build/bench/bare_frame"; }
bare_no_gl() { GDK_GL=disable "$timer" "$@" "bare frame" "$build/bench/bare_frame"; }
ours() { "$timer" "$@" "$title" "$work/app/orvanta"; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

# One unmeasured pair fills the file cache; then the pairs alternate which goes first, so a
# drift of the machine's load falls on both alike.
bare >/dev/null
bare_no_gl >/dev/null
ours >/dev/null
: >"$work/bare.ms"
: >"$work/bare_no_gl.ms"
: >"$work/ours.ms"
for i in $(seq "$runs"); do
    if (( i % 2 )); then
        bare >>"$work/bare.ms"; ours >>"$work/ours.ms"; bare_no_gl >>"$work/bare_no_gl.ms"
    else
        bare_no_gl >>"$work/bare_no_gl.ms"; ours >>"$work/ours.ms"; bare >>"$work/bare.ms"
    fi
done
b=$(median <"$work/bare.ms")
g=$(median <"$work/bare_no_gl.ms")
o=$(median <"$work/ours.ms")
echo "bare frame runs (ms):         $(tr '\n' ' ' <"$work/bare.ms")"
echo "bare frame without GL (ms):   $(tr '\n' ' ' <"$work/bare_no_gl.ms")"
echo "orvanta runs (ms):            $(tr '\n' ' ' <"$work/ours.ms")"
awk -v b="$b" -v g="$g" -v o="$o" -v n="$runs" 'BEGIN {
    printf "exec to window mapped, median of %d interleaved runs: bare frame %.1f ms, orvanta %.1f ms, ratio %.2f (target <= 1.8)\n", n, b, o, o / b
    printf "like for like, against a bare frame also started without GL (%.1f ms): ratio %.2f\n", g, o / g }'
echo "pair ratios: $(paste "$work/ours.ms" "$work/bare.ms" | awk '{printf "%.2f ", $1 / $2}')"

(( idle_seconds > 0 )) || exit 0
read -r _ bare_kib _ < <(bare --idle "$settle_seconds" 1)
read -r _ kib cpu_ms < <(ours --idle "$settle_seconds" "$idle_seconds")
awk -v k="$kib" -v bk="$bare_kib" -v c="$cpu_ms" -v s="$idle_seconds" 'BEGIN {
    printf "settled window: VmRSS %.0f MiB (bare frame %.0f MiB, target <= 140); idle CPU %.3f%% of a core over %d s (target <= 0.2%%)\n",
           k / 1024, bk / 1024, 100 * c / (1000 * s), s }'
