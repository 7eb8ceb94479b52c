#pragma once

#include <GL/gl.h>

// The current projection x modelview and viewport: where a point of the
// current object coordinates lands in the window.
struct WindowMatrix {
    GLdouble m[16];
    GLint viewport[4];

    static WindowMatrix current();
    // False for a point at or behind the eye or one that lands nowhere.
    bool project(const GLdouble* p, double& x, double& y) const;
};
