#include "scene/GSceneWindow.h"

// Placeholder until picking and mouse interaction land.
int GSceneWindow::handle(int event) { return Fl_Gl_Window::handle(event); }
int GSceneWindow::pickPoint() { return 0; }
void GSceneWindow::deselectAllPoints() {}
void GSceneWindow::selectPoint(int) {}
void GSceneWindow::unprojectPoint(double, double, double, double& ox, double& oy, double& oz) {
    ox = oy = oz = 0;
}
