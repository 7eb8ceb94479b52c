// Draws the bounding box's twelve edges as GL lines.
#include "math/BoundBox.h"

#include <GL/gl.h>

namespace kestrune {

namespace {
// Adds one separate segment to the open GL_LINES batch, so it may only be called between glBegin
// and glEnd.
void edge(const Vector3& a, const Vector3& b) {
    glVertex3dv(a.asArray());
    glVertex3dv(b.asArray());
}
}  // namespace

void BoundBox::draw() const {
    glPushMatrix();
    glBegin(GL_LINES);
    // Four top edges come first, then four bottom ones, then the four uprights: 12 calls, 24
    // vertices, placed by the caller's matrix and colour.
    edge(topRightFront(), topLeftFront());
    edge(topRightBack(), topLeftBack());
    edge(topRightFront(), topRightBack());
    edge(topLeftFront(), topLeftBack());
    edge(bottomRightFront(), bottomLeftFront());
    edge(bottomRightBack(), bottomLeftBack());
    edge(bottomRightFront(), bottomRightBack());
    edge(bottomLeftFront(), bottomLeftBack());
    edge(topRightFront(), bottomRightFront());
    edge(topLeftFront(), bottomLeftFront());
    edge(topRightBack(), bottomRightBack());
    edge(topLeftBack(), bottomLeftBack());
    glEnd();
    glPopMatrix();
}

}  // namespace kestrune
