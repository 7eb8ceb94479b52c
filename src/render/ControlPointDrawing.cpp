// Control points drawn as cubes and the light marker as a sphere, each with
// its pick name loaded.
#include "path/ControlPoint.h"

#include "render/MarkerShapes.h"
#include "render/SolidSphere.h"

#include <GL/gl.h>

namespace kestrune {

namespace {
const float kYellow[3] = {1.0f, 1.0f, 0.0f};
const float kRed[3] = {1.0f, 0.0f, 0.0f};
const float kMagenta[3] = {1.0f, 0.1f, 1.0f};
const float kCyan[3] = {0.0f, 1.0f, 1.0f};
}  // namespace

const SolidSphere& lightSphere(double radius) {
    return SolidSphere::shared(static_cast<GLfloat>(radius), 10, 10);
}

void setDrawColour(bool shadow, const float colour[3]) {
    static const float kBlack[3] = {0.0f, 0.0f, 0.0f};
    glColor3fv(shadow ? kBlack : colour);
}

void ControlPoint::draw(bool shadow) const {
    if (kind == LightPoint)
        drawSphere(shadow);
    else
        drawCube(shadow);
}

// The light marker casts no shadow: in the shadow pass nothing is drawn.
void ControlPoint::drawSphere(bool shadow) const {
    glPushMatrix();
    if (!shadow) {
        glLoadName(name);
        position.glTranslate();
        setDrawColour(false, selected ? kRed : kYellow);
        lightSphere(lightRadius).draw();
    }
    glPopMatrix();
}

void ControlPoint::drawCube(bool shadow) const {
    glPushMatrix();
    setDrawColour(shadow, selected ? kCyan : kMagenta);
    glLoadName(name);
    position.glTranslate();
    const double h = size / 2.0;
    glBegin(GL_QUADS);
    for (const CubeFace& face : kCubeFaces) {
        glNormal3fv(face.normal);
        for (const auto& c : face.corners) glVertex3d(c[0] * h, c[1] * h, c[2] * h);
    }
    glEnd();
    glPopMatrix();
}

}  // namespace kestrune
