# Shared by the benchmark scripts that measure a show under Xvfb: the
# display and the program's own folders made ready, the program started from
# its launcher as a user starts it, and what is read of its process from
# outside.
# shellcheck shell=bash disable=SC2034 # the variables set are for the calling script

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

# peak_mib PID: the process's peak resident memory (VmHWM) in MiB.
peak_mib() {
    awk '/^VmHWM:/ { printf "%.0f", $2 / 1024 }' "/proc/$1/status"
}

# cpu_ticks PID: the processor time the process has had so far, user and
# system, in clock ticks.
cpu_ticks() {
    awk '{ sub(/^.*\) /, ""); print $12 + $13 }' "/proc/$1/stat"
}

# prepare_show BUILD_FOLDER STALLMETER_SOURCE: builds stallmeter (sets
# STALLMETER), makes a scratch folder (sets WORK, removed at exit), starts
# Xvfb with openbox, and gives the program drives and a home of its own
# there, none of the user's (sets HORSES, the default picture folder of
# drive C; a show may name another drive C with MARLENBY_DRIVE_C).
prepare_show() {
    STALLMETER="$1/stallmeter"
    cc -O2 -o "$STALLMETER" "$2" -lX11 -lm
    WORK="$(mktemp -d)"
    start_virtual_display
    trap 'kill "$MARLENBY_WM_PID" "$MARLENBY_XVFB_PID" 2>/dev/null || true; rm -rf "$WORK"' EXIT
    export MARLENBY_DRIVE_C="$WORK/drive_c"
    export HOME="$WORK/home" XDG_DATA_HOME="$WORK/home/.local/share"
    export XDG_CONFIG_HOME="$WORK/home/.config" XDG_RUNTIME_DIR="$WORK/runtime"
    mkdir -p "$HOME" && mkdir -m 0700 "$XDG_RUNTIME_DIR"
    HORSES="$MARLENBY_DRIVE_C/Program files/marlenby/horses"
}

# start_show PROGRAM DELAY: starts the program, types the delay into the
# launcher and clicks Start; sets SHOW_PID and SHOW_WINDOW. When a window
# does not come, ends the program, says which in SHOW_FAILURE ("no launcher"
# or "no show window") and fails.
start_show() {
    local program="$1" delay="$2" launcher x y
    "$program" >/dev/null 2>&1 &
    SHOW_PID=$!
    SHOW_FAILURE="no launcher"
    wait_for_window "Velquist Dunmoray 1 with viewer" || { end_show; return 1; }
    launcher="$(window_id "Velquist Dunmoray 1 with viewer")"
    sleep 1
    read -r x y < <(xwininfo -id "$launcher" |
        awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
    xdotool mousemove $((x + 352 + 16)) $((y + 512 + 12)) click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 50 "$delay"
    xdotool mousemove $((x + 616 + 48)) $((y + 416 + 12)) click 1
    SHOW_FAILURE="no show window"
    wait_for_window "Slideshow Program" || { end_show; return 1; }
    SHOW_WINDOW="$(window_id "Slideshow Program")"
    SHOW_FAILURE=""
}

# end_show: ends the program start_show started: Escape ends a show that is
# up; a program without one is killed.
end_show() {
    if [[ -n "${SHOW_WINDOW:-}" && -z "${SHOW_FAILURE:-}" ]]; then
        xdotool key Escape
    else
        kill "$SHOW_PID" 2>/dev/null || true
    fi
    wait "$SHOW_PID" || true
}

# measure_program NAME PROGRAM: one show of the default picture folder at
# "1" second a picture; prints a row of the table: the worst stall, p95 and
# median of stallmeter's pings to the show window (every 4 ms for $seconds
# s, the calling script's), the pings over 50 ms and lost, and the peak
# resident memory. A window that does not come gives a row that says so.
measure_program() {
    local name="$1" program="$2" pings peak
    SHOW_WINDOW=""
    if ! start_show "$program" 1; then
        echo "| $name | $SHOW_FAILURE | | | | | |"
        return
    fi
    # shellcheck disable=SC2154 # seconds is the calling script's
    pings="$("$STALLMETER" "$SHOW_WINDOW" "$seconds" 4)"
    peak="$(peak_mib "$SHOW_PID")"
    end_show
    # "pings N lost L median A ms p95 B ms max C ms over50 D"
    awk -v name="$name" -v peak="$peak" '{
        printf "| %s | %s ms | %s ms | %s ms | %s of %s | %s | %s MiB |\n",
            name, $12, $9, $6, $15, $2, $4, peak }' <<<"$pings"
}
