#!/usr/bin/env bash
# Starts the editor, switches "Run" on and checks the frame slider moves on
# screen; Escape then closes the window and the program ends with status 1.
# Arguments: kestrune binary, project source dir, shared dir.
source "$(dirname "$0")/lib.sh"
e2e_init "$1"

# The frame slider's value box and knob track, and the "Run" button, in
# window coordinates.
slider_area=(15 735 755 25)
run_button=(815 747)

slider_hash() { e2e_region_hash "${slider_area[@]}"; }
slider_changed_from() { [[ $(slider_hash) != "$1" ]]; }

e2e_start_program
e2e_wait_window "$E2E_TITLE"
sleep 1
before=$(slider_hash)
sleep 0.5
[[ $(slider_hash) == "$before" ]] || e2e_fail "the frame slider moves before Run is on"

e2e_click "${run_button[@]}"
e2e_wait_until 10 slider_changed_from "$before" ||
    e2e_fail "the frame slider did not move after clicking Run"
e2e_screenshot "$E2E_TMP/playing-1.png"
moving=$(slider_hash)
e2e_wait_until 10 slider_changed_from "$moving" ||
    e2e_fail "the frame slider stopped after its first move"

e2e_key Escape
e2e_wait_exit 15
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after Escape, expected 1"
e2e_pass "Run moves the frame slider; Escape ends with status 1"
