// Rotation matrices, Euler decomposition and the choice of the angles nearest the old ones.
#include "motion/RootTurn.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

namespace kestrune {

namespace {
using Matrix = double[3][3];

constexpr double kDegrees = 180.0 / std::numbers::pi;

double& component(Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }
double component(const Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The rotation axes of the schema, in channel order.
std::vector<int> rotationAxes(const DataFormat& format) {
    std::vector<int> axes;
    for (int i = 0; i < format.channelCount(); ++i) {
        const ChannelDesc& c = format.channels[i];
        if (c.type == ChannelType::ROTATE && c.axis >= 0 && c.axis <= 2) axes.push_back(c.axis);
    }
    return axes;
}

// Right-handed rotation about one axis, as glRotated builds it.
void axisRotation(int axis, double degrees, Matrix m) {
    const double c = std::cos(degrees / kDegrees);
    const double s = std::sin(degrees / kDegrees);
    const int j = (axis + 1) % 3;
    const int k = (axis + 2) % 3;
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col) m[r][col] = r == col ? 1.0 : 0.0;
    m[j][j] = c;
    m[j][k] = -s;
    m[k][j] = s;
    m[k][k] = c;
}

void multiplyInto(Matrix a, const Matrix b) {
    Matrix product;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) product[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
    std::copy(&product[0][0], &product[0][0] + 9, &a[0][0]);
}

void rotateBy(Matrix m, int axis, double degrees) {
    Matrix r;
    axisRotation(axis, degrees, r);
    multiplyInto(m, r);
}

// The equivalent of value by whole turns that is nearest to reference; most
// values are within one and a half turns of it, where the count of turns is
// plain (a half turn counting as a whole one, as std::round has it).
double nearestTurn(double value, double reference) {
    const double d = reference - value;
    if (d > -180.0 && d < 180.0) return value;
    if (d >= 180.0 && d <= 539.0) return value + 360.0;
    if (d <= -180.0 && d >= -539.0) return value - 360.0;
    return value + 360.0 * std::round(d / 360.0);
}

struct Triple {
    double a, b, c;
};

double distance(const Triple& t, const Triple& reference) {
    const double da = t.a - reference.a, db = t.b - reference.b, dc = t.c - reference.c;
    return da * da + db * db + dc * dc;
}

Triple nearestTurns(Triple t, const Triple& reference) {
    return {nearestTurn(t.a, reference.a), nearestTurn(t.b, reference.b), nearestTurn(t.c, reference.c)};
}

// Of the triple t and its twin (a + 180, 180 - b, c + 180), which turn the
// same, the one nearest the reference by whole turns.
Triple nearestOf(const Triple& t, const Triple& reference) {
    const Triple first = nearestTurns(t, reference);
    const Triple second = nearestTurns({t.a + 180.0, 180.0 - t.b, t.c + 180.0}, reference);
    return distance(second, reference) < distance(first, reference) ? second : first;
}

double cyclicSign(int i, int j) { return (j == (i + 1) % 3) ? 1.0 : -1.0; }

bool gimbalLocked(const Matrix m, int i, int j) { return m[i][i] * m[i][i] + m[i][j] * m[i][j] < 1e-18; }

// Angles (a, b, c) with m = R_i(a) R_j(b) R_k(c) for distinct axes i, j, k,
// nearest the reference angles. In gimbal lock (b at ±90 degrees) only a ± c
// is fixed, and c keeps its reference value.
Triple decompose(const Matrix m, int i, int j, int k, const Triple& reference) {
    const double sign = cyclicSign(i, j);  // +1 for cyclic orders
    const double b = std::asin(std::clamp(sign * m[i][k], -1.0, 1.0)) * kDegrees;
    if (gimbalLocked(m, i, j)) {  // hypot below 1e-9
        Matrix rest;
        std::copy(&m[0][0], &m[0][0] + 9, &rest[0][0]);
        rotateBy(rest, k, -reference.c);  // rest = R_i(a) R_j(b)
        const double a = std::atan2(sign * rest[k][j], rest[j][j]) * kDegrees;
        return {nearestTurn(a, reference.a), nearestTurn(b, reference.b), reference.c};
    }
    const double a = std::atan2(-sign * m[j][k], m[k][k]) * kDegrees;
    const double c = std::atan2(-sign * m[i][j], m[i][i]) * kDegrees;
    return nearestOf({a, b, c}, reference);
}

bool threeAxes(const std::vector<int>& axes) {
    return axes.size() == 3 && axes[0] != axes[1] && axes[1] != axes[2] && axes[0] != axes[2];
}

// The angles about the three axes, in their order.
Triple anglesAbout(const int* axes, const Vector3& angles) {
    return {component(angles, axes[0]), component(angles, axes[1]), component(angles, axes[2])};
}

void setAnglesAbout(const int* axes, const Triple& turned, Vector3& angles) {
    component(angles, axes[0]) = turned.a;
    component(angles, axes[1]) = turned.b;
    component(angles, axes[2]) = turned.c;
}

// The angles of m in the order of the three axes, nearest the current ones.
void assignAngles(const int* axes, const Matrix m, Vector3& angles) {
    setAnglesAbout(axes, decompose(m, axes[0], axes[1], axes[2], anglesAbout(axes, angles)), angles);
}

bool othersZero(const std::vector<int>& axes, const Vector3& angles) {
    return std::all_of(axes.begin(), axes.end(),
                       [&](int axis) { return axis == 1 || component(angles, axis) == 0.0; });
}
}  // namespace

Vector3 turnAboutY(const Vector3& v, double yawDegrees) {
    const double c = std::cos(yawDegrees / kDegrees);
    const double s = std::sin(yawDegrees / kDegrees);
    return Vector3(c * v.x + s * v.z, v.y, -s * v.x + c * v.z);
}

bool turnRotation(const DataFormat& format, Vector3& angles, double yawDegrees) {
    if (yawDegrees == 0.0) return true;
    const std::vector<int> axes = rotationAxes(format);
    const bool hasY = std::find(axes.begin(), axes.end(), 1) != axes.end();
    if (hasY && (axes.front() == 1 || othersZero(axes, angles))) {
        angles.y += yawDegrees;
        return true;
    }
    if (!threeAxes(axes)) return false;
    Matrix m;
    axisRotation(1, yawDegrees, m);
    for (int axis : axes) rotateBy(m, axis, component(angles, axis));
    assignAngles(axes.data(), m, angles);
    return true;
}

bool threeRotationAxes(const DataFormat& format, int axes[3]) {
    const std::vector<int> found = rotationAxes(format);
    if (!threeAxes(found)) return false;
    std::copy(found.begin(), found.end(), axes);
    return true;
}

void setRotationAngles(const int axes[3], const double m[3][3], Vector3& angles) { assignAngles(axes, m, angles); }

bool rotationTangents(const int axes[3], const double m[3][3], double y[3], double x[3]) {
    const int i = axes[0], j = axes[1], k = axes[2];
    if (gimbalLocked(m, i, j)) return false;
    const double sign = cyclicSign(i, j);
    y[0] = -sign * m[j][k];
    x[0] = m[k][k];
    y[1] = sign * m[i][k];
    x[1] = std::sqrt(m[i][i] * m[i][i] + m[i][j] * m[i][j]);
    y[2] = -sign * m[i][j];
    x[2] = m[i][i];
    return true;
}

void setRotationAnglesFrom(const int axes[3], const double radians[3], Vector3& angles) {
    const Triple degrees{radians[0] * kDegrees, radians[1] * kDegrees, radians[2] * kDegrees};
    setAnglesAbout(axes, nearestOf(degrees, anglesAbout(axes, angles)), angles);
}

}  // namespace kestrune
