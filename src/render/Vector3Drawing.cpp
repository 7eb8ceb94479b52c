// The two operations of Vector3 that act on the current OpenGL matrix.
#include "math/Vector3.h"

#include <GL/gl.h>

namespace kestrune {

void Vector3::glTranslate() const { glTranslated(x, y, z); }

void Vector3::glRotateZToward() const {
    double yaw = Vector3(0, 0, z).angle(Vector3(x, 0, z));
    if (z < 0) yaw = 180.0 - yaw;
    if (x < 0) yaw *= -1.0;
    glRotated(yaw, 0, 1, 0);

    const double h = Vector3(x, 0, z).length();
    double pitch = Vector3(0, 0, h).angle(Vector3(0, y, h));
    if (y < 0) pitch *= -1.0;
    glRotated(-pitch, 1, 0, 0);
}

}  // namespace kestrune
