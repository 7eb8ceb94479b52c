#!/usr/bin/env bash
# Another program replaces the clip's file while the editor is in the
# background: when the editor's window gets the focus back it offers to load
# the file again ("Load Again" loads it), and it does not ask again for the
# same change.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
e2e_init "$1"
samples=$2/samples
work=$E2E_TMP/work
mkdir -p "$work"
cp "$samples/walk_curve.bvh" "$work/walk.bvh"
question="File Changed on Disk"

# The focus goes to no window at all, as when the user works in another program.
focus_elsewhere() {
    /usr/bin/python3 -c 'from Xlib import X, display
d = display.Display()
d.set_input_focus(X.NONE, X.RevertToNone, X.CurrentTime)
d.sync()'
}
come_back() {
    focus_elsewhere
    sleep 0.3
    e2e_wait_main
}

e2e_start_program "$work" walk.bvh
e2e_wait_main
e2e_wait_output " Number of Frames: 240"
come_back
sleep 1
e2e_find_window "$question" && e2e_fail "asked though the file is as it was loaded"

focus_elsewhere
cp "$samples/run_straight.bvh" "$work/other.bvh"
mv "$work/other.bvh" "$work/walk.bvh"
e2e_wait_main
e2e_wait_window "$question" 15
e2e_key l
e2e_wait_output " Number of Frames: 180" 15
e2e_wait_until 10 eval "! e2e_find_window '$question'" || e2e_fail "the question did not close"

come_back
sleep 1
e2e_find_window "$question" && e2e_fail "asked again about the change it loaded"
e2e_running || e2e_fail "the editor ended"
e2e_pass "the changed file was offered and loaded again once"
