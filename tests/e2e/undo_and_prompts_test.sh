#!/usr/bin/env bash
# Loads a sample clip, drags a path point and takes the drag back with Ctrl+Z:
# the path and the figure are drawn as before and the title loses its "*".
# After another drag Escape asks what becomes of the edit: Cancel keeps the
# editor, Discard ends it with status 1.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
e2e_init "$1"
geometry() { python3 "$here/view_geometry.py" "$@"; }

work=$E2E_TMP/work
mkdir -p "$work"
cp "$2/samples/walk_curve.bvh" "$work/walk.bvh"
view_area=(5 5 855 715)
prompt="Unsaved Edits"

e2e_start_watched "$work"
e2e_choose_file "${LOAD_BUTTON[@]}" walk.bvh
e2e_wait_output "Finish inserting into Path"
e2e_wait_until 10 eval '[[ $(e2e_title) == "walk.bvh — Kestrune" ]]' ||
    e2e_fail "title after the load: \"$(e2e_title)\""

# The load fitted the free camera to the clip.
E2E_CLIP="$work/walk.bvh"
export E2E_CLIP

# The sixth path point is sampled at frame 5 x (240 / 9) = 130. A click picks
# it (and re-lays nothing new), so that it is drawn selected in both pictures.
read -r px py pz < <(geometry roots "$work/walk.bvh" 130)
read -r x1 y1 < <(geometry project "$px" "$py" "$pz")
e2e_click "$x1" "$y1"
before=$(e2e_fresh_hash "${view_area[@]}")

e2e_drag "$x1" "$y1" $((x1 + 120)) $((y1 - 40))
e2e_wait_until 10 eval '[[ $(e2e_title) == "*walk.bvh — Kestrune" ]]' ||
    e2e_fail "title after the drag: \"$(e2e_title)\""
[[ $(e2e_fresh_hash "${view_area[@]}") != "$before" ]] || e2e_fail "the drag changed nothing on screen"

e2e_key ctrl+z
e2e_wait_until 10 eval '[[ $(e2e_title) == "walk.bvh — Kestrune" ]]' ||
    e2e_fail "title after Ctrl+Z: \"$(e2e_title)\""
[[ $(e2e_fresh_hash "${view_area[@]}") == "$before" ]] ||
    e2e_fail "after Ctrl+Z the path and the figure are not drawn as before the drag"

e2e_drag "$x1" "$y1" $((x1 - 80)) $((y1 + 30))
e2e_wait_until 10 eval '[[ $(e2e_title) == \*walk.bvh* ]]' || e2e_fail "the second drag made no edit"
main=$E2E_WID

e2e_key Escape
e2e_wait_window "$prompt" 15
e2e_key Escape
e2e_wait_until 10 eval '! e2e_find_window "$prompt"' || e2e_fail "Cancel did not close the question"
E2E_WID=$main
# A picture drawn afresh after the question closed: the editor still runs.
e2e_fresh_hash "${view_area[@]}" >/dev/null
e2e_running || e2e_fail "the editor ended after Cancel"
[[ $(e2e_title) == "*walk.bvh — Kestrune" ]] || e2e_fail "the edit is gone after Cancel"

e2e_focus
e2e_key Escape
e2e_wait_window "$prompt" 15
e2e_key d
e2e_wait_exit 15
[[ $E2E_STATUS -eq 1 ]] || e2e_fail "exit status $E2E_STATUS after Discard, expected 1"
cmp -s "$2/samples/walk_curve.bvh" "$work/walk.bvh" || e2e_fail "Discard wrote the clip"
e2e_pass "drag, Ctrl+Z restores the picture; Escape asks; Cancel keeps the editor; Discard exits 1"
