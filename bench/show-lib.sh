# Shared by the benchmark scripts that measure a show under Xvfb: the
# program started from its launcher as a user starts it, and what is read of
# its process.
# shellcheck shell=bash

window_id() {
    xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1
}

wait_for_window() {
    local i
    for i in $(seq 1 150); do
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

# start_show PROGRAM DELAY: starts the program, types the delay into the
# launcher and clicks Start; sets SHOW_PID and SHOW_WINDOW.
start_show() {
    local program="$1" delay="$2" launcher x y
    "$program" >/dev/null 2>&1 &
    SHOW_PID=$!
    wait_for_window "Velquist Dunmoray 1 with viewer"
    launcher="$(window_id "Velquist Dunmoray 1 with viewer")"
    sleep 1
    read -r x y < <(xwininfo -id "$launcher" |
        awk '/Absolute upper-left X/{x=$NF} /Absolute upper-left Y/{y=$NF} END{print x, y}')
    xdotool mousemove $((x + 352 + 16)) $((y + 512 + 12)) click 1
    xdotool key --clearmodifiers ctrl+a
    xdotool type --delay 50 "$delay"
    xdotool mousemove $((x + 616 + 48)) $((y + 416 + 12)) click 1
    wait_for_window "Slideshow Program"
    SHOW_WINDOW="$(window_id "Slideshow Program")"
}

# prepare_show BUILD_FOLDER STALLMETER_SOURCE: builds stallmeter (sets
# STALLMETER), makes a scratch folder (sets WORK, removed at exit), starts
# Xvfb with openbox, and gives the program drives and a home of its own
# there, none of the user's (sets HORSES, the default picture folder).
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
