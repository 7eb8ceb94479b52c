#!/usr/bin/env bash
# Loads a clip of 600 frames at 50 frames per second and plays it: the frame
# slider starts at 0 and advances by the elapsed time times the clip's rate;
# a second click on "Run" stops it where it is. Escape then ends the program
# with status 1.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
source "$here/playback.sh"
e2e_init "$1"

rate=50 last=599
work=$E2E_TMP/work
mkdir -p "$work"
{
    printf 'HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n'
    printf '\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n'
    printf '\tEnd Site\n\t{\n\t\tOFFSET 0 15 0\n\t}\n}\nMOTION\nFrames: 600\nFrame Time: 0.02\n'
    awk 'BEGIN { for (i = 0; i < 600; i++) printf "%.2f 20 %.2f 0 0 0\n", i / 10 - 30, i / 20 }'
} >"$work/clip.bvh"

# Frames the slider may lag behind the clock: it shows the last frame drawn.
lag=10
# Frames advanced between two readings, the slider's wrap undone.
advanced() { awk -v a="$1" -v b="$2" -v n=$((last + 1)) 'BEGIN { d = b - a; print (d < 0 ? d + n : d) }'; }
# Succeeds when FRAMES lie within the time between the readings times the rate.
within() {  # within FRAMES EARLIEST LATEST
    awk -v f="$1" -v lo="$2" -v hi="$3" -v r=$rate -v lag=$lag \
        'BEGIN { exit !(f >= lo * r - lag && f <= hi * r + lag) }'
}

e2e_start_watched "$work"
e2e_choose_file "${LOAD_BUTTON[@]}" clip.bvh
e2e_wait_output "Finish inserting into Path"
grep -qxF " Number of Frames: 600" "$E2E_STDOUT" || e2e_fail "the clip was not reported with 600 frames"
e2e_read_slider $last
[[ $SLIDER_FRAME == 0.0 ]] || e2e_fail "the loaded clip shows frame $SLIDER_FRAME, not 0"

clicked=$EPOCHREALTIME
e2e_click "${RUN_BUTTON[@]}"
e2e_wait_until 15 e2e_slider_left $last 0.0 || e2e_fail "the frame slider did not move after clicking Run"
first=$SLIDER_FRAME first_from=$SLIDER_SEEN_FROM first_to=$SLIDER_SEEN_TO
within "$first" 0 "$(awk "BEGIN { print $first_to - $clicked }")" ||
    e2e_fail "frame $first is ahead of the time since Run was clicked"

# Three seconds of the clip, timed by the slider itself.
reached() { e2e_read_slider $last; (($(advanced "$first" "$SLIDER_FRAME" | cut -d. -f1) >= 3 * rate)); }
e2e_wait_until 30 reached || e2e_fail "playback did not advance $((3 * rate)) frames"
frames=$(advanced "$first" "$SLIDER_FRAME")
earliest=$(awk "BEGIN { print $SLIDER_SEEN_FROM - $first_to }")
latest=$(awk "BEGIN { print $SLIDER_SEEN_TO - $first_from }")
within "$frames" "$earliest" "$latest" ||
    e2e_fail "$frames frames played in $earliest to $latest s, at $rate frames per second"

e2e_click "${RUN_BUTTON[@]}"
settled() { local before=$SLIDER_FRAME; e2e_read_slider $last; [[ $SLIDER_FRAME == "$before" ]]; }
e2e_wait_until 15 settled || e2e_fail "the frame slider did not stop after the second click on Run"
stopped=$SLIDER_FRAME
# Stopped means still after half a second (25 frames of the clip), seen in a
# picture the program draws afresh after that time.
sleep 0.5
e2e_fresh_hash "${FRAME_SLIDER[@]}" >/dev/null
e2e_read_slider $last
[[ $SLIDER_FRAME == "$stopped" ]] || e2e_fail "the frame slider went on from $stopped to $SLIDER_FRAME after stopping"

e2e_key Escape
e2e_wait_exit 15
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after Escape, expected 1"
e2e_pass "the clip plays at $rate frames per second ($frames frames in $earliest to $latest s) and stops"
