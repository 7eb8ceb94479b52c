// KeyboardShortcuts: keys that act anywhere in one top-level window, whatever has the focus.
#pragma once

#include <functional>
#include <vector>

class Fl_Window;

namespace kestrune {

// Keys that act anywhere in one top-level window, whichever of its widgets
// has the keyboard focus: a registered key press is taken before the focused
// widget sees it. Other windows (dialogs, the file chooser) are left alone.
class KeyboardShortcuts {
public:
    using Action = std::function<void()>;

    KeyboardShortcuts() = default;
    KeyboardShortcuts(const KeyboardShortcuts&) = delete;
    KeyboardShortcuts& operator=(const KeyboardShortcuts&) = delete;
    ~KeyboardShortcuts();

    // key is FLTK's key code (FL_Left, 'o', ' ' ...); modifiers is the exact
    // set of FL_SHIFT, FL_CTRL, FL_ALT and FL_META that must be held.
    void add(int key, int modifiers, Action action);
    // Runs the action bound to the key under these event-state bits.
    bool trigger(int key, int state) const;
    // Routes the key presses of the window and its subwindows through trigger.
    void install(Fl_Window* window);

private:
    struct Binding {
        int key;
        int modifiers;
        Action action;
    };
    std::vector<Binding> bindings_;
};

}  // namespace kestrune
