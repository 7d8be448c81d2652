# Shared by the show benchmarks: one show of the program, started from the
# launcher as a user does, measured from outside the process.
# shellcheck shell=bash disable=SC2154 # stallmeter and seconds come from the calling script

window_id() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

wait_for_window() {
    local _
    for _ in $(seq 1 150); do
        [[ -n "$(window_id "$1")" ]] && return 0
        sleep 0.1
    done
    echo "no window '$1'" >&2
    return 1
}

peak_mib() {
    awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}

# measure_program NAME PROGRAM: one show of the default picture folder at
# "1" second a picture; prints a row of the table: the worst stall, p95 and
# median of stallmeter's pings to the show window (every 4 ms for $seconds
# s; $stallmeter is its program), the pings over 50 ms and lost, and the
# peak resident memory. A window that does not come gives a row that says so.
measure_program() {
    local name="$1" program="$2" pid launcher x y show pings peak
    "$program" >/dev/null 2>&1 &
    pid=$!
    if ! wait_for_window "Velquist Dunmoray 1 with viewer"; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" || true
        echo "| $name | no launcher | | | | | |"
        return
    fi
    launcher="$(window_id "Velquist Dunmoray 1 with viewer")"
    sleep 1
    read -r x y < <(xwininfo -id "$launcher" |
        awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
    xdotool mousemove $((x + 352 + 16)) $((y + 512 + 12)) click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 50 "1"
    xdotool mousemove $((x + 616 + 48)) $((y + 416 + 12)) click 1
    if ! wait_for_window "Slideshow Program"; then
        kill "$pid" 2>/dev/null || true
        wait "$pid" || true
        echo "| $name | no show window | | | | | |"
        return
    fi
    show="$(window_id "Slideshow Program")"
    pings="$("$stallmeter" "$show" "$seconds" 4)"
    peak="$(peak_mib "$pid")"
    xdotool key Escape
    wait "$pid" || true
    # "pings N lost L median A ms p95 B ms max C ms over50 D"
    awk -v name="$name" -v peak="$peak" '{
        printf "| %s | %s ms | %s ms | %s ms | %s of %s | %s | %s MiB |\n",
            name, $12, $9, $6, $15, $2, $4, peak }' <<<"$pings"
}
