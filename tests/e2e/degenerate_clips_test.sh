#!/usr/bin/env bash
# Loads a clip without a motion section and a one-frame clip through the real
# file chooser; the one-frame clip plays in place and saves while playing.
# The editor then still answers: a later load of an ordinary clip works and
# the window closes normally.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
source "$here/playback.sh"
e2e_init "$1"

work=$E2E_TMP/work
mkdir -p "$work"
hierarchy='HIERARCHY\nROOT Hips\n{\n\tOFFSET 0 0 0\n\tCHANNELS 6 Xposition Yposition Zposition Zrotation Xrotation Yrotation\n\tEnd Site\n\t{\n\t\tOFFSET 0 15 0\n\t}\n}\n'
printf "$hierarchy" >"$work/bare.bvh"
printf "${hierarchy}MOTION\nFrames: 1\nFrame Time: 0.04\n0 20 0 0 0 0\n" >"$work/single.bvh"
{
    printf "${hierarchy}MOTION\nFrames: 120\nFrame Time: 0.0333333\n"
    awk 'BEGIN { for (i = 0; i < 120; i++) printf "%d 20 %d 0 %d 0\n", i - 60, i / 2, i }'
} >"$work/walk.bvh"
view_area=(5 5 855 715)

e2e_start_watched "$work"

loaded=0
load_clip() {
    e2e_choose_file "${LOAD_BUTTON[@]}" "$1"
    e2e_wait_output_after "File read in Succesful!" $loaded
    loaded=$((loaded + 1))
    grep -qxF " Number of Frames: $2" "$E2E_STDOUT" ||
        e2e_fail "$1 was not reported with $2 frames"
}

load_clip bare.bvh 0
load_clip single.bvh 1
still=$(e2e_fresh_hash "${view_area[@]}")
run_off=$(e2e_fresh_hash "${RUN_LIGHT[@]}")
e2e_click "${RUN_BUTTON[@]}"
e2e_wait_until 15 eval '[[ $(e2e_region_hash "${RUN_LIGHT[@]}") != "$run_off" ]]' ||
    e2e_fail "Run did not light up"
[[ $(e2e_fresh_hash "${view_area[@]}") == "$still" ]] || e2e_fail "the one-frame clip moves while playing"
e2e_choose_file "${SAVE_AS_BUTTON[@]}" single_saved.bvh
e2e_wait_output "single_saved.bvh was successful!"
grep -qx '0.00000 20.00000 0.00000 0.00000 0.00000 0.00000' <(sed 's/^ //' "$work/single_saved.bvh") ||
    e2e_fail "the one-frame clip was not saved with its frame"
e2e_click "${RUN_BUTTON[@]}"
e2e_wait_until 15 eval '[[ $(e2e_region_hash "${RUN_LIGHT[@]}") == "$run_off" ]]' ||
    e2e_fail "Run did not go off"

load_clip walk.bvh 120

e2e_key Escape
e2e_wait_exit 15
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after Escape, expected 1"
e2e_pass "a bare hierarchy and a one-frame clip load, play and save; a later load works"
