#!/usr/bin/env bash
# Measures an animation played during its time on screen, from outside the
# program, under Xvfb (1024 x 768) with openbox. Side by side in one run:
#
#   - the show of a 1024 x 768 GIF of 300 frames at 25 a second (Pillow
#     writes it: gradients sliding across each other, moving discs, 256
#     colours), at "1" second a picture and held on the screen with Space
#     once it shows, measured for SECONDS;
#   - the show of its first frame alone, a still GIF, measured the same way;
#   - the references: every frame of the same GIF decoded once in a loop
#     (animation_decode), without a window, by giflib as the program does
#     (the target is judged against it) and by Qt's reader.
#
# For each show: the processor time of the process (user and system, from
# /proc) per second measured, the replies to a _NET_WM_PING sent to the show
# window every 4 ms (stallmeter: the longest wait is the worst stall of the
# UI thread) and the peak resident memory (VmHWM). For the reference: the
# processor time one second of play costs to decode. Writes the figures to
# its section of bench/RESULTS.md.
#
#   bench/run-animation-bench.sh [SECONDS]      (default 10)
#
# Needs Xvfb, openbox, xdotool, x11-utils, imagemagick, python3-pil and
# libx11-dev (for stallmeter); STALLMETER_SOURCE names stallmeter.c
# (default: the shared tools folder beside the repository).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$repo/build-bench}"
seconds="${1:-10}"
stallmeter_source="${STALLMETER_SOURCE:-$repo/../shared/tools/stallmeter.c}"

source "$here/results-section.sh"
source "$here/show-lib.sh"
source "$repo/scripts/packages.sh"

pillow_python=$(pillow_python)
[[ -n "$pillow_python" ]] || { echo "Pillow is not installed (Debian: python3-pil)" >&2; exit 1; }

configure_bench_build "$build"
build_type="$BENCH_BUILD_TYPE"
cmake --build "$build" --target marlenby animation_decode -j"$(nproc)" >/dev/null

prepare_show "$build" "$stallmeter_source"
work="$WORK" horses="$HORSES"
pictures="$work/pictures"
mkdir -p "$pictures"
"$pillow_python" "$here/animation_pictures.py" "$pictures"

# "frames N cpu_s C wall_s W play_s P cpu_per_play_s R"
reference="$("$build/bench/animation_decode" giflib "$pictures/anim.gif" 3)"
read -r _ frames _ decode_cpu _ _ _ play _ decode_rate <<<"$reference"
qt_reference="$("$build/bench/animation_decode" qt "$pictures/anim.gif" 3)"
read -r _ _ _ qt_decode_cpu _ _ _ _ _ qt_decode_rate <<<"$qt_reference"

ticks_per_second="$(getconf CLK_TCK)"
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# measure NAME FILE: a show of that picture alone; prints a row of the table
# and sets RATE (processor seconds a second) and PEAK (MiB).
measure() {
    local name="$1" file="$2" pid show before after start end pings first second
    rm -rf "$horses" && mkdir -p "$horses" && cp "$file" "$horses/"
    start_show "$build/marlenby" 1 || { echo "$name: $SHOW_FAILURE" >&2; exit 1; }
    pid=$SHOW_PID show=$SHOW_WINDOW
    # The first slide comes at the first tick; Space then holds the show on
    # it (the animation plays on), so that the same picture stays without a
    # wrap.
    for _ in $(seq 1 150); do
        [[ "$(import -window root -crop 1x1+512+384 -depth 8 rgb:- | od -An -tx1 | tr -d ' ')" != 000000 ]] &&
            break
        sleep 0.1
    done
    xdotool key space
    sleep 1.5
    # A show that plays changes the screen between two looks.
    first="$(import -window root -depth 8 rgb:- | md5sum)"
    sleep 0.3
    second="$(import -window root -depth 8 rgb:- | md5sum)"
    PLAYING=$([[ "$first" != "$second" ]] && echo yes || echo no)
    before="$(cpu_ticks "$pid")" start="$(now_ms)"
    pings="$("$STALLMETER" "$show" "$seconds" 4)"
    after="$(cpu_ticks "$pid")" end="$(now_ms)"
    PEAK="$(peak_mib "$pid")"
    WORST="$(awk '{ print $12 }' <<<"$pings")"
    end_show
    RATE="$(awk -v t=$((after - before)) -v hz="$ticks_per_second" -v ms=$((end - start)) \
        'BEGIN { printf "%.3f", t / hz / (ms / 1000) }')"
    # "pings N lost L median A ms p95 B ms max C ms over50 D"
    ROW="$(awk -v name="$name" -v rate="$RATE" -v peak="$PEAK" -v playing="$PLAYING" '{
        printf "| %s | %s | %s | %s ms | %s ms | %s ms | %s of %s | %s MiB |\n",
            name, playing, rate, $12, $9, $6, $2 - $4, $2, peak }' <<<"$pings")"
    echo "$ROW" >&2
}

measure "the animation, 300 frames at 25 a second" "$pictures/anim.gif"
animation_row="$ROW" animation_rate="$RATE" animation_peak="$PEAK" animation_worst="$WORST"
measure "its first frame, a still GIF" "$pictures/still.gif"
still_row="$ROW" still_rate="$RATE" still_peak="$PEAK"

summary="$(awk -v show="$animation_rate" -v still="$still_rate" -v decode="$decode_rate" \
    -v qt="$qt_decode_rate" -v peak="$animation_peak" -v stillpeak="$still_peak" 'BEGIN {
    printf "decode once in a loop with giflib: %.3f CPU s per s of play\n", decode
    printf "decode once in a loop with Qt'"'"'s reader: %.3f CPU s per s of play\n", qt
    printf "show of the animation: %.3f CPU s per s, %.2f x the giflib decode, %.2f x Qt'"'"'s\n",
        show, show / decode, show / qt
    printf "the same above the show of the still (%.3f): %.3f CPU s per s, %.2f x the giflib decode, %.2f x Qt'"'"'s\n",
        still, show - still, (show - still) / decode, (show - still) / qt
    printf "peak memory: %d MiB against %d MiB for the still (%+d MiB)\n", peak, stillpeak, peak - stillpeak
}')"
echo "$summary"

# met VALUE LIMIT: "met" when VALUE is at most LIMIT, else "not met".
met() { awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0 ? "met" : "not met") }'; }
verdict="$(awk -v show="$animation_rate" -v still="$still_rate" -v decode="$decode_rate" 'BEGIN {
    printf "%.2f x (%.2f x for the whole show, which also answers the pings)", (show - still) / decode, show / decode }')"
cost_met="$(met "$(awk -v show="$animation_rate" -v still="$still_rate" -v decode="$decode_rate" \
    'BEGIN { print (show - still) / decode }')" 1.20)"
whole_met="$(met "$(awk -v show="$animation_rate" -v decode="$decode_rate" 'BEGIN { print show / decode }')" 1.20)"
stall_met="$(met "$animation_worst" 16)"
memory_met="$(met $((animation_peak - still_peak)) 30)"
echo "cost: $cost_met (whole show: $whole_met), stall: $stall_met, memory: $memory_met"

section="$work/section.md"
{
    echo "## An animation during its time on screen: processor time, stalls and memory"
    echo
    echo "Produced by \`${BUILD_DIR:+BUILD_DIR=$BUILD_DIR }bench/run-animation-bench.sh $seconds\` on $(date -u +%Y-%m-%d)" \
         "($(uname -sm), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), build type $build_type);" \
         "load average before: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo
    echo "A 1024 x 768 GIF of $frames frames at 40 ms ($(du -m "$pictures/anim.gif" | cut -f1) MB; Pillow writes it:" \
         "gradients sliding across each other and moving discs in 256 colours), alone in the" \
         "default picture folder, shown at \"1\" second a picture on Xvfb's 1024 x 768 screen" \
         "with openbox, the delay typed into the launcher and Start clicked, and Space pressed" \
         "once it shows (the show holds on it, the animation plays on); then the same with" \
         "its first frame alone, a still GIF. From 1.5 s after Space (the screen is looked" \
         "at twice, 0.3 s apart: \"plays\" says whether it changed)," \
         "stallmeter sends the window a \`_NET_WM_PING\` every 4 ms for $seconds s and times" \
         "each reply; the processor time of the process (user and system) over that time is" \
         "given per second, and peak memory is the process's VmHWM at its end. The reference" \
         "decodes every frame of the same GIF once in a loop (\`animation_decode\`, the median" \
         "of three passes) with giflib, as the program reads GIFs ($decode_cpu s for $play s of play);" \
         "Qt's reader, which the program used before, is shown beside it ($qt_decode_cpu s)."
    echo
    echo "| picture | plays | CPU s per s | worst stall | p95 | median | pings answered | peak resident memory |"
    echo "|---|---|---|---|---|---|---|---|"
    echo "$animation_row"
    echo "$still_row"
    echo
    echo '```'
    echo "$summary"
    echo '```'
    echo
    echo "Required: the show of the animation costs no more than the giflib decode plus 20 %" \
         "(at most 1.20 x): **$cost_met** above the show of the still, $verdict;" \
         "the whole show's figure: **$whole_met**." \
         "Its worst stall at most 16 ms: **$stall_met** ($animation_worst ms)." \
         "Its peak memory at most 30 MiB above the still's: **$memory_met**" \
         "($((animation_peak - still_peak)) MiB)."
} >"$section"
write_results_section animation "$section" "$work"
