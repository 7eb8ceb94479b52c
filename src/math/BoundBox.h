// BoundBox: the axis-aligned box around one pose, which only grows once reset onto a point.
#pragma once

#include "math/Vector3.h"

namespace kestrune {

// Axis-aligned box around one pose. It never tracks emptiness: it is first
// collapsed onto a known point with resetTo and then only grows.
class BoundBox {
public:
    BoundBox() = default;
    virtual ~BoundBox() = default;

    void resetTo(const Vector3& p);
    void extend(double x, double y, double z);

    Vector3 topRightFront() const { return {maxX_, maxY_, maxZ_}; }
    Vector3 topLeftFront() const { return {minX_, maxY_, maxZ_}; }
    Vector3 topRightBack() const { return {maxX_, maxY_, minZ_}; }
    Vector3 topLeftBack() const { return {minX_, maxY_, minZ_}; }
    Vector3 bottomRightFront() const { return {maxX_, minY_, maxZ_}; }
    Vector3 bottomLeftFront() const { return {minX_, minY_, maxZ_}; }
    Vector3 bottomRightBack() const { return {maxX_, minY_, minZ_}; }
    Vector3 bottomLeftBack() const { return {minX_, minY_, minZ_}; }

    Vector3 centre() const;
    double maxY() const { return maxY_; }
    double minY() const { return minY_; }
    double maxX() const { return maxX_; }
    double minX() const { return minX_; }
    double maxZ() const { return maxZ_; }
    double minZ() const { return minZ_; }

    // The twelve edges as GL_LINES in the current colour.
    void draw() const;

private:
    double maxY_ = 0, minY_ = 0;
    double maxZ_ = 0, minZ_ = 0;
    double maxX_ = 0, minX_ = 0;
};

// m is a 4x4 matrix in OpenGL's column order; the point is taken as (x, y, z, 1)
// and not divided by w.
void transformPoint(const double m[16], double x, double y, double z,
                    double& ox, double& oy, double& oz);

}  // namespace kestrune
