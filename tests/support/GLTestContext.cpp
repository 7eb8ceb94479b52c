// The small test window, shown once per process, and making its GL context current with identity matrices.
#include "GLTestContext.h"

#include "render/GLHelpers.h"

#include <FL/Fl.H>
#include <GL/gl.h>

namespace kestrune {

namespace {
class TestGlWindow : public Fl_Gl_Window {
public:
    TestGlWindow() : Fl_Gl_Window(0, 0, 320, 240, "test context") {
        mode(FL_RGB | FL_DOUBLE | FL_DEPTH | FL_STENCIL);
    }
    void draw() override {}
};
}  // namespace

Fl_Gl_Window& GLTestContext::window() {
    static TestGlWindow* window = [] {
        auto* w = new TestGlWindow();
        w->end();
        w->show();
        Fl::check();
        ensureGlutInitialised();
        return w;
    }();
    return *window;
}

void GLTestContext::makeCurrent() {
    window().make_current();
    while (glGetError() != GL_NO_ERROR) {
    }
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void readModelview(double m[16]) { glGetDoublev(GL_MODELVIEW_MATRIX, m); }

}  // namespace kestrune
