#!/usr/bin/env bash
# Saves into a folder whose filesystem refuses chmod and chown (bindfs with
# --chmod-deny and --chown-deny, through FUSE): normalize --in-place replaces
# a file there and normalize --out makes new ones, as on any other folder.
# Skips with a message where FUSE or bindfs is not available.
# Arguments: kestrune-cli binary, project source dir.
set -u
cli=$1
source_dir=$2
skip() { echo "SKIP: $*"; exit 77; }
fail() { echo "FAIL: $*"; exit 1; }

[[ -c /dev/fuse ]] || skip "/dev/fuse is missing: FUSE is not available here"
command -v bindfs >/dev/null || skip "bindfs is not installed (scripts/lib/packages.sh installs it)"
unmount=$(command -v fusermount3 || command -v fusermount) || skip "no fusermount to unmount FUSE folders"

work=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-bindfs.XXXXXX")
mounted=""
cleanup() {
    [[ -n $mounted ]] && "$unmount" -u "$mounted" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
mkdir -p "$work/real" "$work/seen" "$work/expected"
sample=$source_dir/samples/walk_curve.bvh
{ cat "$sample"; printf '\n\n'; } >"$work/real/walk.bvh"
chmod 0640 "$work/real/walk.bvh"

bindfs --chmod-deny --chown-deny "$work/real" "$work/seen" 2>"$work/bindfs.log" ||
    skip "bindfs could not mount here: $(head -1 "$work/bindfs.log")"
mounted=$work/seen
if chmod 0600 "$work/seen/walk.bvh" 2>/dev/null; then fail "the fixture takes chmod: it tests nothing"; fi

"$cli" normalize --out "$work/expected" "$work/real/walk.bvh" >/dev/null || fail "normalize --out failed on a plain folder"
"$cli" normalize --in-place "$work/seen/walk.bvh" >"$work/in-place.log" 2>&1 ||
    fail "normalize --in-place failed where chmod is refused: $(cat "$work/in-place.log")"
cmp -s "$work/seen/walk.bvh" "$work/expected/walk.bvh" || fail "the file rewritten there is not what normalize writes"
[[ $(stat -c %a "$work/real/walk.bvh") == 640 ]] || fail "the file's mode changed: $(stat -c %a "$work/real/walk.bvh")"
"$cli" normalize --out "$work/seen/new" "$sample" >"$work/out.log" 2>&1 ||
    fail "normalize --out failed where chmod is refused: $(cat "$work/out.log")"
[[ -s $work/real/new/walk_curve.bvh ]] || fail "normalize --out made no file there"
leftovers=$(find "$work/real" -name '.*' -type f)
[[ -z $leftovers ]] || fail "temporaries left behind: $leftovers"
echo "PASS: saves where chmod and chown are refused"
