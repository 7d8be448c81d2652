#!/usr/bin/env bash
# The cost of converting pictures' colours to the monitor's, side by side in
# one run, written to its section of bench/RESULTS.md:
#
#   - colour_bench: the load of a 6000 x 4000 Display P3 JPEG for a
#     1024 x 768 sRGB screen with and without its conversion, and the
#     conversion of the first picture of a profile (its transform made)
#     against the following ones (the transform from the cache);
#   - a show of six 6000 x 4000 JPEGs at "1" second a picture under Xvfb
#     (1024 x 768, openbox), started from the launcher as a user does: the
#     pictures untagged, then the same pixels tagged Display P3. For each:
#     the worst stall of the UI thread (stallmeter's _NET_WM_PING replies,
#     every 4 ms) and the peak resident memory.
#
#   bench/run-colour-bench.sh [SECONDS [ROUNDS]]      (default 14 and 15; about two minutes)
#
# Needs Xvfb, openbox, xdotool, x11-utils and libx11-dev (for stallmeter);
# STALLMETER_SOURCE names stallmeter.c (default: the shared tools folder
# beside the repository). BUILD_DIR chooses the build folder.
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$repo/build-bench}"
seconds="${1:-14}"
rounds="${2:-15}"
stallmeter_source="${STALLMETER_SOURCE:-$repo/../shared/tools/stallmeter.c}"

source "$here/results-section.sh"
source "$here/show-lib.sh"
source "$repo/scripts/packages.sh"

configure_bench_build "$build"
cmake --build "$build" --target marlenby show_pictures colour_bench -j"$(nproc)" >/dev/null
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
prepare_show "$build" "$stallmeter_source"
work="$WORK"
conversion="$(TMPDIR="$work" "$build/bench/colour_bench" "$rounds")"
echo "$conversion"

horses="Program files/marlenby/horses"
"$build/bench/show_pictures" "$work/untagged/$horses" 6
"$build/bench/show_pictures" "$work/display-p3/$horses" 6 display-p3
# Two passes, alternating, as one show's worst stall on a busy machine says
# as much of the machine as of the program.
rows="$(
    for pass in 1 2; do
        MARLENBY_DRIVE_C="$work/untagged" measure_program "untagged, pass $pass" "$build/marlenby"
        MARLENBY_DRIVE_C="$work/display-p3" measure_program "tagged Display P3, pass $pass" \
            "$build/marlenby"
    done
)"
echo "$rows"

# What the issue asks, met or not: the conversion's share of the load (wall
# and processor time), the worst stall of the tagged shows and how much more
# memory they took than the untagged ones.
adds="$(awk -F'|' '/what the conversion adds/ { gsub(/[ +%]/, "", $3); gsub(/[ +%]/, "", $4); print $3, $4 }' \
    <<<"$conversion")"
read -r adds_wall adds_cpu <<<"$adds"
read -r tagged_worst tagged_peak untagged_peak < <(awk -F'|' '
    { stall = $3 + 0; peak = $8 + 0 }
    /tagged Display P3/ { if (stall > worst) worst = stall; if (peak > tagged) tagged = peak }
    /untagged/ { if (peak > untagged) untagged = peak }
    END { print worst + 0, tagged + 0, untagged + 0 }' <<<"$rows")
met() { awk -v v="$1" -v l="$2" 'BEGIN { print (v + 0 <= l + 0 ? "met" : "not met") }'; }
conversion_met="$(met "$adds_cpu" 10) in processor time (+$adds_cpu %), $(met "$adds_wall" 10) in wall time (+$adds_wall %)"
stall_met="$(met "$tagged_worst" 16) ($tagged_worst ms)"
memory_met="$(met $((tagged_peak - untagged_peak)) 10) ($tagged_peak MiB against $untagged_peak MiB)"
echo "conversion: $conversion_met; stall: $stall_met; memory: $memory_met"

cpu="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)"
section="$work/section.md"
{
    echo "## Colour conversion: its share of a load, the transform cache, a show of tagged pictures"
    echo
    echo "Produced by \`${BUILD_DIR:+BUILD_DIR=$BUILD_DIR }bench/run-colour-bench.sh $seconds $rounds\`" \
         "on $(date -u +%Y-%m-%d) ($(uname -sm), $(nproc) CPUs${cpu:+, $cpu}, build type $BENCH_BUILD_TYPE);" \
         "load average before: $load_before."
    echo
    echo "\`colour_bench $rounds\` writes a 6000 x 4000 JPEG of gradients, waves and noise" \
         "(quality 90) tagged with Qt's Display P3 profile, and times, alternating the" \
         "two, \`engine::prepareForScreen(platform::loadPictureFile(path, {1024, 768}), screen)\`" \
         "for a 1024 x 768 sRGB screen as the show's worker runs it, and the same with the" \
         "picture's profile dropped before the preparation (nothing converted)." \
         "Then the conversion alone of a 1024 x 683 picture: in a profile not met" \
         "before (Display P3 with its red primary moved a little each round, so the" \
         "transform is made) against the profile of the picture before (the transform" \
         "comes from the cache). Medians of $rounds rounds."
    echo
    echo "$conversion"
    echo
    echo "The show: six 6000 x 4000 JPEGs (three baseline, three progressive) at \"1\"" \
         "second a picture on Xvfb's 1024 x 768 screen with openbox, the delay typed into" \
         "the launcher and Start clicked; untagged, then the same pixels tagged" \
         "Display P3, and both again. stallmeter sends the show window a \`_NET_WM_PING\` every 4 ms for" \
         "$seconds s; the longest wait for a reply is the worst stall of the UI thread." \
         "Peak memory is the process's VmHWM at the end of that time."
    echo
    echo "| pictures | worst stall | p95 | median | pings over 50 ms | pings lost | peak resident memory |"
    echo "|---|---|---|---|---|---|---|"
    echo "$rows"
    echo
    echo "Required: the conversion adds at most 10 % to the load: **$conversion_met**." \
         "With tagged pictures the worst stall stays at most 16 ms: **$stall_met**;" \
         "and the peak memory grows by at most 10 MB: **$memory_met**."
} >"$section"
write_results_section colour "$section" "$work"
