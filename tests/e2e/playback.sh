# Helpers for end-to-end tests of playback; source after lib.sh.

# Main window positions (window coordinates) of the "Run" button, the inside
# of its light, and the frame slider (its value box and its track).
RUN_BUTTON=(815 747)
RUN_LIGHT=(781 743 4 7)
FRAME_SLIDER=(95 728 475 20)

# The frame slider's knob, as FLTK draws a horizontal value slider: its track
# starts 35 + 2 pixels right of the slider and is 475 - 35 - 4 = 436 pixels
# wide; the 13-pixel knob's left edge lies round(value / last * 423) pixels
# into it. Row 733 crosses the knob above the groove.
SLIDER_TRACK_X=132
SLIDER_TRACK_W=436
SLIDER_KNOB_TRAVEL=423
SLIDER_ROW=733

# Reads the frame the slider shows from a screenshot, for a clip whose last
# frame is LAST: sets SLIDER_FRAME (to a tenth) and SLIDER_SEEN_FROM and
# SLIDER_SEEN_TO, the times (seconds) between which the screenshot was taken.
e2e_read_slider() {  # e2e_read_slider LAST
    local shot=$E2E_TMP/slider.png
    SLIDER_SEEN_FROM=$EPOCHREALTIME
    e2e_screenshot "$shot" || e2e_fail "no screenshot of the frame slider"
    SLIDER_SEEN_TO=$EPOCHREALTIME
    SLIDER_FRAME=$(convert "$shot" -crop "${SLIDER_TRACK_W}x1+${SLIDER_TRACK_X}+${SLIDER_ROW}" +repage \
            -depth 8 rgb:- | od -An -v -tu1 -w3 |
        awk -v last="$1" -v travel="$SLIDER_KNOB_TRAVEL" '
            { pixel[NR] = $0; count[$0]++ }
            END {
                for (colour in count) if (count[colour] > most) { most = count[colour]; track = colour }
                for (i = 1; i <= NR; i++) if (pixel[i] != track) { printf "%.1f\n", (i - 1) / travel * last; exit }
            }')
    [[ -n $SLIDER_FRAME ]] || e2e_fail "no knob found on the frame slider"
}

# Succeeds once the slider shows a frame other than FRAME.
e2e_slider_left() {  # e2e_slider_left LAST FRAME
    e2e_read_slider "$1"
    [[ $SLIDER_FRAME != "$2" ]]
}
