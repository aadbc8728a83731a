#!/usr/bin/env bash
# How long each level takes to start in a window: from the level screen's load (its layout
# built from the content) to the end of its first frame that draws the level's land, as the
# window logs it ("window: screen 5 drawn with its land N ms after its load began"). Each
# level is started RUNS times under Xvfb (Mesa's software renderer when there is no GPU);
# the median is printed.
#
#   bench/level_start.sh BUILD_DIR [QUALITY] [RUNS]
#
# Example: bench/level_start.sh build/release high 3
set -euo pipefail
build=${1:?build directory}
quality=${2:-high}
runs=${3:-3}
convoy="$build/src/app/convoy"

start_ms() {
    local dir
    dir=$(mktemp -d)
    printf '{"GDPRPolicy": 1, "unlocklevelno": 10, "levelno": %s}\n' "$1" >"$dir/prefs.json"
    # The start-up screen moves on after 3 s of game time: 60 frames at 20 per second, then
    # a few frames of the level screen.
    xvfb-run -a -s "-screen 0 1280x720x24" "$convoy" --autoplay --screen 5 --fps 20 --frames 70 \
        --quality "$quality" --data-dir "$dir" --log "$dir/log.txt" --screenshot "$dir/frame.png" \
        >/dev/null 2>&1
    sed -n 's/.*screen 5 drawn with its land \([0-9]*\) ms.*/\1/p' "$dir/log.txt" | head -n 1
    rm -rf "$dir"
}

worst=0
for level in 1 2 3 4 5 6 7 8 9; do
    times=()
    for ((r = 0; r < runs; r++)); do
        times+=("$(start_ms "$level")")
    done
    median=$(printf '%s\n' "${times[@]}" | sort -n | sed -n "$(((runs + 1) / 2))p")
    echo "level $level, quality $quality: ${median} ms to the first frame (runs: ${times[*]})"
    if ((median > worst)); then
        worst=$median
    fi
done
echo "slowest level start: ${worst} ms (target 500 ms)"
