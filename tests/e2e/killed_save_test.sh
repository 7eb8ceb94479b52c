#!/usr/bin/env bash
# Kills the real editor, and then kestrune-cli normalize --in-place, in the
# middle of saving a large clip: strace kills each when it first syncs the
# temporary beside the clip, which then holds the new text while the old file
# is not yet replaced. The old file is whole each time, and the next save
# removes the temporary the killed one left behind.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
e2e_init "$1"
cli=$(dirname "$1")/../cli/kestrune-cli
[[ -x $cli ]] || e2e_fail "kestrune-cli not found beside the editor: $cli"

work=$E2E_TMP/work
mkdir -p "$work"
# About 110 MB: the walk's 240 frames over and over.
python3 - "$2/samples/walk_curve.bvh" "$work/big.bvh" <<'PY'
import sys
text = open(sys.argv[1]).read()
head, motion = text.split("MOTION\n", 1)
lines = motion.splitlines()[2:]
frames = [l for l in lines if l.strip()]
count = 200_000
with open(sys.argv[2], "w") as out:
    out.write(head + "MOTION\nFrames: %d\nFrame Time: 0.0333333\n" % count)
    for i in range(count):
        out.write(frames[i % len(frames)] + "\n")
PY
original=$(sha256sum <"$work/big.bvh")
"$cli" normalize --out "$work/expected" "$work/big.bvh" >/dev/null || e2e_fail "normalize --out failed"

temporaries() { find "$work" -maxdepth 1 -name '.big.bvh.*' -type f; }

# The command after it, run under strace, which kills it (SIGKILL) at its
# first fsync: once a save has written the whole temporary, before the rename.
killed_at_first_sync=(strace -f -qq -o /dev/null -e trace=fsync -e inject=fsync:signal=SIGKILL)
"${killed_at_first_sync[@]}" true || e2e_fail "strace cannot run a program here (ptrace refused?)"

# The old file is whole, and the killed save's temporary, holding text, is
# still there.
check_after_kill() {
    local who=$1 stray
    stray=$(temporaries)
    [[ $(sha256sum <"$work/big.bvh") == "$original" ]] || e2e_fail "$who killed mid-save: the old file is not whole"
    [[ -n $stray && $(wc -l <<<"$stray") == 1 ]] || e2e_fail "$who killed mid-save left not one temporary: ${stray:-none}"
    [[ -s $stray ]] || e2e_fail "$who killed mid-save left an empty temporary: the kill came too early to test anything"
}

start_editor_with_big_clip() {  # start_editor_with_big_clip [ARG...]: $E2E_BIN ARG... big.bvh
    : >"$E2E_STDOUT"
    e2e_start_program "$work" "$@" big.bvh
    e2e_wait_main 120
    e2e_wait_output "Finish inserting into Path" 120
    e2e_focus
}

# The editor, killed while Ctrl+S saves.
editor=$E2E_BIN
E2E_BIN=${killed_at_first_sync[0]}
start_editor_with_big_clip "${killed_at_first_sync[@]:1}" "$editor"
E2E_BIN=$editor
e2e_key ctrl+s
for _ in $(seq 1200); do e2e_running || break; sleep 0.1; done
e2e_running && e2e_fail "the editor was not killed at its save's sync"
wait "$E2E_PID" 2>/dev/null
E2E_PID=""
check_after_kill "the editor"

# The next save of the editor removes the stray temporary.
start_editor_with_big_clip
e2e_key ctrl+s
e2e_wait_output "big.bvh was successful!" 120
[[ -z $(temporaries) ]] || e2e_fail "the next save left temporaries: $(temporaries)"
# The editor writes the root as drawn, re-laid along its path: not always
# normalize's digits, but every frame of a clean file.
"$cli" check "$work/big.bvh" >"$E2E_TMP/check.log" || e2e_fail "the editor's save is not clean: $(head -3 "$E2E_TMP/check.log")"
grep -qx "Frames: 200000" "$work/big.bvh" || e2e_fail "the editor's save does not hold 200000 frames"
e2e_stop
cp "$work/expected/big.bvh" "$work/big.bvh"
original=$(sha256sum <"$work/big.bvh")

# kestrune-cli normalize --in-place, killed while it writes.
"${killed_at_first_sync[@]}" "$cli" normalize --in-place "$work/big.bvh" >/dev/null 2>&1
check_after_kill "normalize --in-place"
"$cli" normalize --in-place "$work/big.bvh" >/dev/null || e2e_fail "normalize --in-place failed after the kill"
[[ -z $(temporaries) ]] || e2e_fail "the next normalize left temporaries: $(temporaries)"
cmp -s "$work/big.bvh" "$work/expected/big.bvh" || e2e_fail "the file normalized again is not whole"
e2e_pass "killed saves of the editor and of normalize --in-place kept the old file whole"
