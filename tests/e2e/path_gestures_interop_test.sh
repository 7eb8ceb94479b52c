#!/usr/bin/env bash
# The path gestures on a shared capture in the real program: an Alt drag
# moves the whole path, an Alt+Shift drag turns it, Shift+click selects two
# points that one drag moves together, a double-click on the curve inserts a
# point, Delete removes the selected one and P draws a new route. After each
# the clip is saved under a new name (and the edit undone), and three.js's
# BVHLoader reads the file for the check of its root path.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
e2e_init "$1"
geometry() { python3 "$here/view_geometry.py" "$@"; }
check() { python3 "$here/saved_paths.py" "$@" || e2e_fail "the $1 check of the saved file failed"; }

capture=$3/data/bvh/figure8_walk.bvh
[[ -r $capture ]] || e2e_skip "shared capture not found: $capture"
[[ -r $2/tests/interop/node_modules/three/package.json ]] && command -v node >/dev/null ||
    e2e_skip "three.js is not installed: run npm ci in tests/interop"
work=$E2E_TMP/work
mkdir -p "$work"
cp "$capture" "$work/walk.bvh"
adjust_offsets=(970 367)
adjust_rotation=(970 397)

e2e_start_watched "$work"
e2e_choose_file "${LOAD_BUTTON[@]}" walk.bvh
e2e_wait_output "Finish inserting into Path"
E2E_CLIP="$work/walk.bvh"
export E2E_CLIP

# Path point i of 10 is sampled at frame i x (1064 / 9) = 118 i.
point() { geometry roots "$work/walk.bvh" $((118 * $1)); }
screen_of_point() { read -r px py pz < <(point "$1") && geometry project "$px" "$py" "$pz"; }
saves=0
save_as() {
    e2e_choose_file "${SAVE_AS_BUTTON[@]}" "$1"
    e2e_wait_output_after "$1 was successful!" 0
    saves=$((saves + 1))
}
undo() {
    e2e_key ctrl+z
    e2e_wait_until 10 eval '[[ $(e2e_title) == walk.bvh* || $(e2e_title) == \*"$1"* ]]'
}
shift_click() {
    xdotool mousemove --window "$E2E_WID" "$1" "$2" keydown shift click 1 keyup shift
}

# Alt drag: the whole motion moves by the drag's step on the point's plane.
read -r px py pz < <(point 5)
read -r x1 y1 < <(geometry project "$px" "$py" "$pz")
read -r qx _ qz < <(geometry drop $((x1 + 100)) $((y1 - 30)) "$py")
e2e_drag "$x1" "$y1" $((x1 + 100)) $((y1 - 30)) 1 alt
save_as moved.bvh
check moved "$work/walk.bvh" "$work/moved.bvh" "$(awk "BEGIN { print $qx - $px }")" \
    "$(awk "BEGIN { print $qz - $pz }")"
undo moved.bvh

# Alt+Shift drag: turned about the path's centre.
e2e_drag "$x1" "$y1" "$x1" $((y1 + 80)) 1 alt+shift
save_as turned.bvh
check turned "$work/walk.bvh" "$work/turned.bvh"
undo turned.bvh

# Shift selection: points 3 and 6 move together with one drag of point 6.
read -r ax ay < <(screen_of_point 3)
e2e_click "$ax" "$ay"
read -r px py pz < <(point 6)
read -r x1 y1 < <(geometry project "$px" "$py" "$pz")
shift_click "$x1" "$y1"
read -r qx _ qz < <(geometry drop $((x1 + 80)) "$y1" "$py")
e2e_drag "$x1" "$y1" $((x1 + 80)) "$y1"
save_as selected.bvh
check followed "$work/walk.bvh" "$work/selected.bvh" "$(awk "BEGIN { print $qx - $px }")" \
    "$(awk "BEGIN { print $qz - $pz }")" 354 708
undo selected.bvh

# Without the Adjust switches the root runs on the curve (the figure's root
# OFFSET is not turned with the path): a double-click on the curve between
# points 3 and 4 inserts a point there without moving the curve, though the
# frames are laid along it anew.
e2e_click "${adjust_offsets[@]}"
e2e_click "${adjust_rotation[@]}"
save_as curve.bvh
read -r curve_x curve_y curve_z < <(for i in 2 3 4 5; do point $i; done |
    awk '{ w = (NR == 1 || NR == 4) ? 1 : 23; x += w * $1; y += w * $2; z += w * $3 }
         END { printf "%.9g %.9g %.9g\n", x / 48, y / 48, z / 48 }')
read -r cx cy < <(geometry project "$curve_x" "$curve_y" "$curve_z")
xdotool mousemove --window "$E2E_WID" "$cx" "$cy" click --repeat 2 --delay 60 1
e2e_wait_until 10 eval '[[ $(e2e_title) == \*curve.bvh* ]]' || e2e_fail "the double-click on the curve made no edit"
save_as inserted.bvh
check along "$work/curve.bvh" "$work/inserted.bvh"
undo inserted.bvh

# Delete: the selected point 4 goes, the curve is refitted to the others.
read -r dx dy < <(screen_of_point 4)
e2e_click "$dx" "$dy"
e2e_key Delete
save_as deleted.bvh
check reshaped "$work/curve.bvh" "$work/deleted.bvh"
undo deleted.bvh

# P, then a straight drag on the floor: the new route.
read -r rax _ raz < <(geometry drop 250 620 0)
read -r rbx _ rbz < <(geometry drop 700 560 0)
e2e_key p
e2e_drag 250 620 700 560
save_as drawn.bvh
check route "$work/drawn.bvh" "$rax" "$raz" "$rbx" "$rbz"

e2e_pass "whole-path move and turn, Shift selection, insert, Delete and a drawn route, each saved and read by three.js"
