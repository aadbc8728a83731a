#!/usr/bin/env bash
# What a frame of the level screen costs in a window: the process's CPU time (user + system,
# the renderer's threads included) over FRAMES frames of a --screenshot run, less that of a run
# of 60 frames (start-up, the intro's first frames and the PNG), divided by the difference.
# Runs under Xvfb (Mesa's software renderer when there is no GPU).
#
#   bench/window_frames.sh BUILD_DIR [LEVEL] [QUALITY] [FRAMES]
#
# Example: bench/window_frames.sh build/release 5 high 300
set -euo pipefail
build=${1:?build directory}
level=${2:-2}
quality=${3:-high}
frames=${4:-300}
convoy="$build/src/app/convoy"

cpu_of() {
    local dir
    dir=$(mktemp -d)
    printf '{"GDPRPolicy": 1, "unlocklevelno": 10, "levelno": %s}\n' "$level" >"$dir/prefs.json"
    /usr/bin/time -f "%U %S" -o "$dir/time" xvfb-run -a -s "-screen 0 1280x720x24" "$convoy" --autoplay \
        --screen 5 --fps 20 --frames "$1" --quality "$quality" --data-dir "$dir" \
        --screenshot "$dir/frame.png" >/dev/null 2>&1
    awk '{print $1 + $2}' "$dir/time"
    rm -rf "$dir"
}

short=$(cpu_of 60)
long=$(cpu_of "$frames")
awk -v a="$short" -v b="$long" -v n="$((frames - 60))" -v l="$level" -v q="$quality" \
    'BEGIN { printf "level %s, quality %s, 1280x720: %.1f ms of CPU per frame\n", l, q, (b - a) / n * 1000 }'
