// GLTestContext: a real GL context for tests, made current with identity matrices.
#pragma once

#include <FL/Fl_Gl_Window.H>

namespace kestrune {

// A real OpenGL context for tests: a small window shown on the test's X
// display (Xvfb in the suite) with the mode the scene view uses. The window
// lives for the whole test process; makeCurrent() also resets the matrices.
class GLTestContext {
public:
    static Fl_Gl_Window& window();
    // Makes the context current with identity matrices and a cleared error flag.
    static void makeCurrent();
};

// Reads the current modelview matrix (column order).
void readModelview(double m[16]);

}  // namespace kestrune
