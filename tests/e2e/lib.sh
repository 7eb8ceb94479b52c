# Helpers for end-to-end tests: the real kestrune program under its own Xvfb,
# driven with xdotool, watched through its output and screenshots.
#
# Source it from a test script (bash), then:
#
#   e2e_init BINARY             Remember the program, make a scratch folder
#                               ($E2E_TMP) and install the clean-up trap that
#                               stops the program and Xvfb on any exit.
#   e2e_start_xvfb              Start Xvfb (1280x1024x24) on a free display,
#                               wait until a client can open it (a new server
#                               up to three times) and export DISPLAY. Called
#                               by e2e_start_program.
#   e2e_start_program [DIR [ARG...]]
#                               Start the program (in DIR, else the current
#                               folder; with the arguments ARG) with stdout in
#                               $E2E_STDOUT (the program
#                               writes it line by line) and stderr in
#                               $E2E_STDERR; sets $E2E_PID.
#   e2e_start_watched DIR       Start the program in DIR, wait until its main
#                               window ($E2E_TITLE) is drawn and watch its
#                               redraws.
#   e2e_wait_window TITLE [S]   Wait up to S seconds (default 30) for a window
#                               with exactly this title, focus it and set
#                               $E2E_WID. Fails the test on timeout.
#   e2e_wait_window_matching REGEX [S]
#                               The same for a window whose title matches the
#                               extended regular expression REGEX.
#   e2e_wait_main [S]           Wait for the main window, whatever its title
#                               tells ("Kestrune", "walk.bvh — Kestrune",
#                               "*walk.bvh — Kestrune").
#   e2e_title                   Print the title of the window $E2E_WID.
#   e2e_focus                   Give the window the keyboard focus (xdotool
#                               types nowhere without it: there is no window
#                               manager).
#   e2e_click X Y [BUTTON]      Click at window-relative coordinates.
#   e2e_drag X1 Y1 X2 Y2 [BUTTON] [MODIFIER]
#                               Press at (X1, Y1), move in steps to (X2, Y2),
#                               release; MODIFIER (e.g. ctrl) is held throughout.
#                               Each step waits for the redraw it causes
#                               (needs e2e_watch_redraws).
#   e2e_type TEXT               Type text into the focused widget.
#   e2e_key KEY...              Press keys (xdotool names: Return, Escape, End,
#                               ctrl+s ...).
#   e2e_screenshot FILE         Save a PNG of the program's window.
#   e2e_region_hash X Y W H     Print a hash of the pixels of a window-relative
#                               rectangle, to tell whether that area changed.
#   e2e_wait_drawn [S]          Wait up to S seconds (default 30) until the
#                               window $E2E_WID shows a drawn picture (more
#                               than a few colours).
#   e2e_watch_redraws           Log every area drawn into the window $E2E_WID
#                               (the main window) from now on.
#   e2e_redraws X Y W H         Print how many drawings so far touched that
#                               window-relative rectangle.
#   e2e_wait_redraw X Y W H N [S]
#                               Wait until more than N drawings touched it.
#   e2e_fresh_hash X Y W H      Print the hash of the rectangle as the program
#                               draws it now: the main window is uncovered
#                               anew, and the hash taken once that redraw is
#                               on screen and two screenshots agree.
#   e2e_wait_output TEXT [S]    Wait up to S seconds (default 30) for a line of
#                               stdout containing TEXT (fixed string).
#   e2e_wait_until S CMD...     Retry CMD every 0.2 s until it succeeds or S
#                               seconds passed; returns CMD's last status.
#   e2e_running                 Succeeds while the program is alive.
#   e2e_wait_exit [S]           Wait up to S seconds (default 30) for the
#                               program to end; sets $E2E_STATUS. Fails the
#                               test if it does not end.
#   e2e_stop                    Kill the program (if running) and Xvfb.
#   e2e_fail MESSAGE            Print MESSAGE, the program's output tails and
#                               the scratch folder, then exit 1.
#   e2e_pass [MESSAGE]          Print "PASS" (and MESSAGE) and exit 0.
#   e2e_skip MESSAGE            Print "SKIP: MESSAGE" and exit 77, which ctest
#                               reports as skipped; with CI set, fail instead.
#
# The main window's title while no clip is loaded: $E2E_TITLE.
# Screenshots and output stay in $E2E_TMP when a test fails; it is removed on
# success.

E2E_TITLE="Kestrune"
E2E_LIB=$(dirname "${BASH_SOURCE[0]}")
E2E_BIN=""
E2E_TMP=""
E2E_PID=""
E2E_XVFB_PID=""
E2E_WID=""
E2E_STATUS=""
E2E_FAILED=0
E2E_MAIN_WID=""
E2E_WHOLE=(0 0 100000 100000)
E2E_REDRAWS=""
E2E_REDRAWS_PID=""

e2e_init() {
    E2E_BIN=$1
    [[ -x $E2E_BIN ]] || { echo "e2e: program not found: $E2E_BIN" >&2; exit 1; }
    for tool in Xvfb xdpyinfo xdotool import convert; do
        command -v "$tool" >/dev/null || { echo "e2e: $tool is not installed" >&2; exit 1; }
    done
    /usr/bin/python3 -c 'import Xlib.ext.damage' 2>/dev/null ||
        { echo "e2e: python3-xlib is not installed" >&2; exit 1; }
    E2E_TMP=$(mktemp -d "${TMPDIR:-/tmp}/kestrune-e2e.XXXXXX")
    E2E_STDOUT=$E2E_TMP/stdout
    E2E_STDERR=$E2E_TMP/stderr
    E2E_REDRAWS=$E2E_TMP/redraws
    trap e2e_cleanup EXIT
    trap 'exit 130' INT TERM
}

e2e_cleanup() {
    local status=$?
    e2e_stop
    if [[ ($status -eq 0 || $status -eq 77) && $E2E_FAILED -eq 0 ]]; then
        rm -rf "$E2E_TMP"
    else
        echo "e2e: output and screenshots kept in $E2E_TMP" >&2
    fi
}

e2e_start_xvfb() {
    # A server that reported its display can still refuse clients (seen once
    # under a loaded parallel run): only a display a client has opened counts.
    local attempt
    for ((attempt = 1; attempt <= 3; attempt++)); do
        e2e_launch_xvfb
        e2e_wait_until 5 xdpyinfo -display "$DISPLAY" >/dev/null 2>&1 && return 0
        echo "e2e: Xvfb on $DISPLAY takes no clients (attempt $attempt)" >&2
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
        E2E_XVFB_PID=""
    done
    e2e_fail "Xvfb took no clients"
}

e2e_launch_xvfb() {
    local fdfile=$E2E_TMP/display
    : >"$fdfile"
    # -displayfd lets the server pick a free display and report its number.
    # -noreset: by default the server resets when its last client leaves,
    # and a client connecting meanwhile is turned away (about 1 in 100 of
    # immediate reconnections here), as the program would be after the
    # xdpyinfo check below.
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp -noreset \
        3>"$fdfile" 2>>"$E2E_TMP/xvfb.log" &
    E2E_XVFB_PID=$!
    local i
    for ((i = 0; i < 100; i++)); do
        [[ -s $fdfile ]] && break
        kill -0 "$E2E_XVFB_PID" 2>/dev/null || e2e_fail "Xvfb did not start"
        sleep 0.1
    done
    [[ -s $fdfile ]] || e2e_fail "Xvfb reported no display"
    export DISPLAY=":$(tr -d '[:space:]' <"$fdfile")"
}

e2e_start_program() {
    local dir=${1:-.}
    (($# == 0)) || shift
    [[ -n $DISPLAY && -n $E2E_XVFB_PID ]] || e2e_start_xvfb
    # The program sets line buffering on its standard output itself.
    (cd "$dir" && exec "$E2E_BIN" "$@" >"$E2E_STDOUT" 2>"$E2E_STDERR") &
    E2E_PID=$!
}

e2e_start_watched() {
    e2e_start_program "$1"
    e2e_wait_window "$E2E_TITLE"
    e2e_wait_drawn
    e2e_watch_redraws
}

e2e_running() {
    [[ -n $E2E_PID && -r /proc/$E2E_PID/stat ]] || return 1
    # A zombie has ended but is not yet reaped.
    local state
    state=$(sed 's/^.*) //' "/proc/$E2E_PID/stat" | cut -d' ' -f1)
    [[ $state != Z ]]
}

e2e_wait_until() {
    local seconds=$1
    shift
    local deadline=$((SECONDS + seconds))
    until "$@"; do
        ((SECONDS < deadline)) || return 1
        sleep 0.2
    done
}

e2e_find_window() {
    E2E_WID=$(xdotool search --onlyvisible --name "^${1}\$" 2>/dev/null | head -n1)
    [[ -n $E2E_WID ]]
}

e2e_window_or_end() {
    e2e_find_window "$1" || ! e2e_running
}

e2e_wait_window() {
    # xdotool matches a regular expression: escape the title's special signs.
    e2e_wait_window_matching "$(printf '%s' "$1" | sed 's/[][\.*^$+?(){}|/]/\\&/g')" "${2:-30}"
}

e2e_wait_window_matching() {
    local pattern=$1 seconds=${2:-30}
    e2e_wait_until "$seconds" e2e_window_or_end "$pattern" ||
        e2e_fail "no window titled \"$pattern\" within $seconds s"
    [[ -n $E2E_WID ]] || { e2e_wait_exit 1; e2e_fail "the program ended with status $E2E_STATUS before its window appeared"; }
    e2e_focus
}

e2e_wait_main() {
    e2e_wait_window_matching '(.* )?Kestrune' "${1:-30}"
}

e2e_title() {
    xdotool getwindowname "$E2E_WID"
}

e2e_focus() {
    xdotool windowfocus --sync "$E2E_WID" || e2e_fail "could not focus window $E2E_WID"
}

e2e_click() {
    xdotool mousemove --window "$E2E_WID" "$1" "$2" click "${3:-1}"
}

e2e_drag() {
    local x1=$1 y1=$2 x2=$3 y2=$4 button=${5:-1} modifier=${6:-}
    local steps=10 i
    xdotool mousemove --window "$E2E_WID" "$x1" "$y1"
    [[ -n $modifier ]] && xdotool keydown "$modifier"
    # Each step waits for the picture it causes, as a hand on a mouse would:
    # the program sees the press and every move apart, whatever the load.
    [[ -n $E2E_REDRAWS_PID ]] || e2e_fail "e2e_drag needs e2e_watch_redraws"
    local drawn
    drawn=$(e2e_redraws "${E2E_WHOLE[@]}")
    xdotool mousedown "$button"
    for ((i = 1; i <= steps; i++)); do
        e2e_wait_redraw "${E2E_WHOLE[@]}" "$drawn" 15
        drawn=$(e2e_redraws "${E2E_WHOLE[@]}")
        xdotool mousemove --window "$E2E_WID" \
            $((x1 + (x2 - x1) * i / steps)) $((y1 + (y2 - y1) * i / steps))
    done
    e2e_wait_redraw "${E2E_WHOLE[@]}" "$drawn" 15
    xdotool mouseup "$button"
    [[ -n $modifier ]] && xdotool keyup "$modifier"
    return 0
}

e2e_type() {
    e2e_focus
    xdotool type --delay 30 -- "$1"
}

e2e_key() {
    e2e_focus
    xdotool key --delay 50 "$@"
}

e2e_screenshot() {
    import -display "$DISPLAY" -window "$E2E_WID" "$1"
}

e2e_region_hash() {
    local shot=$E2E_TMP/region.png
    e2e_screenshot "$shot" || return 1
    convert "$shot" -crop "${3}x${4}+${1}+${2}" +repage rgb:- | md5sum | cut -d' ' -f1
}

e2e_colour_count() {
    import -display "$DISPLAY" -window "$E2E_WID" -format '%k' info: 2>/dev/null
}

e2e_wait_drawn() {
    e2e_wait_until "${1:-30}" eval '(( $(e2e_colour_count || echo 0) > 8 ))' ||
        e2e_fail "window $E2E_WID was not drawn within ${1:-30} s"
}

e2e_watch_redraws() {
    E2E_MAIN_WID=$E2E_WID
    /usr/bin/python3 "$E2E_LIB/redraws.py" watch "$E2E_WID" "$E2E_REDRAWS" &
    E2E_REDRAWS_PID=$!
    e2e_wait_until 15 grep -qsx ready "$E2E_REDRAWS" || e2e_fail "the redraw watch did not start"
}

e2e_redraws() {
    awk -v x="$1" -v y="$2" -v w="$3" -v h="$4" \
        'NF == 4 && $1 < x + w && x < $1 + $3 && $2 < y + h && y < $2 + $4 { n++ } END { print n + 0 }' \
        "$E2E_REDRAWS"
}

e2e_wait_redraw() {
    local x=$1 y=$2 w=$3 h=$4 count=$5 seconds=${6:-30}
    e2e_wait_until "$seconds" eval '(( $(e2e_redraws "$x" "$y" "$w" "$h") > count ))' ||
        e2e_fail "the area $w x $h at ($x, $y) was not redrawn within $seconds s"
}

e2e_fresh_hash() {
    local before previous hash
    before=$(e2e_redraws "$@")
    /usr/bin/python3 "$E2E_LIB/redraws.py" expose "$E2E_MAIN_WID" || e2e_fail "could not uncover the window"
    e2e_wait_redraw "$@" "$before"
    local wid=$E2E_WID
    E2E_WID=$E2E_MAIN_WID
    local tries=0
    hash=$(e2e_region_hash "$@")
    until [[ $hash == "$previous" ]]; do
        ((++tries < 50)) || e2e_fail "the area $3 x $4 at ($1, $2) does not settle"
        previous=$hash
        hash=$(e2e_region_hash "$@")
    done
    E2E_WID=$wid
    echo "$hash"
}

e2e_wait_output() {
    local text=$1 seconds=${2:-30}
    e2e_wait_until "$seconds" grep -qF -- "$text" "$E2E_STDOUT" ||
        e2e_fail "no output line containing \"$text\" within $seconds s"
}

e2e_wait_exit() {
    local seconds=${1:-30}
    e2e_wait_until "$seconds" eval '! e2e_running' ||
        e2e_fail "the program did not end within $seconds s"
    wait "$E2E_PID"
    E2E_STATUS=$?
    E2E_PID=""
}

e2e_stop() {
    if [[ -n $E2E_REDRAWS_PID ]]; then
        kill "$E2E_REDRAWS_PID" 2>/dev/null
        wait "$E2E_REDRAWS_PID" 2>/dev/null
        E2E_REDRAWS_PID=""
    fi
    if [[ -n $E2E_PID ]]; then
        kill "$E2E_PID" 2>/dev/null
        wait "$E2E_PID" 2>/dev/null
        E2E_PID=""
    fi
    if [[ -n $E2E_XVFB_PID ]]; then
        kill "$E2E_XVFB_PID" 2>/dev/null
        wait "$E2E_XVFB_PID" 2>/dev/null
        E2E_XVFB_PID=""
    fi
    return 0
}

e2e_fail() {
    E2E_FAILED=1
    echo "FAIL: $*" >&2
    if [[ -n $E2E_TMP ]]; then
        echo "--- program stdout (tail) ---" >&2
        tail -n 20 "$E2E_STDOUT" >&2 2>/dev/null
        echo "--- program stderr (tail) ---" >&2
        tail -n 20 "$E2E_STDERR" >&2 2>/dev/null
    fi
    exit 1
}

e2e_skip() {
    [[ -z ${CI:-} ]] || e2e_fail "$1 (CI is set: nothing may be skipped)"
    echo "SKIP: $1"
    exit 77
}

e2e_pass() {
    echo "PASS${1:+: $1}"
    exit 0
}
