#!/usr/bin/env bash
# Builds the picture loading benchmark, runs it (it writes its own test
# pictures in a temporary folder) and writes the figures to its section of
# bench/RESULTS.md: platform::loadPictureFile to fit 1024 x 768 against a
# full decode followed by a smooth scale, side by side in one run.
#
#   bench/run-picture-bench.sh [REPETITIONS [BENCHMARK FLAGS...]]   (default 5)
#
# BUILD_DIR chooses the build folder (default build-bench in the repository).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$repo/build-bench}"
repetitions="${1:-5}"
shift || true

source "$here/results-section.sh"

configure_bench_build "$build"
cmake --build "$build" --target picture_bench -j"$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
flags=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true
       --benchmark_enable_random_interleaving=true "$@")
load_before="$(cut -d' ' -f1-3 /proc/loadavg)"
output="$(TMPDIR="$work" "$build/bench/picture_bench" "${flags[@]}")"
load_after="$(cut -d' ' -f1-3 /proc/loadavg)"
echo "$output"

cpu="$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n1)"
section="$work/section.md"
{
    echo "## Picture loading against a full decode and scale"
    echo
    echo "Produced by \`${BUILD_DIR:+BUILD_DIR=$BUILD_DIR }bench/run-picture-bench.sh $repetitions${*:+ $*}\`" \
         "on $(date -u +%Y-%m-%d) ($(uname -sm), $(nproc) CPUs${cpu:+, $cpu}, build type $BENCH_BUILD_TYPE," \
         "Qt $(pkg-config --modversion Qt6Core 2>/dev/null || echo 6)); it runs" \
         "\`picture_bench ${flags[*]}\`. Load average before and after: $load_before / $load_after."
    echo
    echo "The pictures are generated at start-up (gradients, soft waves and fixed-seed" \
         "noise; JPEG quality 90): a 6000 x 4000 baseline JPEG, the same pixels as a" \
         "progressive JPEG, a 12000 x 8000 baseline JPEG, a 3000 x 2000 PNG and a" \
         "1024 x 768 JPEG. The loader is \`platform::loadPictureFile(path, {1024, 768})\`," \
         "which decodes JPEGs at a reduced scale; the reference is" \
         "\`QImageReader reader(path); reader.setAutoTransform(true); reader.read()\`" \
         "with no allocation limit, then \`scaled({1024, 768}, Qt::KeepAspectRatio," \
         "Qt::SmoothTransformation)\`. Each is timed for real (wall-clock) time, the" \
         "repetitions of all benchmarks interleaved at random; CPU time counts every" \
         "thread. peak_MiB is the rise of the resident set during one load."
    echo
    echo '```'
    echo "$output"
    echo '```'
} >"$section"
write_results_section picture "$section" "$work"
