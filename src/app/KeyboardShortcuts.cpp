// The event dispatch that hands a window's key presses to its shortcuts before the focused widget.
#include "app/KeyboardShortcuts.h"

#include <FL/Fl.H>
#include <FL/Fl_Input_.H>
#include <FL/Fl_Window.H>

#include <algorithm>

namespace kestrune {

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

// A text field with the focus keeps the keys typed without Ctrl, Alt or Meta.
bool typingInTextField() {
    return dynamic_cast<Fl_Input_*>(Fl::focus()) && !(Fl::event_state() & (FL_CTRL | FL_ALT | FL_META));
}

// The dispatch that was in place before this one, which this one hands on to.
Fl_Event_Dispatch& handedOnTo() {
    static Fl_Event_Dispatch before = nullptr;
    return before;
}

int dispatchEvent(int event, Fl_Window* window) {
    // A modal dialog or a menu holding the events keeps its keys.
    if (event == FL_KEYBOARD && window && !Fl::grab() && !Fl::modal() && !typingInTextField()) {
        Fl_Window* top = window->top_window();
        for (const Installed& entry : installed())
            if (entry.window == top && entry.keys->trigger(Fl::event_key(), Fl::event_state()))
                return 1;
    }
    return handedOnTo() ? handedOnTo()(event, window) : Fl::handle_(event, window);
}
}  // namespace

KeyboardShortcuts::~KeyboardShortcuts() {
    std::erase_if(installed(), [this](const Installed& entry) { return entry.keys == this; });
}

void KeyboardShortcuts::add(int key, int modifiers, Action action) {
    bindings_.push_back({key, modifiers & kModifierMask, std::move(action)});
}

bool KeyboardShortcuts::trigger(int key, int state) const {
    const int held = state & kModifierMask;
    const auto found = std::find_if(bindings_.begin(), bindings_.end(), [&](const Binding& b) {
        return b.key == key && b.modifiers == held;
    });
    if (found == bindings_.end()) return false;
    found->action();
    return true;
}

void KeyboardShortcuts::install(Fl_Window* window) {
    installed().push_back({window, this});
    // Put in place once, on top of any dispatch there before.
    static const bool inPlace = [] {
        handedOnTo() = Fl::event_dispatch();
        Fl::event_dispatch(dispatchEvent);
        return true;
    }();
    (void)inPlace;
}

}  // namespace kestrune
