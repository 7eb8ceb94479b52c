// Fitting distances for a box seen from one direction and for a sphere seen from any.
#include "camera/CameraFit.h"

#include <algorithm>
#include <cmath>

namespace kestrune {

namespace {
constexpr double kDegToRad = 0.01745329251994;

double dot(const Vector3& a, const Vector3& b) { return a.x * b.x + a.y * b.y + a.z * b.z; }

// Tangents of the half angles, shrunk by the margin.
void halfTangents(const ViewShape& view, double margin, double& tanX, double& tanY) {
    tanY = std::tan(std::clamp(view.fieldOfView, 1.0, 179.0) * kDegToRad / 2) * (1 - margin);
    tanX = tanY * view.aspect;
}
}  // namespace

double boxFittingDistance(const Vector3& low, const Vector3& high, double azimuth, double elevation,
                          const ViewShape& view, double margin) {
    const double a = azimuth * kDegToRad, e = elevation * kDegToRad;
    // Towards the eye, the screen's right and its up, as gluLookAt builds them.
    const Vector3 back(std::cos(e) * std::sin(a), std::sin(e), std::cos(e) * std::cos(a));
    Vector3 right(back.z, 0, -back.x);
    right = right.scaled(1 / std::max(right.length(), 1e-12));
    const Vector3 up(back.y * right.z - back.z * right.y, back.z * right.x - back.x * right.z,
                     back.x * right.y - back.y * right.x);
    double tanX = 0, tanY = 0;
    halfTangents(view, margin, tanX, tanY);
    const Vector3 centre = low.plus(high).scaled(0.5);
    double distance = 0;
    for (int corner = 0; corner < 8; ++corner) {
        const Vector3 p(corner & 1 ? high.x : low.x, corner & 2 ? high.y : low.y, corner & 4 ? high.z : low.z);
        const Vector3 q = p.minus(centre);
        const double nearer = dot(q, back);
        distance = std::max({distance, nearer + std::abs(dot(q, right)) / tanX,
                             nearer + std::abs(dot(q, up)) / tanY});
    }
    return distance;
}

double sphereFittingDistance(double radius, const ViewShape& view, double margin) {
    double tanX = 0, tanY = 0;
    halfTangents(view, margin, tanX, tanY);
    const double half = std::atan(std::min(tanX, tanY));
    return radius / std::sin(half);
}

}  // namespace kestrune
