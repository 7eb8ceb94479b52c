// WindowMatrix: the projection, modelview and viewport that map a point to the window.
#pragma once

#include <cstdint>

namespace kestrune {

// The current projection x modelview and viewport: where a point of the
// current object coordinates lands in the window.
struct WindowMatrix {
    double m[16];
    int viewport[4];

    // Read from the current OpenGL state (defined in the render library).
    static WindowMatrix current();
    // False for a point at or behind the eye or one that lands nowhere.
    bool project(const double* p, double& x, double& y) const;
};

}  // namespace kestrune
