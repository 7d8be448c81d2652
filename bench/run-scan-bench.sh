#!/usr/bin/env bash
# Builds the scan benchmark, generates a tree of 2,533 folders and 118,505
# files three levels deep in a temporary folder, times the folder
# tree scan against `find ROOT -maxdepth 4 -type f` on it (alternating, warm
# cache, medians) and writes the figures to its section of bench/RESULTS.md.
#
#   bench/run-scan-bench.sh [REPETITIONS]      (default 7)
#
# BUILD_DIR chooses the build folder (default build-bench in the repository).
set -euo pipefail

here="$(cd "$(dirname "$0")" && pwd)"
repo="$(cd "$here/.." && pwd)"
build="${BUILD_DIR:-$repo/build-bench}"
repetitions="${1:-7}"

source "$here/results-section.sh"

configure_bench_build "$build"
cmake --build "$build" --target scan_bench -j"$(nproc)" >/dev/null

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
"$build/bench/scan_bench" generate "$work/tree"
output="$("$build/bench/scan_bench" run "$work/tree" "$repetitions")"
echo "$output"

section="$work/section.md"
{
    echo "## Folder tree scan against find"
    echo
    echo "Produced by \`${BUILD_DIR:+BUILD_DIR=$BUILD_DIR }bench/run-scan-bench.sh $repetitions\` on $(date -u +%Y-%m-%d)" \
         "($(uname -sm), $(nproc) CPUs, build type $BENCH_BUILD_TYPE)."
    echo
    echo "The tree: 12 first-level x 14 second-level x 14 third-level folders," \
         "50 files in each third-level folder and 5 in every folder above it;" \
         "seven endings in ten are picture endings. The scan is" \
         "\`engine::scanPictureTree(\"D:\\\\tree\")\` (what the show's worker runs at a" \
         "wrap: it lists the folders, writes and reads back C:\\TEST.TXT and collects" \
         "the pictures) with D: mapped to the tree's parent; find is \`find TREE -maxdepth 4 -type f\`, run as" \
         "a process with its output sent to /dev/null. Each repetition runs find" \
         "then the scan, after one warm-up run of each."
    echo
    echo '```'
    echo "$output"
    echo '```'
    echo
    echo "The scan must stay within 1.3x of find."
} >"$section"
write_results_section scan "$section" "$work"
