// Resetting and growing the bounding box, its centre, and transforming a point by a GL matrix.
#include "math/BoundBox.h"

namespace kestrune {

void BoundBox::resetTo(const Vector3& p) {
    maxY_ = minY_ = p.y;
    maxZ_ = minZ_ = p.z;
    maxX_ = minX_ = p.x;
}

void BoundBox::extend(double x, double y, double z) {
    if (x > maxX_) maxX_ = x;
    if (x < minX_) minX_ = x;
    if (y > maxY_) maxY_ = y;
    if (y < minY_) minY_ = y;
    if (z > maxZ_) maxZ_ = z;
    if (z < minZ_) minZ_ = z;
}

Vector3 BoundBox::centre() const {
    Vector3 c;
    c.setMidpoint(topRightFront(), bottomLeftBack());
    return c;
}

void transformPoint(const double m[16], double x, double y, double z,
                    double& ox, double& oy, double& oz) {
    ox = x * m[0] + y * m[4] + z * m[8] + m[12];
    oy = x * m[1] + y * m[5] + z * m[9] + m[13];
    oz = x * m[2] + y * m[6] + z * m[10] + m[14];
}

}  // namespace kestrune
