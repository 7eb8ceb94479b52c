#include "app/KeyboardShortcuts.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <algorithm>

namespace {
constexpr int kModifierMask = FL_SHIFT | FL_CTRL | FL_ALT | FL_META;

struct Installed {
    Fl_Window* window;
    const KeyboardShortcuts* keys;
};

std::vector<Installed>& installed() {
    static std::vector<Installed> all;
    return all;
}

int dispatchEvent(int event, Fl_Window* window) {
    // A modal dialog or a menu holding the events keeps its keys.
    if (event == FL_KEYBOARD && window && !Fl::grab() && !Fl::modal()) {
        Fl_Window* top = window->top_window();
        for (const Installed& entry : installed())
            if (entry.window == top && entry.keys->trigger(Fl::event_key(), Fl::event_state()))
                return 1;
    }
    return Fl::handle_(event, window);
}
}  // namespace

KeyboardShortcuts::~KeyboardShortcuts() {
    std::erase_if(installed(), [this](const Installed& entry) { return entry.keys == this; });
}

void KeyboardShortcuts::add(int key, int modifiers, Action action) {
    bindings.push_back({key, modifiers & kModifierMask, std::move(action)});
}

bool KeyboardShortcuts::trigger(int key, int state) const {
    const int held = state & kModifierMask;
    const auto found = std::find_if(bindings.begin(), bindings.end(), [&](const Binding& b) {
        return b.key == key && b.modifiers == held;
    });
    if (found == bindings.end()) return false;
    found->action();
    return true;
}

void KeyboardShortcuts::install(Fl_Window* window) {
    installed().push_back({window, this});
    Fl::event_dispatch(dispatchEvent);
}
