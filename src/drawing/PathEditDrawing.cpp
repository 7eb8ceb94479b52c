// The path's curve drawn as one line strip per segment.
#include "path/PathEdit.h"

#include "path/ControlPoint.h"

#include <GL/gl.h>

namespace {
const float kPathColour[3] = {0.0f, 0.0f, 0.9f};
}  // namespace

int PathEdit::draw(bool shadow) {
    if (numSegments() == 0) return 0;
    setDrawColour(shadow, kPathColour);
    drawConstantVelocityPath(DRAW);
    return 0;
}

// Each segment is sampled at S + 1 parameters, S = 2 * frameSpacing. Drawing
// emits them all; the store and apply passes give every second sample to the
// next frame of the motion.
void PathEdit::drawConstantVelocityPath(WalkMode mode) {
    if (mode != DRAW) {
        walkMotion(mode);
        return;
    }
    if (numSegments() == 0) return;
    prepareWalk();
    drawSegments();
}

void PathEdit::drawSegments() {
    const int samples = 2 * frameSpacing;
    Vector3 coefficients[4];
    for (int i = 0; i < numSegments(); ++i) {
        segmentCoefficients(i, coefficients);
        glBegin(GL_LINE_STRIP);
        for (int j = 0; j <= samples; ++j)
            glVertex3dv(evaluateSegment(coefficients, static_cast<double>(j) / samples).asArray());
        glEnd();
    }
}
