// What GL received while a drawing ran: feedback primitives, line segments and selection names.
#pragma once

// What OpenGL received while a drawing ran, in a real context: GL_FEEDBACK
// primitives (window coordinates, the same points back in eye coordinates,
// RGBA colour) and GL_SELECT hit names.

#include "math/Vector3.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <array>
#include <set>
#include <vector>

namespace kestrune {

struct FeedbackVertex {
    std::array<double, 3> window;
    Vector3 p;  // the window point unprojected: eye coordinates, after the modelview matrix
    std::array<float, 4> colour;
};

struct FeedbackPrimitive {
    GLfloat token;  // GL_POLYGON_TOKEN, GL_LINE_TOKEN, GL_LINE_RESET_TOKEN, ...
    std::vector<FeedbackVertex> vertices;
};

// Every primitive draw emits, in emission order.
template <class Draw>
std::vector<FeedbackPrimitive> capturePrimitives(Draw draw) {
    const GLdouble identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    GLdouble projection[16];
    GLint viewport[4];
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);

    static std::vector<GLfloat> buffer(1 << 22);
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D_COLOR, buffer.data());
    glRenderMode(GL_FEEDBACK);
    draw();
    const GLint used = glRenderMode(GL_RENDER);
    std::vector<FeedbackPrimitive> primitives;
    GLint i = 0;
    auto readVertex = [&] {
        FeedbackVertex v{{buffer[i], buffer[i + 1], buffer[i + 2]}, {}, {buffer[i + 3], buffer[i + 4], buffer[i + 5], buffer[i + 6]}};
        gluUnProject(v.window[0], v.window[1], v.window[2], identity, projection, viewport, &v.p.x, &v.p.y, &v.p.z);
        i += 7;
        return v;
    };
    while (i < used) {
        FeedbackPrimitive p{buffer[i++], {}};
        int count = 1;
        if (p.token == GL_POLYGON_TOKEN)
            count = static_cast<int>(buffer[i++]);
        else if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
            count = 2;
        else if (p.token == GL_PASS_THROUGH_TOKEN)
            count = 0, ++i;
        for (int c = 0; c < count; ++c) p.vertices.push_back(readVertex());
        primitives.push_back(p);
    }
    return primitives;
}

// The lines and polygons of a drawing, apart.
struct Feedback {
    std::vector<std::array<FeedbackVertex, 2>> lines;
    std::vector<std::vector<FeedbackVertex>> polygons;
};

template <class Draw>
Feedback captureFeedback(Draw draw) {
    Feedback result;
    for (const FeedbackPrimitive& p : capturePrimitives(draw)) {
        if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
            result.lines.push_back({p.vertices[0], p.vertices[1]});
        else if (p.token == GL_POLYGON_TOKEN)
            result.polygons.push_back(p.vertices);
    }
    return result;
}

// The line segments of line primitives, in emission order. A strip of V
// vertices arrives as V - 1 segments; this Mesa marks none of them with
// GL_LINE_RESET_TOKEN, so strips show only through which segments exist.
inline std::vector<std::array<FeedbackVertex, 2>> lineSegments(const std::vector<FeedbackPrimitive>& ps) {
    std::vector<std::array<FeedbackVertex, 2>> segments;
    for (const FeedbackPrimitive& p : ps)
        if (p.token == GL_LINE_TOKEN || p.token == GL_LINE_RESET_TOKEN)
            segments.push_back({p.vertices[0], p.vertices[1]});
    return segments;
}

// An orthographic view of the cube [-5, 5]^3, so that test trees are not clipped.
inline void useTestProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(-5, 5, -5, 5, -5, 5);
    glMatrixMode(GL_MODELVIEW);
}

inline GLint modelviewStackDepth() {
    GLint depth = 0;
    glGetIntegerv(GL_MODELVIEW_STACK_DEPTH, &depth);
    return depth;
}

// Window coordinates of an object-space point under the current matrices.
inline std::array<double, 3> projected(double x, double y, double z) {
    double model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    std::array<double, 3> w{};
    gluProject(x, y, z, model, projection, viewport, &w[0], &w[1], &w[2]);
    return w;
}

// The names of every hit record produced by draw in selection mode.
template <class Draw>
std::multiset<GLuint> selectionNames(Draw draw) {
    static GLuint buffer[4096];
    glSelectBuffer(4096, buffer);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    draw();
    const GLint hits = glRenderMode(GL_RENDER);
    std::multiset<GLuint> names;
    GLuint* record = buffer;
    for (GLint h = 0; h < hits; ++h) {
        const GLuint count = record[0];
        for (GLuint n = 0; n < count; ++n) names.insert(record[3 + n]);
        record += 3 + count;
    }
    return names;
}

}  // namespace kestrune
