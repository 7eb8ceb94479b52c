// The editor's entry point: builds the main window, opens a file given on the command line, runs.
#include "app/PathEditorUI.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Window.H>

#include <cstdio>

int main(int argc, char** argv) {
    // The console is often a pipe or a file: keep its lines in step with the UI.
    std::setvbuf(stdout, nullptr, _IOLBF, BUFSIZ);
    kestrune::PathEditorUI ui;
    ui.buildWindow();
    ui.mainWindow->show();
    // kestrune FILE.bvh opens the clip once the view can measure it.
    if (argc > 1) ui.openAtStart(argv[1]);
    Fl::run();
    return 1;
}
