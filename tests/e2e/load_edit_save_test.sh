#!/usr/bin/env bash
# Loads a shared capture through the real file chooser, drags a path control
# point on screen, saves the clip under a new name and checks that the saved
# root path moved with the drag; a broken file then reports its failure and
# leaves the edited clip loaded, and the saved file loads back.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
e2e_init "$1"
geometry() { python3 "$here/view_geometry.py" "$@"; }

capture=$3/data/bvh/figure8_walk.bvh
[[ -r $capture ]] || e2e_skip "shared capture not found: $capture"
work=$E2E_TMP/work
mkdir -p "$work"
cp "$capture" "$work/walk.bvh"
printf 'HIERARCHY\nROOT Hips\n{\nBOGUS\n' >"$work/broken.bvh"
view_area=(5 5 855 715)
frame_count_area=(980 695 80 25)

e2e_start_watched "$work"

e2e_choose_file "${LOAD_BUTTON[@]}" walk.bvh
e2e_wait_output "Finish inserting into Path"
for line in "File read in Succesful!" "======= BVH File Info ========" \
    " Number of Frames: 1064" " FrameRate:        0.008333"; do
    grep -qxF -- "$line" "$E2E_STDOUT" || e2e_fail "no console line \"$line\" after the load"
done
# The load fitted the free camera to the clip.
E2E_CLIP="$work/walk.bvh"
export E2E_CLIP

# The sixth path point is sampled at frame 5 x (1064 / 9) = 590.
frame=590
read -r px py pz < <(geometry roots "$work/walk.bvh" $frame)
read -r x1 y1 < <(geometry project "$px" "$py" "$pz")
x2=$((x1 + 100)) y2=$((y1 - 30))
read -r qx _ qz < <(geometry drop "$x2" "$y2" "$py")
e2e_drag "$x1" "$y1" "$x2" "$y2"

e2e_choose_file "${SAVE_AS_BUTTON[@]}" moved.bvh
e2e_wait_output "moved.bvh was successful!"
[[ -r $work/moved.bvh ]] || e2e_fail "Save As wrote no moved.bvh"
geometry dragged "$work/walk.bvh" "$work/moved.bvh" $frame \
    "$(awk "BEGIN { print $qx - $px }")" "$(awk "BEGIN { print $qz - $pz }")" ||
    e2e_fail "the saved root path does not follow the drag"

view_before=$(e2e_fresh_hash "${view_area[@]}")
count_before=$(e2e_fresh_hash "${frame_count_area[@]}")
e2e_choose_file "${LOAD_BUTTON[@]}" broken.bvh
e2e_wait_output "GSceneWindow::readBVHFile()"
# The window tells the failure too, until the alert is acknowledged.
e2e_wait_window "Error" 15
e2e_key Return
e2e_wait_until 10 eval '! e2e_find_window Error' || e2e_fail "the alert of the failed load did not close"
e2e_wait_main
[[ $(e2e_fresh_hash "${view_area[@]}") == "$view_before" ]] ||
    e2e_fail "the view changed after a failed load"
[[ $(e2e_fresh_hash "${frame_count_area[@]}") == "$count_before" ]] ||
    e2e_fail "the frame count changed after a failed load"

# Save writes the clip that is still loaded, under the name it was saved as;
# the file first loaded is left alone.
rm "$work/moved.bvh"
e2e_click "${SAVE_BUTTON[@]}"
e2e_wait_until 15 test -r "$work/moved.bvh" || e2e_fail "Save after Save As did not write moved.bvh"
e2e_wait_output "moved.bvh was successful!"
geometry dragged "$capture" "$work/moved.bvh" $frame \
    "$(awk "BEGIN { print $qx - $px }")" "$(awk "BEGIN { print $qz - $pz }")" ||
    e2e_fail "Save after the failed load did not write the edited clip"
cmp -s "$capture" "$work/walk.bvh" || e2e_fail "Save after Save As wrote over the file first loaded"

loads=$(e2e_count_output "File read in Succesful!")
e2e_choose_file "${LOAD_BUTTON[@]}" moved.bvh
e2e_wait_output_after "File read in Succesful!" "$loads"
[[ $(e2e_count_output " Number of Frames: 1064") -eq 2 ]] ||
    e2e_fail "the saved clip did not load back with its 1064 frames"

e2e_key Escape
e2e_wait_exit 15
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after Escape, expected 1"
e2e_pass "load, drag, Save As, failed load, Save to the new name and reload through the real chooser"
