// Decoding dropped file URIs and paths, and the window's handling of drag and drop events.
#include "app/MainWindow.h"

#include <FL/Fl.H>

#include <algorithm>
#include <cctype>
#include <vector>

namespace kestrune {

namespace {
int hexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return (c >= 'a' && c <= 'f') ? c - 'a' + 10 : -1;
}

// "file://host/path" with %XX escapes, or a plain path, as a path.
std::string pathOf(std::string_view entry) {
    constexpr std::string_view scheme = "file://";
    if (entry.substr(0, scheme.size()) != scheme) return std::string(entry);
    entry.remove_prefix(scheme.size());
    entry.remove_prefix(std::min(entry.find('/'), entry.size()));  // the host, if any
    std::string path;
    for (size_t i = 0; i < entry.size(); ++i) {
        const int high = i + 2 < entry.size() ? hexValue(entry[i + 1]) : -1;
        const int low = i + 2 < entry.size() ? hexValue(entry[i + 2]) : -1;
        if (entry[i] == '%' && high >= 0 && low >= 0) {
            path += static_cast<char>(high * 16 + low);
            i += 2;
        } else {
            path += entry[i];
        }
    }
    return path;
}

void focusRegained(void* data) {
    auto* window = static_cast<MainWindow*>(data);
    if (window->onFocusRegained && !Fl::modal()) window->onFocusRegained();
}

Fl_Event_Dispatch& handedOnTo() {
    static Fl_Event_Dispatch before = nullptr;
    return before;
}

// The system's focus reaches the window through Fl::handle, but the window's
// own handle() sees it only when no widget of it held the focus before: the
// dispatch sees every one. What it calls runs after the event, outside it.
int dispatchEvent(int event, Fl_Window* window) {
    const int handled = handedOnTo() ? handedOnTo()(event, window) : Fl::handle_(event, window);
    if (event == FL_FOCUS)
        if (auto* main = dynamic_cast<MainWindow*>(window)) Fl::add_timeout(0.0, focusRegained, main);
    return handled;
}

bool isBvh(const std::string& path) {
    if (path.size() < 4) return false;
    std::string end = path.substr(path.size() - 4);
    std::transform(end.begin(), end.end(), end.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return end == ".bvh";
}
}  // namespace

std::string droppedFile(std::string_view text) {
    std::vector<std::string> paths;
    while (!text.empty()) {
        const size_t end = std::min(text.find_first_of("\r\n"), text.size());
        if (end > 0) paths.push_back(pathOf(text.substr(0, end)));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    const auto bvh = std::find_if(paths.begin(), paths.end(), isBvh);
    if (bvh != paths.end()) return *bvh;
    return paths.empty() ? std::string() : paths.front();
}

// Put in place once; another dispatch (the keyboard shortcuts') may come
// before or after this one: each hands the events on to the one it found.
MainWindow::MainWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {
    static const bool inPlace = [] {
        handedOnTo() = Fl::event_dispatch();
        Fl::event_dispatch(dispatchEvent);
        return true;
    }();
    (void)inPlace;
}

MainWindow::~MainWindow() { Fl::remove_timeout(focusRegained, this); }

int MainWindow::handle(int event) {
    switch (event) {
    // The window takes every drop itself: none of its widgets takes files.
    case FL_DND_ENTER:
    case FL_DND_DRAG:
    case FL_DND_LEAVE:
    case FL_DND_RELEASE:
        return 1;
    case FL_PASTE:
        if (onFileDropped) {
            const std::string path = droppedFile({Fl::event_text(), size_t(Fl::event_length())});
            if (!path.empty()) onFileDropped(path);
        }
        return 1;
    default:
        return Fl_Window::handle(event);
    }
}

}  // namespace kestrune
