// MainWindow: the top-level window that takes dropped files and tells when it regains focus; droppedFile().
#pragma once

#include <FL/Fl_Window.H>

#include <functional>
#include <string>
#include <string_view>

namespace kestrune {

// The top-level window. Files dragged from a file manager may be dropped
// anywhere on it, the view included: the first one is handed to onFileDropped.
// Each time the window gets the keyboard focus from the system (the user
// comes back to it), onFocusRegained is called once the event is handled,
// unless a modal window is up.
class MainWindow : public Fl_Window {
public:
    MainWindow(int w, int h, const char* title);
    ~MainWindow() override;

    int handle(int event) override;

    std::function<void(const std::string& path)> onFileDropped;
    std::function<void()> onFocusRegained;
};

// The file a drop names: of the lines of the dropped text (file:// URIs or
// plain paths), the first .bvh file, else the first line; empty for none.
std::string droppedFile(std::string_view text);

}  // namespace kestrune
