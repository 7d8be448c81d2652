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
# For each show: the processor time of the process and of its show worker
# (user and system, from /proc) per second, over SECONDS with nothing else
# talking to the show; then, over SECONDS more, the replies to a
# _NET_WM_PING sent to the show window every 4 ms (stallmeter: the longest
# wait is the worst stall of the UI thread); and the peak resident memory
# (VmHWM). For the reference: the
# processor time one second of play costs to decode. Writes the figures to
# its section of bench/RESULTS.md.
#
#   bench/run-animation-bench.sh [SECONDS]      (default 10)
#
# ROUNDS (default 2) is how many times the two shows are measured in turn.
#
# Needs Xvfb, openbox, xdotool, x11-utils, imagemagick, python3-pil and
# libx11-dev (for stallmeter); STALLMETER_SOURCE names stallmeter.c
# (default: the shared tools folder beside the repository).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$repo/build-bench}"
seconds="${1:-10}"
rounds="${ROUNDS:-2}"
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

# decode MODE: the processor seconds one second of play costs to decode
# the animation with animation_decode MODE (the median of three passes);
# sets FRAMES and PLAY (seconds) too.
decode() {
    local line
    # "frames N cpu_s C wall_s W play_s P cpu_per_play_s R"
    line="$("$build/bench/animation_decode" "$1" "$pictures/anim.gif" 3)"
    read -r _ FRAMES _ _ _ _ _ PLAY _ DECODE <<<"$line"
}

ticks_per_second="$(getconf CLK_TCK)"
now_ms() { echo $((${EPOCHREALTIME/./} / 1000)); }

# thread_ticks PID NAME: the processor time the process's threads of that
# name have had so far, in clock ticks.
thread_ticks() {
    local task total=0
    for task in /proc/"$1"/task/*; do
        [[ "$(cat "$task/comm" 2>/dev/null)" == "$2" ]] || continue
        total=$((total + $(awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "$task/stat")))
    done
    echo "$total"
}

# per_second TICKS MS: processor seconds a second.
per_second() {
    awk -v t="$1" -v hz="$ticks_per_second" -v ms="$2" 'BEGIN { printf "%.3f", t / hz / (ms / 1000) }'
}

# measure NAME FILE: a show of that picture alone; prints a row of the table
# and sets RATE and WORKER (processor seconds a second, of the process and
# of its show worker), WORST (the worst stall, ms) and PEAK (MiB).
measure() {
    local name="$1" file="$2" pid show before after worker start end pings first second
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
    # The processor time of the show alone, nothing asking its window
    # anything; then its stalls, stallmeter pinging every 4 ms.
    before="$(cpu_ticks "$pid")" worker="$(thread_ticks "$pid" "show worker")" start="$(now_ms)"
    sleep "$seconds"
    after="$(cpu_ticks "$pid")" worker=$(($(thread_ticks "$pid" "show worker") - worker)) end="$(now_ms)"
    pings="$("$STALLMETER" "$show" "$seconds" 4)"
    PEAK="$(peak_mib "$pid")"
    WORST="$(awk '{ print $12 }' <<<"$pings")"
    end_show
    RATE="$(per_second $((after - before)) $((end - start)))"
    WORKER="$(per_second "$worker" $((end - start)))"
    # "pings N lost L median A ms p95 B ms max C ms over50 D"
    ROW="$(awk -v name="$name" -v rate="$RATE" -v worker="$WORKER" -v peak="$PEAK" \
        -v playing="$PLAYING" '{
        printf "| %s | %s | %s | %s | %s ms | %s ms | %s ms | %s of %s | %s MiB |\n",
            name, playing, rate, worker, $12, $9, $6, $2 - $4, $2, peak }' <<<"$pings")"
    echo "$ROW" >&2
}

# The references and the two shows in turn, $rounds times, so that what
# else the machine does weighs on each alike; the processor times are the
# means of the rounds, the worst stall and the peak memory the largest.
rows="" animation_rates="" animation_workers="" still_rates="" animation_peak=0 still_peak=0 animation_worst=0
decode_rates="" reader_rates="" qt_rates="" reference_rows=""
for round in $(seq 1 "$rounds"); do
    decode giflib && decode_rates+=" $DECODE" && giflib_round="$DECODE"
    decode reader && reader_rates+=" $DECODE" && reader_round="$DECODE"
    decode qt && qt_rates+=" $DECODE"
    reference_rows+="| $round | $giflib_round | $reader_round | $DECODE |"$'\n'
    measure "the animation, 300 frames at 25 a second (round $round)" "$pictures/anim.gif"
    rows+="$ROW"$'\n' animation_rates+=" $RATE" animation_workers+=" $WORKER"
    animation_peak=$((PEAK > animation_peak ? PEAK : animation_peak))
    animation_worst="$(awk -v a="$WORST" -v b="$animation_worst" 'BEGIN { print (a + 0 > b + 0 ? a : b) }')"
    measure "its first frame, a still GIF (round $round)" "$pictures/still.gif"
    rows+="$ROW"$'\n' still_rates+=" $RATE"
    still_peak=$((PEAK > still_peak ? PEAK : still_peak))
done
mean() { awk '{ s = 0; for (i = 1; i <= NF; i++) s += $i; printf "%.3f", s / NF }' <<<"$1"; }
animation_rate="$(mean "$animation_rates")" still_rate="$(mean "$still_rates")"
animation_worker="$(mean "$animation_workers")"
decode_rate="$(mean "$decode_rates")" reader_rate="$(mean "$reader_rates")"
qt_decode_rate="$(mean "$qt_rates")"
frames="$FRAMES" play="$PLAY"

summary="$(awk -v show="$animation_rate" -v still="$still_rate" -v worker="$animation_worker" \
    -v decode="$decode_rate" -v reader="$reader_rate" -v qt="$qt_decode_rate" -v peak="$animation_peak" \
    -v stillpeak="$still_peak" 'BEGIN {
    printf "decode once in a loop with giflib: %.3f CPU s per s of play\n", decode
    printf "the same with the program'"'"'s reader: %.3f, %.2f x giflib'"'"'s loop\n", reader, reader / decode
    printf "the same with Qt'"'"'s reader: %.3f\n", qt
    printf "show of the animation: %.3f CPU s per s, %.2f x the giflib decode (%.2f x Qt'"'"'s)\n",
        show, show / decode, show / qt
    printf "  of it the show worker (decoding and composing): %.3f, %.2f x the giflib decode\n",
        worker, worker / decode
    printf "  above the show of the still (%.3f): %.3f, %.2f x the giflib decode\n",
        still, show - still, (show - still) / decode
    printf "peak memory: %d MiB against %d MiB for the still (%+d MiB)\n", peak, stillpeak, peak - stillpeak
}')"
echo "$summary"

# met VALUE LIMIT: "met" when VALUE is at most LIMIT, else "not met".
met() { awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0 ? "met" : "not met") }'; }
cost="$(awk -v show="$animation_rate" -v decode="$decode_rate" 'BEGIN { printf "%.2f", show / decode }')"
cost_met="$(met "$cost" 1.20)"
stall_met="$(met "$animation_worst" 16)"
memory_met="$(met $((animation_peak - still_peak)) 30)"
echo "cost: $cost_met ($cost x), stall: $stall_met, memory: $memory_met"

section="$work/section.md"
{
    echo "## An animation during its time on screen: processor time, stalls and memory"
    echo
    echo "Produced by \`${BUILD_DIR:+BUILD_DIR=$BUILD_DIR }${ROUNDS:+ROUNDS=$ROUNDS }bench/run-animation-bench.sh $seconds\` on $(date -u +%Y-%m-%d)" \
         "($(uname -sm), $(nproc) CPUs, $(grep -m1 'model name' /proc/cpuinfo | cut -d: -f2 | sed 's/^ //'), build type $build_type);" \
         "load average before: $(cut -d' ' -f1-3 /proc/loadavg)."
    echo
    echo "A 1024 x 768 GIF of $frames frames at 40 ms ($(du -m "$pictures/anim.gif" | cut -f1) MB; Pillow writes it:" \
         "gradients sliding across each other and moving discs in 256 colours), alone in the" \
         "default picture folder, shown at \"1\" second a picture on Xvfb's 1024 x 768 screen" \
         "with openbox, the delay typed into the launcher and Start clicked, and Space pressed" \
         "once it shows (the show holds on it, the animation plays on); then the same with" \
         "its first frame alone, a still GIF; the two in turn, $rounds times. From 1.5 s after" \
         "Space (the screen is looked at twice, 0.3 s apart: \"plays\" says whether it changed)," \
         "the processor time of the process (user and system) over $seconds s is given per second," \
         "the whole process's and its show worker's (the thread that decodes and composes the" \
         "frames); nothing else talks to the show meanwhile. Then stallmeter sends the window a" \
         "\`_NET_WM_PING\` every 4 ms for $seconds s and times each reply, and peak memory is the" \
         "process's VmHWM at its end. The reference decodes every frame of the same GIF once" \
         "in a loop ($play s of play; \`animation_decode\`, the median of three passes) with" \
         "giflib, as the program reads GIFs; beside it the program's own reader alone" \
         "(\`platform::AnimationReader\`, decoding and composing each frame into a buffer of" \
         "its own), and Qt's reader, which the program used before. Each round runs the" \
         "references, then the two shows; the summary takes the means of the rounds'" \
         "processor times, and the largest stall and memory."
    echo
    echo "| round | giflib loop, CPU s per s of play | the program's reader | Qt's reader |"
    echo "|---|---|---|---|"
    printf '%s' "$reference_rows"
    echo
    echo "| picture | plays | CPU s per s | of it the show worker | worst stall | p95 | median | pings answered | peak resident memory |"
    echo "|---|---|---|---|---|---|---|---|---|"
    printf '%s' "$rows"
    echo
    echo '```'
    echo "$summary"
    echo '```'
    echo
    echo "Required: the show of the animation costs no more than the giflib decode plus 20 %" \
         "(at most 1.20 x): **$cost_met** ($cost x, the whole process)." \
         "Its worst stall at most 16 ms: **$stall_met** ($animation_worst ms)." \
         "Its peak memory at most 30 MiB above the still's: **$memory_met**" \
         "($((animation_peak - still_peak)) MiB)."
} >"$section"
write_results_section animation "$section" "$work"
