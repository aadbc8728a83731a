#!/usr/bin/env bash
# The game's window frame against the window's floor (bench/window_floor/window_floor.cpp: a
# land grid, a box and the scale-up at the game's render scale and window size), in the same
# round: for each, the process's CPU time per frame (as bench/window_frames.sh takes it: a run
# of FRAMES frames less one of 60, over the difference), the heap allocations per frame (the
# same difference, counted by bench/window_floor/malloc_count.so through LD_PRELOAD, every
# thread, Mesa's included), and what Mesa's pipeline queries count per frame (GALLIUM_HUD,
# read from its dump, the median of the frames past the 100th): llvmpipe's fragment shader
# invocations (counted per 4x4 block the rasteriser covers, before the depth test) and the
# samples that pass the depth test (the scale-up's fast path counts in neither).
#
#   bench/window_floor.sh BUILD_DIR [LEVEL] [QUALITY] [FRAMES] [ROUNDS]
#
# Runs under an Xvfb of its own at 1280x720. CONVOY_BENCH_CPU=N pins both programs to core N.
# Example: CONVOY_BENCH_CPU=3 bench/window_floor.sh build/release 5 high 300 3
set -euo pipefail
build=${1:?build directory}
level=${2:-5}
quality=${3:-high}
frames=${4:-300}
rounds=${5:-1}
convoy="$build/src/app/convoy"
floor="$build/bench/window_floor/window_floor"
counter="$(cd "$build/bench/window_floor" && pwd)/malloc_count.so"
for program in "$convoy" "$floor" "$counter"; do
    [[ -e $program ]] || {
        echo "no $program (build the release preset)" >&2
        exit 1
    }
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [[ -n $xvfb_pid ]] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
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

# run WHO FRAMES [ENV...]: runs the game or the floor for FRAMES frames in $work/WHO-FRAMES.
run() {
    local who=$1 n=$2 dir="$work/$1-$2"
    shift 2
    rm -rf "$dir"
    mkdir -p "$dir"
    if [[ $who == game ]]; then
        printf '{"GDPRPolicy": 1, "unlocklevelno": 10, "levelno": %s}\n' "$level" >"$dir/prefs.json"
        env "$@" "${pin[@]}" /usr/bin/time -f "%U %S %e" -o "$dir/time" "$convoy" --autoplay --screen 5 --fps 20 \
            --frames "$n" --quality "$quality" --data-dir "$dir" --screenshot "$dir/frame.png" >/dev/null 2>&1
    else
        env "$@" "${pin[@]}" /usr/bin/time -f "%U %S %e" -o "$dir/time" "$floor" --frames "$n" \
            --quality "$quality" >/dev/null 2>&1
    fi
}
# measure WHO: "CPU_MS ALLOCATIONS" per frame.
measure() {
    local who=$1 n
    for n in 60 "$frames"; do
        run "$who" "$n" LD_PRELOAD="$counter" MALLOC_COUNT_FILE="$work/$who-$n.count"
    done
    local program=convoy
    [[ $who == floor ]] && program=window_floor
    awk -v n="$((frames - 60))" -v program="$program" '
        FILENAME ~ /time$/ { cpu[++t] = $1 + $2 }
        FILENAME ~ /count$/ && $3 == program { allocations[++c] = $1 }
        END { printf "%.2f %.0f\n", (cpu[2] - cpu[1]) / n * 1000, (allocations[2] - allocations[1]) / n }' \
        "$work/$who-60/time" "$work/$who-60.count" "$work/$who-$frames/time" "$work/$who-$frames.count"
}
# queries WHO: "INVOCATIONS SAMPLES_PASSED" per frame.
queries() {
    local who=$1 hud="$work/$1-hud"
    mkdir -p "$hud"
    run "$who" "$frames" GALLIUM_HUD_VISIBLE=false GALLIUM_HUD=ps-invocations,samples-passed \
        GALLIUM_HUD_DUMP_DIR="$hud" GALLIUM_HUD_PERIOD=0
    local q
    for q in ps_invocations samples_passed; do
        awk 'NR > 100' "$hud/$q" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'
    done | paste -sd' '

}

game_cpu=()
floor_cpu=()
for _ in $(seq "$rounds"); do
    read -r gc ga < <(measure game)
    read -r fc fa < <(measure floor)
    game_cpu+=("$gc")
    floor_cpu+=("$fc")
done
read -r gi gs < <(queries game)
read -r fi fs < <(queries floor)
median() { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
gm=$(median "${game_cpu[@]}")
fm=$(median "${floor_cpu[@]}")
where="level $level, quality $quality, 1280x720${CONVOY_BENCH_CPU:+, on core $CONVOY_BENCH_CPU alone}"
((rounds > 1)) && where+=", median of $rounds rounds (game ${game_cpu[*]}; floor ${floor_cpu[*]})"
echo "$where; load average $(cut -d' ' -f1-3 /proc/loadavg)"
awk -v gm="$gm" -v fm="$fm" -v ga="$ga" -v fa="$fa" -v gi="$gi" -v fi="$fi" -v gs="$gs" -v fs="$fs" 'BEGIN {
    printf "CPU per frame:          game %6.2f ms   floor %6.2f ms   ratio %.2f\n", gm, fm, gm / fm
    printf "allocations per frame:  game %6d      floor %6d      (last round; Mesa and X included)\n", ga, fa
    printf "shader invocations:     game %8d   floor %8d   ratio %.2f (llvmpipe: per 4x4 block covered, before the depth test)\n", gi, fi, gi / fi
    printf "samples passing depth:  game %8d   floor %8d   ratio %.2f\n", gs, fs, gs / fs
}'
