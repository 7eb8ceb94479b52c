#!/usr/bin/env bash
# CPU use of the editor over 5 s idle and over 5 s playing at 30 fps (no clip
# loaded: the frame slider runs 0..99), from /proc/PID/stat (utime + stime),
# in percent of one core. Runs the real program under its own Xvfb.
# Usage: bench/cpu_usage.sh [path/to/kestrune]
here=$(cd "$(dirname "$0")" && pwd)
source "$here/../tests/e2e/lib.sh"

find_program() {
    local candidate
    for candidate in "$here"/../build/bench/src/app/kestrune "$here"/../build/release/src/app/kestrune \
                     "$here"/../build/*/src/app/kestrune "$here"/../build/src/app/kestrune; do
        [[ -x $candidate ]] && { echo "$candidate"; return; }
    done
}

program=${1:-$(find_program)}
[[ -n $program ]] || { echo "cpu_usage: no kestrune binary under build/; pass its path" >&2; exit 1; }
e2e_init "$program"

seconds=5
ticks_per_second=$(getconf CLK_TCK)

# utime + stime of a process, in clock ticks.
cpu_ticks() {
    sed 's/^.*) //' "/proc/$1/stat" | awk '{ print $12 + $13 }'
}

# Percent of one core used by process $1 over the next $seconds seconds.
cpu_percent() {
    local before after
    before=$(cpu_ticks "$1")
    sleep "$seconds"
    after=$(cpu_ticks "$1")
    awk -v d=$((after - before)) -v hz="$ticks_per_second" -v s="$seconds" \
        'BEGIN { printf "%.1f", 100 * d / hz / s }'
}

frame_value_area=(15 735 40 25)
run_button=(815 747)

e2e_start_program
e2e_wait_window "$E2E_TITLE"
sleep 1
echo "BENCH|cpu_idle|$(cpu_percent "$E2E_PID")|%"

e2e_click "${run_button[@]}"
start_frame=$(e2e_region_hash "${frame_value_area[@]}")
e2e_wait_until 5 eval '[[ $(e2e_region_hash "${frame_value_area[@]}") != "$start_frame" ]]' ||
    e2e_fail "playback did not start"
xvfb_before=$(cpu_ticks "$E2E_XVFB_PID")
echo "BENCH|cpu_playing_30fps|$(cpu_percent "$E2E_PID")|%"
xvfb_after=$(cpu_ticks "$E2E_XVFB_PID")
awk -v d=$((xvfb_after - xvfb_before)) -v hz="$ticks_per_second" -v s="$seconds" \
    'BEGIN { printf "BENCH|xvfb_cpu_playing_30fps|%.1f|%%\n", 100 * d / hz / s }'

e2e_key Escape
e2e_wait_exit 15
