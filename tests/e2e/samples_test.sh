#!/usr/bin/env bash
# Every clip of samples/ loads through the real chooser without a warning and
# with its frame count, plays, and its root path follows a control point
# dragged on screen (checked in the file that Save As writes).
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
source "$here/playback.sh"
e2e_init "$1"
geometry() { python3 "$here/view_geometry.py" "$@"; }

work=$E2E_TMP/samples
mkdir -p "$work"
cp "$2"/samples/*.bvh "$work"/
slider_changed_from() { [[ $(e2e_region_hash "${FRAME_SLIDER[@]}") != "$1" ]]; }

# The console lines of the last load, from its "Beginning to read" line on.
last_load_report() {
    awk '/^Beginning to read in BVH file: / { report = "" } { report = report $0 "\n" }
         END { printf "%s", report }' "$E2E_STDOUT"
}

load_sample() {  # load_sample NAME FRAMES
    local loads
    loads=$(e2e_count_output "Finish inserting into Path")
    e2e_choose_file "${LOAD_BUTTON[@]}" "$1.bvh"
    e2e_wait_output_after "Finish inserting into Path" "$loads"
    last_load_report | grep -qxF " Number of Frames: $2" || e2e_fail "$1 did not load with $2 frames"
    ! last_load_report | grep -q '^\*\*' || e2e_fail "$1 loads with a warning"
    # The load fitted the free camera to the clip.
    E2E_CLIP="$work/$1.bvh"
    export E2E_CLIP
}

play_sample() {
    local before
    before=$(e2e_region_hash "${FRAME_SLIDER[@]}")
    e2e_click "${RUN_BUTTON[@]}"
    e2e_wait_until 10 slider_changed_from "$before" || e2e_fail "$1 does not play"
    e2e_click "${RUN_BUTTON[@]}"
}

# Drags the path point sampled at FRAME 100 pixels right and 30 down (with
# MODIFIER held, if given), saves the clip as NAME-edited.bvh and sets drag to
# where a plain drag puts the point, relative to where it was (x and z).
drag_and_save() {  # drag_and_save NAME FRAME [MODIFIER]
    local name=$1 frame=$2 px py pz x1 y1 qx qz
    read -r px py pz < <(geometry roots "$work/$name.bvh" "$frame")
    read -r x1 y1 < <(geometry project "$px" "$py" "$pz")
    read -r qx _ qz < <(geometry drop $((x1 + 100)) $((y1 + 30)) "$py")
    e2e_drag "$x1" "$y1" $((x1 + 100)) $((y1 + 30)) 1 "${3:-}"
    e2e_choose_file "${SAVE_AS_BUTTON[@]}" "$name-edited.bvh"
    e2e_wait_output "$name-edited.bvh was successful!"
    drag=("$(awk "BEGIN { print $qx - $px }")" "$(awk "BEGIN { print $qz - $pz }")")
}

e2e_start_watched "$work"

# The walk and the run: the point sampled at frame 5 x (frames / 9).
for sample in "walk_curve 240 130" "run_straight 180 100"; do
    read -r name frames frame <<<"$sample"
    load_sample "$name" "$frames"
    play_sample "$name"
    drag_and_save "$name" "$frame"
    geometry dragged "$work/$name.bvh" "$work/$name-edited.bvh" "$frame" "${drag[@]}" ||
        e2e_fail "the root path of $name does not follow the drag"
done

# Turning on the spot, every path point lies in one pile at the camera's
# eye height, and a press picks the last one (frame 149); a Ctrl drag moves it
# in its upright plane, which bends the last stretch of the path.
load_sample turn_on_spot 150
play_sample turn_on_spot
drag_and_save turn_on_spot 149 ctrl
all_frames=$(seq 0 149)
# shellcheck disable=SC2086
paste -d' ' <(geometry roots "$work/turn_on_spot.bvh" $all_frames) \
    <(geometry roots "$work/turn_on_spot-edited.bvh" $all_frames) |
    awk '{ d = ($4 - $1) ^ 2 + ($5 - $2) ^ 2 + ($6 - $3) ^ 2; if (d > most) most = d
           if (NR == 1) first = d }
         END { exit !(most > 1 && first < 1e-6) }' ||
    e2e_fail "the root path of turn_on_spot does not follow the drag"

e2e_key Escape
e2e_wait_exit 15
e2e_pass "every sample loads without a warning, plays, and its path follows a drag"
