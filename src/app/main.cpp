#include "app/PathEditorUI.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>

int main() {
    // The console is often a pipe or a file: keep its lines in step with the UI.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    PathEditorUI ui;
    ui.buildWindow();
    ui.mainWindow->show();
    Fl::run();
    return 1;
}
