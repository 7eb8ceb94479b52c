// Vec3 and Rotation3: the small inline vector and 3x3 rotation algebra of the leg correction.
#pragma once

#include "math/Vector3.h"

#include <cmath>

namespace kestrune {

// Inline vector arithmetic for the per-frame leg correction, where the
// out-of-line virtual operations of Vector3 would cost most of the time.
struct Vec3 {
    double x = 0, y = 0, z = 0;

    Vec3() = default;
    Vec3(double xValue, double yValue, double zValue) : x(xValue), y(yValue), z(zValue) {}
    explicit Vec3(const Vector3& v) : x(v.x), y(v.y), z(v.z) {}
    Vector3 toVector3() const { return {x, y, z}; }

    Vec3 operator+(const Vec3& b) const { return {x + b.x, y + b.y, z + b.z}; }
    Vec3 operator-(const Vec3& b) const { return {x - b.x, y - b.y, z - b.z}; }
    Vec3 operator*(double s) const { return {x * s, y * s, z * s}; }
    double dot(const Vec3& b) const { return x * b.x + y * b.y + z * b.z; }
    Vec3 cross(const Vec3& b) const { return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x}; }
    double length() const { return std::sqrt(x * x + y * y + z * z); }
};

// A rotation as a 3 x 3 matrix by rows, turning column vectors: the small
// algebra the leg correction needs.
struct Rotation3 {
    double m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    Vec3 apply(const Vec3& v) const {
        return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
                m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
    }
    // Inline: the leg correction composes several per frame.
    Rotation3 operator*(const Rotation3& b) const {
        Rotation3 p;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) p.m[r][c] = m[r][0] * b.m[0][c] + m[r][1] * b.m[1][c] + m[r][2] * b.m[2][c];
        return p;
    }
    Rotation3 transposed() const {
        Rotation3 t;
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c) t.m[r][c] = m[c][r];
        return t;
    }

    // This rotation followed by the turn about the axis (0, 1, 2 for X, Y, Z)
    // with the angle's sine s and cosine c, right-handed as glRotated turns:
    // two columns mix. Each axis has its own columns, known when compiled.
    void turnAbout(int axis, double s, double c) {
        if (axis == 0)
            mixColumns<1, 2>(s, c);
        else if (axis == 1)
            mixColumns<2, 0>(s, c);
        else
            mixColumns<0, 1>(s, c);
    }

    // The turn by `degrees` about +Y, as glRotated(degrees, 0, 1, 0) turns.
    static Rotation3 yaw(double degrees);
    // The same from the angle's cosine and sine.
    static Rotation3 yaw(double cosine, double sine);
    // The smallest rotation that turns the direction of a into that of b
    // (a half turn about an axis perpendicular to a when they are opposite).
    static Rotation3 between(const Vec3& a, const Vec3& b);

private:
    template <int a, int b>
    void mixColumns(double s, double c) {
        for (auto& row : m) {
            const double u = row[a], v = row[b];
            row[a] = c * u + s * v;
            row[b] = c * v - s * u;
        }
    }
};

}  // namespace kestrune
