#pragma once

#include <FL/Fl_Window.H>

#include <functional>
#include <string>
#include <string_view>

// The top-level window. Files dragged from a file manager may be dropped
// anywhere on it, the view included: the first one is handed to onFileDropped.
class MainWindow : public Fl_Window {
public:
    MainWindow(int w, int h, const char* title) : Fl_Window(w, h, title) {}

    int handle(int event) override;

    std::function<void(const std::string& path)> onFileDropped;
};

// The file a drop names: of the lines of the dropped text (file:// URIs or
// plain paths), the first .bvh file, else the first line; empty for none.
std::string droppedFile(std::string_view text);
