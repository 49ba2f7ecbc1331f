#!/usr/bin/env bash
# Start-up time with a long-time user's data (10,000 tasks listed under all categories, a
# half-hourly history of 100,000 focus records that ends today) against a bare wxWidgets frame:
# exec to the main window mapped, runs interleaved pair by pair on one display, medians and their
# ratio. Then the settled window's resident memory and its idle CPU.
#
# GTK probes OpenGL once per display and keeps the answer on the root window (GDK_VISUALS); a
# later start reads it and skips the probe, as on a desktop, where some GTK program has always
# started first. The program never probes (it starts GTK with GDK_GL=disable), the plain bare
# frame does unless it finds the answer kept, so the two are only compared on a display in the
# same state: the server keeps its root properties between clients (-noreset; otherwise it resets
# when the last one leaves, and the answer with it), one throw-away start leaves the answer, and
# before each timed run the root window is looked at again, and what it held is printed.
# Usage: bench/startup_bench.sh [BUILD_DIR]   (needs Xvfb and xprop: apt-get install xvfb x11-utils)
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
Xvfb -displayfd 3 -noreset -screen 0 1920x1080x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do [[ -s $work/display ]] && break; sleep 0.1; done
export DISPLAY=":$(tr -d '\n' <"$work/display")"

"$build/bench/make_bench_folder" "$work/app"
cp -r "$build/orvanta" "$build/resource" "$work/app/"
touch "$work/app/NoSingleInstanceChecker.txt"
export HOME="$work"

timer="$build/bench/window_timer"
# Without GLX on the server no start leaves an answer and the plain bare frame would pay a probe
# the program skips on every run: it is then started with GDK_GL=disable, as the program starts.
bare_env=()
bare() { env "${bare_env[@]}" "$timer" "$@" "bare frame" "$build/bench/bare_frame"; }
ours() { "$timer" "$@" "$title" "$work/app/orvanta"; }
# "kept" when the root window holds GTK's answer, else "absent".
visuals() { if xprop -root GDK_VISUALS 2>/dev/null | grep -q '= *[0-9]'; then echo kept; else echo absent; fi; }

median() { sort -n | awk '{a[NR]=$1} END {print (NR % 2) ? a[(NR+1)/2] : (a[NR/2] + a[NR/2+1]) / 2}'; }

echo "display before the first start: GDK_VISUALS $(visuals)"
# The throw-away start that leaves GTK's answer on the display; with the pair after it, it also
# fills the file cache.
bare >/dev/null
if [[ $(visuals) == absent ]]; then
    bare_env=(GDK_GL=disable)
    echo "no start leaves GDK_VISUALS on this display (no GLX?): the bare frame starts with GDK_GL=disable"
fi
bare >/dev/null
ours >/dev/null

# Then the pairs alternate which goes first, so a drift of the machine's load falls on both alike.
: >"$work/bare.ms"
: >"$work/ours.ms"
: >"$work/bare.held"
: >"$work/ours.held"
timed() {  # SIDE: one timed run, after a look at what the display holds
    visuals >>"$work/$1.held"
    "$1" >>"$work/$1.ms"
}
for i in $(seq "$runs"); do
    if (( i % 2 )); then timed bare; timed ours; else timed ours; timed bare; fi
done
b=$(median <"$work/bare.ms")
o=$(median <"$work/ours.ms")
held() { echo "GDK_VISUALS kept before $(grep -c '^kept$' "$work/$1.held" || true) of $runs runs"; }
echo "bare frame runs (ms):   $(tr '\n' ' ' <"$work/bare.ms")"
echo "orvanta runs (ms):      $(tr '\n' ' ' <"$work/ours.ms")"
echo "display held: bare frame $(held bare); orvanta $(held ours)"
[[ ${#bare_env[@]} -eq 0 ]] || echo "bare frame started with ${bare_env[*]}"
awk -v b="$b" -v o="$o" -v n="$runs" 'BEGIN {
    printf "exec to window mapped, median of %d interleaved runs: bare frame %.1f ms, orvanta %.1f ms, ratio %.2f (target <= 1.8)\n", n, b, o, o / b }'
echo "pair ratios: $(paste "$work/ours.ms" "$work/bare.ms" | awk '{printf "%.2f ", $1 / $2}')"
if [[ -n $(sort -u "$work/bare.held" "$work/ours.held" | sed -n 2p) ]]; then
    echo "WARNING: the display changed state between runs: the ratio is not like for like"
fi

(( idle_seconds > 0 )) || exit 0
read -r _ bare_kib _ < <(bare --idle "$settle_seconds" 1)
read -r _ kib cpu_ms < <(ours --idle "$settle_seconds" "$idle_seconds")
awk -v k="$kib" -v bk="$bare_kib" -v c="$cpu_ms" -v s="$idle_seconds" 'BEGIN {
    printf "settled window: VmRSS %.0f MiB (bare frame %.0f MiB, target <= 140); idle CPU %.3f%% of a core over %d s (target <= 0.2%%)\n",
           k / 1024, bk / 1024, 100 * c / (1000 * s), s }'
