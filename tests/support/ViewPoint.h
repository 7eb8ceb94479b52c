// toolkitPointOf(): where the view shows a world point, in the toolkit's event coordinates.
#pragma once

#include "GLFeedback.h"

#include "math/Vector3.h"
#include "view/GSceneWindow.h"

#include <cmath>

namespace kestrune {

struct ToolkitPoint {
    int x, y;
};

// Under the matrices the view sets up for its own picking, not whatever the
// last draw left; y runs down, as in the toolkit's events.
inline ToolkitPoint toolkitPointOf(GSceneWindow& view, const Vector3& p) {
    view.make_current();
    view.setupView(true);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    const std::array<double, 3> w = projected(p.x, p.y, p.z);
    return {static_cast<int>(std::lround(w[0])), viewport[3] - static_cast<int>(std::lround(w[1]))};
}

}  // namespace kestrune
