#!/usr/bin/env bash
# What a frame of the level screen costs in a window: the game process's CPU time (user +
# system, the renderer's threads included; the X server's own time left out) over FRAMES
# frames of a --screenshot run, less that of a run of 60 frames (start-up, the intro's first
# frames and the PNG), divided by the difference; and the same of the wall time (frames are
# not paced in such a run, so it is what a frame takes). Runs under an Xvfb of its own,
# started once on a free display (Mesa's software renderer when there is no GPU).
#
#   bench/window_frames.sh BUILD_DIR [LEVEL] [QUALITY] [FRAMES] [ROUNDS]
#
# With ROUNDS > 1 the pair of runs is made that many times and the median of the rounds is
# printed, each round's figure after it (on a shared machine one round can be off by 2 ms).
# With CONVOY_BENCH_CPU=N the game runs on core N alone (taskset), as on a one-core machine:
# Mesa's llvmpipe then rasterises on the game's own thread instead of one thread per core.
#
# Example: bench/window_frames.sh build/release 5 high 300
#          CONVOY_BENCH_CPU=3 bench/window_frames.sh build/release 5 low
set -euo pipefail
build=${1:?build directory}
level=${2:-2}
quality=${3:-high}
frames=${4:-300}
rounds=${5:-1}
convoy="$build/src/app/convoy"
[[ -x $convoy ]] || {
    echo "no game at $convoy" >&2
    exit 1
}

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

# Xvfb picks a free display itself and writes its number to the given descriptor.
Xvfb -displayfd 3 -screen 0 1280x720x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 100); do
    [[ -s $work/display ]] && break
    sleep 0.1
done
[[ -s $work/display ]] || {
    echo "Xvfb did not start" >&2
    exit 1
}
export DISPLAY=":$(head -n1 "$work/display")"

pin=()
[[ -n ${CONVOY_BENCH_CPU:-} ]] && pin=(taskset -c "$CONVOY_BENCH_CPU")

times_of() {
    local dir="$work/run$1"
    rm -rf "$dir"
    mkdir -p "$dir"
    printf '{"GDPRPolicy": 1, "unlocklevelno": 10, "levelno": %s}\n' "$level" >"$dir/prefs.json"
    "${pin[@]}" /usr/bin/time -f "%U %S %e" -o "$dir/time" "$convoy" --autoplay --screen 5 --fps 20 --frames "$1" \
        --quality "$quality" --data-dir "$dir" --screenshot "$dir/frame.png" >/dev/null 2>&1
    awk '{print $1 + $2, $3}' "$dir/time"
}

cpu=()
wall=()
for _ in $(seq "$rounds"); do
    short=$(times_of 60)
    long=$(times_of "$frames")
    read -r c w < <(awk -v a="$short" -v b="$long" -v n="$((frames - 60))" \
        'BEGIN { split(a, s, " "); split(b, e, " ");
                 printf "%.1f %.1f\n", (e[1] - s[1]) / n * 1000, (e[2] - s[2]) / n * 1000 }')
    cpu+=("$c")
    wall+=("$w")
done
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
runs=
((rounds > 1)) && runs=" (median of $rounds rounds; CPU ms: ${cpu[*]})"
printf 'level %s, quality %s, 1280x720%s: %s ms of CPU per frame, %s ms of wall time%s\n' "$level" "$quality" \
    "${CONVOY_BENCH_CPU:+, on core $CONVOY_BENCH_CPU alone}" "$(median "${cpu[@]}")" "$(median "${wall[@]}")" "$runs"
