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
# ROUNDS (default 5) is how many times giflib's loop and the two shows are
# measured in turn; the verdicts take the median round.
#
# Needs Xvfb, openbox, xdotool, x11-utils, imagemagick, python3-pil and
# libx11-dev (for stallmeter); STALLMETER_SOURCE names stallmeter.c
# (default: the shared tools folder beside the repository).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$repo/build-bench}"
seconds="${1:-10}"
rounds="${ROUNDS:-5}"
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

# The program's reader alone and Qt's reader, once.
decode reader && reader_rate="$DECODE"
decode qt && qt_decode_rate="$DECODE"

# Then, $rounds times, giflib's loop and the two shows in turn: the machine
# this runs on is shared, and what else it does weighs on a round's
# reference and shows alike, so each round gives a ratio of its own and
# the verdicts take the median round.
rows="" round_rows="" ratios="" workers="" worsts="" animation_peak=0 still_peak=0
for round in $(seq 1 "$rounds"); do
    decode giflib
    measure "the animation, 300 frames at 25 a second (round $round)" "$pictures/anim.gif"
    rows+="$ROW"$'\n' worsts+=" $WORST"
    animation_peak=$((PEAK > animation_peak ? PEAK : animation_peak))
    ratio="$(awk -v show="$RATE" -v decode="$DECODE" 'BEGIN { printf "%.2f", show / decode }')"
    worker="$(awk -v worker="$WORKER" -v decode="$DECODE" 'BEGIN { printf "%.2f", worker / decode }')"
    ratios+=" $ratio" workers+=" $worker"
    round_rows+="| $round | $DECODE | $RATE | $ratio x | $WORKER | $worker x | $WORST ms |"$'\n'
    measure "its first frame, a still GIF (round $round)" "$pictures/still.gif"
    rows+="$ROW"$'\n'
    still_peak=$((PEAK > still_peak ? PEAK : still_peak))
done
median() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | awk '{ v[NR] = $1 } END {
    printf "%s", NR % 2 ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
largest() { tr ' ' '\n' <<<"$1" | grep -v '^$' | sort -g | tail -n 1; }
cost="$(median "$ratios")" worker_cost="$(median "$workers")"
worst="$(median "$worsts")" worst_of_all="$(largest "$worsts")"
frames="$FRAMES" play="$PLAY"

summary="$(awk -v cost="$cost" -v worker="$worker_cost" -v reader="$reader_rate" -v qt="$qt_decode_rate" \
    -v worst="$worst" -v all="$worst_of_all" -v peak="$animation_peak" -v stillpeak="$still_peak" 'BEGIN {
    printf "show of the animation, the median round: %.2f x giflib'"'"'s loop\n", cost
    printf "  of it the show worker (decoding and composing): %.2f x giflib'"'"'s loop\n", worker
    printf "the program'"'"'s reader alone: %.3f CPU s per s of play; Qt'"'"'s reader: %.3f\n", reader, qt
    printf "worst stall: %s ms in the median round, %s ms in all\n", worst, all
    printf "peak memory: %d MiB against %d MiB for the still (%+d MiB)\n", peak, stillpeak, peak - stillpeak
}')"
echo "$summary"

# met VALUE LIMIT: "met" when VALUE is at most LIMIT, else "not met".
met() { awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0 ? "met" : "not met") }'; }
cost_met="$(met "$cost" 1.20)"
stall_met="$(met "$worst" 16)"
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
         "giflib, as the program reads GIFs. Each round runs that reference, then the two" \
         "shows, and gives its own ratio of the show's processor time to the reference's; the" \
         "verdicts take the median round, so that a moment when the shared machine was busy" \
         "does not decide them. Once, before the rounds, the program's own reader alone" \
         "(\`platform::AnimationReader\`, decoding and composing each frame into a buffer of" \
         "its own) and Qt's reader, which the program used before, decode the same frames:" \
         "$reader_rate and $qt_decode_rate CPU s per s of play."
    echo
    echo "| round | giflib loop, CPU s per s of play | show, CPU s per s | ratio | of it the show worker | ratio | worst stall |"
    echo "|---|---|---|---|---|---|---|"
    printf '%s' "$round_rows"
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
         "(at most 1.20 x): **$cost_met** ($cost x, the whole process, the median round)." \
         "Its worst stall at most 16 ms: **$stall_met** ($worst ms in the median round," \
         "$worst_of_all ms in all)." \
         "Its peak memory at most 30 MiB above the still's: **$memory_met**" \
         "($((animation_peak - still_peak)) MiB)."
} >"$section"
write_results_section animation "$section" "$work"
