/*
 * Runs a drawing in OpenGL feedback mode and sorts what comes back into lines and polygons with
 * eye-space points and colours. captureFeedback reads the projection and viewport before it draws
 * and uses them to undo the window mapping, so the test projection has to be set first and the
 * drawing must leave both as they are. A current GL context is needed throughout.
 */
#pragma once

// What OpenGL received while a drawing ran, read back through feedback mode
// and turned back into eye coordinates (the points after the modelview matrix).

#include "geometry/Vector3.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <vector>

struct FeedbackVertex {
    Vector3 p;
    std::array<float, 4> colour;
};

struct Feedback {
    std::vector<std::array<FeedbackVertex, 2>> lines;
    std::vector<std::vector<FeedbackVertex>> polygons;
};

// An orthographic view of the cube [-5, 5]^3, so that test trees are not clipped.
inline void useTestProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
}

template <typename Draw>
Feedback captureFeedback(Draw draw) {
    // An identity modelview makes gluUnProject stop at eye coordinates instead of going on to
    // object coordinates.
    const GLdouble modelview[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    // Leaving feedback mode yields the number of floats written, or a negative number if the
    // buffer was too small; the loop below then does not run and the result stays empty.
    const GLint used = glRenderMode(GL_RENDER);

    auto vertex = [&](GLint& i) {
        FeedbackVertex v;
        GLdouble x, y, z;
        gluUnProject(buffer[i], buffer[i + 1], buffer[i + 2], modelview, projection, viewport, &x, &y, &z);
        v.p = Vector3(x, y, z);
        for (int c = 0; c < 4; ++c) v.colour[c] = buffer[i + 3 + c];
        // A GL_3D_COLOR vertex takes seven floats in RGBA mode: x, y, z and four colour
        // components.
        i += 7;
        return v;
    };
    Feedback result;
    for (GLint i = 0; i < used;) {
        const GLint token = static_cast<GLint>(buffer[i++]);
        if (token == GL_LINE_TOKEN || token == GL_LINE_RESET_TOKEN) {
            const FeedbackVertex a = vertex(i);
            result.lines.push_back({a, vertex(i)});
        } else if (token == GL_POLYGON_TOKEN) {
            const GLint n = static_cast<GLint>(buffer[i++]);
            std::vector<FeedbackVertex> polygon;
            for (GLint k = 0; k < n; ++k) polygon.push_back(vertex(i));
            result.polygons.push_back(polygon);
        } else if (token == GL_POINT_TOKEN || token == GL_BITMAP_TOKEN ||
                   token == GL_DRAW_PIXEL_TOKEN || token == GL_COPY_PIXEL_TOKEN) {
            i += 7;
        } else {
            ++i;  // pass-through value
        }
    }
    return result;
}

inline GLint modelviewStackDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}
