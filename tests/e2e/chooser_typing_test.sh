#!/usr/bin/env bash
# Types file names into the real file chooser as a user does, straight after
# it opens and at 0, 30 and 150 ms per key: names that the chooser completes
# and names it cannot, bare names of the folder shown and absolute paths into
# another folder, for Load and for Save As, into existing and new files.
# Each load reads the file named there; each Save As writes it, with .bvh
# added to a name without an extension.
# Arguments: kestrune binary, project source dir, shared dir.
here=$(dirname "$0")
source "$here/lib.sh"
source "$here/file_commands.sh"
e2e_init "$1"

work=$E2E_TMP/work
other=$E2E_TMP/other
home=$E2E_TMP/home
mkdir -p "$work" "$other" "$home"
cp "$2/samples/walk_curve.bvh" "$work/walk.bvh"
# Hidden files are not listed, so the chooser completes nothing of its name.
cp "$2/samples/turn_on_spot.bvh" "$work/.take.bvh"
cp "$2/samples/run_straight.bvh" "$other/clip.bvh"
HOME=$home e2e_start_watched "$work"

# Window position of the chooser's OK button.
CHOOSER_OK=(355 357)

# Clicks a file button and types TEXT into the chooser at DELAY ms per key:
# after the folder the name field opens with (end), over all of it (all),
# over its last folder, "work/" (folder), each then with Return; or over all
# of it once the list was moved to the other folder, then clicking OK (moved).
type_into_chooser() {
    local x=$1 y=$2 how=$3 delay=$4 text=$5
    e2e_click "$x" "$y"
    e2e_wait_window_matching "$CHOOSERS" 15
    e2e_wait_drawn 15
    case $how in
    all) e2e_key ctrl+a ;;
    folder) e2e_key BackSpace BackSpace BackSpace BackSpace BackSpace ;;
    moved)
        e2e_key ctrl+a
        xdotool type --delay "$delay" -- "$other"
        e2e_key Return ctrl+a
        ;;
    esac
    xdotool type --delay "$delay" -- "$text"
    if [[ $how == moved ]]; then e2e_click "${CHOOSER_OK[@]}"; else e2e_key Return; fi
    e2e_wait_until 10 eval '! e2e_find_window "$CHOOSERS"' ||
        e2e_fail "the file chooser did not close after typing $text ($how) at $delay ms per key"
}

# Answers the dialog titled TITLE with KEY.
answer_dialog() {
    e2e_wait_window "$1" 15
    e2e_key "$2"
    e2e_wait_until 10 eval '! e2e_find_window "$1"' || e2e_fail "the dialog \"$1\" did not close"
}

# One case per line: command, how the name is typed, the text typed (DELAY
# stands for the typing delay), the file it names, and what happens:
# read, missing (the load fails: an alert), written, replaced (after the
# question whether to replace it).
cases="
load   end    walk.bvh                   $work/walk.bvh             read
load   end    .take.bvh                  $work/.take.bvh            read
load   all    $other/clip.bvh            $other/clip.bvh            read
load   folder other/clip.bvh             $other/clip.bvh            read
load   all    $other/noneDELAY.bvh       $other/noneDELAY.bvh       missing
load   moved  clip.bvh                   $other/clip.bvh            read
save   end    zzDELAY.bvh                $work/zzDELAY.bvh          written
save   end    waDELAY                    $work/waDELAY.bvh          written
save   all    $other/newDELAY.bvh        $other/newDELAY.bvh        written
save   folder other/nDELAY               $other/nDELAY.bvh          written
save   folder other/clip.bvh             $other/clip.bvh            replaced
save   moved  ~/hDELAY.bvh               $home/hDELAY.bvh           written
"

check_case() {
    local command=$1 how=$2 delay=$3 text=$4 file=$5 outcome=$6
    local button=("${LOAD_BUTTON[@]}") line
    [[ $command == save ]] && button=("${SAVE_AS_BUTTON[@]}")
    case $outcome in
    read) line="Beginning to read in BVH file: $file" ;;
    missing) line="Can't open file: $file" ;;
    *) line="Writing to Filename: $file was successful!" ;;
    esac
    local before reads
    before=$(e2e_count_output "$line")
    reads=$(e2e_count_output "File read in Succesful!")
    type_into_chooser "${button[@]}" "$how" "$delay" "$text"
    case $outcome in
    missing) answer_dialog Error Return ;;
    replaced) answer_dialog "Replace File" r ;;
    esac
    e2e_wait_main
    e2e_wait_until 15 eval '(( $(e2e_count_output "$line") > before ))' ||
        e2e_fail "$command of $text ($how) at $delay ms per key did not name $file: $(tail -n 3 "$E2E_STDOUT" | tr '\n' ' ')"
    [[ $outcome == read ]] && e2e_wait_output_after "File read in Succesful!" "$reads"
    [[ $outcome == written || $outcome == replaced ]] && [[ ! -r $file ]] &&
        e2e_fail "$command of $text ($how) at $delay ms per key wrote no $file"
    return 0
}

for delay in 0 30 150; do
    while read -r command how text file outcome; do
        [[ -n $command ]] || continue
        check_case "$command" "$how" "$delay" "${text//DELAY/$delay}" "${file//DELAY/$delay}" "$outcome"
    done <<<"$cases"
done

cmp -s "$2/samples/walk_curve.bvh" "$work/walk.bvh" || e2e_fail "a Save As wrote over the file loaded"
[[ -z $(ls "$work" | grep -v -e '^walk\.bvh$' -e '^zz[0-9]*\.bvh$' -e '^wa[0-9]*\.bvh$') ]] ||
    e2e_fail "files saved where none was named: $(ls "$work" | tr '\n' ' ')"

e2e_key Escape
e2e_wait_exit 15
e2e_pass "names and paths typed into the file chooser at 0, 30 and 150 ms per key load and save the files named"
