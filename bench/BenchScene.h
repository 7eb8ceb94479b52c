// BenchScene: the main window's scene view and frame slider as the benchmarks drive them, and where a point shows.
#pragma once

#include "path/ControlPoint.h"
#include "view/GSceneWindow.h"

#include <FL/Fl.H>
#include <FL/Fl_Value_Slider.H>
#include <FL/Fl_Window.H>
#include <GL/glu.h>

#include <cmath>

namespace kestrune {

// A window of the main window's size with the view and the frame slider in
// their places, shown and exposed.
struct BenchScene {
    Fl_Window window;
    GSceneWindow view{5, 5, 855, 715};
    Fl_Value_Slider frameSlider{5, 735, 755, 25};

    explicit BenchScene(const char* title) : window(1082, 774, title) {
        window.end();
        view.setFrameSlider(&frameSlider);
        window.show();
        view.wait_for_expose();
        Fl::check();
    }
};

// Where a point lands in event coordinates under the current OpenGL matrices
// (the view made current and set up).
inline void eventPointOf(const ControlPoint& point, int& x, int& y) {
    GLdouble modelview[16], projection[16], wx, wy, wz;
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, modelview);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    gluProject(point.getX(), point.getY(), point.getZ(), modelview, projection, viewport, &wx, &wy, &wz);
    x = static_cast<int>(std::lround(wx));
    y = viewport[3] - 1 - static_cast<int>(std::lround(wy));
}

}  // namespace kestrune
