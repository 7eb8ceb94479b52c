/*
 * A redraw wipes colour, depth and stencil together, so nothing of the previous frame remains,
 * then calls setupView with true to request a reset projection.
 */
#include "scene/GSceneWindow.h"

// Placeholder until the drawing passes land.
void GSceneWindow::draw() {
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    setupView(true);
}

void GSceneWindow::draw_scene(bool) {}
void GSceneWindow::draw_control_points(bool) {}
void GSceneWindow::draw_path(bool) {}
void GSceneWindow::draw_actual_path(bool) {}
void GSceneWindow::draw_bound_box(bool) {}
void GSceneWindow::draw_figure(bool) {}
void GSceneWindow::draw_floor(bool) {}
