#!/usr/bin/python3
"""What is drawn into an X window, for tests that must know that a picture
was redrawn before they look at it.

    redraws.py watch WINDOW_ID OUTPUT
        Writes the line "ready" to OUTPUT once the watch is in place, then one
        line "X Y W H" (window coordinates) for every area drawn into the
        window or its subwindows, as the X server's Damage extension reports
        it, until the window is destroyed or the display closes.
    redraws.py expose WINDOW_ID
        Covers the window with another one for a moment, so that the program
        receives the exposure events an uncovered window gets and redraws it.
"""
import sys

from Xlib import X, display
from Xlib.ext import damage


def watch(window_id, output):
    screen = display.Display()
    screen.damage_query_version()
    window = screen.create_resource_object("window", window_id)
    window.change_attributes(event_mask=X.StructureNotifyMask)
    watched = window.damage_create(damage.DamageReportRawRectangles)  # noqa: F841 (kept alive)
    screen.sync()
    while screen.pending_events():  # the report of the whole window as new
        screen.next_event()
    output.write("ready\n")
    output.flush()
    while True:
        event = screen.next_event()
        # The library registers its own copy of the event class: compare names.
        if type(event).__name__ == "DamageNotify":
            a = event.area
            output.write(f"{a.x} {a.y} {a.width} {a.height}\n")
            output.flush()
        elif event.type == X.DestroyNotify:
            return


def expose(window_id):
    screen = display.Display()
    target = screen.create_resource_object("window", window_id)
    geometry = target.get_geometry()
    origin = target.translate_coords(screen.screen().root, 0, 0)
    cover = screen.screen().root.create_window(
        -origin.x, -origin.y, geometry.width, geometry.height, 0, X.CopyFromParent,
        override_redirect=True, event_mask=X.ExposureMask)
    cover.map()
    while screen.next_event().type != X.Expose:
        pass
    cover.destroy()
    screen.sync()


def main():
    command, window_id = sys.argv[1], int(sys.argv[2], 0)
    if command == "expose":
        expose(window_id)
        return
    with open(sys.argv[3], "a", encoding="ascii") as output:
        try:
            watch(window_id, output)
        except Exception:  # the window or the display went away
            pass


if __name__ == "__main__":
    main()
