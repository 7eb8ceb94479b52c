# Helpers for end-to-end tests of the file commands; source after lib.sh.

# Main window positions (window coordinates) of the three file buttons.
LOAD_BUTTON=(952 210)
SAVE_BUTTON=(952 242)
SAVE_AS_BUTTON=(952 272)

# The titles of the Load and the Save As chooser.
CHOOSERS='(Pick a BVH File|Save BVH File As)'

# Clicks a file button and answers the real file chooser with a bare file
# name of the program's folder, then gives the main window the focus again.
e2e_choose_file() {
    local x=$1 y=$2 name=$3
    e2e_click "$x" "$y"
    e2e_wait_window_matching "$CHOOSERS" 15
    e2e_wait_drawn 15
    e2e_key End
    e2e_type "$name"
    e2e_key Return
    e2e_wait_until 10 eval '! e2e_find_window "$CHOOSERS"' ||
        e2e_fail "the file chooser did not close after choosing $name"
    e2e_wait_main
}

# Number of lines of the program's standard output that contain TEXT.
e2e_count_output() {
    grep -cF -- "$1" "$E2E_STDOUT"
}

# Waits until TEXT has been printed more than COUNT times.
e2e_wait_output_after() {
    local text=$1 count=$2 seconds=${3:-30}
    e2e_wait_until "$seconds" eval '(( $(e2e_count_output "$text") > count ))' ||
        e2e_fail "no new output line containing \"$text\" within $seconds s"
}
