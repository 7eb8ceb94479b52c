#!/usr/bin/env bash
# Opens a 120 fps capture from the command line and plays it with Space for
# about two seconds: the frame reached is the elapsed time times 120. The
# window is then resized and the picture fills the new view; back at the
# default size, Ctrl+O loads the same capture in metres, whose joint spheres
# stay small against the figure. Escape then ends the program with status 1.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
source "$here/playback.sh"
e2e_init "$1"

capture=$3/data/bvh/cmu_131_01.bvh
metres=$3/data/bvh/cmu_scaled_131_01.bvh
[[ -r $capture && -r $metres ]] || e2e_skip "shared captures not found in $3/data/bvh"
work=$E2E_TMP/work
mkdir -p "$work"
cp "$capture" "$metres" "$work"/
rate=120 last=993 lag=12

# Pixels of a window-relative rectangle of the last screenshot whose colour
# passes an awk test on r, g and b.
count_pixels() {  # count_pixels SHOT X Y W H TEST
    convert "$1" -crop "${4}x${5}+${2}+${3}" +repage -depth 8 rgb:- | od -An -v -tu1 -w3 |
        awk "{ r = \$1; g = \$2; b = \$3; if ($6) n++ } END { print n + 0 }"
}
is_floor='g > 60 && g > 2 * r && g > 2 * b'
# The joint spheres' red and the skin's yellow, however dimly lit.
is_joint='r > 30 && g < r / 4 && b < r / 4'
is_skin='r > 30 && g > 30 && b < r / 2 && r - g < 20 && g - r < 20'

e2e_start_program "$work" cmu_131_01.bvh
e2e_wait_window_matching 'cmu_131_01\.bvh.*Kestrune'
e2e_wait_drawn
e2e_wait_output "Finish inserting into Path"
grep -qxF " Number of Frames: 994" "$E2E_STDOUT" || e2e_fail "the capture was not opened with 994 frames"
e2e_read_slider $last
[[ $SLIDER_FRAME == 0.0 ]] || e2e_fail "the opened capture shows frame $SLIDER_FRAME, not 0"

# Space plays and, two seconds later, stops; the frame reached is read off
# the slider once it has settled.
e2e_focus
started_from=$EPOCHREALTIME
xdotool key space
started_to=$EPOCHREALTIME
sleep 2
stopped_from=$EPOCHREALTIME
xdotool key space
stopped_to=$EPOCHREALTIME
settled() { local before=$SLIDER_FRAME; e2e_read_slider $last; [[ $SLIDER_FRAME == "$before" ]]; }
SLIDER_FRAME=-1
e2e_wait_until 15 settled || e2e_fail "the frame slider did not stop after the second Space"
frame=$SLIDER_FRAME
shortest=$(awk "BEGIN { print $stopped_from - $started_to }")
longest=$(awk "BEGIN { print $stopped_to - $started_from }")
awk -v f="$frame" -v lo="$shortest" -v hi="$longest" -v r=$rate -v lag=$lag \
    'BEGIN { exit !(f >= lo * r - lag && f <= hi * r + lag) }' ||
    e2e_fail "frame $frame after $shortest to $longest s of playback at $rate frames per second"
measured=$(awk "BEGIN { printf \"%.1f\", $frame / (($shortest + $longest) / 2) }")

# A larger window: the view takes the room, and the floor, which fills the
# lower half of the view, reaches its new right and bottom edges.
dw=318 dh=117
read -r width height < <(xdotool getwindowgeometry "$E2E_WID" | awk -F'[ x]+' '/Geometry/ { print $3, $4 }')
xdotool windowsize "$E2E_WID" $((width + dw)) $((height + dh))
view_w=$((855 + dw)) view_h=$((715 + dh))
grown() {
    e2e_screenshot "$E2E_TMP/grown.png"
    local floor
    floor=$(count_pixels "$E2E_TMP/grown.png" $((5 + view_w - 300)) $((5 + view_h - 100)) 290 90 "$is_floor")
    ((floor > 290 * 90 * 9 / 10))
}
e2e_wait_until 15 grown || e2e_fail "the picture does not fill the view of the larger window"
# The column kept its width and moved with the window's right edge.
[[ $(count_pixels "$E2E_TMP/grown.png" $((880 + dw)) 15 185 105 'r > 200 && g > 200 && b > 200') -gt 5000 ]] ||
    e2e_fail "the camera list did not move with the window's right edge"
xdotool windowsize "$E2E_WID" "$width" "$height"

# Ctrl+O opens the chooser; the capture in metres draws small joint spheres.
loads=$(e2e_count_output "Finish inserting into Path")
e2e_key ctrl+o
e2e_wait_window_matching "$CHOOSERS" 15
e2e_wait_drawn 15
e2e_key End
e2e_type "$(basename "$metres")"
e2e_key Return
e2e_wait_output_after "Finish inserting into Path" "$loads"
e2e_wait_window_matching 'cmu_scaled_131_01\.bvh.*Kestrune'
small_spheres() {
    e2e_screenshot "$E2E_TMP/metres.png"
    skin=$(count_pixels "$E2E_TMP/metres.png" 5 5 855 715 "$is_skin")
    joints=$(count_pixels "$E2E_TMP/metres.png" 5 5 855 715 "$is_joint")
    ((skin > 500 && joints < skin / 2))
}
e2e_wait_until 15 small_spheres ||
    e2e_fail "the metre capture shows $joints joint pixels against $skin of its skin"

e2e_key Escape
e2e_wait_exit 15
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after Escape, expected 1"
e2e_pass "frame $frame after $shortest to $longest s at $rate fps ($measured frames per second); the view fills a larger window; a metre capture shows small joints"
