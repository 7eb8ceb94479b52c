#pragma once

#include "geometry/Vector3.h"

// A rotation followed by a translation, p -> R p + t, in double precision.
// R is stored by columns as OpenGL stores its matrices: r[0..2] is the image
// of the X axis, r[3..5] of Y, r[6..8] of Z. Composition on the right
// (translate, rotateX/Y/Z) matches glTranslated and glRotated on the current
// matrix, so a chain of these calls computes what the matrix stack would.
struct RigidTransform {
    double r[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    double t[3] = {0, 0, 0};

    // this = this * T(x, y, z)
    void translate(double x, double y, double z) {
        t[0] += r[0] * x + r[3] * y + r[6] * z;
        t[1] += r[1] * x + r[4] * y + r[7] * z;
        t[2] += r[2] * x + r[5] * y + r[8] * z;
    }
    // this = this * R(axis, degrees), axis 0 = X, 1 = Y, 2 = Z, right-handed
    // as glRotated turns.
    void rotate(int axis, double degrees);
    // The same with the angle's sine and cosine given.
    void rotate(int axis, double sine, double cosine) {
        switch (axis) {
            case 0: turnColumns(3, 6, sine, cosine); break;
            case 1: turnColumns(6, 0, sine, cosine); break;
            case 2: turnColumns(0, 3, sine, cosine); break;
            default: break;
        }
    }

    // parent * T(offset) * R, for a rotation R stored by columns as r is:
    // the transform of a child joint, read from its parent element by element.
    static RigidTransform child(const RigidTransform& parent, const Vector3& offset, const double* m);

    Vector3 origin() const { return {t[0], t[1], t[2]}; }
    Vector3 apply(const Vector3& p) const {
        return {r[0] * p.x + r[3] * p.y + r[6] * p.z + t[0], r[1] * p.x + r[4] * p.y + r[7] * p.z + t[1],
                r[2] * p.x + r[5] * p.y + r[8] * p.z + t[2]};
    }
    // The 4x4 matrix in OpenGL's column order, as glLoadMatrixd takes it.
    void toMatrix(double m[16]) const;

private:
    // The columns starting at a and b become c a + s b and c b - s a.
    void turnColumns(int a, int b, double s, double c) {
        for (int i = 0; i < 3; ++i) {
            const double u = r[a + i];
            const double v = r[b + i];
            r[a + i] = c * u + s * v;
            r[b + i] = c * v - s * u;
        }
    }
};
