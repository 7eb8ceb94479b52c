// Vector3's comparisons, setters, midpoint, length and the angle between two vectors.
#include "math/Vector3.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
// The program's radians-to-degrees conversion uses this literal, not full-precision pi.
constexpr double kPiLiteral = 3.1415927;
}

Vector3& Vector3::operator=(const Vector3& v) {
    if (this != &v) {
        x = v.x;
        y = v.y;
        z = v.z;
    }
    return *this;
}

bool Vector3::equals(const Vector3& v) const { return x == v.x && y == v.y && z == v.z; }

bool Vector3::greaterThan(const Vector3& v) const {
    if (x != v.x) return x > v.x;
    if (y != v.y) return y > v.y;
    return z > v.z;
}

bool Vector3::notEquals(const Vector3& v) const { return !equals(v); }
bool Vector3::lessThan(const Vector3& v) const { return v.greaterThan(*this); }
double Vector3::dot(const Vector3& v) const { return x * v.x + y * v.y + z * v.z; }
Vector3 Vector3::scaled(const double& s) const { return {x * s, y * s, z * s}; }
Vector3 Vector3::minus(const Vector3& v) const { return plus(v.negated()); }
Vector3 Vector3::negated() const { return scaled(-1.0); }
Vector3 Vector3::plus(const Vector3& v) const { return {x + v.x, y + v.y, z + v.z}; }
double Vector3::deltaX(const Vector3& v) const { return v.x - x; }
double Vector3::deltaY(const Vector3& v) const { return v.y - y; }
double Vector3::deltaZ(const Vector3& v) const { return v.z - z; }
double Vector3::getX() const { return x; }
double Vector3::getY() const { return y; }
double Vector3::getZ() const { return z; }
const double* Vector3::asArray() const { return &x; }

void Vector3::setFromArray(const double* a) {
    x = a[0];
    y = a[1];
    z = a[2];
}

void Vector3::set(const double& nx, const double& ny, const double& nz) {
    x = nx;
    y = ny;
    z = nz;
}

void Vector3::addX(const double& d) { x += d; }
void Vector3::addY(const double& d) { y += d; }
void Vector3::addZ(const double& d) { z += d; }

void Vector3::setMidpoint(const Vector3& a, const Vector3& b) {
    x = (a.x + b.x) / 2.0;
    y = (a.y + b.y) / 2.0;
    z = (a.z + b.z) / 2.0;
}

double Vector3::length() const { return std::sqrt(x * x + y * y + z * z); }

double Vector3::angle(const Vector3& v) const {
    const double d = dot(v);
    const double la = length();
    const double lb = v.length();
    if (d == 0.0) return (la == 0.0 && lb == 0.0) ? 0.0 : 90.0;
    if (la == 0.0 || lb == 0.0) return 0.0;
    // Rounding can push the quotient just outside [-1, 1], where acos gives NaN.
    const double q = std::clamp(d / (la * lb), -1.0, 1.0);
    return std::acos(q) * 180.0 / kPiLiteral;
}

}  // namespace kestrune
