#!/usr/bin/env bash
# Opens walk_curve.bvh (240 frames) and works the timeline under the view: a
# frame typed into the frame field and a click on the ruler move the slider
# there; I and O at two frames mark a range, and playback then stays in it and
# wraps; Ctrl+Alt+S saves the marked frames through the real file chooser,
# with Frames: the range's count and the lines a full save writes; with "Blend
# loop ends" on, the same range again, its last 0.2 s (6 frames) cross-faded
# and every line before them the same. Escape then ends the program with
# status 1.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
source "$here/playback.sh"
e2e_init "$1"

work=$E2E_TMP/work
mkdir -p "$work"
cp "$2/samples/walk_curve.bvh" "$work"/
last=239
frame_field=(50 747)
ruler_y=757
# Where the ruler puts a frame: its track starts 35 + 8 pixels into the
# 475-pixel ruler at x 95 and ends 8 pixels before its end.
ruler_x() { echo $((95 + 43 + ($1 * 424 + last / 2) / last)); }
blend_loop_ends=(637 747)
near() { awk -v a="$1" -v b="$2" 'BEGIN { d = a - b; exit !(d < 1.5 && d > -1.5) }'; }

e2e_start_program "$work" walk_curve.bvh
e2e_wait_window_matching 'walk_curve\.bvh.*Kestrune'
e2e_wait_drawn
e2e_wait_output "Finish inserting into Path"

# A typed frame, then a typed time: 2.5 s at 30 frames per second is frame 75.
for typed in 120:120 2.5s:75; do
    e2e_click "${frame_field[@]}"
    xdotool key ctrl+a
    e2e_type "${typed%%:*}"
    e2e_key Return
    shows() { e2e_read_slider $last; near "$SLIDER_FRAME" "$1"; }
    e2e_wait_until 10 shows "${typed##*:}" || e2e_fail "typing ${typed%%:*} shows frame $SLIDER_FRAME, not ${typed##*:}"
done

# The ruler: a click shows the frame under the mouse.
e2e_click "$(ruler_x 60)" $ruler_y
e2e_wait_until 10 shows 60 || e2e_fail "a click on the ruler at frame 60 shows frame $SLIDER_FRAME"
e2e_key i
e2e_click "$(ruler_x 80)" $ruler_y
e2e_wait_until 10 shows 80 || e2e_fail "a click on the ruler at frame 80 shows frame $SLIDER_FRAME"
e2e_key o
marked_from=$(awk -v f="$SLIDER_FRAME" 'BEGIN { print int(f + 0.5) }')

# Two seconds of playback in a range of 21 frames at 30 fps: every frame seen
# is in the range, and the range wraps.
e2e_key Home
e2e_key space
seen=()
for _ in $(seq 12); do
    e2e_read_slider $last
    seen+=("$SLIDER_FRAME")
    sleep 0.15
done
e2e_key space
printf '%s\n' "${seen[@]}" | awk '$1 < 58.5 || $1 > 81.5 { bad = $1 } END { exit bad != "" }' ||
    e2e_fail "playback left the marked range: ${seen[*]}"
printf '%s\n' "${seen[@]}" | awk 'NR > 1 && $1 < previous - 2 { wrapped = 1 } { previous = $1 } END { exit !wrapped }' ||
    e2e_fail "playback did not wrap within the marked range: ${seen[*]}"

# Save Range As through the chooser, then a full Save As to compare with.
saved_before=$(e2e_count_output "was successful!")
xdotool key ctrl+alt+s
e2e_wait_window_matching "Save Marked Range As" 15
e2e_wait_drawn 15
e2e_key End
e2e_type range.bvh
e2e_key Return
e2e_wait_output_after "range.bvh was successful!" 0
e2e_wait_main
e2e_choose_file "${SAVE_AS_BUTTON[@]}" whole.bvh
e2e_wait_output_after "whole.bvh was successful!" 0
count=$(grep -m1 '^Frames:' "$work/range.bvh" | awk '{ print $2 }')
first=$((marked_from - count + 1))
[[ $count == 21 ]] || e2e_fail "the saved range has $count frames, not 21 (from 60 to $marked_from)"
whole_motion=$(grep -n '^MOTION' "$work/whole.bvh" | cut -d: -f1)
diff <(tail -n +$((whole_motion + 3)) "$work/range.bvh") \
    <(tail -n +$((whole_motion + 3 + first)) "$work/whole.bvh" | head -n "$count") >/dev/null ||
    e2e_fail "the saved range's frames differ from frames $first to $marked_from of a full save"

e2e_click "${blend_loop_ends[@]}"
xdotool key ctrl+alt+s
e2e_wait_window_matching "Save Marked Range As" 15
e2e_wait_drawn 15
e2e_key End
e2e_type loop.bvh
e2e_key Return
e2e_wait_output_after "loop.bvh was successful!" 0
e2e_wait_main
kept=$(($(wc -l <"$work/range.bvh") - 6))
cmp -s <(head -n $kept "$work/range.bvh") <(head -n $kept "$work/loop.bvh") ||
    e2e_fail "the blended range changed lines before its last 6 frames"
[[ $(tail -n 1 "$work/range.bvh") != "$(tail -n 1 "$work/loop.bvh")" ]] ||
    e2e_fail "the blended range ends as the plain one"
(($(e2e_count_output "was successful!") == saved_before + 3)) || e2e_fail "unexpected saves"

e2e_key Escape
e2e_wait_exit 15
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after Escape, expected 1"
e2e_pass "typed frame and time, ruler clicks, playback in the marks (${seen[*]}), a saved range of $count frames, plain and blended"
